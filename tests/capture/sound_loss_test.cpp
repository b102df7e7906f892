#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "capture/capture_ring.h"
#include "sound_test_support.h"
#include "support/pair_bytes.h"

namespace scope {
namespace {

using namespace soundtest;

// What a capture through the real ring gave: every pair that went out, and each gap with the
// place in those pairs where it was told.
struct Received {
    std::vector<std::uint8_t> bytes;
    std::vector<std::pair<std::size_t, PairLoss>> gaps;
};

// Takes what the ring holds now, as the program's reader does: the pairs before a gap, the gap,
// the pairs after it.
void drain(CaptureRing& ring, Received& received) {
    ring.acknowledgeWake();
    for (;;) {
        const std::size_t waiting = ring.pairsBeforeGap();
        if (waiting > 0) {
            std::vector<StereoPair> pairs(waiting);
            test::appendBytes(received.bytes, std::span(pairs).first(ring.readPairs(pairs.data(), waiting)));
        }
        const PairLoss loss = ring.takeGap();
        if (loss.pairs == 0)
            return;
        received.gaps.emplace_back(received.bytes.size() / CaptureRing::PairBytes, loss);
    }
}

// The counting signal's own number in pair `index`, or -1 for a silent pair: the left sample
// holds its low 16 bits, the right one its high bits plus one.
std::int64_t countAt(const std::vector<std::uint8_t>& bytes, std::size_t index) {
    const std::uint8_t* pair = bytes.data() + index * 4;
    const auto left = static_cast<std::uint16_t>(pair[0] | (pair[1] << 8));
    const auto right = static_cast<std::uint16_t>(pair[2] | (pair[3] << 8));
    if (left == 0 && right == 0)
        return -1;
    return static_cast<std::int64_t>(left) + ((static_cast<std::int64_t>(right) - 1) << 16);
}

// The signal pairs missing from the capture between its first and its last counted pair: the
// count moved on by that many more than the pairs that came. Silence the sink played in place
// of the signal takes the place of as many pairs and is not missing.
std::int64_t missingPairs(const std::vector<std::uint8_t>& bytes) {
    const std::size_t pairs = bytes.size() / 4;
    std::size_t first = 0;
    while (first < pairs && countAt(bytes, first) < 0)
        ++first;
    std::size_t last = pairs;
    while (last > first && countAt(bytes, last - 1) < 0)
        --last;
    if (last <= first)
        return -1;
    return (countAt(bytes, last - 1) - countAt(bytes, first)) - static_cast<std::int64_t>(last - 1 - first);
}

QByteArray countingSignal(std::size_t pairs) {
    QByteArray bytes(static_cast<qsizetype>(pairs * 4), '\0');
    for (std::size_t i = 0; i < pairs; ++i) {
        const auto left = static_cast<std::uint16_t>(i & 0xFFFF);
        const auto right = static_cast<std::uint16_t>((i >> 16) + 1);
        char* pair = bytes.data() + i * 4;
        pair[0] = static_cast<char>(left & 0xFF);
        pair[1] = static_cast<char>(left >> 8);
        pair[2] = static_cast<char>(right & 0xFF);
        pair[3] = static_cast<char>(right >> 8);
    }
    return bytes;
}

TEST(SoundLossCount, AProgramStoppedLongerThanTheServerHoldsIsToldNoMoreThanItLost) {
    // The whole test program stops for 8 s while it captures a counting signal at 192000 Hz,
    // longer than either server holds a stream that nobody reads. The count told must hold: an
    // exact count within 5 % of the signal pairs that never came, a least count not above them.
    // (PulseAudio keeps the oldest 5.5 s and drops the rest; PipeWire drops all it held.)
    constexpr int rate = 192000;
    const std::string monitor = "scope_192000.monitor";
    PulseSoundLibrary library;
    ASSERT_TRUE(library.open()) << library.lastErrorCode();
    library.inputs();
    const std::vector<std::string> sources = serverSourceNames();
    const auto found = std::find(sources.begin(), sources.end(), monitor);
    ASSERT_NE(found, sources.end()) << "the sound test fixture is not running";
    library.selectInput(static_cast<int>(found - sources.begin()));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("signal.raw"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray signal = countingSignal(static_cast<std::size_t>(rate) * 24);
        ASSERT_EQ(file.write(signal), signal.size());
    }

    CaptureRing ring(std::size_t{1} << 22);
    ring.reset(rate);
    Received received;
    ASSERT_TRUE(library.start(rate, ring)) << library.lastErrorCode();
    const auto captured = [&] { return received.bytes.size() / 4; };
    ASSERT_TRUE(waitUntil([&] { return drain(ring, received), captured() >= rate / 5; }, 5000));
    QProcess player;
    player.start(QStringLiteral("pacat"),
                 {QStringLiteral("--playback"), QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                  QStringLiteral("--rate=%1").arg(rate), QStringLiteral("--channels=2"),
                  QStringLiteral("--latency-msec=1000"), QStringLiteral("--device=scope_192000"),
                  QStringLiteral("--volume=65536"), path});
    ASSERT_TRUE(player.waitForStarted(5000));
    ASSERT_TRUE(waitUntil(
        [&] { return drain(ring, received), missingPairs(received.bytes) >= 0 && captured() > 2 * rate; },
        10000));

    const QString pid = QString::number(QCoreApplication::applicationPid());
    ASSERT_TRUE(QProcess::startDetached(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("kill -STOP %1; sleep 8; kill -CONT %1").arg(pid)}));
    // Stopped here. Once it goes on, the capture runs until it holds the stop's worth of pairs
    // and a second more: a server that kept the oldest part of what came meanwhile hands that
    // over first, and its gap comes after it.
    ASSERT_TRUE(waitUntil([&] { return drain(ring, received), !received.gaps.empty(); }, 30000))
        << "no loss was told";
    const std::size_t after = captured() + 9 * rate;
    ASSERT_TRUE(waitUntil([&] { return drain(ring, received), captured() >= after; }, 15000));
    library.stop();
    player.kill();
    player.waitForFinished(5000);

    const std::int64_t missing = missingPairs(received.bytes);
    std::int64_t told = 0;
    bool atLeast = false;
    for (const auto& [at, loss] : received.gaps) {
        told += loss.pairs;
        atLeast = atLeast || loss.atLeast;
    }
    std::printf("%s: %lld pairs missing, %s%lld told at %zu gap(s)\n", qgetenv("PULSE_SERVER").constData(),
                static_cast<long long>(missing), atLeast ? "at least " : "", static_cast<long long>(told),
                received.gaps.size());
    ASSERT_GT(missing, rate) << "the server held everything";
    if (atLeast)
        EXPECT_LE(told, missing);
    else
        EXPECT_NEAR(static_cast<double>(told), static_cast<double>(missing),
                    0.05 * static_cast<double>(missing));
}

} // namespace
} // namespace scope
