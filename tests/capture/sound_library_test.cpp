#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "capture/playback_ring.h"
#include "capture/sound_error_text.h"
#include "capture/sound_system.h"
#include "sound_test_support.h"
#include "support/private_sound_server.h"

namespace scope {
namespace {

using namespace soundtest;

// The index of source `name` in the server's order, which is the Pulse library's input order.
int sourceIndex(const std::string& name) {
    const std::vector<std::string> sources = serverSourceNames();
    const auto found = std::find(sources.begin(), sources.end(), name);
    return found == sources.end() ? -1 : static_cast<int>(found - sources.begin());
}

// --- the input list ------------------------------------------------------------------------------

TEST(PulseSoundLibraryInputs, ListEverySourceOfTheServerByDescriptionInItsOrder) {
    std::vector<std::string> descriptions;
    for (const QString& line : pactl({QStringLiteral("list"), QStringLiteral("sources")})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.trimmed().startsWith(QStringLiteral("Description:")))
            descriptions.push_back(line.trimmed().mid(12).trimmed().toStdString());
    ASSERT_EQ(descriptions.size(), serverSourceNames().size());
    ASSERT_GE(descriptions.size(), 2u) << "the pulse test fixture is not running";

    PulseSoundLibrary library;
    ASSERT_TRUE(library.open()) << library.errorText(library.lastErrorCode());
    EXPECT_EQ(library.inputs(), descriptions);
    // The fixture's sinks have descriptions of their own, so their monitors are told apart.
    EXPECT_EQ(descriptions[static_cast<std::size_t>(sourceIndex("scope_192000.monitor"))],
              "Monitor of Scope-192000");
}

// --- starting ------------------------------------------------------------------------------------

TEST(PulseSoundLibraryStart, TheFirstBlockOfAnIdleMonitorComesPromptlyTwentyStartsInARow) {
    PulseSoundLibrary library;
    ASSERT_TRUE(library.open());
    const int monitor = sourceIndex("scope_192000.monitor");
    ASSERT_GE(monitor, 0);
    library.selectInput(monitor);
    qint64 slowest = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        CollectingSink sink;
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(library.start(192000, sink))
            << attempt << " " << library.errorText(library.lastErrorCode());
        // How long it takes is measured by bench_sound_start; here it must come at all.
        ASSERT_TRUE(waitUntil([&] { return sink.blocks() > 0; }, 5000)) << "no block, start " << attempt;
        slowest = std::max(slowest, clock.elapsed());
        library.stop();
        EXPECT_FALSE(library.isCapturing());
    }
    RecordProperty("slowestFirstBlockMs", static_cast<int>(slowest));
}

struct FailedStartCase {
    const char* name;
    int input;
    int rate;
    SoundErrorKind kind;
};

TEST(PulseSoundLibraryStart, AFailedStartSaysWhyAndNeverCallsTheSink) {
    const FailedStartCase cases[] = {
        {"rate 0", -1, 0, SoundErrorKind::RateNotSupported},
        {"negative rate", -1, -44100, SoundErrorKind::RateNotSupported},
        {"rate above PulseAudio's limit", -1, 10'000'000, SoundErrorKind::RateNotSupported},
        {"input past the list", 99, 44100, SoundErrorKind::NoInput},
    };
    PulseSoundLibrary library;
    ASSERT_TRUE(library.open());
    for (const FailedStartCase& c : cases) {
        SCOPED_TRACE(c.name);
        library.selectInput(c.input);
        CollectingSink sink;
        EXPECT_FALSE(library.start(c.rate, sink));
        EXPECT_NE(library.lastErrorCode(), 0);
        EXPECT_EQ(library.errorKind(library.lastErrorCode()), c.kind);
        EXPECT_FALSE(library.isCapturing());
        EXPECT_EQ(sink.blocks(), 0);
        EXPECT_EQ(sink.ends(), 0);
    }
    // A good start afterwards works as ever.
    library.selectInput(-1);
    CollectingSink sink;
    ASSERT_TRUE(library.start(44100, sink));
    EXPECT_TRUE(waitUntil([&] { return sink.blocks() > 0; }, 2000));
    library.stop();
}

TEST(PulseSoundLibraryOpen, NoServerIsReportedAsAServerThatDoesNotRun) {
    const EnvironmentGuard nowhere("PULSE_SERVER", "unix:/nonexistent/pulse/native");
    PulseSoundLibrary library;
    EXPECT_FALSE(library.open());
    EXPECT_EQ(library.errorKind(library.lastErrorCode()), SoundErrorKind::ServerNotRunning);
    const QStringList box =
        describeSoundError(library, library.lastErrorCode(), 44100).split(QLatin1Char('\n'));
    ASSERT_EQ(box.size(), 3);
    EXPECT_EQ(box[0], QString::number(library.lastErrorCode()));
    EXPECT_EQ(box[2].toStdString(), library.errorText(library.lastErrorCode()));
    CollectingSink sink;
    EXPECT_FALSE(library.start(44100, sink));
    EXPECT_FALSE(library.isCapturing());
}

TEST(PortAudioSoundLibraryStart, NoServerBehindAlsasPulseDeviceIsReportedAsAServerThatDoesNotRun) {
    PortAudioSoundLibrary library;
    ASSERT_TRUE(library.open()) << library.errorText(library.lastErrorCode());
    const std::vector<std::string> inputs = library.inputs();
    const auto pulse = std::find(inputs.begin(), inputs.end(), "pulse");
    ASSERT_NE(pulse, inputs.end()) << "PortAudio lists no input named pulse";
    library.selectInput(static_cast<int>(pulse - inputs.begin()));
    // ALSA's pulse device looks for the server when a stream opens on it.
    const EnvironmentGuard nowhere("PULSE_SERVER", "unix:/nonexistent/pulse/native");
    CollectingSink sink;
    EXPECT_FALSE(library.start(44100, sink));
    EXPECT_EQ(library.errorKind(library.lastErrorCode()), SoundErrorKind::ServerNotRunning)
        << library.lastErrorCode() << " " << library.errorText(library.lastErrorCode());
    EXPECT_FALSE(library.isCapturing());
    EXPECT_EQ(sink.blocks(), 0);
}

// --- a server that goes away -----------------------------------------------------------------------

using PrivateDaemon = scope::test::PrivateSoundServer;

// Chooses the input that records the server's default source: the first source for PulseAudio
// (the private daemon's default is its first sink's monitor), ALSA's pulse device for PortAudio.
void chooseDefaultSource(Library which, SoundLibrary& library) {
    const std::vector<std::string> inputs = library.inputs();
    const auto pulse = std::find(inputs.begin(), inputs.end(), "pulse");
    library.selectInput(which == Library::Pulse ? 0 : static_cast<int>(pulse - inputs.begin()));
}

class SoundServerLossTest : public ::testing::TestWithParam<Library> {};

TEST_P(SoundServerLossTest, AKilledServerEndsTheCaptureOnceAndARestartedOneCapturesAgain) {
    PrivateDaemon daemon;
    ASSERT_TRUE(daemon.start());
    const EnvironmentGuard server("PULSE_SERVER", daemon.server());
    const std::unique_ptr<SoundLibrary> library = makeLibrary(GetParam());
    ASSERT_TRUE(library->open()) << library->errorText(library->lastErrorCode());
    chooseDefaultSource(GetParam(), *library);
    CollectingSink first;
    ASSERT_TRUE(library->start(44100, first)) << library->errorText(library->lastErrorCode());
    ASSERT_TRUE(waitUntil([&] { return first.blocks() > 0; }, 2000));

    ASSERT_GT(daemon.pid(), 0);
    ASSERT_EQ(::kill(daemon.pid(), SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return first.ends() > 0; }, 5000))
        << "the sink never heard of the lost server";
    EXPECT_FALSE(library->isCapturing());
    // PortAudio gives no reason (code 0); PulseAudio says the connection is gone.
    if (GetParam() == Library::Pulse) {
        EXPECT_EQ(library->errorKind(first.endCode()), SoundErrorKind::StreamLost) << first.endCode();
    }

    ASSERT_TRUE(daemon.start());
    ASSERT_TRUE(library->open()) << library->errorText(library->lastErrorCode());
    chooseDefaultSource(GetParam(), *library);
    CollectingSink second;
    ASSERT_TRUE(library->start(44100, second)) << library->errorText(library->lastErrorCode());
    EXPECT_TRUE(waitUntil([&] { return second.blocks() > 0; }, 2000));
    EXPECT_TRUE(library->isCapturing());
    library->stop();
    EXPECT_EQ(first.ends(), 1);
    EXPECT_EQ(second.ends(), 0);
}

INSTANTIATE_TEST_SUITE_P(Libraries, SoundServerLossTest,
                         ::testing::Values(Library::Pulse, Library::PortAudio),
                         [](const auto& info) { return std::string(libraryName(info.param)); });

TEST(PulseSoundLibraryServerLoss, AHungServerNeverHangsTheLibrary) {
    PrivateDaemon daemon;
    ASSERT_TRUE(daemon.start());
    const EnvironmentGuard server("PULSE_SERVER", daemon.server());
    PulseSoundLibrary library(std::chrono::milliseconds(1000));
    ASSERT_TRUE(library.open());
    CollectingSink sink;
    ASSERT_TRUE(library.start(44100, sink));
    ASSERT_TRUE(waitUntil([&] { return sink.blocks() > 0; }, 2000));

    ASSERT_EQ(::kill(daemon.pid(), SIGSTOP), 0);
    // Each of these would wait for the server forever without the library's deadlines.
    library.stop();
    EXPECT_FALSE(library.isCapturing());
    CollectingSink again;
    EXPECT_FALSE(library.start(44100, again) && waitUntil([&] { return again.blocks() > 0; }, 500));
    PulseSoundLibrary fresh(std::chrono::milliseconds(1000));
    EXPECT_FALSE(fresh.open());
    EXPECT_EQ(fresh.errorKind(fresh.lastErrorCode()), SoundErrorKind::ServerNotRunning)
        << fresh.lastErrorCode();
    ::kill(daemon.pid(), SIGCONT);
}

TEST(PulseSoundLibraryStart, AStartGivenUpOnAHungServerLeavesNoStreamBehind) {
    // The server stops answering while a start waits for it; the start gives up. When the server
    // answers again it creates the stream it was asked for, and that stream must go at once
    // rather than stay on the server, capturing for no one, until the program ends.
    PrivateDaemon daemon;
    ASSERT_TRUE(daemon.start());
    const EnvironmentGuard server("PULSE_SERVER", daemon.server());
    PulseSoundLibrary library(std::chrono::milliseconds(500));
    ASSERT_TRUE(library.open());
    ASSERT_TRUE(serverSourceOutputs().empty());

    ASSERT_TRUE(daemon.signal(SIGSTOP));
    CollectingSink sink;
    EXPECT_FALSE(library.start(44100, sink));
    EXPECT_EQ(library.errorKind(library.lastErrorCode()), SoundErrorKind::ServerNotRunning);
    ASSERT_TRUE(daemon.signal(SIGCONT));
    // A round trip on the library's own connection: the server has read the start that was
    // waiting for it before it answers this. When it makes the stream, and when the library's
    // removal of it takes effect, no server promises; so the test waits for the stream to go.
    EXPECT_FALSE(library.inputs().empty());
    std::vector<std::string> left = serverSourceOutputs();
    EXPECT_TRUE(waitUntil(
        [&] {
            left = serverSourceOutputs();
            return left.empty();
        },
        5000))
        << "still on the server: " << (left.empty() ? std::string() : left.front());
    EXPECT_EQ(sink.blocks(), 0);

    // The library starts normally afterwards, with its one stream on the server: a stream left
    // behind by the start given up on would be listed beside it.
    ASSERT_TRUE(library.start(44100, sink)) << library.lastErrorCode();
    EXPECT_TRUE(waitUntil([&] { return sink.blocks() > 0; }, 2000));
    EXPECT_TRUE(waitUntil([&] { return serverSourceOutputs().size() == 1u; }, 5000))
        << serverSourceOutputs().size() << " streams on the server";
    library.stop();
}

// --- the choice of library -------------------------------------------------------------------------

struct ChoiceCase {
    const char* name;
    // The value of OSCILLOSCOPE_SOUND_SYSTEM, or nullptr for none.
    const char* variable;
    SoundSystem preference;
    bool serverAnswers;
    std::string expected;
};

// An output and an input chosen by name that go away end their streams with a code: the server
// never moves them to its default while the program still names the old device.
TEST(PulseSoundLibraryDevices, AChosenOutputOrInputThatGoesAwayEndsItsStream) {
    const QString description = QStringLiteral("Scope-gone-%1").arg(QCoreApplication::applicationPid());
    const QString module =
        pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
               QStringLiteral("sink_name=scope_gone_%1").arg(QCoreApplication::applicationPid()),
               QStringLiteral("sink_properties=device.description=%1").arg(description),
               QStringLiteral("rate=48000"), QStringLiteral("channels=2")})
            .trimmed();
    ASSERT_FALSE(module.isEmpty()) << "no null sink could be loaded";
    PulseSoundLibrary library;
    ASSERT_TRUE(library.open()) << library.errorText(library.lastErrorCode());
    const std::vector<std::string> outputs = library.outputs();
    const auto output = std::find(outputs.begin(), outputs.end(), description.toStdString());
    const std::vector<std::string> inputs = library.inputs();
    const auto input = std::find_if(inputs.begin(), inputs.end(), [&](const std::string& name) {
        return name.find(description.toStdString()) != std::string::npos;
    });
    ASSERT_NE(output, outputs.end());
    ASSERT_NE(input, inputs.end());
    library.selectOutput(static_cast<int>(output - outputs.begin()));
    library.selectInput(static_cast<int>(input - inputs.begin()));

    CollectingSink captured;
    ASSERT_TRUE(library.start(48000, captured)) << library.errorText(library.lastErrorCode());
    PlaybackRing ring(48000);
    ASSERT_TRUE(library.startPlayback(48000, ring)) << library.errorText(library.lastPlaybackErrorCode());
    ASSERT_TRUE(waitUntil([&] { return captured.blocks() > 0; }, 5000));

    pactl({QStringLiteral("unload-module"), module});
    EXPECT_TRUE(waitUntil([&] { return ring.hasEnded() && captured.ends() > 0; }, 5000))
        << "playback ended: " << ring.hasEnded() << ", capture ended: " << captured.ends();
    EXPECT_NE(ring.endCode(), 0);
    EXPECT_NE(captured.endCode(), 0);
    EXPECT_FALSE(library.isCapturing());
    EXPECT_FALSE(library.isPlaying());
    library.stopPlayback();
    library.stop();
}

TEST(SoundSystemChoice, PicksTheLibraryAskedForOrTheOneThatWorks) {
    const ChoiceCase cases[] = {
        {"auto with a server", nullptr, SoundSystem::Auto, true, "PulseAudio"},
        {"auto without a server", nullptr, SoundSystem::Auto, false, "PortAudio"},
        {"variable portaudio", "portaudio", SoundSystem::Auto, true, "PortAudio"},
        {"variable in capitals", "PortAudio", SoundSystem::Auto, true, "PortAudio"},
        {"variable pulse without a server", "pulse", SoundSystem::Auto, false, "PulseAudio"},
        {"unknown variable", "alsa", SoundSystem::Auto, true, "PulseAudio"},
        {"explicit pulse over the variable", "portaudio", SoundSystem::Pulse, true, "PulseAudio"},
        {"explicit portaudio over the variable", "pulse", SoundSystem::PortAudio, true, "PortAudio"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray server =
            c.serverAnswers ? qgetenv("PULSE_SERVER") : "unix:/nonexistent/pulse/native";
        const EnvironmentGuard serverGuard("PULSE_SERVER", server);
        const EnvironmentGuard variableGuard(SoundSystemVariable, c.variable != nullptr ? c.variable : "");
        if (c.variable == nullptr)
            qunsetenv(SoundSystemVariable);
        // The choice is made where the library is first used, not where it is made.
        const auto library = makeSoundLibrary(c.preference);
        EXPECT_FALSE(library->isCapturing());
        EXPECT_EQ(library->name(), c.expected);
    }
}

} // namespace
} // namespace scope
