#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "capture/capture_recorder.h"
#include "capture/portaudio_sound_library.h"

namespace scope {
namespace {

// These tests need the private PulseAudio daemon of the `pulse` test fixture: its null sinks
// scope_44100 and scope_192000 play what pacat sends, and their monitors are what ALSA's `pulse`
// device records. With 16-bit stereo at the sink's own rate and full volume the path is
// bit-exact, so every captured pair can be compared with the played one.

std::vector<std::uint8_t> pseudoRandomSignal(std::size_t pairs, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(pairs * 4);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    // The first pair marks the start of the signal in the captured silence, so it is not silent.
    bytes[0] |= 1;
    return bytes;
}

// Where the first 16 pairs of `bytes` occur in `signal`, in pairs, or -1.
std::int64_t locate(const std::vector<std::uint8_t>& signal, const std::uint8_t* bytes, std::size_t size) {
    const std::size_t probe = std::min<std::size_t>(64, size);
    const auto found = std::search(signal.begin(), signal.end(), bytes, bytes + probe);
    return found == signal.end() ? -1 : static_cast<std::int64_t>((found - signal.begin()) / 4);
}

void runFor(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class SoundCaptureTest : public ::testing::TestWithParam<int> {};

TEST_P(SoundCaptureTest, APlayedSignalIsCapturedBitExactWithoutGaps) {
    const int rate = GetParam();
    const QString sink = QStringLiteral("scope_%1").arg(rate);
    ASSERT_EQ(QProcess::execute("pactl", {"set-default-source", sink + ".monitor"}), 0)
        << "the pulse test fixture is not running";

    PortAudioSoundLibrary library;
    CaptureRecorder recorder(library);
    std::vector<std::int32_t> errors;
    std::int64_t lost = 0;
    std::vector<std::uint8_t> received;
    recorder.errorOutput.connect([&](std::int32_t code) { errors.push_back(code); });
    recorder.lostPairsOutput.connect([&](std::int64_t pairs) { lost += pairs; });
    recorder.blockOutput.connect([&](const DataValue& value) {
        const ByteStream* block = value.stream();
        received.insert(received.end(), block->data(), block->data() + block->size());
    });
    recorder.recordInit();
    ASSERT_TRUE(errors.empty()) << errors.front();

    const std::vector<std::string> names = library.inputs();
    const auto pulse = std::find(names.begin(), names.end(), "pulse");
    ASSERT_NE(pulse, names.end()) << "PortAudio lists no input named pulse";
    library.selectInput(static_cast<int>(pulse - names.begin()));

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

    recorder.start(DataValue(std::int32_t{rate}));
    ASSERT_TRUE(errors.empty()) << errors.front() << " " << library.errorText(errors.front());
    ASSERT_TRUE(recorder.isRunning());
    // Some silence first, so that the signal's start is found inside the capture.
    runFor(300);

    QProcess player;
    player.start("pacat", {"--playback", "--raw", "--format=s16le", QStringLiteral("--rate=%1").arg(rate),
                           "--channels=2", "--device=" + sink, "--volume=65536", path});
    ASSERT_TRUE(player.waitForStarted(5000));
    QElapsedTimer clock;
    clock.start();
    while (player.state() != QProcess::NotRunning && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(player.state(), QProcess::NotRunning) << "pacat did not finish";
    EXPECT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();
    // The tail of the signal is still on its way through the sink and the capture.
    runFor(700);
    recorder.stop();

    EXPECT_EQ(lost, 0);
    ASSERT_EQ(received.size() % 4, 0u);
    std::size_t start = 0;
    while (start < received.size() && std::memcmp(received.data() + start, "\0\0\0\0", 4) == 0)
        start += 4;
    ASSERT_GE(received.size() - start, signal.size())
        << "captured " << received.size() / 4 << " pairs, the signal begins at pair " << start / 4;
    std::size_t firstDifference = 0;
    while (firstDifference < signal.size() && received[start + firstDifference] == signal[firstDifference])
        ++firstDifference;
    EXPECT_EQ(firstDifference, signal.size())
        << "the capture differs from pair " << firstDifference / 4 << " of " << signal.size() / 4
        << "; its first sound is pair " << locate(signal, received.data() + start, received.size() - start)
        << " of the signal, after " << start / 4 << " silent pairs of " << received.size() / 4;
}

INSTANTIATE_TEST_SUITE_P(Rates, SoundCaptureTest, ::testing::Values(44100, 192000));

} // namespace
} // namespace scope
