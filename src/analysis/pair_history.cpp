/*
 * Keeps two parallel rings under one write index, so both halves of a pair share a position.
 * append() overwrites the oldest pairs once the rings are full, and copyLast() counts back from
 * the write index. clear() resets only the counters, and the size of 0 that follows keeps old
 * samples from being copied.
 */
#include "analysis/pair_history.h"

#include <algorithm>

namespace scope {

PairHistory::PairHistory(std::int32_t capacity)
    : m_left(static_cast<std::size_t>(capacity))
    , m_right(static_cast<std::size_t>(capacity)) {}

std::int32_t PairHistory::size() const {
    // Compared in 64 bits before narrowing, as the running total can outgrow 32 bits.
    return static_cast<std::int32_t>(std::min<std::int64_t>(m_appended, capacity()));
}

void PairHistory::append(std::span<const std::uint8_t> interleavedPairs) {
    const std::size_t pairs = interleavedPairs.size() / 4;
    const std::uint8_t* byte = interleavedPairs.data();
    for (std::size_t i = 0; i < pairs; ++i, byte += 4) {
        m_left[m_next] = static_cast<std::int16_t>(static_cast<std::uint16_t>(byte[0] | (byte[1] << 8)));
        m_right[m_next] = static_cast<std::int16_t>(static_cast<std::uint16_t>(byte[2] | (byte[3] << 8)));
        if (++m_next == m_left.size())
            m_next = 0;
    }
    m_appended += static_cast<std::int64_t>(pairs);
}

void PairHistory::clear() {
    m_next = 0;
    m_appended = 0;
}

void PairHistory::copyLast(std::int32_t pairs, std::vector<std::int16_t>& left,
                           std::vector<std::int16_t>& right) const {
    const auto count = static_cast<std::size_t>(std::clamp(pairs, 0, size()));
    left.resize(count);
    right.resize(count);
    const std::size_t ring = m_left.size();
    // Adding the ring size first keeps the unsigned difference from wrapping: with 8 slots, m_next
    // 2 and count 5, first is 5, so 3 pairs come from the end and 2 from the start.
    const std::size_t first = (m_next + ring - count) % ring;
    // The run is at most two pieces: up to the end of the ring, then from its start.
    const std::size_t head = std::min(count, ring - first);
    const auto at = [](std::size_t index) { return static_cast<std::ptrdiff_t>(index); };
    std::copy_n(m_left.begin() + at(first), head, left.begin());
    std::copy_n(m_right.begin() + at(first), head, right.begin());
    std::copy_n(m_left.begin(), count - head, left.begin() + at(head));
    std::copy_n(m_right.begin(), count - head, right.begin() + at(head));
}

} // namespace scope
