#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "capture/sound_library.h"

namespace scope {

// The sound library layer over libpulse, PulseAudio's own client library (PipeWire's PulseAudio
// server answers it too). Inputs are the server's sources, monitors of the outputs included, in
// the server's order and by their descriptions; outputs are its sinks, the same way; error codes
// are libpulse's PA_ERR_… numbers.
//
// libpulse runs its own thread (a threaded main loop). The sink given to start() is called on
// that thread only, with the main loop's lock held: audioBlock for every fragment, streamEnded
// once when the server goes away or the source is removed. The playback's source is called the
// same way, on the same thread.
//
// A server that stops answering never hangs a call: every wait for the server ends after the
// deadline given to the constructor. stop() does not wait for the server at all: it detaches the
// stream from the sink and lets libpulse finish the disconnection on its own thread.
//
// Every function: call from one thread at a time (the capture recorder's).
class PulseSoundLibrary : public SoundLibrary {
public:
    // `deadline` bounds every wait for the server: the connection, the source list and the start
    // of a stream.
    explicit PulseSoundLibrary(std::chrono::milliseconds deadline = std::chrono::milliseconds(2000));
    // Stops a running capture and disconnects from the server.
    ~PulseSoundLibrary() override;

    PulseSoundLibrary(const PulseSoundLibrary&) = delete;
    PulseSoundLibrary& operator=(const PulseSoundLibrary&) = delete;

    std::string name() const override;
    // Connects to the server (again, when the last connection failed) and reads its sources;
    // fails when no server answers or it offers no source.
    bool open() override;
    // The sources, read afresh from the server when it answers, otherwise those last read.
    std::vector<std::string> inputs() override;
    // Chooses source `index` of the last inputs() or open() for the next start; -1 is the
    // server's default source.
    void selectInput(int index) override;
    // Connects a stereo 16-bit record stream at `rate` to the chosen source and waits until it
    // runs. Fragments of about 40 ms are asked for, so that the first block comes promptly even
    // from a monitor of an idle output.
    bool start(int rate, CaptureSink& sink) override;
    bool isCapturing() override;
    void stop() override;
    // The server's sinks, read afresh, by their descriptions.
    std::vector<std::string> outputs() override;
    // Chooses sink `index` of the last outputs() for the next playback; -1 is the server's
    // default sink.
    void selectOutput(int index) override;
    // Connects a stereo 16-bit playback stream at `rate` to the chosen sink with about 100 ms of
    // buffer on the server, and waits until it runs. The source fills each write the server asks
    // for.
    bool startPlayback(int rate, PlaybackSource& source) override;
    bool isPlaying() override;
    // Lets the server play what it holds of the stream (up to the deadline), then disconnects.
    void stopPlayback() override;
    // Disconnects the playback without waiting for the server.
    void cutPlayback() override;
    int lastPlaybackErrorCode() const override;
    int lastErrorCode() const override;
    std::string errorText(int code) const override;
    SoundErrorKind errorKind(int code) const override;

    // Whether a PulseAudio server answers within `deadline`, without keeping the connection.
    static bool serverAnswers(std::chrono::milliseconds deadline);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace scope
