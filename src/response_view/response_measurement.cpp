/*
 * Plays a sweep on an output while capturing an input, then turns the two captured channels into a
 * frequency response or a reason why there is none. measureResponse opens the library, picks the
 * devices, has captureWhilePlaying run the streams, and checks the reference channel before it
 * measures the device's channel against it. The audio callbacks publish their progress through the
 * atomics of CaptureBuffer and SignalSource, which the waiting thread polls. A step that fails
 * fills in a ResponseFailure and ends the run there.
 */
#include "response_view/response_measurement.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace scope {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto PollInterval = std::chrono::milliseconds(10);
constexpr std::size_t PairBytes = 4;

// Keeps the captured bytes in a buffer made beforehand; the audio thread only copies into it.
class CaptureBuffer : public CaptureSink {
public:
    explicit CaptureBuffer(std::size_t pairs)
        : m_bytes(pairs * PairBytes) {}

    void audioBlock(const void* bytes, std::size_t size, const BlockInfo& info) override {
        // Counts blocks that report a loss, not the pairs lost; playInto only asks whether the
        // count has moved.
        if (info.lostPairs > 0 || info.missedPairs > 0 || info.overflowed)
            m_lossesSeen.fetch_add(1, std::memory_order_relaxed);
        const std::size_t written = m_written.load(std::memory_order_relaxed);
        // The buffer never grows: what arrives after it is full is dropped, and taken falls to 0.
        const std::size_t taken = std::min(size, m_bytes.size() - written);
        std::memcpy(m_bytes.data() + written, bytes, taken);
        // The release store comes after the copy, so a thread that reads this count with acquire
        // also sees the bytes it covers.
        m_written.store(written + taken, std::memory_order_release);
    }
    void streamEnded(int code) override {
        // The code goes in before the flag, so whoever sees ended() true reads the code that
        // belongs to it.
        m_endCode.store(code, std::memory_order_relaxed);
        m_ended.store(true, std::memory_order_release);
    }

    std::size_t writtenBytes() const { return m_written.load(std::memory_order_acquire); }
    int lossesSeen() const { return m_lossesSeen.load(std::memory_order_relaxed); }
    bool ended() const { return m_ended.load(std::memory_order_acquire); }
    int endCode() const { return m_endCode.load(std::memory_order_relaxed); }
    // The whole pairs captured so far, one channel: call once the capture has stopped.
    std::vector<std::int16_t> channel(int which) const {
        // The division drops a pair cut off at the end. Channel 0 is bytes 0 and 1 of each pair,
        // channel 1 bytes 2 and 3.
        const std::size_t pairs = writtenBytes() / PairBytes;
        std::vector<std::int16_t> samples(pairs);
        for (std::size_t i = 0; i < pairs; ++i)
            std::memcpy(&samples[i], m_bytes.data() + i * PairBytes + static_cast<std::size_t>(which) * 2, 2);
        return samples;
    }

private:
    std::vector<unsigned char> m_bytes;
    std::atomic<std::size_t> m_written{0};
    std::atomic<int> m_lossesSeen{0};
    std::atomic<bool> m_ended{false};
    std::atomic<int> m_endCode{0};
};

// Plays a signal on both channels, then silence; the audio thread only copies from it.
class SignalSource : public PlaybackSource {
public:
    explicit SignalSource(const std::vector<std::int16_t>& signal)
        : m_bytes(signal.size() * PairBytes) {
        for (std::size_t i = 0; i < signal.size(); ++i) {
            std::memcpy(m_bytes.data() + i * PairBytes, &signal[i], 2);
            std::memcpy(m_bytes.data() + i * PairBytes + 2, &signal[i], 2);
        }
    }

    void playbackBlock(void* bytes, std::size_t size, const PlaybackInfo& /*info*/) override {
        const std::size_t played = m_played.load(std::memory_order_relaxed);
        // m_played also counts the silence handed out, so it can pass the signal's size; the inner
        // min keeps the unsigned difference from wrapping. With 1000 bytes and blocks of 400, the
        // third block takes 200 bytes and 200 zeros, and m_played reaches 1200.
        const std::size_t taken = std::min(size, m_bytes.size() - std::min(played, m_bytes.size()));
        std::memcpy(bytes, m_bytes.data() + played, taken);
        std::memset(static_cast<unsigned char*>(bytes) + taken, 0, size - taken);
        m_played.store(played + size, std::memory_order_release);
    }
    void playbackEnded(int code) override {
        m_endCode.store(code, std::memory_order_relaxed);
        m_ended.store(true, std::memory_order_release);
    }

    bool done() const { return m_played.load(std::memory_order_acquire) >= m_bytes.size(); }
    bool ended() const { return m_ended.load(std::memory_order_acquire); }
    int endCode() const { return m_endCode.load(std::memory_order_relaxed); }

private:
    std::vector<unsigned char> m_bytes;
    std::atomic<std::size_t> m_played{0};
    std::atomic<bool> m_ended{false};
    std::atomic<int> m_endCode{0};
};

// The library's text is fetched only for a non-zero code. In playInto this happens before the
// streams are stopped, as the returned value is built before Streams is destroyed.
CapturedRun failed(ResponseFailure failure, std::int32_t code = 0, const SoundLibrary* library = nullptr) {
    CapturedRun run;
    run.failure = failure;
    run.code = code;
    if (library && code != 0)
        run.libraryText = library->errorText(code);
    return run;
}

// Waits until `done` holds, the deadline passes (false) or `cancel` is set (false).
template <typename Done>
bool waitFor(Done done, Clock::time_point deadline, const std::atomic<bool>& cancel) {
    // The condition is tested first, so one that already holds wins over a cancel or a passed
    // deadline. A false result does not say which of the two it was; playInto reads cancel again
    // to tell.
    while (!done()) {
        if (cancel.load() || Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(PollInterval);
    }
    return true;
}

// The capture and the playback of one run, stopped on the way out whatever happens. A cancelled
// run drops what the sound system still holds of the sweep rather than wait for it to play out.
struct Streams {
    SoundLibrary& library;
    const std::atomic<bool>& cancel;
    bool capturing = false;
    bool playing = false;
    ~Streams() {
        if (playing && cancel.load())
            library.cutPlayback();
        else if (playing)
            library.stopPlayback();
        if (capturing)
            library.stop();
    }
};

// Plays `signal` while `buffer` captures, once the capture runs, and waits until it has played
// and a little more has been captured after it.
CapturedRun playInto(SoundLibrary& library, int rate, const std::vector<std::int16_t>& signal,
                     CaptureBuffer& buffer, const std::atomic<bool>& cancel) {
    Streams streams{library, cancel};
    if (!library.start(rate, buffer))
        return failed(ResponseFailure::CaptureStart, library.lastErrorCode(), &library);
    streams.capturing = true;
    // The capture runs before the signal starts, so that it holds the whole of it.
    if (!waitFor([&] { return buffer.writtenBytes() > 0 || buffer.ended(); },
                 Clock::now() + std::chrono::seconds(4), cancel))
        return failed(cancel.load() ? ResponseFailure::Cancelled : ResponseFailure::NoSignal);
    SignalSource source(signal);
    if (!library.startPlayback(rate, source))
        return failed(ResponseFailure::PlaybackStart, library.lastPlaybackErrorCode(), &library);
    streams.playing = true;
    // Taken once the playback has started: losses during the capture's start-up do not spoil the
    // run.
    const int lossesBefore = buffer.lossesSeen();
    const auto length = std::chrono::duration<double>(static_cast<double>(signal.size()) / rate);
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(length) + std::chrono::seconds(5);
    // done() means the library has fetched the whole signal, not that it has been heard. An ended
    // stream also ends the wait, since nothing more would come; which one ended is sorted out
    // below.
    if (!waitFor([&] { return source.done() || source.ended() || buffer.ended(); }, deadline, cancel))
        return failed(cancel.load() ? ResponseFailure::Cancelled : ResponseFailure::NoSignal);
    // What the sound system still holds of the signal comes back within half a second.
    const std::size_t target = buffer.writtenBytes() + static_cast<std::size_t>(rate / 2) * PairBytes;
    if (!waitFor([&] { return buffer.writtenBytes() >= target || buffer.ended(); },
                 Clock::now() + std::chrono::seconds(5), cancel))
        return failed(cancel.load() ? ResponseFailure::Cancelled : ResponseFailure::NoSignal);
    if (buffer.ended())
        return failed(ResponseFailure::StreamEnded, buffer.endCode(), &library);
    if (source.ended())
        return failed(ResponseFailure::StreamEnded, source.endCode(), &library);
    if (buffer.lossesSeen() != lossesBefore)
        return failed(ResponseFailure::Lost);
    return CapturedRun{};
}

// Whether `reference` carries `sweep` over the whole band; otherwise `outcome` says so, and
// where it does not. Noise on both channels is coherent with itself and would read as a flat,
// trusted response: the reference must be the sweep before anything is measured against it.
bool carriesSweep(const std::vector<std::int16_t>& reference, const std::vector<std::int16_t>& sweep,
                  const ResponseSettings& settings, ResponseOutcome& outcome) {
    const StimulusMatch match = matchStimulus(reference, sweep);
    // Here unfollowed stays empty, which tells this case from a sweep that is there but has gaps.
    if (match.correlation < LeastStimulusCorrelation) {
        outcome.failure = ResponseFailure::NoStimulus;
        return false;
    }
    // The sweep as played, where the reference holds it: what the reference must follow.
    std::vector<std::int16_t> played(reference.size(), 0);
    // The copy is cut where the reference ends: with 200000 captured pairs and a sweep of 168000
    // samples, a lag of 40000 leaves room for 160000.
    const auto placed =
        std::min<std::size_t>(sweep.size(), reference.size() - static_cast<std::size_t>(match.lag));
    std::copy_n(sweep.begin(), placed, played.begin() + match.lag);
    ResponseSettings referenceSettings = settings;
    referenceSettings.leastCoherence = LeastReferenceCoherence;
    // The roles are shifted: the captured reference stands where the device goes, and the placed
    // sweep serves as its reference.
    const std::optional<FrequencyResponse> carried =
        measureFrequencyResponse(reference, played, referenceSettings);
    const FrequencySpan uncarried = carried ? widestUntrustedSpan(*carried, settings.fromHz, settings.toHz)
                                            : FrequencySpan{settings.fromHz, settings.toHz};
    if (uncarried.octaves() > WidestUnfollowedOctaves) {
        outcome.failure = ResponseFailure::NoStimulus;
        outcome.unfollowed = uncarried;
        return false;
    }
    return true;
}

} // namespace

std::optional<int> findByName(const std::vector<std::string>& names, const std::string& wanted) {
    if (wanted.empty())
        return -1;
    const auto exact = std::find(names.begin(), names.end(), wanted);
    if (exact != names.end())
        return static_cast<int>(exact - names.begin());
    std::optional<int> found;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].find(wanted) == std::string::npos)
            continue;
        if (found)
            return std::nullopt;
        found = static_cast<int>(i);
    }
    return found;
}

CapturedRun captureWhilePlaying(SoundLibrary& library, int rate, const std::vector<std::int16_t>& signal,
                                const std::atomic<bool>& cancel) {
    const double seconds = static_cast<double>(signal.size()) / rate + 8;
    // Eight seconds more than the signal, allocated before the capture starts: 168000 samples at
    // 48000 Hz make 11.5 s, or 552000 pairs.
    CaptureBuffer buffer(static_cast<std::size_t>(seconds * rate));
    CapturedRun run = playInto(library, rate, signal, buffer, cancel);
    // playInto has stopped the capture by the time it returns, as channel() needs. A failed run
    // keeps both channels empty.
    if (run.failure == ResponseFailure::None) {
        run.left = buffer.channel(0);
        run.right = buffer.channel(1);
    }
    return run;
}

ResponseOutcome measureResponse(SoundLibrary& library, const ResponseRequest& request,
                                const std::atomic<bool>& cancel) {
    ResponseOutcome outcome;
    if (!library.open()) {
        outcome.failure = ResponseFailure::Open;
        outcome.code = library.lastErrorCode();
        outcome.libraryText = library.errorText(outcome.code);
        return outcome;
    }
    // The index may be -1 for the default, which goes on to selectInput or selectOutput as it is;
    // only an empty optional is a failure.
    const auto input = findByName(library.inputs(), request.input);
    const auto output = findByName(library.outputs(), request.output);
    if (!input || !output) {
        outcome.failure = !input ? ResponseFailure::NoSuchInput : ResponseFailure::NoSuchOutput;
        return outcome;
    }
    library.selectInput(*input);
    library.selectOutput(*output);
    const std::vector<std::int16_t> sweep = makeLogSweep(request.sweep);
    CapturedRun run =
        captureWhilePlaying(library, static_cast<int>(std::lround(request.sweep.rate)), sweep, cancel);
    outcome.failure = run.failure;
    outcome.code = run.code;
    outcome.libraryText = run.libraryText;
    outcome.capturedPairs = static_cast<std::int64_t>(run.left.size());
    if (outcome.failure != ResponseFailure::None)
        return outcome;
    const bool deviceLeft = request.deviceChannel == 0;
    const std::vector<std::int16_t>& device = deviceLeft ? run.left : run.right;
    const std::vector<std::int16_t>& reference = deviceLeft ? run.right : run.left;
    ResponseSettings settings;
    settings.rate = request.sweep.rate;
    settings.fromHz = request.sweep.fromHz;
    settings.toHz = request.sweep.toHz;
    if (!carriesSweep(reference, sweep, settings, outcome))
        return outcome;
    std::optional<FrequencyResponse> response = measureFrequencyResponse(device, reference, settings);
    if (!response) {
        outcome.failure = ResponseFailure::NoStimulus;
        return outcome;
    }
    // Trusted points missing from 300 to 700 Hz leave a gap of 1.22 octaves and fail the run; from
    // 300 to 500 Hz, 0.74 octaves, they do not.
    const FrequencySpan unfollowed = widestUntrustedSpan(*response, settings.fromHz, settings.toHz);
    if (unfollowed.octaves() > WidestUnfollowedOctaves) {
        outcome.failure = ResponseFailure::NotFollowed;
        outcome.unfollowed = unfollowed;
        return outcome;
    }
    // Set only once the checks above have passed, so a response is there exactly when failure is
    // None.
    outcome.response = std::move(response);
    return outcome;
}

} // namespace scope
