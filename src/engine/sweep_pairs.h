#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/engine_types.h"

namespace scope {

// The pairs of the live sweeps, so that values can be read off the screen: a ring of the latest
// captured pairs and where in it the sweep being drawn and the last complete sweep lie.
//
// It learns where sweeps lie from the engine itself, not by sweeping again: the engine tells of
// each sweep's end (onNewSweep, while it takes a block) with its count of pairs taken and the
// length of the sweep that ended, and after the block with its count and the position of the
// sweep being drawn. Since that count grows by exactly the block's pairs while a block is taken,
// the pair that ended the sweep is found in the block. A sweep that waits for sync starts later
// than the pair that ended the last one, and that is just as exact: the sweep being drawn is
// always the last `sweepPosition` pairs taken.
//
// Not thread-safe: call from the thread that runs the engine.
class SweepPairs {
public:
    struct Pair {
        std::int16_t left = 0;
        std::int16_t right = 0;
        friend bool operator==(const Pair&, const Pair&) = default;
    };
    // The pairs of one sweep, each channel apart.
    struct Sweep {
        std::vector<std::int16_t> left;
        std::vector<std::int16_t> right;
    };

    // Enough for a sweep of two million pairs; a longer sweep is read where the ring still holds it.
    static constexpr std::size_t DefaultCapacity = std::size_t{1} << 21;

    explicit SweepPairs(std::size_t capacity = DefaultCapacity);

    // A sweep has ended, from inside the engine's feedSamples: `taken` is its processedCount()
    // (the pair that ends the sweep included) and `pairs` its sweepPosition(), the ended sweep's
    // length.
    void sweepEnded(std::int32_t taken, std::int32_t pairs);
    // The engine has taken `block`: its whole pairs are kept; `taken` is the engine's
    // processedCount() and `sweepPosition` its sweepPosition() now.
    void append(SampleBlock block, std::int32_t taken, std::int32_t sweepPosition);
    // Forgets every pair and sweep.
    void clear();

    // The pair at `position` of the screen: of the sweep being drawn where it has reached that
    // position, else of the last complete sweep; nothing where neither holds it.
    std::optional<Pair> onScreen(std::int32_t position) const;
    // The pair at `position` of the last complete sweep, if the ring still holds it.
    std::optional<Pair> lastComplete(std::int32_t position) const;
    // The last complete sweep, or the sweep being drawn while none has completed.
    Sweep sweepOnScreen() const;

    std::int32_t currentLength() const { return m_currentLength; }
    std::int32_t completeLength() const { return m_completeLength; }
    std::uint64_t appended() const { return m_total; }

private:
    std::optional<Pair> at(std::uint64_t start, std::int32_t length, std::int32_t position) const;

    std::vector<Pair> m_ring;
    std::uint64_t m_total = 0; // pairs appended since the last clear
    std::uint64_t m_currentStart = 0;
    std::int32_t m_currentLength = 0;
    std::uint64_t m_completeStart = 0;
    std::int32_t m_completeLength = 0;
    // The last sweep end told during the block being taken.
    bool m_endPending = false;
    std::uint32_t m_endTaken = 0;
    std::int32_t m_endPairs = 0;
};

} // namespace scope
