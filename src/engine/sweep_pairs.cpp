#include "engine/sweep_pairs.h"

#include <algorithm>

namespace scope {

namespace {

constexpr std::size_t BytesPerPair = 4;

std::int16_t readSample(const std::uint8_t* bytes) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
}

} // namespace

SweepPairs::SweepPairs(std::size_t capacity)
    : m_ring(std::max<std::size_t>(capacity, 1)) {}

void SweepPairs::sweepEnded(std::int32_t taken, std::int32_t pairs) {
    m_endPending = true;
    m_endTaken = static_cast<std::uint32_t>(taken);
    m_endPairs = pairs;
}

void SweepPairs::append(SampleBlock block, std::int32_t taken, std::int32_t sweepPosition) {
    const std::size_t pairs = block.size() / BytesPerPair;
    // The engine's count wraps around in 32 bits, and so does this arithmetic.
    const std::uint32_t takenBefore = static_cast<std::uint32_t>(taken) - static_cast<std::uint32_t>(pairs);
    if (m_endPending) {
        m_endPending = false;
        // The pair that ended the sweep was counted before the end was told.
        const std::uint32_t ending = m_endTaken - 1 - takenBefore;
        const std::uint64_t endIndex = m_total + ending;
        if (ending < pairs && m_endPairs > 0 && endIndex >= static_cast<std::uint64_t>(m_endPairs)) {
            m_completeStart = endIndex - static_cast<std::uint64_t>(m_endPairs);
            m_completeLength = m_endPairs;
        }
    }
    const std::size_t capacity = m_ring.size();
    // Of a block longer than the ring only its end is kept.
    const std::size_t first = pairs > capacity ? pairs - capacity : 0;
    for (std::size_t i = first; i < pairs; ++i) {
        const std::uint8_t* pair = block.data() + i * BytesPerPair;
        m_ring[(m_total + i) % capacity] = {readSample(pair), readSample(pair + 2)};
    }
    m_total += pairs;
    const auto drawn = static_cast<std::uint64_t>(std::max(sweepPosition, 0));
    m_currentLength = static_cast<std::int32_t>(std::min(drawn, m_total));
    m_currentStart = m_total - static_cast<std::uint64_t>(m_currentLength);
}

void SweepPairs::clear() {
    m_total = 0;
    m_currentStart = 0;
    m_currentLength = 0;
    m_completeStart = 0;
    m_completeLength = 0;
    m_endPending = false;
}

std::optional<SweepPairs::Pair> SweepPairs::at(std::uint64_t start, std::int32_t length,
                                               std::int32_t position) const {
    if (position < 0 || position >= length)
        return std::nullopt;
    const std::uint64_t index = start + static_cast<std::uint64_t>(position);
    if (index >= m_total || m_total - index > m_ring.size())
        return std::nullopt;
    return m_ring[index % m_ring.size()];
}

std::optional<SweepPairs::Pair> SweepPairs::onScreen(std::int32_t position) const {
    if (position < m_currentLength)
        return at(m_currentStart, m_currentLength, position);
    return lastComplete(position);
}

std::optional<SweepPairs::Pair> SweepPairs::lastComplete(std::int32_t position) const {
    return at(m_completeStart, m_completeLength, position);
}

SweepPairs::Sweep SweepPairs::sweepOnScreen() const {
    const bool complete = m_completeLength > 0;
    const std::uint64_t start = complete ? m_completeStart : m_currentStart;
    const std::int32_t length = complete ? m_completeLength : m_currentLength;
    Sweep sweep;
    for (std::int32_t position = 0; position < length; ++position) {
        if (const auto pair = at(start, length, position)) {
            sweep.left.push_back(pair->left);
            sweep.right.push_back(pair->right);
        }
    }
    return sweep;
}

} // namespace scope
