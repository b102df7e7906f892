/*
 * Stores pair n in slot n % m_capacity, so append, at and copyChannels all find a slot from the
 * pair's number alone, and both reads first limit themselves to the numbers still held.
 */
#include "engine/pair_history.h"

#include <algorithm>

namespace scope {

// At least 1, since slots are found modulo the capacity.
PairHistory::PairHistory(std::size_t capacity)
    : m_capacity(std::max<std::size_t>(capacity, 1)) {}

void PairHistory::addReader() {
    // A reader joining after all had left finds the old pairs and numbering still in place.
    if (m_readers++ == 0 && m_ring.empty())
        m_ring.resize(m_capacity);
}

void PairHistory::removeReader() {
    m_readers = std::max(m_readers - 1, 0);
}

void PairHistory::append(SampleBlock block) {
    if (m_readers == 0)
        return;
    // Of a block longer than the ring only its end is kept.
    const SampleBlock kept = block.last(std::min(block.size(), m_capacity));
    const std::size_t skipped = block.size() - kept.size();
    // Skipped pairs still use up numbers: with capacity 4, 3 appended and a block of 6, 2 are
    // skipped and pairs 5 to 8 go to slots 1, 2, 3, 0.
    const auto at = static_cast<std::size_t>((m_appended + skipped) % m_capacity);
    // At most two pieces: up to the end of the ring, then from its start.
    const std::size_t head = std::min(kept.size(), m_capacity - at);
    std::copy_n(kept.begin(), head, m_ring.begin() + static_cast<std::ptrdiff_t>(at));
    std::copy(kept.begin() + static_cast<std::ptrdiff_t>(head), kept.end(), m_ring.begin());
    m_appended += block.size();
}

std::optional<StereoPair> PairHistory::at(std::uint64_t number) const {
    if (number >= m_appended || number < oldestHeld())
        return std::nullopt;
    return m_ring[static_cast<std::size_t>(number % m_capacity)];
}

void PairHistory::copyChannels(std::uint64_t first, std::uint64_t end, std::vector<std::int16_t>& left,
                               std::vector<std::int16_t>& right) const {
    first = std::max(first, oldestHeld());
    end = std::min(end, m_appended);
    // The comparison keeps the unsigned subtraction from wrapping when the clamped range is empty.
    const auto count = static_cast<std::size_t>(end > first ? end - first : 0);
    left.resize(count);
    right.resize(count);
    auto at = static_cast<std::size_t>(first % m_capacity);
    for (std::size_t i = 0; i < count; ++i) {
        left[i] = m_ring[at].left;
        right[i] = m_ring[at].right;
        if (++at == m_capacity)
            at = 0;
    }
}

} // namespace scope
