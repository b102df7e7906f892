#include "capture/portaudio_sound_library.h"

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "engine/engine_types.h"

namespace scope {

namespace {

// One stereo pair of 16-bit samples, in bytes.
constexpr std::size_t PairBytes = StereoPairBytes;

// ALSA and JACK print their probing complaints (missing cards, no JACK server) on stderr while
// PortAudio looks for devices. They say nothing the user can act on, so stderr points to
// /dev/null for the duration of such a call and is restored afterwards.
class StderrSilencer {
public:
    StderrSilencer() {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDERR_FILENO);
            ::close(null);
        }
    }
    ~StderrSilencer() {
        std::fflush(stderr);
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
        }
    }
    StderrSilencer(const StderrSilencer&) = delete;
    StderrSilencer& operator=(const StderrSilencer&) = delete;

private:
    int m_saved = -1;
};

} // namespace

struct PortAudioSoundLibrary::Stream {
    PaStream* stream = nullptr;
    CaptureSink* sink = nullptr;
    // Set on the caller's thread before our own stop, read on PortAudio's thread when the stream
    // finishes: a stream we stop ourselves has not ended by itself.
    std::atomic<bool> stopping{false};
    // Set on PortAudio's thread when the stream finished by itself.
    std::atomic<bool> ended{false};

    // Runs on PortAudio's audio thread: hands the block on and asks for more.
    static int callback(const void* input, void*, unsigned long frames,
                        const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags statusFlags,
                        void* userData) {
        auto* self = static_cast<Stream*>(userData);
        if (input != nullptr) {
            BlockInfo info;
            if (timeInfo != nullptr && timeInfo->inputBufferAdcTime > 0)
                info.streamTime = timeInfo->inputBufferAdcTime;
            info.overflowed = (statusFlags & paInputOverflow) != 0;
            self->sink->audioBlock(input, frames * PairBytes, info);
        }
        return paContinue;
    }

    // Runs on PortAudio's thread (or inside Pa_StopStream) once the stream is inactive.
    static void finished(void* userData) {
        auto* self = static_cast<Stream*>(userData);
        if (self->stopping.load())
            return;
        self->ended.store(true);
        // PortAudio gives no reason; the stream is simply gone.
        self->sink->streamEnded(0);
    }
};

struct PortAudioSoundLibrary::Playback {
    PaStream* stream = nullptr;
    PlaybackSource* source = nullptr;
    std::atomic<bool> stopping{false};
    std::atomic<bool> ended{false};

    // Runs on PortAudio's audio thread: the source fills the block.
    static int callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags statusFlags, void* userData) {
        auto* self = static_cast<Playback*>(userData);
        if (output != nullptr) {
            PlaybackInfo info;
            info.underflowed = (statusFlags & paOutputUnderflow) != 0;
            self->source->playbackBlock(output, frames * PairBytes, info);
        }
        return paContinue;
    }

    static void finished(void* userData) {
        auto* self = static_cast<Playback*>(userData);
        if (self->stopping.load())
            return;
        self->ended.store(true);
        self->source->playbackEnded(0);
    }
};

PortAudioSoundLibrary::PortAudioSoundLibrary() = default;

PortAudioSoundLibrary::~PortAudioSoundLibrary() {
    stop();
    stopPlayback();
    if (m_initialised)
        Pa_Terminate();
}

int PortAudioSoundLibrary::initialise() {
    if (m_initialised)
        return paNoError;
    PaError error;
    {
        const StderrSilencer silencer;
        error = Pa_Initialize();
    }
    m_initialised = error == paNoError;
    return error;
}

int PortAudioSoundLibrary::deviceOfOutput(int index) const {
    if (!m_initialised || index < 0)
        return -1;
    const PaDeviceIndex devices = Pa_GetDeviceCount();
    int output = 0;
    for (PaDeviceIndex device = 0; device < devices; ++device) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
        if (info == nullptr || info->maxOutputChannels <= 0)
            continue;
        if (output == index)
            return device;
        ++output;
    }
    return -1;
}

std::vector<std::string> PortAudioSoundLibrary::outputs() {
    const std::lock_guard lock(m_calls);
    std::vector<std::string> names;
    m_lastPlaybackError = initialise();
    if (!m_initialised)
        return names;
    const PaDeviceIndex devices = Pa_GetDeviceCount();
    for (PaDeviceIndex device = 0; device < devices; ++device) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
        if (info != nullptr && info->maxOutputChannels > 0)
            names.emplace_back(info->name != nullptr ? info->name : "");
    }
    return names;
}

void PortAudioSoundLibrary::selectOutput(int index) {
    const std::lock_guard lock(m_calls);
    m_selectedOutput = index;
    m_lastPlaybackError = paNoError;
}

bool PortAudioSoundLibrary::startPlayback(int rate, PlaybackSource& source) {
    const std::lock_guard lock(m_calls);
    stopPlayback();
    m_lastPlaybackError = initialise();
    if (!m_initialised)
        return false;
    const PaDeviceIndex device =
        m_selectedOutput < 0 ? Pa_GetDefaultOutputDevice() : deviceOfOutput(m_selectedOutput);
    if (device < 0) {
        m_lastPlaybackError = paDeviceUnavailable;
        return false;
    }
    return openPlayback(device, rate, source);
}

bool PortAudioSoundLibrary::openPlayback(int device, int rate, PlaybackSource& source) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    PaStreamParameters parameters{};
    parameters.device = device;
    parameters.channelCount = 2;
    parameters.sampleFormat = paInt16;
    // At least a quarter of a second: ALSA's pulse device runs dry at its own default latencies
    // on a busy machine, and plays on after an underrun without telling PortAudio.
    parameters.suggestedLatency = std::max(info->defaultHighOutputLatency, 0.25);
    parameters.hostApiSpecificStreamInfo = nullptr;

    auto playback = std::make_unique<Playback>();
    playback->source = &source;
    PaError error;
    {
        const StderrSilencer silencer;
        error = Pa_OpenStream(&playback->stream, nullptr, &parameters, rate, paFramesPerBufferUnspecified,
                              paNoFlag, &Playback::callback, playback.get());
    }
    if (error == paNoError)
        error = Pa_SetStreamFinishedCallback(playback->stream, &Playback::finished);
    if (error == paNoError)
        error = Pa_StartStream(playback->stream);
    if (error != paNoError) {
        if (playback->stream != nullptr) {
            playback->stopping.store(true);
            Pa_CloseStream(playback->stream);
        }
        m_lastPlaybackError = error;
        return false;
    }
    m_playback = std::move(playback);
    m_lastPlaybackError = paNoError;
    return true;
}

bool PortAudioSoundLibrary::isPlaying() {
    const std::lock_guard lock(m_calls);
    if (!m_playback || m_playback->ended.load())
        return false;
    return Pa_IsStreamActive(m_playback->stream) == 1;
}

void PortAudioSoundLibrary::stopPlayback() {
    const std::lock_guard lock(m_calls);
    if (!m_playback)
        return;
    // Pa_StopStream lets the buffers PortAudio gave the device play out, but a device with a
    // buffer of its own (ALSA's pulse device) is cut short, so the stream runs on for twice the
    // latency PortAudio reports first, the source giving whatever it gives then.
    if (const PaStreamInfo* info = Pa_GetStreamInfo(m_playback->stream);
        info != nullptr && !m_playback->ended.load() && Pa_IsStreamActive(m_playback->stream) == 1) {
        const double seconds = std::min(2.0 * info->outputLatency + 0.02, 1.0);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
    m_playback->stopping.store(true);
    Pa_StopStream(m_playback->stream);
    Pa_CloseStream(m_playback->stream);
    m_playback.reset();
    m_lastPlaybackError = paNoError;
}

void PortAudioSoundLibrary::cutPlayback() {
    const std::lock_guard lock(m_calls);
    if (!m_playback)
        return;
    m_playback->stopping.store(true);
    Pa_AbortStream(m_playback->stream);
    Pa_CloseStream(m_playback->stream);
    m_playback.reset();
    m_lastPlaybackError = paNoError;
}

int PortAudioSoundLibrary::lastPlaybackErrorCode() const {
    return m_lastPlaybackError;
}

std::string PortAudioSoundLibrary::name() const {
    return "PortAudio";
}

bool PortAudioSoundLibrary::open() {
    const std::lock_guard lock(m_calls);
    m_lastError = initialise();
    if (!m_initialised)
        return false;
    m_lastError = deviceOfInput(0) < 0 ? paDeviceUnavailable : paNoError;
    return m_lastError == paNoError;
}

int PortAudioSoundLibrary::deviceOfInput(int index) const {
    if (!m_initialised || index < 0)
        return -1;
    const PaDeviceIndex devices = Pa_GetDeviceCount();
    int input = 0;
    for (PaDeviceIndex device = 0; device < devices; ++device) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
        if (info == nullptr || info->maxInputChannels <= 0)
            continue;
        if (input == index)
            return device;
        ++input;
    }
    return -1;
}

std::vector<std::string> PortAudioSoundLibrary::inputs() {
    const std::lock_guard lock(m_calls);
    std::vector<std::string> names;
    if (!m_initialised) {
        m_lastError = paNotInitialized;
        return names;
    }
    const PaDeviceIndex devices = Pa_GetDeviceCount();
    for (PaDeviceIndex device = 0; device < devices; ++device) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
        if (info != nullptr && info->maxInputChannels > 0)
            names.emplace_back(info->name != nullptr ? info->name : "");
    }
    m_lastError = paNoError;
    return names;
}

void PortAudioSoundLibrary::selectInput(int index) {
    const std::lock_guard lock(m_calls);
    m_selectedInput = index;
    m_lastError = paNoError;
}

bool PortAudioSoundLibrary::start(int rate, CaptureSink& sink) {
    const std::lock_guard lock(m_calls);
    stopLocked();
    if (!m_initialised) {
        m_lastError = paNotInitialized;
        return false;
    }
    const PaDeviceIndex device =
        m_selectedInput < 0 ? Pa_GetDefaultInputDevice() : deviceOfInput(m_selectedInput);
    if (device < 0) {
        m_lastError = paDeviceUnavailable;
        return false;
    }
    return openStream(device, rate, sink);
}

bool PortAudioSoundLibrary::openStream(int device, int rate, CaptureSink& sink) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    PaStreamParameters parameters{};
    parameters.device = device;
    parameters.channelCount = 2;
    parameters.sampleFormat = paInt16;
    // The high latency gives the audio thread the most room; the ring takes care of the rest.
    parameters.suggestedLatency = info->defaultHighInputLatency;
    parameters.hostApiSpecificStreamInfo = nullptr;

    auto stream = std::make_unique<Stream>();
    stream->sink = &sink;
    PaError error;
    {
        const StderrSilencer silencer;
        error = Pa_OpenStream(&stream->stream, &parameters, nullptr, rate, paFramesPerBufferUnspecified,
                              paNoFlag, &Stream::callback, stream.get());
    }
    if (error == paNoError)
        error = Pa_SetStreamFinishedCallback(stream->stream, &Stream::finished);
    if (error == paNoError)
        error = Pa_StartStream(stream->stream);
    if (error != paNoError) {
        if (stream->stream != nullptr) {
            stream->stopping.store(true);
            Pa_CloseStream(stream->stream);
        }
        m_lastError = error;
        return false;
    }
    m_stream = std::move(stream);
    m_lastError = paNoError;
    return true;
}

bool PortAudioSoundLibrary::isCapturing() {
    const std::lock_guard lock(m_calls);
    if (!m_stream || m_stream->ended.load())
        return false;
    return Pa_IsStreamActive(m_stream->stream) == 1;
}

void PortAudioSoundLibrary::stop() {
    const std::lock_guard lock(m_calls);
    stopLocked();
}

void PortAudioSoundLibrary::stopLocked() {
    if (!m_stream)
        return;
    m_stream->stopping.store(true);
    Pa_StopStream(m_stream->stream);
    Pa_CloseStream(m_stream->stream);
    m_stream.reset();
    m_lastError = paNoError;
}

int PortAudioSoundLibrary::lastErrorCode() const {
    return m_lastError;
}

std::string PortAudioSoundLibrary::errorText(int code) const {
    const char* text = Pa_GetErrorText(code);
    return text != nullptr ? text : std::string();
}

SoundErrorKind PortAudioSoundLibrary::errorKind(int code) const {
    const std::lock_guard lock(m_calls);
    switch (code) {
    case paInvalidSampleRate:
        return SoundErrorKind::RateNotSupported;
    case paDeviceUnavailable:
        // ALSA reports a device held by another program as unavailable; with no input device at
        // all open() reports the same code, but then there is nothing to capture from either.
        return deviceOfInput(0) >= 0 ? SoundErrorKind::DeviceBusy : SoundErrorKind::NoInput;
    case paInvalidDevice:
    case paNoDevice:
        return SoundErrorKind::NoInput;
    case paBadIODeviceCombination:
        // ALSA's pulse device fails like this when no PulseAudio server answers behind it.
        return SoundErrorKind::ServerNotRunning;
    default:
        return SoundErrorKind::Other;
    }
}

} // namespace scope
