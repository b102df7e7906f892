#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "capture/sound_library.h"

namespace scope {

// The sound library layer over PortAudio. Inputs are PortAudio's input devices (those with at
// least one input channel) in its own order, outputs its output devices the same way; error codes
// are PortAudio's own (negative) numbers.
//
// Every function: call from one thread at a time (the capture recorder's). The sink given to
// start() hears audioBlock on PortAudio's audio thread, and streamEnded on PortAudio's thread
// when the stream ends by itself; the playback's source the same. PortAudio is not made to be
// called from two threads at once, so the capture's calls and the playback's take turns on a
// lock of the library's own (never on the audio thread).
class PortAudioSoundLibrary : public SoundLibrary {
public:
    PortAudioSoundLibrary();
    // Stops and closes a running stream, then shuts PortAudio down if open() started it.
    ~PortAudioSoundLibrary() override;

    PortAudioSoundLibrary(const PortAudioSoundLibrary&) = delete;
    PortAudioSoundLibrary& operator=(const PortAudioSoundLibrary&) = delete;

    std::string name() const override;
    // Starts PortAudio once; succeeds when it offers at least one input device.
    bool open() override;
    std::vector<std::string> inputs() override;
    // Chooses input device `index` (-1: PortAudio's default input) for the next start.
    void selectInput(int index) override;
    // Opens and starts a stereo 16-bit input stream on the chosen input.
    bool start(int rate, CaptureSink& sink) override;
    bool isCapturing() override;
    // Stops and closes the stream; PortAudio calls the sink no more once this returns.
    void stop() override;
    // Starts PortAudio when open() has not; the output devices by name.
    std::vector<std::string> outputs() override;
    void selectOutput(int index) override;
    // Opens and starts a stereo 16-bit output stream on the chosen output.
    bool startPlayback(int rate, PlaybackSource& source) override;
    bool isPlaying() override;
    // Stops the stream after what PortAudio holds of it has played, and closes it.
    void stopPlayback() override;
    // Aborts the stream: what PortAudio and the device hold is dropped.
    void cutPlayback() override;
    int lastPlaybackErrorCode() const override;
    int lastErrorCode() const override;
    std::string errorText(int code) const override;
    SoundErrorKind errorKind(int code) const override;

private:
    struct Stream;

    struct Playback;

    // Starts PortAudio once; PortAudio's code. Lock held.
    int initialise();
    // PortAudio's device index of input `index`, or -1 when there is no such input.
    int deviceOfInput(int index) const;
    // The same for output `index`.
    int deviceOfOutput(int index) const;
    bool openStream(int device, int rate, CaptureSink& sink);
    bool openPlayback(int device, int rate, PlaybackSource& source);
    void stopLocked();

    // Taken by every call that reaches PortAudio.
    mutable std::recursive_mutex m_calls;
    bool m_initialised = false;
    int m_lastError = 0;
    int m_lastPlaybackError = 0;
    int m_selectedInput = -1;
    int m_selectedOutput = -1;
    std::unique_ptr<Stream> m_stream;
    std::unique_ptr<Playback> m_playback;
};

} // namespace scope
