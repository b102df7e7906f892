#pragma once

#include <boost/lockfree/spsc_queue.hpp>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "capture/sound_library.h"

namespace scope {

// The hand-off from the audio thread to the GUI thread: a preallocated single-producer,
// single-consumer ring of bytes that only ever holds whole sample pairs (4 bytes each).
//
// The producer keeps the 1 to 3 bytes of a pair that a block split, and completes the pair with
// the next block, so a reader never sees half a pair and pairs stay aligned even across blocks of
// odd sizes. When the ring is full, whole pairs are dropped and counted, so that a gap keeps the
// pairs after it aligned and is never silent.
class CaptureRing : public CaptureSink {
public:
    // The bytes one pair takes: a 16-bit left sample, then a 16-bit right sample.
    static constexpr std::size_t PairBytes = 4;

    // Allocates the ring once; `capacityPairs` pairs fit before pairs are dropped.
    explicit CaptureRing(std::size_t capacityPairs);

    // Copies a block into the ring. Call from the audio thread only (one producer at a time);
    // it never allocates, locks or blocks. Pairs the library reports lost before the block, and
    // its overflow flag, count as lost pairs.
    void audioBlock(const void* bytes, std::size_t size, const BlockInfo& info) override;
    // Notes that the stream ended by itself, with the library's code. Any thread.
    void streamEnded(int code) override;

    // Whether the stream ended by itself since the last reset, and with which code. Any thread.
    bool hasEnded() const { return m_ended.load(std::memory_order_acquire); }
    int endCode() const { return m_endCode.load(std::memory_order_relaxed); }

    // Empties the ring and clears the counts and the split pair. Call from the GUI thread only,
    // and only while no producer can call audioBlock (before a capture starts).
    void reset();

    // The whole pairs ready to read. Call from the GUI thread only.
    std::size_t availablePairs() const;
    // Moves up to `maxPairs` pairs, in arrival order, to `out`; returns how many were moved.
    // Call from the GUI thread only.
    std::size_t readPairs(std::uint8_t* out, std::size_t maxPairs);
    // Pairs lost since the last call: pairs that found the ring full, plus one for each block
    // that came with the library's overflow flag (the library does not say how many it lost, but
    // at least one). Call from the GUI thread only.
    std::int64_t takeLostPairs();

    std::size_t capacityPairs() const { return m_capacityPairs; }

private:
    void pushPairs(const std::uint8_t* pairs, std::size_t count);

    std::size_t m_capacityPairs;
    boost::lockfree::spsc_queue<std::uint8_t> m_ring;
    std::atomic<std::int64_t> m_droppedPairs{0};
    std::atomic<std::int64_t> m_flaggedBlocks{0};
    std::atomic<int> m_endCode{0};
    std::atomic<bool> m_ended{false};
    // The start of a pair that the last block split; touched by the producer only.
    std::array<std::uint8_t, PairBytes> m_splitPair{};
    std::size_t m_splitSize = 0;
};

} // namespace scope
