/*
 * Moves sample bytes through a ring from writePairs() to playbackBlock(), which pads each block
 * with silence where the ring falls short. Both sides count in whole pairs, so the left and right
 * samples never swap places. Atomic counters and flags carry the state back to the producer, and a
 * signal follows every block and the end of the stream.
 */
#include "capture/playback_ring.h"

#include <cstring>

namespace scope {

PlaybackRing::PlaybackRing(std::size_t capacityPairs)
    : m_ring(capacityPairs * PairBytes) {}

void PlaybackRing::playbackBlock(void* bytes, std::size_t size, const PlaybackInfo& info) {
    if (info.underflowed)
        m_underflows.fetch_add(1, std::memory_order_relaxed);
    // The finish is read before the ring: every pair written before it is then in the ring, so
    // an empty ring after a finish is the end of the playback.
    const bool finished = m_finished.load(std::memory_order_acquire);
    auto* out = static_cast<std::uint8_t*>(bytes);
    const std::size_t wanted = size / PairBytes;
    const std::size_t available = m_ring.read_available() / PairBytes;
    // A 4096-byte block wants 1024 pairs; with 1000 in the ring, 4000 bytes are copied, 96 are
    // zeroed and, before a finish, 24 pairs count as underrun.
    const std::size_t taken = wanted < available ? wanted : available;
    if (taken > 0)
        m_ring.pop(out, taken * PairBytes);
    const std::size_t silentBytes = size - taken * PairBytes;
    if (silentBytes > 0)
        std::memset(out + taken * PairBytes, 0, silentBytes);
    m_played.fetch_add(static_cast<std::int64_t>(taken), std::memory_order_relaxed);
    if (taken < wanted) {
        if (finished)
            m_drained.store(true, std::memory_order_release);
        else
            m_underrunPairs.fetch_add(static_cast<std::int64_t>(wanted - taken), std::memory_order_relaxed);
    } else if (finished && taken == available) {
        // An exact fit that empties a finished ring is already the end, so no further silent block
        // is needed to report it.
        m_drained.store(true, std::memory_order_release);
    }
    m_wakeup.signal();
}

void PlaybackRing::playbackEnded(int code) {
    m_endCode.store(code, std::memory_order_relaxed);
    // Stored after the code, with release: a thread that sees hasEnded() true then reads the
    // matching endCode().
    m_ended.store(true, std::memory_order_release);
    m_wakeup.signal();
}

void PlaybackRing::reset() {
    m_ring.reset();
    m_finished.store(false, std::memory_order_relaxed);
    m_drained.store(false, std::memory_order_relaxed);
    m_played.store(0, std::memory_order_relaxed);
    m_underrunPairs.store(0, std::memory_order_relaxed);
    m_underflows.store(0, std::memory_order_relaxed);
    m_ended.store(false, std::memory_order_relaxed);
    m_endCode.store(0, std::memory_order_relaxed);
}

std::size_t PlaybackRing::writePairs(const std::uint8_t* pairs, std::size_t count) {
    const std::size_t room = freePairs();
    // Pairs beyond the room are not kept; the caller must offer them again.
    const std::size_t fitting = count < room ? count : room;
    if (fitting > 0)
        m_ring.push(pairs, fitting * PairBytes);
    return fitting;
}

} // namespace scope
