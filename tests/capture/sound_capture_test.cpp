#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "sound_test_support.h"
#include "support/private_sound_server.h"

namespace scope {
namespace {

using namespace soundtest;

// These tests need the private PulseAudio daemon of the `pulse` test fixture: its null sinks
// scope_44100 and scope_192000 play what pacat sends, and their monitors are the inputs. With
// 16-bit stereo at the sink's own rate and full volume the path is bit-exact, so every captured
// pair can be compared with the played one.

// Where the first 16 pairs of `bytes` occur in `signal`, in pairs, or -1.
std::int64_t locate(const std::vector<std::uint8_t>& signal, const std::uint8_t* bytes, std::size_t size) {
    const std::size_t probe = std::min<std::size_t>(64, size);
    const auto found = std::search(signal.begin(), signal.end(), bytes, bytes + probe);
    return found == signal.end() ? -1 : static_cast<std::int64_t>((found - signal.begin()) / 4);
}

// The first byte after the silence the capture began with.
std::size_t firstSound(const std::vector<std::uint8_t>& received) {
    std::size_t start = 0;
    while (start + 4 <= received.size() && std::memcmp(received.data() + start, "\0\0\0\0", 4) == 0)
        start += 4;
    return start;
}

class SoundCaptureTest : public ::testing::TestWithParam<std::tuple<Library, int>> {};

TEST_P(SoundCaptureTest, APlayedSignalIsCapturedBitExactWithoutGaps) {
    const auto [which, rate] = GetParam();
    const QString sink = QStringLiteral("scope_%1").arg(rate);
    const std::string monitor = (sink + QStringLiteral(".monitor")).toStdString();
    // PortAudio records ALSA's pulse device, which records the source PULSE_SOURCE names.
    const EnvironmentGuard source("PULSE_SOURCE", QByteArray::fromStdString(monitor));

    const std::unique_ptr<SoundLibrary> library = makeLibrary(which);
    ASSERT_TRUE(library->open()) << library->lastErrorCode() << " "
                                 << library->errorText(library->lastErrorCode());
    const std::vector<std::string> inputs = library->inputs();
    if (which == Library::Pulse) {
        const std::vector<std::string> sources = serverSourceNames();
        const auto found = std::find(sources.begin(), sources.end(), monitor);
        ASSERT_NE(found, sources.end()) << "the pulse test fixture is not running";
        ASSERT_EQ(inputs.size(), sources.size());
        library->selectInput(static_cast<int>(found - sources.begin()));
    } else {
        const auto pulse = std::find(inputs.begin(), inputs.end(), "pulse");
        ASSERT_NE(pulse, inputs.end()) << "PortAudio lists no input named pulse";
        library->selectInput(static_cast<int>(pulse - inputs.begin()));
    }

    const std::vector<std::uint8_t> signal =
        pseudoRandomSignal(static_cast<std::size_t>(rate) * 2, 4711 + rate);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("signal.raw");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(
            file.write(reinterpret_cast<const char*>(signal.data()), static_cast<qint64>(signal.size())),
            static_cast<qint64>(signal.size()));
    }

    CollectingSink captured;
    ASSERT_TRUE(library->start(rate, captured)) << library->errorText(library->lastErrorCode());
    // A fifth of a second of silence first, so that the signal's start is found inside the capture.
    ASSERT_TRUE(
        waitUntil([&] { return captured.byteCount() >= static_cast<std::size_t>(rate) / 5 * 4; }, 5000));

    QProcess player;
    player.start("pacat", {"--playback", "--raw", "--format=s16le", QStringLiteral("--rate=%1").arg(rate),
                           "--channels=2", "--device=" + sink, "--volume=65536", path});
    ASSERT_TRUE(player.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return player.state() == QProcess::NotRunning; }, 30000))
        << "pacat did not finish";
    EXPECT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();
    // The tail of the signal is still on its way through the sink and the capture.
    const bool complete = waitUntil(
        [&] {
            const std::vector<std::uint8_t> received = captured.bytes();
            return received.size() - firstSound(received) >= signal.size();
        },
        10000);
    library->stop();

    const std::vector<std::uint8_t> received = captured.bytes();
    const std::size_t start = firstSound(received);
    EXPECT_EQ(captured.lostPairs(), 0);
    EXPECT_EQ(captured.overflows(), 0);
    EXPECT_EQ(captured.ends(), 0);
    ASSERT_EQ(received.size() % 4, 0u);
    ASSERT_TRUE(complete) << "captured " << received.size() / 4 << " pairs, the signal begins at pair "
                          << start / 4;
    // On PipeWire a player that misses a cycle of the server's graph on a loaded machine makes the
    // sink play silence in place of as many pairs of the signal, which the monitor passes on in
    // its place; a pair out of its place or changed is never accepted.
    const bool silenceAccepted = test::fixtureServerKind() == QStringLiteral("pipewire");
    std::size_t firstDifference = 0;
    while (firstDifference < signal.size()) {
        const std::uint8_t* pair = received.data() + start + firstDifference;
        const bool same = std::memcmp(pair, signal.data() + firstDifference, 4) == 0;
        if (!same && !(silenceAccepted && std::memcmp(pair, "\0\0\0\0", 4) == 0))
            break;
        firstDifference += 4;
    }
    EXPECT_EQ(firstDifference, signal.size())
        << "the capture differs from pair " << firstDifference / 4 << " of " << signal.size() / 4
        << "; its first sound is pair " << locate(signal, received.data() + start, received.size() - start)
        << " of the signal, after " << start / 4 << " silent pairs of " << received.size() / 4;
}

INSTANTIATE_TEST_SUITE_P(LibrariesAndRates, SoundCaptureTest,
                         ::testing::Combine(::testing::Values(Library::Pulse, Library::PortAudio),
                                            ::testing::Values(44100, 192000)),
                         [](const auto& info) {
                             return std::string(libraryName(std::get<0>(info.param))) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace
} // namespace scope
