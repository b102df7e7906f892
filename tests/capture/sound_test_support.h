#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "capture/portaudio_sound_library.h"
#include "capture/pulse_sound_library.h"
#include "capture/sound_library.h"

// Helpers for the tests that capture from a real PulseAudio daemon: the shared `pulse` fixture
// or a private one a test starts itself with the fixture's scripts.

namespace scope::soundtest {

enum class Library { Pulse, PortAudio };

inline const char* libraryName(Library library) {
    return library == Library::Pulse ? "Pulse" : "PortAudio";
}

inline std::unique_ptr<SoundLibrary> makeLibrary(Library library) {
    if (library == Library::Pulse)
        return std::make_unique<PulseSoundLibrary>();
    return std::make_unique<PortAudioSoundLibrary>();
}

// Runs the event loop until `done` holds or `milliseconds` pass; says whether it holds.
template <typename Done> bool waitUntil(Done done, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Collects what a capture produces. The library calls it on its own thread; the test reads it
// on the main thread, so everything goes through a mutex (a test may lock, the program may not).
class CollectingSink : public CaptureSink {
public:
    void audioBlock(const void* bytes, std::size_t size, const BlockInfo& info) override {
        const std::lock_guard lock(m_mutex);
        const auto* data = static_cast<const std::uint8_t*>(bytes);
        m_bytes.insert(m_bytes.end(), data, data + size);
        m_lostPairs += info.lostPairs;
        m_overflows += info.overflowed ? 1 : 0;
        m_blocks.fetch_add(1);
    }
    void streamEnded(int code) override {
        m_endCode.store(code);
        m_ends.fetch_add(1);
    }

    int blocks() const { return m_blocks.load(); }
    int ends() const { return m_ends.load(); }
    int endCode() const { return m_endCode.load(); }
    std::size_t byteCount() const {
        const std::lock_guard lock(m_mutex);
        return m_bytes.size();
    }
    std::vector<std::uint8_t> bytes() const {
        const std::lock_guard lock(m_mutex);
        return m_bytes;
    }
    std::int64_t lostPairs() const {
        const std::lock_guard lock(m_mutex);
        return m_lostPairs;
    }
    int overflows() const {
        const std::lock_guard lock(m_mutex);
        return m_overflows;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::uint8_t> m_bytes;
    std::int64_t m_lostPairs = 0;
    int m_overflows = 0;
    std::atomic<int> m_blocks{0};
    std::atomic<int> m_ends{0};
    std::atomic<int> m_endCode{0};
};

// Runs pactl against the server PULSE_SERVER names and returns its standard output.
inline QString pactl(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The server's source names, in its own order.
inline std::vector<std::string> serverSourceNames() {
    std::vector<std::string> names;
    const QStringList lines =
        pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines)
        names.push_back(line.section(QLatin1Char('\t'), 1, 1).toStdString());
    return names;
}

// The server's record streams (source outputs), one line each.
inline std::vector<std::string> serverSourceOutputs() {
    std::vector<std::string> lines;
    for (const QString& line :
         pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")})
             .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines.push_back(line.toStdString());
    return lines;
}

// A pseudo-random stereo signal whose first pair is not silent, so that its start shows in the
// captured silence.
inline std::vector<std::uint8_t> pseudoRandomSignal(std::size_t pairs, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(pairs * 4);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    bytes[0] |= 1;
    return bytes;
}

// Sets an environment variable for the rest of a test and puts the old value back afterwards.
class EnvironmentGuard {
public:
    EnvironmentGuard(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name)) {
        qputenv(name, value);
    }
    ~EnvironmentGuard() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace scope::soundtest
