#include <QAction>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>
#include <thread>

#include <signal.h>

#include "analysis/readings.h"
#include "analysis_view/analysis_window.h"
#include "app/main_window.h"
#include "capture/portaudio_sound_library.h"
#include "capture/pulse_sound_library.h"
#include "screen/scope_screen.h"
#include "screen/trace_points.h"
#include "sound_e2e_support.h"
#include "support/private_sound_server.h"

namespace scope::e2e {
namespace {

constexpr std::size_t HeldPairs = 4'410'000;

// --- PortAudio, through ALSA's `pulse` device --------------------------------------------------

class PortAudioWindowTest : public SoundWindowTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openWindow(std::make_unique<PortAudioSoundLibrary>())); }
    void choose(int sinkRate) {
        ASSERT_NO_FATAL_FAILURE(makeDefaultSource(sinkRate));
        ASSERT_NO_FATAL_FAILURE(chooseInput(sinkRate, QStringLiteral("pulse")));
    }
};

TEST_F(PortAudioWindowTest, ARecordingSavedAfterStopHoldsThePlayedSignalBitExact) {
    constexpr std::size_t pairs = 3 * 44100;
    const Channels signal = pseudoRandomSignal(pairs, 20240);
    ASSERT_NO_FATAL_FAILURE(choose(44100));
    click("startButton");
    click("recordStartRadio");
    // Some silence first, so that the signal's start is found inside the recording.
    ASSERT_TRUE(recordMore(44100 / 5, 5000)) << "nothing was recorded\n" << messageList();
    ASSERT_NO_FATAL_FAILURE(play(signal));
    ASSERT_NO_FATAL_FAILURE(waitForPlayerEnd(pairs));
    // The tail of the signal is still on its way through the sink and the capture; half a second
    // more of the stream brings it in.
    ASSERT_TRUE(recordMore(44100 / 2, 5000)) << "capture stopped early\n" << messageList();
    ASSERT_FALSE(control("startButton")->isEnabled()) << "capture stopped early\n" << messageList();

    // Switching recording off stops the capture through the engine's end of the recording.
    click("recordStopRadio");
    EXPECT_TRUE(control("startButton")->isEnabled());
    click("saveButton");
    EXPECT_TRUE(messages.empty()) << messageList();

    Channels exported;
    ASSERT_NO_FATAL_FAILURE(readExport(exported));
    const std::size_t start = leadingSilence(exported);
    ASSERT_TRUE(matchesSignal(exported, start, signal, pairs));
    // Nothing repeated: after the signal the recording holds only the silence that followed it.
    std::size_t trailing = start + pairs;
    while (trailing < exported.left.size() && exported.left[trailing] == 0 && exported.right[trailing] == 0)
        ++trailing;
    EXPECT_EQ(trailing, exported.left.size()) << "sound after the signal at pair " << trailing;
}

TEST_F(PortAudioWindowTest, AFullBufferStopsTheCaptureOnceAndKeepsTheFirstPairsBitExact) {
    // More than the held arrays take, even after a few seconds of silence before the signal.
    constexpr std::size_t pairs = HeldPairs + 2 * 192000;
    const Channels signal = pseudoRandomSignal(pairs, 19200);
    ASSERT_NO_FATAL_FAILURE(choose(192000));
    click("startButton");
    click("recordStartRadio");
    ASSERT_TRUE(recordMore(192000 / 5, 5000)) << "nothing was recorded\n" << messageList();
    ASSERT_NO_FATAL_FAILURE(play(signal));
    const int duration = static_cast<int>(pairs * 1000 / 192000);
    ASSERT_TRUE(runUntil([this] { return !messages.empty(); }, duration + 5000)) << "the buffer never filled";
    // Later blocks and rate reports must not raise the box again: two ticks of the rate timer.
    QSignalSpy ticks(oscilloscope->controlPanel()->findChild<QTimer*>(QStringLiteral("rateTimer")),
                     &QTimer::timeout);
    ASSERT_TRUE(runUntil([&] { return ticks.count() >= 2; }, 5000));
    player.kill();
    player.waitForFinished(5000);

    ASSERT_EQ(messages.size(), 1u) << messageList();
    EXPECT_EQ(messages[0].title, QStringLiteral("Буфер заполнен"));
    EXPECT_EQ(messages[0].text, QStringLiteral("Записано 2 х 4 410 000 значений!"));
    EXPECT_TRUE(control("startButton")->isEnabled());
    EXPECT_TRUE(control("recordStartRadio")->isChecked());

    click("saveButton");
    Channels exported;
    ASSERT_NO_FATAL_FAILURE(readExport(exported));
    ASSERT_EQ(exported.left.size(), HeldPairs);
    const std::size_t start = leadingSilence(exported);
    ASSERT_LT(start, HeldPairs / 2) << "the signal starts late in the recording";
    // A full recording keeps the pair that filled it: the file ends with the 4,410,000th pair
    // recorded, and the run of the signal is contiguous up to it.
    ASSERT_TRUE(matchesSignal(exported, start, signal, HeldPairs - start));
}

// --- PulseAudio, the program's library on Linux desktops ----------------------------------------

class PulseWindowTest : public SoundWindowTest {
protected:
    void choose(int sinkRate) {
        ASSERT_NO_FATAL_FAILURE(chooseInput(sinkRate, QStringLiteral("Scope-%1").arg(sinkRate)));
    }
};

TEST_F(PulseWindowTest, AStartTakesOnTheFirstClickTwentyTimesFromAnIdleSink) {
    // Nothing plays into the sink, so its monitor's first data may come late; the rate count of 0
    // that the first tick shows must not undo the start.
    ASSERT_NO_FATAL_FAILURE(openWindow(std::make_unique<PulseSoundLibrary>()));
    ASSERT_NO_FATAL_FAILURE(choose(44100));
    auto* rateTimer = oscilloscope->controlPanel()->findChild<QTimer*>(QStringLiteral("rateTimer"));
    ASSERT_NE(rateTimer, nullptr);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        click("startButton");
        QSignalSpy ticks(rateTimer, &QTimer::timeout);
        ASSERT_TRUE(runUntil([&] { return ticks.count() >= 1; }, 3000));
        QCoreApplication::processEvents();
        ASSERT_FALSE(control("startButton")->isEnabled()) << messageList();
        ASSERT_TRUE(session().isRunning()) << messageList();
        click("stopButton");
        ASSERT_TRUE(settle());
    }
    EXPECT_TRUE(messages.empty()) << messageList();
}

// The lowest row of the left trace in the screen's first column (the start of the sweep), or -1.
int leftTraceStartRow(const QImage& surface) {
    for (int y = surface.height() - 1; y >= 0; --y) {
        if (surface.pixel(0, y) == TracePoints::LeftTraceColour)
            return y;
    }
    return -1;
}

TEST_F(PulseWindowTest, WithSyncOnEverySweepStartsAtTheRiseAndTheRecordingHoldsEveryPlayedPair) {
    // A 1000 Hz sine on the left, 48 pairs a period, so that a 444-pair sweep ends a quarter
    // period past a rise; a pseudo-random right channel makes every pair of the signal unique.
    constexpr int rate = 48000;
    constexpr std::size_t pairs = 4 * rate;
    Channels signal = pseudoRandomSignal(pairs, 1000);
    for (std::size_t i = 0; i < pairs; ++i)
        signal.left[i] =
            static_cast<std::int16_t>(std::lround(20000 * std::sin(2 * std::numbers::pi * i / 48.0)));
    ASSERT_NO_FATAL_FAILURE(openWindow(std::make_unique<PulseSoundLibrary>()));
    ASSERT_NO_FATAL_FAILURE(choose(rate));
    auto* length = control<QLineEdit>("lengthEdit");
    length->setText(QStringLiteral("444"));
    QTest::keyClick(length, Qt::Key_Return);
    click("leftCheck");
    click("rightCheck");
    click("syncPlusRadio");
    click("startButton");
    ASSERT_TRUE(settle());
    click("recordStartRadio");
    ASSERT_TRUE(recordMore(rate / 5, 5000)) << "nothing was recorded\n" << messageList();
    ASSERT_NO_FATAL_FAILURE(play(signal));

    // Rising sync at level 0: a sweep starts on the first pair above 0 after one at or below it,
    // a left value of 1 to 2611 (20000 sin(2 pi / 48)), whose row the first column shows.
    const double yScale = engine().yScale();
    const auto rowOf = [yScale](int sample) {
        return static_cast<int>(std::lround((32767 - sample) * yScale));
    };
    const ScopeScreen& screen = *oscilloscope->scopeScreen();
    ASSERT_TRUE(runUntil([&] { return engine().heldCount() > rate / 5 + rate / 2; }, 5000)) << messageList();
    std::vector<int> startRows;
    for (int look = 0; look < 20; ++look) {
        // Pairs come in blocks that may hold whole sweeps, so the screen is looked at after
        // unevenly many pairs, each time once a sweep has started and drawn its first column.
        const std::int32_t target = engine().heldCount() + 2000 + 337 * look;
        int row = -1;
        ASSERT_TRUE(runUntil(
            [&] {
                row = leftTraceStartRow(screen.surface());
                return engine().heldCount() >= target && row >= 0;
            },
            3000))
            << "no sweep drawn";
        startRows.push_back(row);
    }
    for (const int row : startRows)
        EXPECT_TRUE(row >= rowOf(2611) - 1 && row <= rowOf(0) + 1)
            << "a sweep started at row " << row << ", not between " << rowOf(2611) << " and " << rowOf(0);

    ASSERT_NO_FATAL_FAILURE(waitForPlayerEnd(pairs));
    ASSERT_TRUE(recordMore(rate / 2, 5000)) << "capture stopped early\n" << messageList();
    click("recordStopRadio");
    ASSERT_TRUE(settle());
    click("saveButton");
    EXPECT_TRUE(messages.empty()) << messageList();
    Channels exported;
    ASSERT_NO_FATAL_FAILURE(readExport(exported));
    EXPECT_TRUE(matchesSignal(exported, leadingSilence(exported), signal, pairs));
}

// A steady sine on each channel, played for `pairs` pairs at `rate`.
Channels twoSines(std::size_t pairs, double rate) {
    Channels signal{std::vector<std::int16_t>(pairs), std::vector<std::int16_t>(pairs)};
    for (std::size_t i = 0; i < pairs; ++i) {
        const double t = static_cast<double>(i) / rate;
        signal.left[i] =
            static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * std::numbers::pi * 997.0 * t)));
        signal.right[i] =
            static_cast<std::int16_t>(std::lround(6000 * std::sin(2 * std::numbers::pi * 2500.0 * t)));
    }
    return signal;
}

bool within(const std::optional<double>& value, double expected, double relative) {
    return value && std::abs(*value - expected) <= expected * relative;
}

TEST_F(PulseWindowTest, TheAnalysisReadsAPlayedSineLiveAndAReviewOfItsRecordingExactly) {
    ASSERT_NO_FATAL_FAILURE(openWindow(std::make_unique<PulseSoundLibrary>()));
    ASSERT_NO_FATAL_FAILURE(choose(48000));
    oscilloscope->analysisAction()->setChecked(true);
    const AnalysisWindow& analysis = *oscilloscope->analysis();
    ASSERT_NO_FATAL_FAILURE(play(twoSines(12 * 48000, 48000.0)));
    click("startButton");
    ASSERT_TRUE(settle());

    // Live: the last sweep (44100 pairs, over 900 periods) and the last 8192 pairs, read within
    // 0.01 % once the sine fills them.
    const auto liveReadingsHold = [&] {
        const auto& result = analysis.result();
        return result.source == AnalysisWindow::Source::Live && result.measuredPairs == 44100 &&
               within(result.left.frequencyHz, 997.0, 1e-4) &&
               within(result.right.frequencyHz, 2500.0, 1e-4) && result.leftPeak &&
               within(result.leftPeak->frequencyHz, 997.0, 1e-4) && result.rightPeak &&
               within(result.rightPeak->frequencyHz, 2500.0, 1e-4);
    };
    ASSERT_TRUE(runUntil(liveReadingsHold, 8000)) << messageList();
    const auto& live = analysis.result();
    EXPECT_EQ(live.left.maximum, 12000);
    EXPECT_EQ(live.left.minimum, -12000);
    EXPECT_NEAR(live.leftPeak->levelDbfs, 20 * std::log10(12000 / 32768.0), 0.01);
    EXPECT_NEAR(live.rightPeak->levelDbfs, 20 * std::log10(6000 / 32768.0), 0.01);

    // A recording of two seconds of it, reviewed whole: the readings are exactly those of the
    // pairs held, and the frequencies within 0.01 % where the recording has no gap of silence.
    click("recordStartRadio");
    ASSERT_TRUE(recordMore(2 * 48000, 10000)) << messageList();
    click("recordStopRadio");
    ASSERT_TRUE(settle());
    click("allButton");
    ASSERT_TRUE(runUntil([&] { return analysis.result().source == AnalysisWindow::Source::Review; }, 5000));
    const auto& review = analysis.result();
    const auto held = engine().heldLeftSamples();
    const auto heldRight = engine().heldRightSamples();
    EXPECT_EQ(review.measuredPairs, static_cast<std::int32_t>(held.size()));
    EXPECT_EQ(review.rate, 48000);
    const ChannelReadings left = measureChannel(held, 48000);
    const ChannelReadings right = measureChannel(heldRight, 48000);
    EXPECT_EQ(review.left.rms, left.rms);
    EXPECT_EQ(review.left.peakToPeak, left.peakToPeak);
    EXPECT_EQ(review.right.rms, right.rms);
    EXPECT_EQ(review.right.peakToPeak, right.peakToPeak);
    // The sines never give two silent pairs in a row; the server may put in silence in their place.
    bool silentGap = false;
    for (std::size_t i = 1; i < held.size() && !silentGap; ++i)
        silentGap = held[i] == 0 && held[i - 1] == 0 && heldRight[i] == 0 && heldRight[i - 1] == 0;
    if (!silentGap) {
        EXPECT_TRUE(within(review.left.frequencyHz, 997.0, 1e-4));
        EXPECT_TRUE(within(review.right.frequencyHz, 2500.0, 1e-4));
    }
    EXPECT_TRUE(messages.empty()) << messageList();
}

TEST_F(PulseWindowTest, ARecordingSavedAsWavAndOpenedAgainSavesTheSameTextFiles) {
    ASSERT_NO_FATAL_FAILURE(openWindow(std::make_unique<PulseSoundLibrary>()));
    ASSERT_NO_FATAL_FAILURE(choose(48000));
    ASSERT_NO_FATAL_FAILURE(play(pseudoRandomSignal(4 * 48000, 23)));
    click("startButton");
    ASSERT_TRUE(settle());
    click("recordStartRadio");
    ASSERT_TRUE(recordMore(2 * 48000, 10000)) << messageList();
    click("recordStopRadio");
    ASSERT_TRUE(settle());
    click("saveButton");
    Channels recorded;
    ASSERT_NO_FATAL_FAILURE(readExport(recorded));
    ASSERT_GE(recorded.left.size(), 2u * 48000);

    const QString wav = folder.filePath(QStringLiteral("recording.wav"));
    oscilloscope->chooseWavPath = [wav](const QString&) { return wav; };
    oscilloscope->saveWavAction()->trigger();
    ASSERT_TRUE(QFile::exists(wav)) << messageList();
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("SoundL.txt"))));
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("SoundR.txt"))));

    // A capture again, then the file: the capture stops and the file is the recording.
    click("startButton");
    ASSERT_TRUE(settle());
    ASSERT_TRUE(oscilloscope->openRecording(wav)) << messageList();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(session().isRunning());
    // The file is read on a thread of its own and taken once read.
    ASSERT_TRUE(
        runUntil([&] { return !oscilloscope->fileBeingRead() && control("saveButton")->isEnabled(); }, 5000));
    click("saveButton");
    Channels reopened;
    ASSERT_NO_FATAL_FAILURE(readExport(reopened));
    EXPECT_EQ(reopened.left, recorded.left);
    EXPECT_EQ(reopened.right, recorded.right);
    EXPECT_TRUE(messages.empty()) << messageList();
}

TEST_F(PulseWindowTest, RecordingsFromASinkThatRewindsWhilePlayersJoinItRaiseNoLossBox) {
    // The ordinary sink, with rewinds. Each round starts with the recording switch on; a counting
    // signal then starts playing at a second's latency, and a player at 5 ms joins and leaves
    // twice. Each join makes the sink take back what it had rendered ahead, by up to half a
    // second. Nothing is lost, so no box may come, and the recording grows all the while.
    for (const int rate : {48000, 192000}) {
        SCOPED_TRACE(rate);
        ASSERT_NO_FATAL_FAILURE(openWindow(std::make_unique<PulseSoundLibrary>()));
        ASSERT_NO_FATAL_FAILURE(chooseInput(rate, QStringLiteral("Scope-rewinds-%1").arg(rate)));
        sink = QStringLiteral("scope_rewinds_%1").arg(rate);
        RewindingPlayer joining(sink);
        click("startButton");
        click("recordStartRadio");
        ASSERT_TRUE(settle());
        click("stopButton");
        ASSERT_TRUE(settle());
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            click("startButton");
            ASSERT_TRUE(recordMore(rate / 4, 5000)) << messageList();
            ASSERT_NO_FATAL_FAILURE(play(countingSignal(static_cast<std::size_t>(rate) * 5)));
            for (int join = 0; join < 2; ++join) {
                ASSERT_TRUE(recordMore(rate / 2, 5000)) << messageList();
                ASSERT_NO_FATAL_FAILURE(joining.join(rate));
                ASSERT_TRUE(recordMore(rate / 2, 5000)) << messageList();
                joining.leave();
            }
            ASSERT_TRUE(recordMore(rate / 2, 5000)) << messageList();
            EXPECT_TRUE(messages.empty()) << messageList();
            ASSERT_TRUE(session().isRunning()) << messageList();
            click("stopButton");
            ASSERT_TRUE(settle());
            player.kill();
            player.waitForFinished(5000);
        }
        closeWindow();
    }
}

using PrivateDaemon = scope::test::PrivateSoundServer;

class PrivateServerWindowTest : public PulseWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(daemon.start());
        ASSERT_NO_FATAL_FAILURE(openWindow(std::make_unique<PulseSoundLibrary>()));
    }
    void TearDown() override {
        daemon.signal(SIGCONT);
        SoundWindowTest::TearDown();
    }
    PrivateDaemon daemon;
};

TEST_F(PrivateServerWindowTest, AKilledServerIsReportedOnceAndWhatWasRecordedIsSavedBitExact) {
    constexpr std::size_t pairs = 44100;
    const Channels signal = pseudoRandomSignal(pairs, 911);
    ASSERT_NO_FATAL_FAILURE(choose(44100));
    click("startButton");
    click("recordStartRadio");
    ASSERT_TRUE(recordMore(44100 / 5, 5000)) << messageList();
    ASSERT_NO_FATAL_FAILURE(play(signal));
    ASSERT_NO_FATAL_FAILURE(waitForPlayerEnd(pairs));
    ASSERT_TRUE(recordMore(44100 / 2, 5000)) << messageList();

    ASSERT_TRUE(daemon.signal(SIGKILL));
    ASSERT_TRUE(runUntil([this] { return !messages.empty(); }, 5000)) << "the lost server was never reported";
    // One box, naming the input and the reason; the controls as after "Стоп".
    ASSERT_TRUE(runUntil([this] { return session().isLibraryIdle(); }, 5000));
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.size(), 1u) << messageList();
    EXPECT_EQ(messages[0].title, QStringLiteral("Звук прервался"));
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("Scope-44100"))) << messageList();
    EXPECT_TRUE(control("startButton")->isEnabled());
    EXPECT_FALSE(control("recordStartRadio")->isEnabled());

    click("saveButton");
    Channels exported;
    ASSERT_NO_FATAL_FAILURE(readExport(exported));
    const std::size_t start = leadingSilence(exported);
    ASSERT_TRUE(matchesSignal(exported, start, signal, pairs));

    // With the server back, "Пуск" captures and draws again, but never adds to the interrupted
    // recording: the switch shows it ended.
    EXPECT_TRUE(control("recordStopRadio")->isChecked());
    const std::int32_t held = engine().heldCount();
    ASSERT_TRUE(daemon.start());
    click("startButton");
    ASSERT_TRUE(settle());
    const std::int32_t before = engine().processedCount();
    EXPECT_TRUE(runUntil([&] { return engine().processedCount() > before + 44100 / 2; }, 5000))
        << messageList();
    EXPECT_TRUE(session().isRunning()) << messageList();
    EXPECT_EQ(messages.size(), 1u) << messageList();
    EXPECT_EQ(engine().heldCount(), held);
}

TEST_F(PrivateServerWindowTest, AServerPausedFiveSecondsWhileRecordingEndsTheRecordingAtTheGap) {
    // The whole server stops for 5 s while a counting signal is recorded, as a server starved of
    // the processor would. What it hands over afterwards was not captured in time: the user is
    // told that the sound system held the signal back, and the recording is one contiguous run
    // of the signal that ends before the pause. Never a splice.
    constexpr std::size_t pairs = 12 * 44100;
    const Channels signal = countingSignal(pairs);
    ASSERT_NO_FATAL_FAILURE(choose(44100));
    click("startButton");
    click("recordStartRadio");
    ASSERT_TRUE(recordMore(44100 / 5, 5000)) << messageList();
    ASSERT_NO_FATAL_FAILURE(play(signal));
    ASSERT_TRUE(recordMore(44100, 5000)) << messageList();
    ASSERT_TRUE(daemon.signal(SIGSTOP));
    // The window keeps answering meanwhile.
    ASSERT_FALSE(runUntil([this] { return !messages.empty(); }, 5000)) << messageList();
    ASSERT_TRUE(daemon.signal(SIGCONT));
    ASSERT_NO_FATAL_FAILURE(expectTheLossBoxOnce(10000));
    EXPECT_TRUE(
        messages[0].text.startsWith(QStringLiteral("Звуковой сервер потерял или задержал часть сигнала")))
        << messageList();
    // The pause began more than 4 s before the signal's end.
    ASSERT_NO_FATAL_FAILURE(expectOneRunFromTheStartEndingBefore(signal, pairs - 4 * 44100));
}

// Says whether an event posted now is handled within `milliseconds`.
bool answersWithin(int milliseconds) {
    bool handled = false;
    QTimer::singleShot(0, [&] { handled = true; });
    return runUntil([&] { return handled; }, milliseconds);
}

TEST_F(PrivateServerWindowTest, AStoppedServerNeverFreezesTheWindow) {
    ASSERT_NO_FATAL_FAILURE(choose(44100));
    click("startButton");
    ASSERT_TRUE(settle());
    ASSERT_TRUE(daemon.signal(SIGSTOP));
    // While the server stays stopped, the window handles events, and a click on "Стоп" or
    // "Пуск" returns: anything that waited on the server would wait until it answers again.
    EXPECT_TRUE(answersWithin(5000));
    click("stopButton");
    EXPECT_TRUE(control("startButton")->isEnabled());
    // A start while the server does not answer waits on the control thread, not here.
    click("startButton");
    EXPECT_TRUE(answersWithin(5000));
    EXPECT_FALSE(session().isLibraryIdle());

    // Once the server answers again, the program recovers: either that start went through, or it
    // failed and said so, and the next one goes through.
    ASSERT_TRUE(daemon.signal(SIGCONT));
    ASSERT_TRUE(settle(10000));
    if (!session().isRunning()) {
        ASSERT_FALSE(messages.empty()) << "a start failed silently";
        click("startButton");
        ASSERT_TRUE(settle());
    }
    const std::int32_t before = engine().processedCount();
    EXPECT_TRUE(runUntil([&] { return engine().processedCount() != before; }, 5000)) << messageList();
    EXPECT_TRUE(session().isRunning()) << messageList();
}

// The server's record streams, one line each.
QStringList serverRecordStreams() {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
    if (!pactl.waitForFinished(10000))
        return {QStringLiteral("pactl did not answer")};
    return QString::fromUtf8(pactl.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST_F(PulseWindowTest, AStartAtOneHertzEndsRunningWithSoundOrStoppedAndToldWithNoStreamLeft) {
    // A rate the server may accept and never serve. Whatever the server does, the window never
    // shows a capture that runs and gets nothing: after the no-signal time, either the stream
    // delivers, or the capture has stopped with a box and its stream is gone from the server.
    ASSERT_NO_FATAL_FAILURE(openWindow(std::make_unique<PulseSoundLibrary>()));
    ASSERT_NO_FATAL_FAILURE(choose(44100));
    control<QLineEdit>("rateEdit")->setText(QStringLiteral("1"));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        messages.clear();
        const std::int32_t position = engine().sweepPosition();
        click("startButton");
        ASSERT_TRUE(settle());
        const bool told =
            runUntil([this] { return !messages.empty(); }, CaptureRecorder::NoSignalTimeoutMs + 2000);
        ASSERT_TRUE(settle());
        if (told) {
            EXPECT_FALSE(session().isRunning()) << messageList();
            EXPECT_TRUE(control("startButton")->isEnabled());
            EXPECT_EQ(serverRecordStreams(), QStringList{}) << messageList();
        } else {
            EXPECT_TRUE(session().isRunning());
            EXPECT_NE(engine().sweepPosition(), position) << "running, and not a pair came";
            EXPECT_EQ(serverRecordStreams().size(), 1);
            click("stopButton");
            ASSERT_TRUE(settle());
        }
    }
}

TEST_F(PulseWindowTest, NoServerAtStartUpIsShownAndTheWindowStillOpens) {
    const QByteArray oldServer = qgetenv("PULSE_SERVER");
    QTemporaryDir nowhere;
    qputenv("PULSE_SERVER", "unix:" + nowhere.path().toUtf8() + "/no-server");
    ASSERT_NO_FATAL_FAILURE(openWindow(std::make_unique<PulseSoundLibrary>(std::chrono::milliseconds(500))));
    qputenv("PULSE_SERVER", oldServer);
    ASSERT_EQ(messages.size(), 1u) << messageList();
    // The code first, so that it can be looked up, then what it means.
    const QStringList lines = messages[0].text.split(QLatin1Char('\n'));
    bool isNumber = false;
    lines.value(0).toInt(&isNumber);
    EXPECT_TRUE(isNumber) << messageList();
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("не запущен"))) << messageList();
    EXPECT_TRUE(oscilloscope->window()->isVisible());
    EXPECT_TRUE(control("startButton")->isEnabled());
}

// Recording a counting signal at 192 kHz through the window, then a gap of some kind, then what
// the saved files hold.
class PulseGapTest : public PulseWindowTest {
protected:
    static constexpr int highRate = 192000;

    // Opens the window on the 192 kHz sink's monitor, starts capture and recording, plays the
    // signal and waits until half a second of it is held.
    void recordWhilePlaying(const Channels& signal) {
        ASSERT_NO_FATAL_FAILURE(openWindow(std::make_unique<PulseSoundLibrary>()));
        ASSERT_NO_FATAL_FAILURE(choose(highRate));
        click("startButton");
        click("recordStartRadio");
        ASSERT_TRUE(recordMore(highRate / 5, 5000)) << messageList();
        ASSERT_NO_FATAL_FAILURE(play(signal));
        ASSERT_TRUE(recordMore(highRate / 2, 5000)) << messageList();
    }
};

TEST_F(PulseGapTest, AGuiThreadStalledPastTheRingKeepsEverythingBeforeTheGap) {
    // The ring holds 2^21 pairs, 10.9 s at 192 kHz. The GUI thread stalls longer than that while
    // a counting signal plays; the recording must then hold one contiguous run of the signal up
    // to the gap, including everything that waited in the ring, and the user is told.
    constexpr std::size_t ringPairs = std::size_t{1} << 21;
    const Channels signal = countingSignal(16 * highRate);
    ASSERT_NO_FATAL_FAILURE(recordWhilePlaying(signal));
    // The stall itself: the GUI thread does nothing while the sound goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(12500));
    ASSERT_NO_FATAL_FAILURE(expectTheLossBoxOnce(10000));
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Компьютер не успевает обрабатывать сигнал")))
        << messageList();

    Channels exported;
    std::size_t start = 0;
    std::size_t first = 0;
    ASSERT_NO_FATAL_FAILURE(saveAndFindTheSignal(exported, start, first));
    const std::size_t run = exported.left.size() - start;
    // One contiguous run from wherever the signal entered the recording to the end of the file:
    // no splice, no pair after the gap.
    EXPECT_TRUE(matchesSignal(exported, start, signal, run, first));
    // Everything that waited in the ring is in: at least a full ring's worth of the signal.
    EXPECT_GE(run, ringPairs);
}

TEST_F(PulseGapTest, TheWholeProgramStoppedEightSecondsWhileRecordingEndsTheRecordingAtTheGap) {
    // The program itself is stopped (SIGSTOP from a helper process, SIGCONT 8 s later) while it
    // records. The server holds about 5.5 s of the stream for a reader that does not read, so
    // pairs are lost: the user must be told, and the recording must be one contiguous run of the
    // signal that ends before the gap. Never a splice.
    constexpr std::size_t pairs = 14 * highRate;
    const Channels signal = countingSignal(pairs);
    ASSERT_NO_FATAL_FAILURE(recordWhilePlaying(signal));
    const QString pid = QString::number(QCoreApplication::applicationPid());
    ASSERT_TRUE(QProcess::startDetached(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("kill -STOP %1; sleep 8; kill -CONT %1").arg(pid)}));
    ASSERT_NO_FATAL_FAILURE(expectTheLossBoxOnce(40000));
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Компьютер не успевает обрабатывать сигнал")))
        << messageList();
    // The whole signal cannot have arrived: the server holds less than 8 s.
    ASSERT_NO_FATAL_FAILURE(expectOneRunFromTheStartEndingBefore(signal, pairs));
}

} // namespace
} // namespace scope::e2e
