#pragma once

#include <boost/lockfree/spsc_queue.hpp>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "capture/capture_wakeup.h"
#include "capture/sound_library.h"
#include "capture/stream_clock_check.h"
#include "engine/engine_types.h"

namespace scope {

// The hand-off of one capture from the audio thread to the GUI thread: the sink the sound
// library calls, a preallocated single-producer, single-consumer ring of whole stereo pairs, the
// place of the first gap in it, and the wakeup that tells the GUI thread that data waits. This is
// where captured sound enters the program: the library's bytes are decoded into StereoPairs here,
// once, and everything after reads the pairs.
//
// The audio thread (audioBlock, streamEnded) only decodes, copies and counts: it never allocates,
// locks or blocks. It keeps the 1 to 3 bytes of a pair that a block split and completes the pair
// with the next block, so a reader never sees half a pair; when pairs were lost before the next
// block, the split pair is dropped with them instead, so a pair never joins samples from both
// sides of a gap. Pairs are lost in three ways, and none of them silently: the ring is full (whole pairs are
// dropped), the library reports a hole or an overflow, or the stream clock says that more pairs should have
// arrived than did. Each loss marks a gap at the ring position where the missing pairs belong, so the reader
// can take every pair that arrived before the gap, then learn how many were lost, then go on after it.
//
// The GUI thread is the only reader. reset() needs the producer to be quiet: call it only while
// no capture feeds this ring.
class CaptureRing : public CaptureSink {
public:
    // The bytes one pair takes as the library gives it.
    static constexpr std::size_t PairBytes = StereoPairBytes;

    // Allocates the ring once; `capacityPairs` pairs fit before pairs are dropped.
    explicit CaptureRing(std::size_t capacityPairs);

    // Copies a block into the ring and wakes the reader. Call from the audio thread only.
    void audioBlock(const void* bytes, std::size_t size, const BlockInfo& info) override;
    // Notes that the stream ended by itself, with the library's code, and wakes the reader. Any
    // thread; the blocks before it must have been handed over already.
    void streamEnded(int code) override;

    // Empties the ring, forgets gaps, counts, the end and the split pair, and prepares the clock
    // check for a capture at `rate` pairs per second. Call from the GUI thread only, before the
    // capture starts.
    void reset(int rate);

    // The file descriptor that becomes readable when data or the end waits (-1: none; poll).
    int wakeFd() const { return m_wakeup.fd(); }
    // Takes a wake; call from the GUI thread before looking at the ring.
    void acknowledgeWake() { m_wakeup.acknowledge(); }
    // Wakes the reader again, from the GUI thread, when it left data in the ring.
    void wakeAgain() { m_wakeup.signal(); }

    // The whole pairs waiting, gaps or not. GUI thread only.
    std::size_t availablePairs() const { return m_ring.read_available(); }
    // The whole pairs that can be read before the next gap. GUI thread only.
    std::size_t pairsBeforeGap() const;
    // Moves up to `maxPairs` pairs, in arrival order and never past the next gap, to `out`;
    // returns how many were moved. GUI thread only.
    std::size_t readPairs(StereoPair* out, std::size_t maxPairs);
    // When everything before the next gap has been read: the pairs lost there (and at any later
    // loss that did not get a gap of its own) and why, and the reader goes on past the gap.
    // Otherwise no pairs. When losses of both causes meet at one gap, the program's own falling
    // behind is named, since that is what the user can mend; when any of them is only a bound,
    // the whole count is marked as the least that was lost. GUI thread only.
    PairLoss takeGap();

    // Whether any pair has arrived since the reset. Any thread.
    bool hasReceived() const { return m_received.load(std::memory_order_relaxed); }

    // Whether the stream ended by itself since the last reset, and the library's code. The blocks
    // that came before the end are in the ring when hasEnded() turns true. Any thread.
    bool hasEnded() const { return m_ended.load(std::memory_order_acquire); }
    int endCode() const { return m_endCode.load(std::memory_order_relaxed); }

private:
    static constexpr std::uint64_t NoGap = ~std::uint64_t{0};

    // Marks a gap for what was lost before a block, by the library's report and the clock check.
    void markLossBefore(const BlockInfo& info);
    std::size_t pushPairs(const std::uint8_t* pairs, std::size_t count);
    void markGap(std::int64_t lostPairs, LossCause cause, bool atLeast = false);

    boost::lockfree::spsc_queue<StereoPair> m_ring;
    CaptureWakeup m_wakeup;
    std::atomic<bool> m_ended{false};
    std::atomic<int> m_endCode{0};

    // The ring position (pairs written since the reset) of the first gap the reader has not
    // passed yet, or NoGap. The producer sets it, the reader clears it.
    std::atomic<std::uint64_t> m_gapAt{NoGap};
    // The pairs lost at gaps the reader has not passed yet, and of those, the ones lost because
    // the program fell behind.
    std::atomic<std::int64_t> m_lostPairs{0};
    std::atomic<std::int64_t> m_behindPairs{0};
    // Whether a loss at those gaps is only known as the least that was lost.
    std::atomic<bool> m_atLeast{false};
    std::atomic<bool> m_received{false};

    // The producer's side: pairs written since the reset, the clock check, and the start of a
    // pair that the last block split.
    std::uint64_t m_writtenPairs = 0;
    StreamClockCheck m_clock;
    std::array<std::uint8_t, PairBytes> m_splitPair{};
    std::size_t m_splitSize = 0;

    // The reader's side: pairs read since the reset.
    std::uint64_t m_readPairs = 0;
};

} // namespace scope
