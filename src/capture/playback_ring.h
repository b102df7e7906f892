#pragma once

#include <boost/lockfree/spsc_queue.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "capture/capture_wakeup.h"
#include "capture/sound_library.h"

namespace scope {

// The hand-off of one playback from the GUI thread to the audio thread: a preallocated
// single-producer, single-consumer ring of whole sample pairs (4 bytes each) that the GUI thread
// fills ahead, the source the sound library calls, and the wakeup that tells the GUI thread that
// room waits.
//
// The audio thread (playbackBlock, playbackEnded) only copies and counts: it never allocates,
// locks or blocks. What the ring cannot give it plays as silence, and none of it silently: the
// pairs of silence are counted as an underrun of the program, and an underflow the library
// reports is counted as one of the sound system. Once the producer has said that its last pair
// is in (finish()), the silence after it is the end, not an underrun.
//
// The GUI thread is the only producer. reset() needs the consumer to be quiet: call it only while
// no playback reads this ring.
class PlaybackRing : public PlaybackSource {
public:
    static constexpr std::size_t PairBytes = 4;

    // Allocates the ring once; `capacityPairs` pairs fit.
    explicit PlaybackRing(std::size_t capacityPairs);

    // Gives the next pairs to the library, silence where the ring is empty, and wakes the
    // producer. Call from the audio thread only.
    void playbackBlock(void* bytes, std::size_t size, const PlaybackInfo& info) override;
    // Notes that the stream ended by itself and wakes the producer. Any thread.
    void playbackEnded(int code) override;

    // Empties the ring and forgets counts, the end and the finish. GUI thread only, while no
    // playback reads the ring.
    void reset();

    // The file descriptor that becomes readable when the audio thread has taken pairs (-1: none;
    // poll).
    int wakeFd() const { return m_wakeup.fd(); }
    // Takes a wake; call from the GUI thread before refilling.
    void acknowledgeWake() { m_wakeup.acknowledge(); }

    // The pairs waiting to be played, and the room for more. GUI thread only.
    std::size_t queuedPairs() const { return m_ring.read_available() / PairBytes; }
    std::size_t freePairs() const { return m_ring.write_available() / PairBytes; }
    // Copies up to `count` pairs into the ring; returns how many fitted. GUI thread only.
    std::size_t writePairs(const std::uint8_t* pairs, std::size_t count);
    // Says that the last pair has been written: what follows is silence, not an underrun. GUI
    // thread only.
    void finish() { m_finished.store(true, std::memory_order_release); }
    // Whether finish() was called and every pair written has been given to the library. Any
    // thread.
    bool isDrained() const { return m_drained.load(std::memory_order_acquire); }

    // The pairs given to the library from the ring since the reset (silence not counted). Any
    // thread.
    std::int64_t playedPairs() const { return m_played.load(std::memory_order_relaxed); }
    // The pairs of silence played because the ring ran dry before the finish, and the
    // underflows the library reported, since the reset. Any thread.
    std::int64_t underrunPairs() const { return m_underrunPairs.load(std::memory_order_relaxed); }
    std::int64_t underflows() const { return m_underflows.load(std::memory_order_relaxed); }

    // Whether the stream ended by itself since the reset, and the library's code. Any thread.
    bool hasEnded() const { return m_ended.load(std::memory_order_acquire); }
    int endCode() const { return m_endCode.load(std::memory_order_relaxed); }

private:
    boost::lockfree::spsc_queue<std::uint8_t> m_ring;
    CaptureWakeup m_wakeup;
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_drained{false};
    std::atomic<std::int64_t> m_played{0};
    std::atomic<std::int64_t> m_underrunPairs{0};
    std::atomic<std::int64_t> m_underflows{0};
    std::atomic<bool> m_ended{false};
    std::atomic<int> m_endCode{0};
};

} // namespace scope
