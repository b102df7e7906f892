#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace scope {

// What a sound library knows about one captured block besides its bytes.
struct BlockInfo {
    // The time of the block's first pair on the stream's own clock, in seconds, or NaN when the
    // library gives none. Only differences between blocks of one capture are meaningful.
    double streamTime = std::numeric_limits<double>::quiet_NaN();
    // Pairs the sound system lost or held back just before this block: a hole in the stream, or
    // a pause of the server that the library noticed. A pair that a hole cut through counts,
    // also one whose first bytes came with the block before; the receiver drops those bytes.
    std::int64_t lostPairs = 0;
    // The library flagged an overflow before this block without saying how much was lost.
    bool overflowed = false;
    // Pairs the server dropped just before this block because the program read them too late.
    // The server does not say how many, so this is the least it must have dropped: a bound
    // that holds, not a count.
    std::int64_t missedPairs = 0;
    // How long the library waited for this block after the one before, in seconds, or NaN when
    // it does not say. Pairs that the sound system loses without a word never arrive, so the
    // stream stops at the program's end for as long as they would have taken; where blocks keep
    // coming without such a wait, a shortfall against the stream clock is the clock's own
    // error (the latency of a sink's monitor moves by the sink's whole buffer when it rewinds).
    double arrivalGap = std::numeric_limits<double>::quiet_NaN();
};

// Why pairs were lost on their way to the program, so that the user can be told what to mend.
enum class LossCause {
    // The program did not keep up: its ring was full, or it read later than the server could
    // hold the stream for it.
    ProgramBehind,
    // The sound system lost or held back pairs: a hole, an overflow, a pause of the server, a
    // shortfall against the stream's clock.
    SoundSystem,
};

// Pairs lost at one gap of a capture, and why.
struct PairLoss {
    std::int64_t pairs = 0;
    LossCause cause = LossCause::SoundSystem;
    // The count is the least that was lost (the server dropped pairs without saying how many),
    // not the exact number.
    bool atLeast = false;
};

// What kind of trouble an error code stands for, so that the program can explain it to the user
// in plain words whatever library reported it.
enum class SoundErrorKind {
    // A code no plain explanation is known for; only the library's own words are shown.
    Other,
    // No sound server answers (PulseAudio or PipeWire is not running, or refused the connection).
    ServerNotRunning,
    // The input exists but another program holds it.
    DeviceBusy,
    // The input does not capture at the asked rate.
    RateNotSupported,
    // There is no recording input at all, or the chosen one is gone.
    NoInput,
    // A running capture stopped by itself: the server went away or the input was removed.
    StreamLost,
};

// Receives what a running capture produces. audioBlock is called on the library's audio thread
// only, one call at a time: it must not block, allocate or lock. streamEnded may come from any
// thread, at most once per capture, and must not block either.
class CaptureSink {
public:
    virtual ~CaptureSink() = default;
    // `size` bytes of interleaved stereo 16-bit pairs (left, then right), in arrival order. A
    // library may split a pair between two blocks, but never across a loss: a block that
    // follows lost pairs starts on a pair's first byte, and a pair that the block before left
    // unfinished is dropped and counted with the loss.
    virtual void audioBlock(const void* bytes, std::size_t size, const BlockInfo& info) = 0;
    // The stream failed or ended by itself (server gone, device unplugged, source removed): no
    // block follows. `code` is the library's error number, 0 when it has none.
    virtual void streamEnded(int code) = 0;
};

// What a sound library knows about one block it asks a playback for besides its size.
struct PlaybackInfo {
    // The library reported that the sound system ran out of pairs to play before this block (an
    // underflow) and played silence meanwhile. It does not say for how long.
    bool underflowed = false;
};

// Gives a running playback its pairs. playbackBlock is called on the library's audio thread
// only, one call at a time: it must not block, allocate or lock. playbackEnded may come from any
// thread, at most once per playback, and must not block either.
class PlaybackSource {
public:
    virtual ~PlaybackSource() = default;
    // Fills `size` bytes (a whole number of pairs) with interleaved stereo 16-bit pairs (left,
    // then right) to be played next. What the source has not got it fills with silence.
    virtual void playbackBlock(void* bytes, std::size_t size, const PlaybackInfo& info) = 0;
    // The stream failed or ended by itself (server gone, output removed): no block is asked for
    // after it. `code` is the library's error number, 0 when it has none.
    virtual void playbackEnded(int code) = 0;
};

// The sound library layer: the calls the program makes to capture stereo 16-bit sound. Two
// implementations serve it, PulseAudio (Linux desktops, PipeWire included) and PortAudio (ALSA,
// JACK and the other platforms); tests use a scripted fake.
//
// It plays as well: one playback of stereo 16-bit pairs to an output at a time, beside the
// capture.
//
// One capture at a time. Not thread-safe: call every capture function from one thread at a time,
// and every playback function (outputs through lastPlaybackErrorCode) from one thread at a time;
// the two groups may be called from two different threads, the library keeps them apart. Calls
// that talk to a sound server (open, inputs, start, stop, and their playback counterparts) can
// wait on it; the capture recorder and the playback player keep them off the GUI thread's
// critical path so that a hung server never freezes the window.
class SoundLibrary {
public:
    virtual ~SoundLibrary() = default;

    // The library's name as the user sees it, e.g. "PulseAudio".
    virtual std::string name() const = 0;

    // Connects to the sound system and finds the recording inputs. False on failure (no server,
    // no input at all); lastErrorCode() tells why. Calling it again after success does nothing.
    virtual bool open() = 0;
    // The recording inputs by their display names, in the library's own order.
    virtual std::vector<std::string> inputs() = 0;
    // Chooses the input for the next start: an index into inputs(), or -1 for the default input.
    virtual void selectInput(int index) = 0;
    // Starts capturing stereo 16-bit pairs at `rate` pairs per second into `sink`. False on
    // failure (lastErrorCode() tells why), and the sink is never called then.
    virtual bool start(int rate, CaptureSink& sink) = 0;
    // True from a successful start until stop(), or until the stream ended by itself.
    virtual bool isCapturing() = 0;
    // Stops the capture, if any. When it returns, the sink is not called again.
    virtual void stop() = 0;

    // The outputs by their display names, in the library's own order, connecting to the sound
    // system first when needed. Empty when there is none or no sound system answers
    // (lastPlaybackErrorCode() tells which).
    virtual std::vector<std::string> outputs() = 0;
    // Chooses the output for the next playback: an index into outputs(), or -1 for the default.
    virtual void selectOutput(int index) = 0;
    // Starts playing stereo 16-bit pairs at `rate` pairs per second from `source`. False on
    // failure (lastPlaybackErrorCode() tells why), and the source is never called then.
    virtual bool startPlayback(int rate, PlaybackSource& source) = 0;
    // True from a successful startPlayback until stopPlayback(), or until the stream ended by
    // itself.
    virtual bool isPlaying() = 0;
    // Stops the playback, if any, once what the sound system holds of it has played (a bounded
    // wait), so that it ends with the pairs the source gave last. When it returns, the source is
    // not called again.
    virtual void stopPlayback() = 0;
    // Stops the playback, if any, at once: what the sound system holds of it is dropped rather
    // than played, so that nothing waits on the server for it. For a playback nobody listens to
    // the end of: the program quitting, a measurement cancelled. When it returns, the source is
    // not called again. A library that cannot drop what it holds stops as stopPlayback() does.
    virtual void cutPlayback() { stopPlayback(); }
    // The code of the last playback call that failed, 0 when it succeeded; the library's own
    // numbers, as lastErrorCode().
    virtual int lastPlaybackErrorCode() const = 0;

    // The code of the last call that failed, 0 when the last call succeeded. Codes are the
    // library's own numbers, so that they can be looked up in its documentation.
    virtual int lastErrorCode() const = 0;
    // The library's own words for an error code; may be empty.
    virtual std::string errorText(int code) const = 0;
    // What kind of trouble the library's error code stands for.
    virtual SoundErrorKind errorKind(int code) const = 0;
};

// A handle on a library that its owner keeps alive for as long as anything uses it, the threads
// that call it included: the handle keeps nothing alive. Tests hand their scripted libraries over
// this way; the program shares its library instead, so that a thread a hung server holds up
// keeps it alive.
inline std::shared_ptr<SoundLibrary> borrowLibrary(SoundLibrary& library) {
    return std::shared_ptr<SoundLibrary>(std::shared_ptr<void>(), &library);
}

} // namespace scope
