#include "capture/portaudio_sound_library.h"

#include <portaudio.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace scope {

namespace {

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
    RecordSink* sink = nullptr;
    std::size_t bytesPerFrame = 0;
    std::uint32_t handle = 0;

    // Runs on PortAudio's audio thread: hands the block on and asks for more.
    static int callback(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags statusFlags, void* userData) {
        auto* self = static_cast<Stream*>(userData);
        if (input != nullptr)
            self->sink->audioBlock(input, frames * self->bytesPerFrame, (statusFlags & paInputOverflow) != 0);
        return paContinue;
    }
};

PortAudioSoundLibrary::PortAudioSoundLibrary() = default;

PortAudioSoundLibrary::~PortAudioSoundLibrary() {
    closeStream();
    if (m_initialised)
        Pa_Terminate();
}

bool PortAudioSoundLibrary::init(int, int, std::uint32_t, void*) {
    if (m_initialised) {
        m_lastError = 0;
        return true;
    }
    PaError error;
    {
        const StderrSilencer silencer;
        error = Pa_Initialize();
    }
    m_lastError = error;
    m_initialised = error == paNoError;
    return m_initialised;
}

bool PortAudioSoundLibrary::recordInit(int) {
    if (!m_initialised) {
        m_lastError = paNotInitialized;
        return false;
    }
    if (deviceOfInput(0) < 0) {
        m_lastError = paDeviceUnavailable;
        return false;
    }
    m_lastError = 0;
    return true;
}

void PortAudioSoundLibrary::recordFree() {
    m_lastError = 0;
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

std::optional<std::string> PortAudioSoundLibrary::recordGetInputName(int index) {
    const int device = deviceOfInput(index);
    if (device < 0) {
        m_lastError = m_initialised ? paInvalidDevice : paNotInitialized;
        return std::nullopt;
    }
    m_lastError = 0;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    return std::string(info->name != nullptr ? info->name : "");
}

bool PortAudioSoundLibrary::recordSetInput(int input, std::uint32_t) {
    if (!m_initialised) {
        m_lastError = paNotInitialized;
        return false;
    }
    if (input != -1 && deviceOfInput(input) < 0) {
        m_lastError = paInvalidDevice;
        return false;
    }
    m_selectedInput = input;
    m_lastError = 0;
    return true;
}

std::uint32_t PortAudioSoundLibrary::recordStart(int rate, int channels, std::uint32_t, RecordSink* sink) {
    closeStream();
    if (!m_initialised) {
        m_lastError = paNotInitialized;
        return 0;
    }
    const PaDeviceIndex device =
        m_selectedInput == -1 ? Pa_GetDefaultInputDevice() : deviceOfInput(m_selectedInput);
    if (device < 0) {
        m_lastError = paDeviceUnavailable;
        return 0;
    }
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    PaStreamParameters parameters{};
    parameters.device = device;
    parameters.channelCount = channels;
    parameters.sampleFormat = paInt16;
    // The high latency gives the audio thread the most room; the ring takes care of the rest.
    parameters.suggestedLatency = info->defaultHighInputLatency;
    parameters.hostApiSpecificStreamInfo = nullptr;

    auto stream = std::make_unique<Stream>();
    stream->sink = sink;
    stream->bytesPerFrame = static_cast<std::size_t>(channels > 0 ? channels : 0) * sizeof(std::int16_t);
    PaError error;
    {
        const StderrSilencer silencer;
        error = Pa_OpenStream(&stream->stream, &parameters, nullptr, rate, paFramesPerBufferUnspecified,
                              paNoFlag, &Stream::callback, stream.get());
    }
    if (error != paNoError) {
        m_lastError = error;
        return 0;
    }
    error = Pa_StartStream(stream->stream);
    if (error != paNoError) {
        Pa_CloseStream(stream->stream);
        m_lastError = error;
        return 0;
    }
    stream->handle = m_nextHandle++;
    if (m_nextHandle == 0)
        m_nextHandle = 1;
    m_stream = std::move(stream);
    m_lastError = 0;
    return m_stream->handle;
}

int PortAudioSoundLibrary::channelIsActive(std::uint32_t handle) {
    if (!m_stream || m_stream->handle != handle) {
        m_lastError = paBadStreamPtr;
        return 0;
    }
    const PaError active = Pa_IsStreamActive(m_stream->stream);
    m_lastError = active < 0 ? active : 0;
    return active == 1 ? 1 : 0;
}

bool PortAudioSoundLibrary::channelStop(std::uint32_t handle) {
    if (!m_stream || m_stream->handle != handle) {
        m_lastError = paBadStreamPtr;
        return false;
    }
    const PaError error = Pa_StopStream(m_stream->stream);
    const PaError closeError = Pa_CloseStream(m_stream->stream);
    m_stream.reset();
    m_lastError = error != paNoError ? error : closeError;
    return m_lastError == paNoError;
}

void PortAudioSoundLibrary::closeStream() {
    if (!m_stream)
        return;
    Pa_StopStream(m_stream->stream);
    Pa_CloseStream(m_stream->stream);
    m_stream.reset();
}

int PortAudioSoundLibrary::errorGetCode() {
    return m_lastError;
}

std::string PortAudioSoundLibrary::errorText(int code) {
    const char* text = Pa_GetErrorText(code);
    return text != nullptr ? text : std::string();
}

} // namespace scope
