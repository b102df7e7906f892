#include "capture/pulse_sound_library.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "capture/pair_alignment.h"

namespace scope {

namespace {

// The fragment size asked of the server, in microseconds: small enough that the first block of
// a capture comes promptly and the traces follow the sound within a few hundredths of a second,
// large enough that the library's thread wakes only about 25 times a second; at 192 kHz 20 ms
// fragments cost that thread twice the processor time.
constexpr pa_usec_t FragmentUsec = 40000;

// What the connection to the server may hold beyond the stream's own buffer (the socket's
// buffer, a fragment on its way), in microseconds. A pause in reading longer than the buffer
// and this together must have cost pairs.
constexpr pa_usec_t TransportSlackUsec = 500000;

// How far the server's own account of the source's latency may rise above its lowest in this
// capture before the server counts as having held the stream back (a paused server hands over,
// late, what it never captured in time), in microseconds. The source latency of a stream with
// 40 ms fragments stays within a few fragments; a held-back stream's rises by the whole pause.
// A rewinding sink moves its monitor's latency by its whole buffer too, but data keeps coming
// meanwhile: only a rise that follows as long a wait for data counts.
constexpr pa_usec_t HeldBackUsec = 250000;

// A wait for data longer than this, in microseconds, is looked at with fresh timing information
// from the server before the data after it is taken: libpulse's own account is an
// interpolation from the last update, which a pause of the server or of the program makes
// stale. It is below the stream clock check's tolerance, so that every wait the check looks at
// is seen with fresh timing.
constexpr pa_usec_t StallUsec = 200000;

// The buffer asked of the server for a playback stream, in microseconds: what the server holds
// ahead of the sound card, so a stop that lets it play out waits about this long, and a
// setting changes the sound this much after the samples were computed.
constexpr pa_usec_t PlaybackBufferUsec = 100000;

// Holds the threaded main loop's lock for a scope. The lock is recursive.
class MainloopLock {
public:
    explicit MainloopLock(pa_threaded_mainloop* mainloop)
        : m_mainloop(mainloop) {
        pa_threaded_mainloop_lock(m_mainloop);
    }
    ~MainloopLock() { pa_threaded_mainloop_unlock(m_mainloop); }
    MainloopLock(const MainloopLock&) = delete;
    MainloopLock& operator=(const MainloopLock&) = delete;

private:
    pa_threaded_mainloop* m_mainloop;
};

// A wait's deadline, passed on the main loop's thread.
struct Deadline {
    pa_threaded_mainloop* mainloop;
    bool passed = false;

    static void pass(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userData) {
        auto* self = static_cast<Deadline*>(userData);
        self->passed = true;
        pa_threaded_mainloop_signal(self->mainloop, 0);
    }
};

// When the first pair not yet read was captured, in seconds on the monotonic clock, or NaN while
// libpulse has no timing information yet. The stream's latency says how long that pair has been
// on its way (in the source, the server's queue and ours), so the capture time is now minus it.
double readIndexCaptureTime(pa_stream* stream) {
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream, &latency, &negative) < 0)
        return BlockInfo{}.streamTime;
    const double now = static_cast<double>(pa_rtclock_now()) / static_cast<double>(PA_USEC_PER_SEC);
    const double delay = static_cast<double>(latency) / static_cast<double>(PA_USEC_PER_SEC);
    return negative != 0 ? now + delay : now - delay;
}

// The flags of a record or playback stream. A device chosen by name is never swapped for another
// behind the user's back: when it goes away the server ends the stream, and the capture or the
// playback ends with a word, instead of the server moving it to its default while the windows
// still name the old one. The default device may move, as the user's choice of default does.
pa_stream_flags_t streamFlags(bool deviceNamed) {
    return static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                          PA_STREAM_INTERPOLATE_TIMING |
                                          (deviceNamed ? PA_STREAM_DONT_MOVE : PA_STREAM_NOFLAGS));
}

} // namespace

struct PulseSoundLibrary::Private {
    explicit Private(std::chrono::milliseconds wait)
        : deadline(wait)
        , mainloop(pa_threaded_mainloop_new()) {
        if (mainloop != nullptr && pa_threaded_mainloop_start(mainloop) < 0) {
            pa_threaded_mainloop_free(mainloop);
            mainloop = nullptr;
        }
    }

    ~Private() {
        if (mainloop == nullptr)
            return;
        {
            const MainloopLock lock(mainloop);
            detachStream();
            detachPlayback();
            closeContext();
        }
        pa_threaded_mainloop_stop(mainloop);
        pa_threaded_mainloop_free(mainloop);
    }

    Private(const Private&) = delete;
    Private& operator=(const Private&) = delete;

    // Waits, with the lock held, until `done` holds or the deadline passes; says whether it holds.
    template <typename Done> bool waitFor(Done done);
    // Connects the context unless it is connected already; a failure's code goes to `error` (the
    // capture's or the playback's last error). Lock held.
    bool connect(int& error);
    // Reads the server's sources into sourceNames and sourceDescriptions. Lock held.
    bool readSources();
    bool connectStream(int rate, CaptureSink& sink);
    // Detaches the sink, then disconnects and releases the stream without waiting. Lock held.
    void detachStream();
    void closeContext();
    // The stream ended by itself: tell the sink once. Main loop thread, lock held.
    void endCapture(int code);

    static void contextState(pa_context* context, void* userData);
    static void sourceInfo(pa_context*, const pa_source_info* info, int eol, void* userData);
    static void streamState(pa_stream* stream, void* userData);
    // The state of a stream whose start was given up. Main loop thread.
    static void abandonedStreamState(pa_stream* stream, void*);
    static void streamRead(pa_stream* stream, std::size_t, void* userData);
    // The fresh timing information asked for after a wait has come: the data goes out now.
    static void timingRefreshed(pa_stream* stream, int, void* userData);
    // Hands everything readable to the sink; the data came at `now`, after a wait of `waited`
    // (0 when unknown). Main loop thread.
    void readAll(pa_stream* recordStream, pa_usec_t now, pa_usec_t waited);
    // Counts what a pause in reading since the last read must have cost. Main loop thread.
    void notePause(pa_usec_t now);
    // A timing update came: notes how far the source's latency rose. Main loop thread.
    static void latencyUpdated(pa_stream* stream, void* userData);
    // Counts what the server held back after a wait of `waited`, by its own account of the
    // source's latency since the last read. Main loop thread.
    void noteHeldBack(pa_usec_t waited);
    static void streamOverflow(pa_stream*, void* userData);

    // Reads the server's sinks into sinkNames and sinkDescriptions. Lock held.
    bool readSinks();
    bool connectPlayback(int rate, PlaybackSource& source);
    // Detaches the source, then disconnects and releases the playback stream without waiting.
    // Lock held.
    void detachPlayback();
    // The playback stream ended by itself: tell the source once. Main loop thread, lock held.
    void endPlayback(int code);
    static void sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userData);
    static void playbackState(pa_stream* stream, void* userData);
    static void playbackWrite(pa_stream* stream, std::size_t bytes, void* userData);
    static void playbackUnderflow(pa_stream*, void* userData);

    std::chrono::milliseconds deadline;
    pa_threaded_mainloop* mainloop;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    // The rest is touched with the main loop's lock held only: on the main loop's thread in the
    // callbacks, on the caller's thread elsewhere.
    CaptureSink* sink = nullptr;
    // From a successful start until stop(): only a running capture can end by itself.
    bool running = false;
    bool ended = false;
    // Pairs in holes of the stream, and an overflow, not yet told with a block.
    std::int64_t pendingLost = 0;
    // Where the stream's pairs begin, across holes of any length.
    PairAlignment alignment;
    bool pendingOverflow = false;
    // The capture's rate, how long the server can hold what we do not read (its buffer for the
    // stream plus the transport's slack), and when we last read, on the monotonic clock: a
    // longer pause than the server can hold means that the server dropped pairs, which it does
    // not report for a record stream.
    int captureRate = 0;
    pa_usec_t holdUsec = 0;
    pa_usec_t lastReadUsec = 0;
    // Pairs the server dropped because we read too late, not yet told with a block.
    std::int64_t pendingMissed = 0;
    // The lowest source latency the server reported in this capture, and the highest rise above
    // it that the timing updates since the last read showed.
    pa_usec_t lowestSourceUsec = PA_USEC_INVALID;
    pa_usec_t sourceRiseUsec = 0;
    // The request for fresh timing information after a wait for data, while it runs, and when
    // that wait ended and how long it was.
    pa_operation* timingRefresh = nullptr;
    pa_usec_t stallEndUsec = 0;
    pa_usec_t stallUsec = 0;
    std::vector<std::string> sourceNames;
    std::vector<std::string> sourceDescriptions;
    std::vector<std::string> listedNames;
    std::vector<std::string> listedDescriptions;
    int selected = -1;
    int lastError = 0;

    // The playback, touched with the main loop's lock held only, as the capture's state.
    pa_stream* playStream = nullptr;
    PlaybackSource* playSource = nullptr;
    bool playRunning = false;
    bool playEnded = false;
    // An underflow the server reported, not yet told with a block.
    bool playUnderflow = false;
    std::vector<std::string> sinkNames;
    std::vector<std::string> sinkDescriptions;
    std::vector<std::string> listedSinkNames;
    std::vector<std::string> listedSinkDescriptions;
    int selectedOutput = -1;
    int lastPlaybackError = 0;
};

template <typename Done> bool PulseSoundLibrary::Private::waitFor(Done done) {
    Deadline timer{mainloop};
    struct timeval when {};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, static_cast<pa_usec_t>(deadline.count()) * PA_USEC_PER_MSEC);
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(mainloop);
    pa_time_event* event = api->time_new(api, &when, &Deadline::pass, &timer);
    while (!done() && !timer.passed)
        pa_threaded_mainloop_wait(mainloop);
    api->time_free(event);
    return done();
}

bool PulseSoundLibrary::Private::connect(int& error) {
    if (context != nullptr && pa_context_get_state(context) == PA_CONTEXT_READY)
        return true;
    closeContext();
    context = pa_context_new(pa_threaded_mainloop_get_api(mainloop), "Oscilloscope");
    if (context == nullptr) {
        error = PA_ERR_INTERNAL;
        return false;
    }
    pa_context_set_state_callback(context, &Private::contextState, this);
    // No autospawn: a program that only records must not start a sound server of its own.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        error = pa_context_errno(context);
        closeContext();
        return false;
    }
    const bool settled = waitFor([this] {
        const pa_context_state_t state = pa_context_get_state(context);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    if (pa_context_get_state(context) == PA_CONTEXT_READY)
        return true;
    error = !settled ? PA_ERR_TIMEOUT : pa_context_errno(context);
    if (error == 0)
        error = PA_ERR_CONNECTIONREFUSED;
    closeContext();
    return false;
}

bool PulseSoundLibrary::Private::readSources() {
    listedNames.clear();
    listedDescriptions.clear();
    pa_operation* operation = pa_context_get_source_info_list(context, &Private::sourceInfo, this);
    if (operation == nullptr) {
        lastError = pa_context_errno(context);
        return false;
    }
    const bool done =
        waitFor([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
    if (!done)
        pa_operation_cancel(operation);
    const bool complete = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    if (!complete) {
        lastError = done ? pa_context_errno(context) : PA_ERR_TIMEOUT;
        return false;
    }
    sourceNames.swap(listedNames);
    sourceDescriptions.swap(listedDescriptions);
    return true;
}

bool PulseSoundLibrary::Private::connectStream(int rate, CaptureSink& captureSink) {
    const pa_sample_spec format{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(rate), 2};
    if (rate <= 0 || pa_sample_spec_valid(&format) == 0) {
        lastError = PA_ERR_NOTSUPPORTED;
        return false;
    }
    if (selected >= static_cast<int>(sourceNames.size())) {
        lastError = PA_ERR_NOENTITY;
        return false;
    }
    stream = pa_stream_new(context, "Oscilloscope capture", &format, nullptr);
    if (stream == nullptr) {
        lastError = pa_context_errno(context);
        return false;
    }
    sink = &captureSink;
    ended = false;
    pendingLost = 0;
    alignment.reset();
    pendingOverflow = false;
    captureRate = rate;
    holdUsec = 0;
    lastReadUsec = 0;
    pendingMissed = 0;
    lowestSourceUsec = PA_USEC_INVALID;
    sourceRiseUsec = 0;
    stallEndUsec = 0;
    stallUsec = 0;
    pa_stream_set_state_callback(stream, &Private::streamState, this);
    pa_stream_set_read_callback(stream, &Private::streamRead, this);
    pa_stream_set_overflow_callback(stream, &Private::streamOverflow, this);
    pa_stream_set_latency_update_callback(stream, &Private::latencyUpdated, this);

    // Only the fragment size matters for a record stream; the server picks the rest.
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(-1);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(FragmentUsec, &format));
    const char* source = selected >= 0 ? sourceNames[static_cast<std::size_t>(selected)].c_str() : nullptr;
    const pa_stream_flags_t flags = streamFlags(source != nullptr);
    if (pa_stream_connect_record(stream, source, &attributes, flags) < 0) {
        lastError = pa_context_errno(context);
        return false;
    }
    const bool settled = waitFor([this] {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    });
    if (pa_stream_get_state(stream) == PA_STREAM_READY) {
        const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream);
        holdUsec =
            (granted != nullptr ? pa_bytes_to_usec(granted->maxlength, &format) : 0) + TransportSlackUsec;
        return true;
    }
    lastError = !settled ? PA_ERR_TIMEOUT : pa_context_errno(context);
    return false;
}

void PulseSoundLibrary::Private::detachStream() {
    sink = nullptr;
    running = false;
    if (timingRefresh != nullptr) {
        // Cancelled, so that its callback never comes.
        pa_operation_cancel(timingRefresh);
        pa_operation_unref(timingRefresh);
        timingRefresh = nullptr;
    }
    if (stream == nullptr)
        return;
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_overflow_callback(stream, nullptr, nullptr);
    pa_stream_set_latency_update_callback(stream, nullptr, nullptr);
    if (pa_stream_get_state(stream) == PA_STREAM_CREATING) {
        // A start that was given up before the server answered: the server may still create the
        // stream, and libpulse cannot disconnect it before then. It is left to disconnect itself
        // as soon as it is ready, so that it never stays on the server; it holds its own
        // reference until it is gone.
        pa_stream_set_state_callback(stream, &Private::abandonedStreamState, nullptr);
        stream = nullptr;
        return;
    }
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
}

void PulseSoundLibrary::Private::abandonedStreamState(pa_stream* stream, void*) {
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) {
        pa_stream_disconnect(stream);
    } else if (!PA_STREAM_IS_GOOD(state)) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_unref(stream);
    }
}

bool PulseSoundLibrary::Private::readSinks() {
    listedSinkNames.clear();
    listedSinkDescriptions.clear();
    pa_operation* operation = pa_context_get_sink_info_list(context, &Private::sinkInfo, this);
    if (operation == nullptr) {
        lastPlaybackError = pa_context_errno(context);
        return false;
    }
    const bool done =
        waitFor([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
    if (!done)
        pa_operation_cancel(operation);
    const bool complete = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    if (!complete) {
        lastPlaybackError = done ? pa_context_errno(context) : PA_ERR_TIMEOUT;
        return false;
    }
    sinkNames.swap(listedSinkNames);
    sinkDescriptions.swap(listedSinkDescriptions);
    return true;
}

void PulseSoundLibrary::Private::sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userData) {
    auto* self = static_cast<Private*>(userData);
    if (eol != 0 || info == nullptr) {
        pa_threaded_mainloop_signal(self->mainloop, 0);
        return;
    }
    self->listedSinkNames.emplace_back(info->name != nullptr ? info->name : "");
    self->listedSinkDescriptions.emplace_back(info->description != nullptr ? info->description
                                                                           : self->listedSinkNames.back());
}

bool PulseSoundLibrary::Private::connectPlayback(int rate, PlaybackSource& source) {
    const pa_sample_spec format{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(rate), 2};
    if (rate <= 0 || pa_sample_spec_valid(&format) == 0) {
        lastPlaybackError = PA_ERR_NOTSUPPORTED;
        return false;
    }
    if (selectedOutput >= static_cast<int>(sinkNames.size())) {
        lastPlaybackError = PA_ERR_NOENTITY;
        return false;
    }
    playStream = pa_stream_new(context, "Oscilloscope generator", &format, nullptr);
    if (playStream == nullptr) {
        lastPlaybackError = pa_context_errno(context);
        return false;
    }
    playSource = &source;
    playEnded = false;
    playUnderflow = false;
    pa_stream_set_state_callback(playStream, &Private::playbackState, this);
    pa_stream_set_write_callback(playStream, &Private::playbackWrite, this);
    pa_stream_set_underflow_callback(playStream, &Private::playbackUnderflow, this);

    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(PlaybackBufferUsec, &format));
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    const char* sinkName =
        selectedOutput >= 0 ? sinkNames[static_cast<std::size_t>(selectedOutput)].c_str() : nullptr;
    const pa_stream_flags_t flags = streamFlags(sinkName != nullptr);
    if (pa_stream_connect_playback(playStream, sinkName, &attributes, flags, nullptr, nullptr) < 0) {
        lastPlaybackError = pa_context_errno(context);
        return false;
    }
    const bool settled = waitFor([this] {
        const pa_stream_state_t state = pa_stream_get_state(playStream);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    });
    if (pa_stream_get_state(playStream) == PA_STREAM_READY)
        return true;
    lastPlaybackError = !settled ? PA_ERR_TIMEOUT : pa_context_errno(context);
    return false;
}

void PulseSoundLibrary::Private::detachPlayback() {
    playSource = nullptr;
    playRunning = false;
    if (playStream == nullptr)
        return;
    pa_stream_set_write_callback(playStream, nullptr, nullptr);
    pa_stream_set_underflow_callback(playStream, nullptr, nullptr);
    if (pa_stream_get_state(playStream) == PA_STREAM_CREATING) {
        // As with a capture given up before the server answered: it disconnects itself when ready.
        pa_stream_set_state_callback(playStream, &Private::abandonedStreamState, nullptr);
        playStream = nullptr;
        return;
    }
    pa_stream_set_state_callback(playStream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(playStream)))
        pa_stream_disconnect(playStream);
    pa_stream_unref(playStream);
    playStream = nullptr;
}

void PulseSoundLibrary::Private::endPlayback(int code) {
    if (!playRunning || playEnded || playSource == nullptr)
        return;
    playEnded = true;
    playSource->playbackEnded(code != 0 ? code : PA_ERR_CONNECTIONTERMINATED);
}

void PulseSoundLibrary::Private::playbackState(pa_stream* stream, void* userData) {
    auto* self = static_cast<Private*>(userData);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        self->endPlayback(pa_context_errno(pa_stream_get_context(stream)));
    pa_threaded_mainloop_signal(self->mainloop, 0);
}

void PulseSoundLibrary::Private::playbackUnderflow(pa_stream*, void* userData) {
    static_cast<Private*>(userData)->playUnderflow = true;
}

void PulseSoundLibrary::Private::playbackWrite(pa_stream* stream, std::size_t bytes, void* userData) {
    auto* self = static_cast<Private*>(userData);
    constexpr std::size_t PairBytes = 4;
    // The server asks for whole frames; the source fills libpulse's own buffer in place.
    while (self->playSource != nullptr && bytes >= PairBytes) {
        void* data = nullptr;
        std::size_t size = bytes - bytes % PairBytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || data == nullptr)
            return;
        size -= size % PairBytes;
        if (size == 0) {
            pa_stream_cancel_write(stream);
            return;
        }
        PlaybackInfo info;
        info.underflowed = std::exchange(self->playUnderflow, false);
        self->playSource->playbackBlock(data, size, info);
        if (pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        bytes -= std::min(bytes, size);
    }
}

void PulseSoundLibrary::Private::closeContext() {
    if (context == nullptr)
        return;
    detachStream();
    detachPlayback();
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
}

void PulseSoundLibrary::Private::endCapture(int code) {
    if (!running || ended || sink == nullptr)
        return;
    ended = true;
    sink->streamEnded(code != 0 ? code : PA_ERR_CONNECTIONTERMINATED);
}

void PulseSoundLibrary::Private::contextState(pa_context* context, void* userData) {
    auto* self = static_cast<Private*>(userData);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
        self->endCapture(pa_context_errno(context));
        self->endPlayback(pa_context_errno(context));
    }
    pa_threaded_mainloop_signal(self->mainloop, 0);
}

void PulseSoundLibrary::Private::sourceInfo(pa_context*, const pa_source_info* info, int eol,
                                            void* userData) {
    auto* self = static_cast<Private*>(userData);
    if (eol != 0 || info == nullptr) {
        pa_threaded_mainloop_signal(self->mainloop, 0);
        return;
    }
    self->listedNames.emplace_back(info->name != nullptr ? info->name : "");
    self->listedDescriptions.emplace_back(info->description != nullptr ? info->description
                                                                       : self->listedNames.back());
}

void PulseSoundLibrary::Private::streamState(pa_stream* stream, void* userData) {
    auto* self = static_cast<Private*>(userData);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        self->endCapture(pa_context_errno(pa_stream_get_context(stream)));
    pa_threaded_mainloop_signal(self->mainloop, 0);
}

void PulseSoundLibrary::Private::streamOverflow(pa_stream*, void* userData) {
    static_cast<Private*>(userData)->pendingOverflow = true;
}

void PulseSoundLibrary::Private::streamRead(pa_stream* stream, std::size_t, void* userData) {
    auto* self = static_cast<Private*>(userData);
    // While fresh timing is on its way, the data waits in libpulse's queue.
    if (self->timingRefresh != nullptr)
        return;
    const pa_usec_t now = pa_rtclock_now();
    const pa_usec_t waited =
        self->lastReadUsec != 0 && now > self->lastReadUsec ? now - self->lastReadUsec : 0;
    if (waited > StallUsec) {
        self->stallEndUsec = now;
        self->stallUsec = waited;
        self->timingRefresh = pa_stream_update_timing_info(stream, &Private::timingRefreshed, self);
        if (self->timingRefresh != nullptr)
            return;
    }
    self->readAll(stream, now, waited);
}

void PulseSoundLibrary::Private::timingRefreshed(pa_stream* stream, int, void* userData) {
    auto* self = static_cast<Private*>(userData);
    pa_operation_unref(self->timingRefresh);
    self->timingRefresh = nullptr;
    self->readAll(stream, self->stallEndUsec, self->stallUsec);
}

void PulseSoundLibrary::Private::readAll(pa_stream* recordStream, pa_usec_t now, pa_usec_t waited) {
    const bool first = lastReadUsec == 0;
    notePause(now);
    noteHeldBack(waited);
    // The wait goes with the first block; the blocks read with it came at once.
    double arrivalGap =
        first ? BlockInfo{}.arrivalGap : static_cast<double>(waited) / static_cast<double>(PA_USEC_PER_SEC);
    // Everything readable goes out now; libpulse calls again when more arrives.
    while (pa_stream_readable_size(recordStream) > 0) {
        const void* data = nullptr;
        std::size_t size = 0;
        if (pa_stream_peek(recordStream, &data, &size) < 0 || size == 0)
            return;
        if (data == nullptr) {
            // A hole: the server lost these bytes before they reached us, and with them every
            // pair they cut through.
            pendingLost += alignment.hole(size);
        } else if (const std::size_t skip = alignment.skipBefore(size); skip < size && sink != nullptr) {
            BlockInfo info;
            info.streamTime = readIndexCaptureTime(recordStream);
            info.lostPairs = pendingLost;
            info.overflowed = pendingOverflow;
            info.missedPairs = pendingMissed;
            info.arrivalGap = arrivalGap;
            pendingLost = 0;
            pendingOverflow = false;
            pendingMissed = 0;
            arrivalGap = 0.0;
            sink->audioBlock(static_cast<const std::uint8_t*>(data) + skip, size - skip, info);
        }
        pa_stream_drop(recordStream);
    }
}

void PulseSoundLibrary::Private::notePause(pa_usec_t now) {
    // The server keeps up to holdUsec of the stream for us and drops the rest, so after a
    // longer pause at least the difference is gone. It is told before the next block, which may
    // still hold pairs from before the gap: a recording then ends a little early, but never
    // joins the pairs on both sides of a gap as if they were one signal.
    if (lastReadUsec != 0 && holdUsec != 0 && now > lastReadUsec + holdUsec) {
        const pa_usec_t beyond = now - lastReadUsec - holdUsec;
        pendingMissed +=
            static_cast<std::int64_t>(beyond * static_cast<pa_usec_t>(captureRate) / PA_USEC_PER_SEC);
    }
    lastReadUsec = now;
}

void PulseSoundLibrary::Private::latencyUpdated(pa_stream* stream, void* userData) {
    auto* self = static_cast<Private*>(userData);
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    if (timing == nullptr)
        return;
    const pa_usec_t source = timing->source_usec;
    if (self->lowestSourceUsec == PA_USEC_INVALID || source < self->lowestSourceUsec)
        self->lowestSourceUsec = source;
    self->sourceRiseUsec = std::max(self->sourceRiseUsec, source - self->lowestSourceUsec);
}

void PulseSoundLibrary::Private::noteHeldBack(pa_usec_t waited) {
    // PulseAudio stamps what a paused server hands over late with the time it should have been
    // captured, so neither a hole nor the stream clock shows the pause; the source latency in
    // the server's timing updates does, and a paused server sends nothing while it is paused.
    // A sink that rewinds raises its monitor's latency as well, while data keeps coming, so a
    // rise counts only after as long a wait, and never for more than that wait. Each read
    // starts the watch afresh. PipeWire reports no source latency and drops what it could not
    // pass on, which the stream clock check catches instead.
    const pa_usec_t rise = std::min(sourceRiseUsec, waited);
    sourceRiseUsec = 0;
    if (rise > HeldBackUsec)
        pendingLost +=
            static_cast<std::int64_t>(rise * static_cast<pa_usec_t>(captureRate) / PA_USEC_PER_SEC);
}

PulseSoundLibrary::PulseSoundLibrary(std::chrono::milliseconds deadline)
    : d(std::make_unique<Private>(deadline)) {}

PulseSoundLibrary::~PulseSoundLibrary() = default;

std::string PulseSoundLibrary::name() const {
    return "PulseAudio";
}

bool PulseSoundLibrary::open() {
    if (d->mainloop == nullptr) {
        d->lastError = PA_ERR_INTERNAL;
        return false;
    }
    const MainloopLock lock(d->mainloop);
    if (!d->connect(d->lastError) || !d->readSources())
        return false;
    d->lastError = d->sourceNames.empty() ? PA_ERR_NOENTITY : PA_OK;
    return d->lastError == PA_OK;
}

std::vector<std::string> PulseSoundLibrary::inputs() {
    if (d->mainloop == nullptr)
        return {};
    const MainloopLock lock(d->mainloop);
    if (d->connect(d->lastError) && d->readSources())
        d->lastError = PA_OK;
    return d->sourceDescriptions;
}

void PulseSoundLibrary::selectInput(int index) {
    d->selected = index < 0 ? -1 : index;
    d->lastError = PA_OK;
}

bool PulseSoundLibrary::start(int rate, CaptureSink& sink) {
    if (d->mainloop == nullptr) {
        d->lastError = PA_ERR_INTERNAL;
        return false;
    }
    const MainloopLock lock(d->mainloop);
    d->detachStream();
    if (!d->connect(d->lastError))
        return false;
    if (!d->connectStream(rate, sink)) {
        d->detachStream();
        return false;
    }
    d->running = true;
    d->lastError = PA_OK;
    return true;
}

bool PulseSoundLibrary::isCapturing() {
    if (d->mainloop == nullptr)
        return false;
    const MainloopLock lock(d->mainloop);
    return d->running && !d->ended;
}

void PulseSoundLibrary::stop() {
    if (d->mainloop == nullptr)
        return;
    const MainloopLock lock(d->mainloop);
    d->detachStream();
    d->lastError = PA_OK;
}

std::vector<std::string> PulseSoundLibrary::outputs() {
    if (d->mainloop == nullptr) {
        d->lastPlaybackError = PA_ERR_INTERNAL;
        return {};
    }
    const MainloopLock lock(d->mainloop);
    if (!d->connect(d->lastPlaybackError))
        return {};
    if (d->readSinks())
        d->lastPlaybackError = PA_OK;
    return d->sinkDescriptions;
}

void PulseSoundLibrary::selectOutput(int index) {
    if (d->mainloop == nullptr)
        return;
    const MainloopLock lock(d->mainloop);
    d->selectedOutput = index < 0 ? -1 : index;
    d->lastPlaybackError = PA_OK;
}

bool PulseSoundLibrary::startPlayback(int rate, PlaybackSource& source) {
    if (d->mainloop == nullptr) {
        d->lastPlaybackError = PA_ERR_INTERNAL;
        return false;
    }
    const MainloopLock lock(d->mainloop);
    d->detachPlayback();
    if (!d->connect(d->lastPlaybackError))
        return false;
    if (!d->connectPlayback(rate, source)) {
        d->detachPlayback();
        return false;
    }
    d->playRunning = true;
    d->lastPlaybackError = PA_OK;
    return true;
}

bool PulseSoundLibrary::isPlaying() {
    if (d->mainloop == nullptr)
        return false;
    const MainloopLock lock(d->mainloop);
    return d->playRunning && !d->playEnded;
}

void PulseSoundLibrary::stopPlayback() {
    if (d->mainloop == nullptr)
        return;
    const MainloopLock lock(d->mainloop);
    if (d->playStream != nullptr && d->playRunning && !d->playEnded &&
        pa_stream_get_state(d->playStream) == PA_STREAM_READY) {
        // No more writes: the server plays what it holds and says when it is done.
        d->playSource = nullptr;
        pa_stream_set_write_callback(d->playStream, nullptr, nullptr);
        pa_operation* drain = pa_stream_drain(d->playStream, nullptr, nullptr);
        if (drain != nullptr) {
            if (!d->waitFor([drain] { return pa_operation_get_state(drain) != PA_OPERATION_RUNNING; }))
                pa_operation_cancel(drain);
            pa_operation_unref(drain);
        }
    }
    d->detachPlayback();
    d->lastPlaybackError = PA_OK;
}

void PulseSoundLibrary::cutPlayback() {
    if (d->mainloop == nullptr)
        return;
    const MainloopLock lock(d->mainloop);
    d->detachPlayback();
    d->lastPlaybackError = PA_OK;
}

int PulseSoundLibrary::lastPlaybackErrorCode() const {
    return d->lastPlaybackError;
}

int PulseSoundLibrary::lastErrorCode() const {
    return d->lastError;
}

std::string PulseSoundLibrary::errorText(int code) const {
    const char* text = pa_strerror(code);
    return text != nullptr ? text : std::string();
}

SoundErrorKind PulseSoundLibrary::errorKind(int code) const {
    switch (code) {
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_INVALIDSERVER:
    case PA_ERR_TIMEOUT:
        return SoundErrorKind::ServerNotRunning;
    case PA_ERR_BUSY:
        return SoundErrorKind::DeviceBusy;
    case PA_ERR_NOTSUPPORTED:
        return SoundErrorKind::RateNotSupported;
    case PA_ERR_NOENTITY:
        return SoundErrorKind::NoInput;
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_KILLED:
        return SoundErrorKind::StreamLost;
    default:
        return SoundErrorKind::Other;
    }
}

bool PulseSoundLibrary::serverAnswers(std::chrono::milliseconds deadline) {
    PulseSoundLibrary probe(deadline);
    if (probe.d->mainloop == nullptr)
        return false;
    const MainloopLock lock(probe.d->mainloop);
    return probe.d->connect(probe.d->lastError);
}

} // namespace scope
