#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

#include "app/trigger_extras.h"
#include "capture/pulse_sound_library.h"
#include "core/rounding.h"
#include "screen/scope_screen.h"
#include "sound_e2e_support.h"

namespace scope::e2e {
namespace {

constexpr int Rate = 48000;
constexpr std::int32_t Sweep = 444;

// A point the engine drew, with the index the pair it came from is recorded at (or would be).
struct DrawnPoint {
    ScreenPoint point;
    std::int32_t recordIndex = 0;
};

// The trigger modes on the program's window against a real server: a sweep of 444 pairs at 48 kHz,
// rising sync at level 0, and the engine's outputs watched as the screen receives them.
class TriggerSoundTest : public SoundWindowTest {
protected:
    void SetUp() override { QSettings().remove(QStringLiteral("trigger")); }
    void TearDown() override {
        SoundWindowTest::TearDown();
        QSettings().remove(QStringLiteral("trigger"));
    }

    void openWith(const TriggerOptions& options) {
        ASSERT_NO_FATAL_FAILURE(openWindow(std::make_unique<PulseSoundLibrary>()));
        ASSERT_NO_FATAL_FAILURE(chooseInput(Rate, QStringLiteral("Scope-%1").arg(Rate)));
        auto* length = control<QLineEdit>("lengthEdit");
        length->setText(QString::number(Sweep));
        QTest::keyClick(length, Qt::Key_Return);
        // Both channels drawn: the right one is on from the start.
        click("leftCheck");
        click("syncPlusRadio");
        oscilloscope->triggerExtras()->setOptions(options);
        watch();
    }

    // Joins the watch to the engine's outputs, in front of the screen's own.
    void watch() {
        SignalEngine& e = engine();
        e.onLeftPoint = [this, inner = e.onLeftPoint](ScreenPoint p) {
            left.push_back({p, engine().recordCount()});
            if (!firstPointAt)
                firstPointAt = taken();
            inner(p);
        };
        e.onRightPoint = [this, inner = e.onRightPoint](ScreenPoint p) {
            right.push_back({p, engine().recordCount()});
            inner(p);
        };
        e.onNewSweep = [this, inner = e.onNewSweep] {
            sweepEnds.push_back({left.size(), right.size()});
            inner();
        };
        e.onRateCount = [this, inner = e.onRateCount](std::int32_t pairs) {
            reported += pairs;
            inner(pairs);
        };
    }
    // Pairs the engine has taken since the window opened.
    std::int64_t taken() const { return reported + engine().processedCount(); }
    int rowOf(int sample) const {
        return static_cast<int>(roundHalfEven(Extended(32767 - sample) * Extended(engine().yScale())));
    }

    std::vector<DrawnPoint> left;
    std::vector<DrawnPoint> right;
    // The points drawn before each sweep end, of each channel.
    std::vector<std::pair<std::size_t, std::size_t>> sweepEnds;
    std::int64_t reported = 0;
    std::optional<std::int64_t> firstPointAt;
};

// A sine of 48 pairs a period at 20000 on one channel, a pseudo-random signal on the other.
Channels sineOn(TriggerSource channel, std::size_t pairs) {
    Channels signal = pseudoRandomSignal(pairs, 77);
    auto& sine = channel == TriggerSource::Left ? signal.left : signal.right;
    for (std::size_t i = 0; i < pairs; ++i)
        sine[i] = static_cast<std::int16_t>(std::lround(20000 * std::sin(2 * std::numbers::pi * i / 48.0)));
    return signal;
}

TEST_F(TriggerSoundTest, OnSilenceAutoDrawsATraceWithinTwoSweepsAndWaitDrawsNone) {
    // Nothing plays: the sink's monitor gives silence, which never rises through the level.
    struct Case {
        TriggerMode mode;
        bool traced;
    } const cases[] = {{TriggerMode::Auto, true}, {TriggerMode::Wait, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode == TriggerMode::Auto ? "Auto" : "Wait");
        left.clear();
        sweepEnds.clear();
        reported = 0;
        firstPointAt.reset();
        closeWindow();
        ASSERT_NO_FATAL_FAILURE(openWith({TriggerSource::Left, c.mode, 0}));
        click("startButton");
        ASSERT_TRUE(settle());
        // Three sweeps' time of silence, then a little more for the screen to show what came.
        ASSERT_TRUE(runUntil([&] { return taken() >= 3 * Sweep + Rate / 10; }, 5000)) << messageList();
        QCoreApplication::processEvents();
        if (!c.traced) {
            EXPECT_FALSE(firstPointAt) << "a point after " << *firstPointAt << " pairs";
            continue;
        }
        ASSERT_TRUE(firstPointAt);
        EXPECT_LE(*firstPointAt, 2 * Sweep);
        // The trace of the silence lies along the middle row, and sweeps go on.
        const QImage& surface = oscilloscope->scopeScreen()->surface();
        int traced = 0;
        for (int x = 0; x < surface.width(); ++x)
            traced += surface.pixel(x, rowOf(0)) != ScopeScreen::BackgroundColour;
        EXPECT_GT(traced, 0);
        EXPECT_FALSE(sweepEnds.empty());
        EXPECT_TRUE(messages.empty()) << messageList();
    }
}

TEST_F(TriggerSoundTest, SingleKeepsOneSweepWhosePointsAreThePairsRecordedAtTheSameTime) {
    ASSERT_NO_FATAL_FAILURE(openWith({TriggerSource::Left, TriggerMode::Single, 0}));
    click("startButton");
    ASSERT_TRUE(settle());
    // Recording from the silence on, so that the one sweep's pairs are all recorded.
    click("recordStartRadio");
    ASSERT_TRUE(recordMore(Rate / 10, 5000)) << messageList();
    ASSERT_TRUE(left.empty()) << "a sweep on silence";
    const Channels signal = sineOn(TriggerSource::Left, 2 * Rate);
    ASSERT_NO_FATAL_FAILURE(play(signal));
    ASSERT_TRUE(runUntil([&] { return engine().singleSweepHeld(); }, 5000)) << messageList();
    const std::size_t drawn = left.size();
    // The sweep stays while two more sweeps' pairs, and more, go by and are recorded.
    ASSERT_TRUE(recordMore(3 * Sweep + Rate / 10, 5000)) << messageList();
    EXPECT_EQ(left.size(), drawn);
    EXPECT_TRUE(sweepEnds.empty());
    EXPECT_TRUE(engine().singleSweepHeld());
    click("recordStopRadio");
    ASSERT_TRUE(settle());

    // Every point is the pair recorded at its index, on the column of its place in the sweep,
    // which starts at a rise through 0 and is whole.
    const auto heldLeft = engine().heldLeftSamples();
    const auto heldRight = engine().heldRightSamples();
    ASSERT_FALSE(left.empty());
    ASSERT_EQ(left.size(), right.size());
    // The rise is the pair before the first point drawn (column 0 is the last column drawn).
    const std::int32_t start = left.front().recordIndex - 1;
    ASSERT_GT(start, 0);
    ASSERT_LT(static_cast<std::size_t>(left.back().recordIndex), heldLeft.size());
    EXPECT_LE(heldLeft[static_cast<std::size_t>(start) - 1], 0);
    EXPECT_GT(heldLeft[static_cast<std::size_t>(start)], 0);
    EXPECT_EQ(left.back().recordIndex, start + Sweep - 1);
    const double xScale = engine().xScale();
    for (std::size_t i = 0; i < left.size(); ++i) {
        const auto at = static_cast<std::size_t>(left[i].recordIndex);
        const int column =
            static_cast<int>(roundHalfEven(Extended(left[i].recordIndex - start) * Extended(xScale)));
        ASSERT_EQ(left[i].point, (ScreenPoint{column, rowOf(heldLeft[at])})) << "point " << i;
        ASSERT_EQ(right[i].point, (ScreenPoint{column, rowOf(heldRight[at])})) << "point " << i;
    }
    EXPECT_TRUE(messages.empty()) << messageList();
}

TEST_F(TriggerSoundTest, TheMiddlePositionPutsTheRightChannelsRiseInTheMiddleColumn) {
    // The rise is looked for on the right channel, whose sine rises every 48 pairs; the left is
    // noise, and from the left edge a rise falls on columns 0, 56, 112, ... but never the middle.
    ASSERT_NO_FATAL_FAILURE(openWith({TriggerSource::Right, TriggerMode::Wait, 50}));
    const Channels signal = sineOn(TriggerSource::Right, 2 * Rate);
    ASSERT_NO_FATAL_FAILURE(play(signal));
    click("startButton");
    ASSERT_TRUE(settle());
    ASSERT_TRUE(runUntil([&] { return sweepEnds.size() >= 12; }, 6000)) << messageList();

    const int middle = oscilloscope->scopeScreen()->pictureWidth() / 2;
    int checked = 0;
    for (std::size_t s = 1; s < sweepEnds.size(); ++s) {
        const std::size_t from = sweepEnds[s - 1].second;
        const std::size_t to = sweepEnds[s].second;
        // Each pair of a sweep has a column of its own; a sweep that started before the signal
        // came has fewer pairs before its start.
        if (to - from < static_cast<std::size_t>(Sweep))
            continue;
        bool rise = false;
        for (std::size_t i = from + 1; i < to; ++i) {
            const ScreenPoint before = right[i - 1].point;
            const ScreenPoint p = right[i].point;
            rise = rise ||
                   (std::abs(p.x - middle) <= 1 && before.y >= rowOf(0) - 1 && before.y <= rowOf(-2611) + 1 &&
                    p.y >= rowOf(2611) - 1 && p.y <= rowOf(1) + 1 && before.y >= p.y);
        }
        EXPECT_TRUE(rise) << "sweep " << s << " has no rise within a column of the middle, " << middle;
        ++checked;
    }
    EXPECT_GE(checked, 5);
    EXPECT_TRUE(messages.empty()) << messageList();
}

} // namespace
} // namespace scope::e2e
