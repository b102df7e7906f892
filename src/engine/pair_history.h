#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/engine_types.h"

namespace scope {

// The one history of the live pairs: a ring of the latest captured pairs, appended to once for
// each captured block, that every part of the program looking back at the live signal reads (the
// analysis window, the cursors' sweeps) instead of keeping a copy of its own.
//
// Pairs are numbered in the order they were appended, from 0; a reader keeps the numbers it needs
// and reads the pairs the ring still holds. The history keeps pairs only while a reader is joined
// (addReader): with none, a block costs nothing and its pairs are neither kept nor numbered. The
// ring is allocated when the first reader joins.
//
// Not thread-safe: the GUI thread appends the blocks as they are delivered and reads them.
class PairHistory {
public:
    // Ten seconds at the highest rate a sound card offers, and a sweep of two million pairs.
    static constexpr std::size_t DefaultCapacity = std::size_t{1} << 21;

    explicit PairHistory(std::size_t capacity = DefaultCapacity);

    // The most pairs the ring holds.
    std::size_t capacity() const { return m_capacity; }

    // A reader joins or leaves; the pairs are kept while at least one is joined.
    void addReader();
    void removeReader();
    bool hasReaders() const { return m_readers > 0; }

    // Keeps the block's pairs, in order, when a reader is joined.
    void append(SampleBlock block);

    // The number the next appended pair gets: the count of pairs appended so far.
    std::uint64_t appended() const { return m_appended; }
    // The number of the oldest pair the ring still holds.
    std::uint64_t oldestHeld() const { return m_appended > m_capacity ? m_appended - m_capacity : 0; }
    // The pair numbered `number`, if the ring holds it.
    std::optional<StereoPair> at(std::uint64_t number) const;
    // The held pairs numbered from `first` up to, not including, `end`, each channel apart,
    // oldest first; numbers the ring no longer or not yet holds are left out.
    void copyChannels(std::uint64_t first, std::uint64_t end, std::vector<std::int16_t>& left,
                      std::vector<std::int16_t>& right) const;

private:
    std::size_t m_capacity;
    std::vector<StereoPair> m_ring;
    std::uint64_t m_appended = 0;
    int m_readers = 0;
};

} // namespace scope
