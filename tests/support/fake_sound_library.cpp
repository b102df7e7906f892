/*
 * Calls are logged to a shared list and answered from fields the test sets. Capture and playback
 * each count as running while their pointer to the caller's object is non-null: a successful start
 * sets it, and a stop or a simulated stream end clears it. Blocks and end notices then go through
 * that pointer on the calling thread. One mutex guards both pointers and another the log; record()
 * releases the log's before its caller takes the other.
 */
#include "fake_sound_library.h"

#include <algorithm>
#include <utility>

namespace scope {

void FakeSoundLibrary::record(std::string name, std::vector<std::int64_t> args, bool capture) {
    const std::lock_guard lock(m_recordMutex);
    // Playback calls pass false, so a capture error survives them: after open() fails with 5,
    // outputs() leaves 5 but inputs() resets it to 0.
    if (capture)
        m_lastError = 0;
    calls.push_back(Call{std::move(name), std::move(args)});
}

std::string FakeSoundLibrary::name() const {
    return libraryName;
}

bool FakeSoundLibrary::open() {
    record("open", {});
    // Must follow record(), which zeroes the error and would wipe the code set here.
    if (!openResult)
        m_lastError = errorCode;
    return openResult;
}

std::vector<std::string> FakeSoundLibrary::inputs() {
    record("inputs", {});
    return inputNames;
}

void FakeSoundLibrary::selectInput(int index) {
    record("selectInput", {index});
    m_selected = index;
}

bool FakeSoundLibrary::start(int rate, CaptureSink& sink) {
    record("start", {rate});
    if (!startResult) {
        m_lastError = errorCode;
        return false;
    }
    const std::lock_guard lock(m_sinkMutex);
    // Only the address is kept, so the sink must outlive the capture.
    m_sink = &sink;
    return true;
}

bool FakeSoundLibrary::isCapturing() {
    record("isCapturing", {});
    const std::lock_guard lock(m_sinkMutex);
    return m_sink != nullptr;
}

void FakeSoundLibrary::stop() {
    record("stop", {});
    // Waits for a deliver() in progress, since that holds the same mutex throughout its callback.
    const std::lock_guard lock(m_sinkMutex);
    m_sink = nullptr;
}

int FakeSoundLibrary::lastErrorCode() const {
    return m_lastError;
}

std::string FakeSoundLibrary::errorText(int) const {
    return errorWords;
}

SoundErrorKind FakeSoundLibrary::errorKind(int) const {
    return kind;
}

bool FakeSoundLibrary::deliver(const void* bytes, std::size_t size, const BlockInfo& info) {
    // Held during the callback, so the sink must not call start(), stop() or isCapturing() from
    // audioBlock(): the mutex is not recursive.
    const std::lock_guard lock(m_sinkMutex);
    if (m_sink == nullptr)
        return false;
    m_sink->audioBlock(bytes, size, info);
    return true;
}

bool FakeSoundLibrary::endStream(int code) {
    const std::lock_guard lock(m_sinkMutex);
    if (m_sink == nullptr)
        return false;
    CaptureSink* sink = m_sink;
    // Cleared first, so a second endStream() returns false and the sink hears one end per start.
    m_sink = nullptr;
    sink->streamEnded(code);
    return true;
}

std::vector<std::string> FakeSoundLibrary::outputs() {
    record("outputs", {}, false);
    m_lastPlaybackError = 0;
    return outputNames;
}

void FakeSoundLibrary::selectOutput(int index) {
    record("selectOutput", {index}, false);
    m_lastPlaybackError = 0;
    m_selectedOutput = index;
}

bool FakeSoundLibrary::startPlayback(int rate, PlaybackSource& source) {
    record("startPlayback", {rate}, false);
    if (!playbackStartResult) {
        m_lastPlaybackError = playbackErrorCode;
        return false;
    }
    m_lastPlaybackError = 0;
    const std::lock_guard lock(m_sinkMutex);
    m_source = &source;
    return true;
}

bool FakeSoundLibrary::isPlaying() {
    // Unlike the other playback calls, this leaves the last playback error as it was.
    record("isPlaying", {}, false);
    const std::lock_guard lock(m_sinkMutex);
    return m_source != nullptr;
}

void FakeSoundLibrary::stopPlayback() {
    record("stopPlayback", {}, false);
    m_lastPlaybackError = 0;
    const std::lock_guard lock(m_sinkMutex);
    m_source = nullptr;
}

int FakeSoundLibrary::lastPlaybackErrorCode() const {
    return m_lastPlaybackError;
}

bool FakeSoundLibrary::pull(void* bytes, std::size_t size, const PlaybackInfo& info) {
    const std::lock_guard lock(m_sinkMutex);
    if (m_source == nullptr)
        return false;
    // The source fills the caller's buffer under the lock, so stopPlayback() cannot return midway.
    m_source->playbackBlock(bytes, size, info);
    return true;
}

bool FakeSoundLibrary::endPlayback(int code) {
    const std::lock_guard lock(m_sinkMutex);
    if (m_source == nullptr)
        return false;
    PlaybackSource* source = std::exchange(m_source, nullptr);
    source->playbackEnded(code);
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
    // Matches whole names: "start" does not count "startPlayback".
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const Call& call) { return call.name == name; }));
}

} // namespace scope
