#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "capture/pulse_sound_library.h"
#include "sound_e2e_support.h"

// Long statistical checks of the whole program against the real servers of the sound test
// fixtures: many starts with the recording switch on, many long recordings, the processed-rate
// label in steady state. A check that never raises a false alarm in a few tries proves little,
// so at full size (SCOPE_SOAK=full, as scripts/soak.sh runs them) these run long and print their
// figures; the suite (label `sound-long`, run once in the release build) runs a short form of
// each, a few of every kind of try.
// Several windows run side by side, each on a sink of its own, so that the counts are reached in
// reasonable time; each window is a whole program's window with a capture of its own.

namespace scope::e2e {
namespace {

// The two kinds of sink of the test servers: one that never rewinds, and one made the ordinary
// way, which rewinds when a player joins it, as a sound card's output does.
enum class SinkKind { Plain, Rewinds };

// One window on the monitor of the sink of one rate and kind, with a counting signal to play
// into it.
class Station : public SoundWindow {
public:
    explicit Station(int sinkRate, double signalSeconds, SinkKind sinkKind = SinkKind::Plain)
        : signal(countingSignal(static_cast<std::size_t>(sinkRate * signalSeconds)))
        , kind(sinkKind) {
        openWindow(std::make_unique<PulseSoundLibrary>());
        const bool rewinds = kind == SinkKind::Rewinds;
        chooseInput(sinkRate, QString::fromLatin1(rewinds ? "Scope-rewinds-%1" : "Scope-%1").arg(sinkRate));
        if (rewinds)
            sink = QStringLiteral("scope_rewinds_%1").arg(sinkRate);
    }
    const char* kindName() const {
        return kind == SinkKind::Rewinds ? "a sink with rewinds" : "a plain sink";
    }

    // Plays the signal again whenever it has ended.
    void keepPlaying() {
        if (!playing())
            play(signal);
    }
    // Starts capture and a new, empty recording. A switch left on "Пуск" goes through "Стоп".
    void startNewRecording() {
        click("startButton");
        if (control<QRadioButton>("recordStartRadio")->isChecked()) {
            click("recordStopRadio");
            settle();
            click("startButton");
        }
        click("recordStartRadio");
        settle();
    }
    std::int32_t held() const { return engine().heldCount(); }
    std::int32_t shownRate() const { return control<QLabel>("processedRateLabel")->text().toInt(); }

    Channels signal;
    SinkKind kind;
    // Runs of silence the sink played in place of the signal (see silenceInPlaceAccepted).
    std::size_t silentRuns = 0;
    // Recordings whose signal started after its first server cycle (see below).
    int lateStarts = 0;
};

// Runs the event loop, keeping the stations' players going, until `done` holds or the time is
// up.
template <typename Done>
bool runPlaying(std::vector<std::unique_ptr<Station>>& stations, Done done, int milliseconds) {
    return runUntil(
        [&] {
            for (auto& station : stations)
                station->keepPlaying();
            return done();
        },
        milliseconds);
}

// The number of tries: `full` with SCOPE_SOAK=full in the environment, `brief` otherwise.
int tries(int full, int brief) {
    return qEnvironmentVariable("SCOPE_SOAK") == QLatin1String("full") ? full : brief;
}

bool noMessages(const std::vector<std::unique_ptr<Station>>& stations) {
    return std::all_of(stations.begin(), stations.end(), [](const auto& s) { return s->messages.empty(); });
}

TEST(SoundSoak, StartsWithTheRecordingSwitchOnRaiseNoLossBox) {
    // Starts at 48000 Hz and at 192000 Hz, on a plain sink and on one with rewinds, four windows
    // side by side: each start is made with the recording switch already on "Пуск" and records
    // 3 s while a signal plays. On a sink with rewinds a player at 5 ms joins 1 s into each
    // recording and leaves a second later, so that the sink takes back what it had rendered ahead
    // while the recording runs, as the signal's own player does whenever it starts again.
    const int startsPerStation = tries(50, 5);
    std::vector<std::unique_ptr<Station>> stations;
    std::vector<std::unique_ptr<RewindingPlayer>> joining;
    for (const SinkKind kind : {SinkKind::Plain, SinkKind::Rewinds}) {
        for (const int rate : {48000, 192000}) {
            stations.push_back(std::make_unique<Station>(rate, 10.0, kind));
            joining.push_back(std::make_unique<RewindingPlayer>(stations.back()->sink));
        }
    }
    for (auto& station : stations)
        ASSERT_NO_FATAL_FAILURE(station->startNewRecording());
    for (auto& station : stations)
        station->click("stopButton");

    for (int round = 0; round < startsPerStation; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::int32_t> starts;
        for (auto& station : stations) {
            // A recording that would overflow starts afresh; the switch ends on "Пуск" again.
            if (station->held() > SignalEngine::HeldCapacity - 4 * station->rate) {
                ASSERT_NO_FATAL_FAILURE(station->startNewRecording());
                station->click("stopButton");
                ASSERT_TRUE(station->settle());
            }
            ASSERT_TRUE(station->control<QRadioButton>("recordStartRadio")->isChecked());
            starts.push_back(station->held());
            station->click("startButton");
        }
        std::vector<bool> joined(stations.size(), false);
        const bool recorded = runPlaying(
            stations,
            [&] {
                bool done = true;
                for (std::size_t i = 0; i < stations.size(); ++i) {
                    Station& station = *stations[i];
                    const std::int32_t into = station.held() - starts[i];
                    if (station.kind == SinkKind::Rewinds && into >= station.rate && !joined[i]) {
                        joined[i] = true;
                        joining[i]->join(station.rate);
                    } else if (into >= 2 * station.rate) {
                        joining[i]->leave();
                    }
                    if (into < 3 * station.rate && station.messages.empty())
                        done = false;
                }
                return done;
            },
            15000);
        for (std::size_t i = 0; i < stations.size(); ++i) {
            Station& station = *stations[i];
            joining[i]->leave();
            EXPECT_TRUE(station.messages.empty())
                << station.rate << " Hz, " << station.kindName() << ": " << station.messageList();
            if (station.control("stopButton")->isEnabled())
                station.click("stopButton");
            ASSERT_TRUE(station.settle());
        }
        ASSERT_TRUE(recorded) << "a recording did not reach 3 s";
        ASSERT_TRUE(noMessages(stations));
    }
    for (const auto& station : stations)
        std::printf("%d starts with the recording switch on at %d Hz on %s: no loss box\n", startsPerStation,
                    station->rate, station->kindName());
}

TEST(SoundSoak, LongRecordingsAreEachOneContiguousRunOfTheSignal) {
    // Recordings of 15 s (forty at full size) at 48000 Hz and at 192000 Hz, two windows side by side, while
    // a counting signal plays: no box, and every saved recording holds the signal without a lost, repeated or
    // spliced pair from where it entered the recording to the end (on PipeWire the sink may play silence in
    // place of some of it, which the capture passes on in its place).
    const int recordings = tries(40, 3);
    constexpr int seconds = 15;
    std::vector<std::unique_ptr<Station>> stations;
    for (const int rate : {48000, 192000})
        stations.push_back(std::make_unique<Station>(rate, seconds + 3.0));

    for (int round = 0; round < recordings; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::int32_t> targets;
        for (auto& station : stations) {
            ASSERT_NO_FATAL_FAILURE(station->startNewRecording());
            targets.push_back(station->rate / 5);
        }
        // A fifth of a second of silence first, then the signal from its start.
        ASSERT_TRUE(runUntil(
            [&] {
                for (std::size_t i = 0; i < stations.size(); ++i)
                    if (stations[i]->held() < targets[i])
                        return false;
                return true;
            },
            5000));
        for (std::size_t i = 0; i < stations.size(); ++i) {
            ASSERT_NO_FATAL_FAILURE(stations[i]->play(stations[i]->signal));
            targets[i] = stations[i]->held() + seconds * stations[i]->rate;
        }
        const bool recorded = runUntil(
            [&] {
                for (std::size_t i = 0; i < stations.size(); ++i)
                    if (stations[i]->held() < targets[i] && stations[i]->messages.empty())
                        return false;
                return true;
            },
            (seconds + 10) * 1000);
        for (auto& station : stations) {
            if (station->control("stopButton")->isEnabled())
                station->click("stopButton");
            ASSERT_TRUE(station->settle());
        }
        ASSERT_TRUE(noMessages(stations)) << stations[0]->messageList() << stations[1]->messageList();
        ASSERT_TRUE(recorded);

        for (auto& station : stations) {
            SCOPED_TRACE(station->rate);
            Channels exported;
            std::size_t start = 0;
            std::size_t first = 0;
            ASSERT_NO_FATAL_FAILURE(station->saveAndFindTheSignal(exported, start, first));
            // A player that joins a PipeWire sink may have its first cycle (512 pairs at 48000 Hz,
            // 2048 at 192000 Hz) dropped by the server for every recorder of the monitor, with no
            // sign a client could see (the help says so). There that much is accepted and
            // counted; anywhere else the signal's start must be there.
            const std::size_t serverCycle = silenceInPlaceAccepted() ? 2048 : 0;
            EXPECT_LE(first, serverCycle) << "the signal's start is missing";
            station->lateStarts += first > 0 ? 1 : 0;
            const std::size_t run = exported.left.size() - start;
            EXPECT_GE(run, static_cast<std::size_t>((seconds - 1) * station->rate));
            std::size_t silentRuns = 0;
            EXPECT_TRUE(matchesSignal(exported, start, station->signal, run, first, &silentRuns));
            station->silentRuns += silentRuns;
            station->player.kill();
            station->player.waitForFinished(5000);
        }
    }
    for (const auto& station : stations)
        std::printf(
            "%d recordings at %d Hz: no loss box, every pair in its place; the sink played %zu runs of "
            "silence in place of the signal and dropped the signal's first cycle %d times\n",
            recordings, station->rate, station->silentRuns, station->lateStarts);
}

TEST(SoundSoak, TheRateLabelStaysWithinOnePercentOfTheRate) {
    // Three windows capture side by side at 44100, 48000 and 192000 Hz. After ten ticks, twenty
    // consecutive readings of each window's label are compared with its rate.
    constexpr int warmUpTicks = 10;
    const int readings = tries(20, 8);
    std::vector<std::unique_ptr<Station>> stations;
    for (const int rate : {44100, 48000, 192000})
        stations.push_back(std::make_unique<Station>(rate, 1.0));
    for (auto& station : stations)
        station->click("startButton");
    auto* timer =
        stations.back()->oscilloscope->controlPanel()->findChild<QTimer*>(QStringLiteral("rateTimer"));
    ASSERT_NE(timer, nullptr);
    QSignalSpy ticks(timer, &QTimer::timeout);
    ASSERT_TRUE(runUntil([&] { return ticks.count() >= warmUpTicks; }, (warmUpTicks + 5) * 1000));

    std::vector<double> worst(stations.size(), 0.0);
    for (int reading = 0; reading < readings; ++reading) {
        const int next = ticks.count() + 1;
        ASSERT_TRUE(runUntil([&] { return ticks.count() >= next; }, 3000));
        // Every window's timer ticks once a second; the last one started last, so the others
        // have ticked too.
        for (std::size_t i = 0; i < stations.size(); ++i) {
            const double error = std::abs(stations[i]->shownRate() - stations[i]->rate) /
                                 static_cast<double>(stations[i]->rate);
            worst[i] = std::max(worst[i], error);
        }
    }
    for (std::size_t i = 0; i < stations.size(); ++i) {
        std::printf("rate label at %d Hz: worst of %d readings %.3f %%\n", stations[i]->rate, readings,
                    100.0 * worst[i]);
        EXPECT_LE(worst[i], 0.01) << stations[i]->rate << " Hz";
        EXPECT_TRUE(stations[i]->messages.empty()) << stations[i]->messageList();
    }
}

} // namespace
} // namespace scope::e2e
