#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture/sound_library.h"
#include "response/frequency_response.h"
#include "response/log_sweep.h"

namespace scope {

// One measurement of a device's response: the sweep played on both channels of an output, and
// two channels of an input captured meanwhile, one taking the device's output and the other the
// sweep itself looped back as the reference.
struct ResponseRequest {
    // The input and the output by their names in the library's lists: an exact name, or a part
    // of one name only; empty for the default.
    std::string input;
    std::string output;
    LogSweepSettings sweep;
    // Which input channel takes the device's output (0: left, 1: right); the other is the
    // reference.
    int deviceChannel = 0;
};

enum class ResponseFailure : std::uint8_t {
    None,
    Open,          // the library could not reach the sound system (code)
    NoSuchInput,   // no input, or more than one, goes by the name asked for
    NoSuchOutput,  // likewise for the output
    CaptureStart,  // the capture did not start (code)
    PlaybackStart, // the playback did not start (code)
    NoSignal,      // the capture gave nothing
    Lost,          // pairs were lost while the sweep played
    StreamEnded,   // the capture or the playback ended by itself (code)
    NoStimulus,    // the reference channel did not carry the sweep
    NotFollowed,   // the device's channel did not follow the reference over the whole band
    Cancelled,
};

struct ResponseOutcome {
    ResponseFailure failure = ResponseFailure::None;
    std::int32_t code = 0;   // the library's, where the failure has one
    std::string libraryText; // the library's own words for the code
    std::optional<FrequencyResponse> response;
    std::int64_t capturedPairs = 0;
    // NoStimulus, NotFollowed: the widest stretch of the band where the reference did not carry
    // the sweep or the device's channel did not follow it; empty when the reference held none.
    FrequencySpan unfollowed;
};

// A measurement is taken only when its reference holds the sweep: at least this much of it is
// the stimulus (matchStimulus). Noise or another signal in its place reads near 0.
inline constexpr double LeastStimulusCorrelation = 0.5;
// ... over the whole band: the reference follows the sweep played (placed where it was found)
// with at least this coherence at every point but in stretches narrower than
// WidestUnfollowedOctaves. Half its power being the sweep is plenty to tell a sweep cut short,
// whose missing part leaves nothing coherent, and keeps the test clear of the drift between two
// cards' clocks, which lowers the coherence at the top of the band.
inline constexpr double LeastReferenceCoherence = 0.5;
// ... and when the device's channel follows the reference over the band: no stretch wider than
// this without a trusted point. A narrow notch of a real device stays well inside it.
inline constexpr double WidestUnfollowedOctaves = 1.0;

// What an input took in while a signal played.
struct CapturedRun {
    ResponseFailure failure = ResponseFailure::None;
    std::int32_t code = 0;
    std::string libraryText;
    std::vector<std::int16_t> left;
    std::vector<std::int16_t> right;
};

// Plays `signal` on both channels of the library's selected output at `rate` while capturing its
// selected input, from before the signal starts until half a second after it ends. The library
// is open. Blocks the calling thread meanwhile, as measureResponse does.
CapturedRun captureWhilePlaying(SoundLibrary& library, int rate, const std::vector<std::int16_t>& signal,
                                const std::atomic<bool>& cancel);

// Runs the measurement through `library` on the calling thread, which it blocks for the sweep's
// length and a little more: call it from a thread of its own, never the GUI thread. The library
// is opened here and used by nothing else meanwhile. `cancel` ends it early, as Cancelled.
ResponseOutcome measureResponse(SoundLibrary& library, const ResponseRequest& request,
                                const std::atomic<bool>& cancel);

// The index in `names` of the one entry called `wanted`: the entry of exactly that name, or else
// the only one that contains it; -1 for an empty name (the default); nothing when none or several
// match.
std::optional<int> findByName(const std::vector<std::string>& names, const std::string& wanted);

} // namespace scope
