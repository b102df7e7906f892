#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "capture/sound_library.h"

namespace scope {

// The sound library layer over PortAudio. Inputs are PortAudio's input devices (those with at
// least one input channel) in its own order; error codes are PortAudio's own (negative) numbers.
//
// Every function: call from the GUI thread only. The sink given to recordStart is called on
// PortAudio's audio thread.
class PortAudioSoundLibrary : public SoundLibrary {
public:
    PortAudioSoundLibrary();
    // Stops and closes a running stream, then shuts PortAudio down if init started it.
    ~PortAudioSoundLibrary() override;

    PortAudioSoundLibrary(const PortAudioSoundLibrary&) = delete;
    PortAudioSoundLibrary& operator=(const PortAudioSoundLibrary&) = delete;

    // Starts PortAudio once; device, rate, flags and window mean nothing to it.
    bool init(int device, int rate, std::uint32_t flags, void* window) override;
    // Succeeds when PortAudio runs and offers at least one input device.
    bool recordInit(int device) override;
    void recordFree() override;
    std::optional<std::string> recordGetInputName(int index) override;
    // Chooses input device `input` (-1: PortAudio's default input) for the next start.
    bool recordSetInput(int input, std::uint32_t flags) override;
    // Opens and starts a 16-bit input stream with `channels` channels on the chosen input.
    std::uint32_t recordStart(int rate, int channels, std::uint32_t flags, RecordSink* sink) override;
    int channelIsActive(std::uint32_t handle) override;
    // Stops and closes the stream; PortAudio calls the sink no more once this returns.
    bool channelStop(std::uint32_t handle) override;
    int errorGetCode() override;
    std::string errorText(int code) override;

private:
    struct Stream;

    // PortAudio's device index of input `index`, or -1 when there is no such input.
    int deviceOfInput(int index) const;
    void closeStream();

    bool m_initialised = false;
    int m_lastError = 0;
    int m_selectedInput = -1;
    std::uint32_t m_nextHandle = 1;
    std::unique_ptr<Stream> m_stream;
};

} // namespace scope
