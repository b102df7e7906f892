/*
 * Each library call is first logged through record() and then answered from the public knobs, so a
 * test sets the knobs, runs the code and compares the log. recordStart keeps the sink it is given,
 * deliver() pushes blocks into it from the test's thread, and channelStop drops it. A mutex covers
 * that hand-over; the log itself has no lock, which is why deliver() logs nothing.
 */
#include "capture/fake_sound_library.h"

#include <algorithm>

namespace scope {

void FakeSoundLibrary::record(std::string name, std::vector<std::int64_t> args) {
    // The two error queries leave m_lastCall alone, so asking for the code and then the text still
    // refers to the call before them.
    if (name != "errorGetCode" && name != "errorText")
        m_lastCall = name;
    calls.push_back(Call{std::move(name), std::move(args)});
}

bool FakeSoundLibrary::init(int device, int rate, std::uint32_t flags, void*) {
    record("init", {device, rate, flags});
    return initResult;
}

bool FakeSoundLibrary::recordInit(int device) {
    record("recordInit", {device});
    return recordInitResult;
}

void FakeSoundLibrary::recordFree() {
    record("recordFree", {});
}

std::optional<std::string> FakeSoundLibrary::recordGetInputName(int index) {
    record("recordGetInputName", {index});
    if (index < 0 || static_cast<std::size_t>(index) >= inputNames.size())
        return std::nullopt;
    return inputNames[static_cast<std::size_t>(index)];
}

bool FakeSoundLibrary::recordSetInput(int input, std::uint32_t flags) {
    record("recordSetInput", {input, flags});
    return setInputResult;
}

std::uint32_t FakeSoundLibrary::recordStart(int rate, int channels, std::uint32_t flags, RecordSink* sink) {
    record("recordStart", {rate, channels, flags});
    // With a handle of 0 the sink, handle and active flag of an earlier start stay as they were.
    if (startHandle != 0) {
        const std::lock_guard lock(m_sinkMutex);
        m_sink = sink;
        m_handle = startHandle;
        active = true;
    }
    return startHandle;
}

int FakeSoundLibrary::channelIsActive(std::uint32_t handle) {
    record("channelIsActive", {handle});
    return active && handle == m_handle ? 1 : 0;
}

bool FakeSoundLibrary::channelStop(std::uint32_t handle) {
    // The handle is only logged: whichever one is passed, the current channel stops.
    record("channelStop", {handle});
    const std::lock_guard lock(m_sinkMutex);
    m_sink = nullptr;
    active = false;
    return true;
}

int FakeSoundLibrary::errorGetCode() {
    record("errorGetCode", {});
    // With errorAfter "recordStart" and errorCode 5, repeated queries after recordStart give 5,
    // and after a following channelIsActive 0. The empty check keeps an unset errorAfter from
    // matching before the first call.
    return !errorAfter.empty() && m_lastCall == errorAfter ? errorCode : 0;
}

std::string FakeSoundLibrary::errorText(int code) {
    record("errorText", {code});
    return errorWords;
}

bool FakeSoundLibrary::deliver(const void* bytes, std::size_t size, bool overflowed) {
    // Held until audioBlock returns, so a channelStop on another thread waits for the block in
    // progress. The mutex is not recursive: the sink must not start or stop the channel from
    // inside audioBlock.
    const std::lock_guard lock(m_sinkMutex);
    if (m_sink == nullptr)
        return false;
    m_sink->audioBlock(bytes, size, overflowed);
    return true;
}

std::vector<std::string> FakeSoundLibrary::callNames() const {
    std::vector<std::string> names;
    names.reserve(calls.size());
    for (const Call& call : calls)
        names.push_back(call.name);
    return names;
}

std::size_t FakeSoundLibrary::count(const std::string& name) const {
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const Call& call) { return call.name == name; }));
}

} // namespace scope
