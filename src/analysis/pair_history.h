#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace scope {

// The last pairs captured, each channel apart, for the analysis of the live signal: a ring of
// `capacity` pairs that every captured block is appended to.
//
// Not thread-safe; the GUI thread appends the blocks as they are delivered and reads them.
class PairHistory {
public:
    explicit PairHistory(std::int32_t capacity);

    std::int32_t capacity() const { return static_cast<std::int32_t>(m_left.size()); }
    // Pairs held now: every pair appended since the last clear, up to the capacity.
    std::int32_t size() const;
    // Pairs appended since the last clear, held or not.
    std::int64_t appended() const { return m_appended; }

    // Appends the whole pairs of a block of 16-bit little-endian samples, left then right.
    void append(std::span<const std::uint8_t> interleavedPairs);
    void clear();
    // Copies the last `pairs` held pairs (all that are held, when fewer) into each channel's
    // vector, oldest first.
    void copyLast(std::int32_t pairs, std::vector<std::int16_t>& left,
                  std::vector<std::int16_t>& right) const;

private:
    std::vector<std::int16_t> m_left;
    std::vector<std::int16_t> m_right;
    std::size_t m_next = 0; // where the next pair goes
    std::int64_t m_appended = 0;
};

} // namespace scope
