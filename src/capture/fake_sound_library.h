#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "capture/sound_library.h"

namespace scope {

// A scripted sound library for tests. It records every call with its integer arguments, answers
// from the script knobs below, and hands blocks to the current sink when a test calls deliver().
//
// Every function except deliver(): call from the test's GUI thread only. deliver() may be called
// from any one thread at a time, as the library's audio thread would call the sink.
class FakeSoundLibrary : public SoundLibrary {
public:
    struct Call {
        std::string name;
        std::vector<std::int64_t> args;
        friend bool operator==(const Call&, const Call&) = default;
    };

    // The calls made so far, in order. Arguments: init(device, rate, flags); recordInit(device);
    // recordFree(); recordGetInputName(index); recordSetInput(input, flags);
    // recordStart(rate, channels, flags); channelIsActive(handle); channelStop(handle);
    // errorGetCode(); errorText(code). Pointers (window, sink) are not recorded.
    std::vector<Call> calls;

    // Script knobs.
    std::vector<std::string> inputNames;
    bool initResult = true;
    bool recordInitResult = true;
    bool setInputResult = true;
    // The handle the next recordStart returns; 0 makes it fail (and leaves the channel inactive).
    std::uint32_t startHandle = 7;
    // errorGetCode reports `errorCode` while the last call (other than errorGetCode and errorText)
    // was named `errorAfter`, and 0 otherwise.
    std::string errorAfter;
    int errorCode = 0;
    std::string errorWords = "fake error";
    // What channelIsActive reports: set by a successful recordStart, cleared by channelStop.
    bool active = false;

    bool init(int device, int rate, std::uint32_t flags, void* window) override;
    bool recordInit(int device) override;
    void recordFree() override;
    std::optional<std::string> recordGetInputName(int index) override;
    bool recordSetInput(int input, std::uint32_t flags) override;
    std::uint32_t recordStart(int rate, int channels, std::uint32_t flags, RecordSink* sink) override;
    int channelIsActive(std::uint32_t handle) override;
    bool channelStop(std::uint32_t handle) override;
    int errorGetCode() override;
    std::string errorText(int code) override;

    // Hands a block to the sink of the running channel, from the calling thread, as the audio
    // thread would. Returns false, and hands nothing, when no channel runs. Once channelStop has
    // returned, no block reaches the sink.
    bool deliver(const void* bytes, std::size_t size, bool overflowed = false);

    // The names of the calls so far, in order; convenient for checking sequences.
    std::vector<std::string> callNames() const;
    // How many calls named `name` were made.
    std::size_t count(const std::string& name) const;

private:
    void record(std::string name, std::vector<std::int64_t> args);

    std::string m_lastCall;
    // The handle of the last channel started.
    std::uint32_t m_handle = 0;
    // Guards m_sink: deliver() runs on the test's producer thread, channelStop on the GUI thread.
    std::mutex m_sinkMutex;
    RecordSink* m_sink = nullptr;
};

} // namespace scope
