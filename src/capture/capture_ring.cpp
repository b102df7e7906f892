#include "capture/capture_ring.h"

#include <algorithm>
#include <cstring>

namespace scope {

CaptureRing::CaptureRing(std::size_t capacityPairs)
    : m_capacityPairs(capacityPairs)
    , m_ring(capacityPairs * PairBytes) {}

void CaptureRing::audioBlock(const void* bytes, std::size_t size, const BlockInfo& info) {
    if (info.overflowed)
        m_flaggedBlocks.fetch_add(1, std::memory_order_relaxed);
    if (info.lostPairs > 0)
        m_droppedPairs.fetch_add(info.lostPairs, std::memory_order_relaxed);
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    std::size_t used = 0;
    if (m_splitSize > 0) {
        const std::size_t missing = std::min(PairBytes - m_splitSize, size);
        std::memcpy(m_splitPair.data() + m_splitSize, data, missing);
        m_splitSize += missing;
        used = missing;
        if (m_splitSize < PairBytes)
            return;
        pushPairs(m_splitPair.data(), 1);
        m_splitSize = 0;
    }
    const std::size_t pairs = (size - used) / PairBytes;
    pushPairs(data + used, pairs);
    used += pairs * PairBytes;
    m_splitSize = size - used;
    std::memcpy(m_splitPair.data(), data + used, m_splitSize);
}

void CaptureRing::streamEnded(int code) {
    m_endCode.store(code, std::memory_order_relaxed);
    m_ended.store(true, std::memory_order_release);
}

void CaptureRing::pushPairs(const std::uint8_t* pairs, std::size_t count) {
    if (count == 0)
        return;
    // The ring holds whole pairs only, so the free space is a whole number of pairs as well.
    const std::size_t room = m_ring.write_available() / PairBytes;
    const std::size_t fitting = std::min(count, room);
    if (fitting > 0)
        m_ring.push(pairs, fitting * PairBytes);
    if (fitting < count)
        m_droppedPairs.fetch_add(static_cast<std::int64_t>(count - fitting), std::memory_order_relaxed);
}

void CaptureRing::reset() {
    m_ring.reset();
    m_droppedPairs.store(0, std::memory_order_relaxed);
    m_flaggedBlocks.store(0, std::memory_order_relaxed);
    m_endCode.store(0, std::memory_order_relaxed);
    m_ended.store(false, std::memory_order_relaxed);
    m_splitSize = 0;
}

std::size_t CaptureRing::availablePairs() const {
    return m_ring.read_available() / PairBytes;
}

std::size_t CaptureRing::readPairs(std::uint8_t* out, std::size_t maxPairs) {
    const std::size_t count = std::min(availablePairs(), maxPairs);
    if (count > 0)
        m_ring.pop(out, count * PairBytes);
    return count;
}

std::int64_t CaptureRing::takeLostPairs() {
    return m_droppedPairs.exchange(0, std::memory_order_relaxed) +
           m_flaggedBlocks.exchange(0, std::memory_order_relaxed);
}

} // namespace scope
