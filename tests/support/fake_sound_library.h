#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "capture/sound_library.h"

namespace scope {

// A scripted sound library for tests. It records every call that talks to the sound system with
// its integer arguments, answers from the script knobs below, and hands blocks to the sink of the
// running capture when a test calls deliver() or endStream().
//
// Every function except deliver() and endStream(): call from the test's GUI thread only.
// deliver() and endStream() may be called from any one thread at a time, as the library's audio
// thread would call the sink.
class FakeSoundLibrary : public SoundLibrary {
public:
    struct Call {
        std::string name;
        std::vector<std::int64_t> args;
        friend bool operator==(const Call&, const Call&) = default;
    };

    // The calls made so far, in order. Arguments: open(); inputs(); selectInput(index);
    // start(rate); isCapturing(); stop(); outputs(); selectOutput(index); startPlayback(rate);
    // isPlaying(); stopPlayback(). The sink is not recorded; name(), lastErrorCode(),
    // errorText() and errorKind() only read and are not recorded either. Read it only while no
    // other thread calls the library.
    std::vector<Call> calls;

    // Script knobs.
    std::vector<std::string> inputNames;
    bool openResult = true;
    bool startResult = true;
    // What lastErrorCode() reports after a failed open() or start(); every other recorded call
    // succeeds and clears it.
    int errorCode = 0;
    std::string errorWords = "fake error";
    SoundErrorKind kind = SoundErrorKind::Other;
    std::string libraryName = "Fake";
    std::vector<std::string> outputNames;
    bool playbackStartResult = true;
    // What lastPlaybackErrorCode() reports after a failed startPlayback().
    int playbackErrorCode = 0;

    std::string name() const override;
    bool open() override;
    std::vector<std::string> inputs() override;
    void selectInput(int index) override;
    bool start(int rate, CaptureSink& sink) override;
    bool isCapturing() override;
    void stop() override;
    std::vector<std::string> outputs() override;
    void selectOutput(int index) override;
    bool startPlayback(int rate, PlaybackSource& source) override;
    bool isPlaying() override;
    void stopPlayback() override;
    int lastPlaybackErrorCode() const override;
    int lastErrorCode() const override;
    std::string errorText(int code) const override;
    SoundErrorKind errorKind(int code) const override;

    // Hands a block to the sink of the running capture, from the calling thread, as the audio
    // thread would. Returns false, and hands nothing, when no capture runs. Once stop() has
    // returned, no block reaches the sink.
    bool deliver(const void* bytes, std::size_t size, const BlockInfo& info = {});
    // Ends the running capture as a failing stream would: the sink hears streamEnded(code) and
    // isCapturing() turns false. Returns false, and tells nothing, when no capture runs.
    bool endStream(int code);

    // Asks the running playback's source for `size` bytes, from the calling thread, as the audio
    // thread would. Returns false, and asks nothing, when no playback runs.
    bool pull(void* bytes, std::size_t size, const PlaybackInfo& info = {});
    // Ends the running playback as a failing stream would. False when none runs.
    bool endPlayback(int code);

    // The input chosen by the last selectInput(), -1 before any; the output likewise.
    int selectedInput() const { return m_selected; }
    int selectedOutput() const { return m_selectedOutput; }
    // The names of the calls so far, in order; convenient for checking sequences.
    std::vector<std::string> callNames() const;
    // How many calls named `name` were made.
    std::size_t count(const std::string& name) const;

private:
    // Records a call; a capture call also clears the capture's last error.
    void record(std::string name, std::vector<std::int64_t> args, bool capture = true);

    int m_lastError = 0;
    int m_selected = -1;
    // Guards m_sink: deliver() and endStream() run on the test's producer thread, stop() on the
    // GUI thread.
    mutable std::mutex m_sinkMutex;
    CaptureSink* m_sink = nullptr;
    // The capture's control thread and the playback's may both record calls.
    std::mutex m_recordMutex;
    int m_lastPlaybackError = 0;
    int m_selectedOutput = -1;
    PlaybackSource* m_source = nullptr;
};

} // namespace scope
