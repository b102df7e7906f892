/*
 * Drives a TrackBar with keys, mouse events and direct setter calls, and checks which moves emit
 * positionReported. The fixture collects the reported positions in a vector, so a test can compare
 * both the bar's value and the sequence of reports. Paging and dragging report, while line keys,
 * Home, End and calls from the program move the bar silently. Mouse tests ask the style where the
 * thumb is instead of assuming pixels, so they hold under different styles.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "panel/track_bar.h"

namespace scope {
namespace {

// The thumb's rectangle as the bar's style places it.
QRect thumbRect(const TrackBar& bar) {
    // The style works from this option and not from the widget's own state, so range, position and
    // direction have to be copied in. A field left out would give a rectangle for some other
    // slider, and the mouse tests would aim at the wrong place.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.tickPosition = bar.tickPosition();
    option.tickInterval = bar.tickInterval();
    // A vertical slider draws its minimum at the bottom unless its appearance is inverted.
    option.upsideDown = !bar.invertedAppearance();
    return bar.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &bar);
}

void sendMouse(QWidget& widget, QEvent::Type type, QPoint position, Qt::MouseButtons held) {
    // Qt separates the button that caused an event from the buttons held during it. A move is
    // caused by none, so a drag shows only in `held`; a release names the left button while `held`
    // is already empty.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(position), widget.mapToGlobal(QPointF(position)), button, held,
                      Qt::NoModifier);
    // sendEvent delivers synchronously, so the reports are complete when this returns and no event
    // loop has to run.
    QApplication::sendEvent(&widget, &event);
}

// The gain bar's setting: 1 at the top to 100 at the bottom, ticks every 5.
class TrackBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        bar.setGeometry(0, 0, 30, 100);
        bar.setRange(1, 100);
        bar.setValue(50);
        bar.setTickInterval(5);
        // GoogleTest builds a new fixture for each test, so `reports` starts empty and holds just
        // that test's positions.
        QObject::connect(&bar, &TrackBar::positionReported,
                         [this](std::int32_t position) { reports.push_back(position); });
    }

    TrackBar bar;
    std::vector<std::int32_t> reports;
};

TEST_F(TrackBarTest, HasTheMinimumAtTheTopAndTicksOnTheRight) {
    EXPECT_EQ(bar.orientation(), Qt::Vertical);
    EXPECT_TRUE(bar.minimumAtTop());
    EXPECT_EQ(bar.tickPosition(), QSlider::TicksRight);
    // A fifth of the range, cut to a whole number: (100 - 1) / 5 = 19.8 gives 19. The tick
    // interval of 5 has no part in it.
    EXPECT_EQ(bar.pageStep(), 19);
    bar.setValue(1);
    const int topY = thumbRect(bar).center().y();
    bar.setValue(100);
    EXPECT_GT(thumbRect(bar).center().y(), topY + 50);
    EXPECT_TRUE(reports.empty());
}

// One key pressed at position 50, the position it must lead to, and whether that move is reported.
struct KeyCase {
    Qt::Key key;
    int position;
    bool reported;
};

TEST_F(TrackBarTest, OnlyPageKeysReport) {
    const KeyCase cases[] = {
        {Qt::Key_Up, 49, false},   {Qt::Key_Down, 51, false},  {Qt::Key_Home, 1, false},
        {Qt::Key_End, 100, false}, {Qt::Key_PageUp, 31, true}, {Qt::Key_PageDown, 69, true},
        {Qt::Key_Left, 49, false}, {Qt::Key_Right, 51, false},
    };
    for (const KeyCase& testCase : cases) {
        // The reset comes before the clear, so that nothing from the move back to 50 can count
        // towards the next key.
        bar.setValue(50);
        reports.clear();
        QTest::keyClick(&bar, testCase.key);
        EXPECT_EQ(bar.value(), testCase.position) << testCase.key;
        if (testCase.reported) {
            EXPECT_EQ(reports, std::vector<std::int32_t>{testCase.position}) << testCase.key;
        } else {
            EXPECT_TRUE(reports.empty()) << testCase.key;
        }
    }
}

// Home goes to 1 and two Downs to 3, all silent; the page of 19 then reports 22. A report thus
// carries the position reached, including silent steps before it.
TEST_F(TrackBarTest, ReportAfterSilentMovesCarriesThePositionThen) {
    QTest::keyClick(&bar, Qt::Key_Home);
    QTest::keyClick(&bar, Qt::Key_Down);
    QTest::keyClick(&bar, Qt::Key_Down);
    EXPECT_TRUE(reports.empty());
    QTest::keyClick(&bar, Qt::Key_PageDown);
    EXPECT_EQ(reports, std::vector<std::int32_t>{22});
}

// Page Up at 1 and Page Down at 100 cannot move the thumb, yet each reports the unchanged
// position.
TEST_F(TrackBarTest, PageKeysAtTheEndStillReport) {
    QTest::keyClick(&bar, Qt::Key_Home);
    QTest::keyClick(&bar, Qt::Key_PageUp);
    QTest::keyClick(&bar, Qt::Key_End);
    QTest::keyClick(&bar, Qt::Key_PageDown);
    EXPECT_EQ(reports, (std::vector<std::int32_t>{1, 100}));
}

TEST_F(TrackBarTest, ClickInTheChannelPagesTowardTheClick) {
    const QRect thumb = thumbRect(bar);
    const QPoint below(thumb.center().x(), thumb.bottom() + 15);
    sendMouse(bar, QEvent::MouseButtonPress, below, Qt::LeftButton);
    sendMouse(bar, QEvent::MouseButtonRelease, below, Qt::NoButton);
    EXPECT_EQ(reports, std::vector<std::int32_t>{69});

    // The thumb has moved with the first click, so its rectangle is read again. One page back from
    // 69 is 50.
    const QPoint above(thumbRect(bar).center().x(), thumbRect(bar).top() - 15);
    sendMouse(bar, QEvent::MouseButtonPress, above, Qt::LeftButton);
    sendMouse(bar, QEvent::MouseButtonRelease, above, Qt::NoButton);
    EXPECT_EQ(reports, (std::vector<std::int32_t>{69, 50}));
}

// Moves the thumb down one pixel at a time. The reports must rise strictly, which also rules out
// the same position being reported twice in a row.
TEST_F(TrackBarTest, DragReportsEveryPositionPassedAndNothingOnRelease) {
    const QPoint start = thumbRect(bar).center();
    sendMouse(bar, QEvent::MouseButtonPress, start, Qt::LeftButton);
    EXPECT_TRUE(reports.empty());
    for (int dy = 1; dy <= 12; ++dy)
        sendMouse(bar, QEvent::MouseMove, start + QPoint(0, dy), Qt::LeftButton);
    ASSERT_FALSE(reports.empty());
    for (std::size_t i = 1; i < reports.size(); ++i)
        EXPECT_GT(reports[i], reports[i - 1]);
    EXPECT_GT(reports.front(), 50);
    EXPECT_EQ(reports.back(), bar.value());
    const std::size_t duringDrag = reports.size();
    // The release is at the last move's point, so it brings no new position that could excuse
    // another report.
    sendMouse(bar, QEvent::MouseButtonRelease, start + QPoint(0, 12), Qt::NoButton);
    EXPECT_EQ(reports.size(), duringDrag);
}

TEST_F(TrackBarTest, ProgramMovesDoNotReport) {
    bar.setValue(7);
    bar.setRange(-10, 10);
    EXPECT_TRUE(reports.empty());
}

// The range spans 65536, and a fifth of that, 13107.2, is cut to 13107.
TEST(TrackBarSyncSetting, HasAFifthOfItsRangeAsPage) {
    TrackBar bar;
    bar.setRange(-32768, 32768);
    bar.setTickInterval(1024);
    EXPECT_EQ(bar.pageStep(), 13107);
    EXPECT_EQ(bar.value(), 0);
}

} // namespace
} // namespace scope
