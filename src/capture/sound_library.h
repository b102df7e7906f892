#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace scope {

// Receives captured audio. Called on the audio thread only: it must not block, allocate or
// lock. `overflowed` is the library's own flag that input was lost before this block.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void audioBlock(const void* bytes, std::size_t size, bool overflowed) = 0;
};

// The sound library layer: the calls the program makes to capture sound, with their arguments
// and results. Implemented over PortAudio; tests use a scripted fake. Call from the GUI thread
// only (the sink is called back on the library's own thread).
class SoundLibrary {
public:
    // The flags that switch an input on (recordSetInput).
    static constexpr std::uint32_t InputOn = 0x20000;

    virtual ~SoundLibrary() = default;

    // Starts the library. The result is not examined by the program; errorGetCode tells.
    virtual bool init(int device, int rate, std::uint32_t flags, void* window) = 0;
    // Prepares recording on a device; false on failure.
    virtual bool recordInit(int device) = 0;
    virtual void recordFree() = 0;
    // The name of recording input `index`, or nothing after the last input.
    virtual std::optional<std::string> recordGetInputName(int index) = 0;
    // Chooses the input for the next start; -1 means the default input.
    virtual bool recordSetInput(int input, std::uint32_t flags) = 0;
    // Starts stereo 16-bit capture; returns a channel handle (0 on failure).
    virtual std::uint32_t recordStart(int rate, int channels, std::uint32_t flags, RecordSink* sink) = 0;
    // 1 while the channel captures; any other value means there is nothing to stop.
    virtual int channelIsActive(std::uint32_t handle) = 0;
    // Stops the channel; when it returns, the sink is not called again.
    virtual bool channelStop(std::uint32_t handle) = 0;
    // The error code of the last call, 0 for none. Codes are the library's own numbers.
    virtual int errorGetCode() = 0;
    // The library's own words for an error code; may be empty.
    virtual std::string errorText(int code) = 0;
};

} // namespace scope
