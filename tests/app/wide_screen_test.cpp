// The windows on a screen wide enough for the analysis window on either side of the main window
// but not on both: 1300 × 500 pixels (wide_screen.json). Each opens wholly on it.

#include "screen_placement_support.h"

namespace {

// Passes the screen size to the shared placement fixture, then compares window rectangles with the
// screen area. Tests that need the main window elsewhere move it and process events before opening
// the analysis, because the expected side depends on where the main window then stands.
class WideScreenTest : public scope::test::ScreenPlacementTest {
protected:
    WideScreenTest()
        : ScreenPlacementTest(QSize(1300, 500)) {}
};

TEST_F(WideScreenTest, TheMainWindowOpensWhereItIsAskedFor) {
    EXPECT_TRUE(area.contains(mainFrame()));
    EXPECT_EQ(mainFrame().topLeft(), QPoint(20, 105));
    EXPECT_EQ(oscilloscope->window()->size(), QSize(548, 344));
}

TEST_F(WideScreenTest, TheAnalysisOpensRightOfTheMainWindowWhereItFits) {
    const QRect analysis = openAnalysis();
    EXPECT_TRUE(area.contains(analysis));
    EXPECT_GT(analysis.left(), mainFrame().right());
    // QRect::right() is the last column inside the frame, so a difference of 1 means touching and
    // 9 leaves eight free columns.
    EXPECT_LE(analysis.left(), mainFrame().right() + 9);
}

TEST_F(WideScreenTest, TheAnalysisOpensLeftOfAMainWindowAtTheScreensRightEdge) {
    // The + 1 offsets QRect's inclusive right edge: with a right edge of 1299, a frame 560 wide
    // moves to 740 and ends at 1299.
    oscilloscope->window()->move(area.right() - mainFrame().width() + 1, area.top());
    QCoreApplication::processEvents();
    ASSERT_EQ(mainFrame().right(), area.right());
    const QRect analysis = openAnalysis();
    EXPECT_TRUE(area.contains(analysis));
    EXPECT_LT(analysis.right(), mainFrame().left());
    EXPECT_GE(analysis.right(), mainFrame().left() - 9);
}

TEST_F(WideScreenTest, TheAnalysisOpensOnTheScreenWhereNeitherSideHasRoom) {
    // Centring splits the free width evenly, so neither side gains room at the other's expense.
    oscilloscope->window()->move(area.center().x() - mainFrame().width() / 2, area.top() + 150);
    QCoreApplication::processEvents();
    const QRect analysis = openAnalysis();
    EXPECT_TRUE(area.contains(analysis))
        << analysis.x() << "," << analysis.y() << " " << analysis.width() << "x" << analysis.height();
}

TEST_F(WideScreenTest, TheHelpWindowOpensWhereItIsAskedFor) {
    const QRect help = openHelp();
    EXPECT_TRUE(area.contains(help));
    // On this screen the expected corner is 1300 - 410 = 890 across and 10 down.
    EXPECT_EQ(help.topLeft(), QPoint(area.width() - 410, 10));
}

} // namespace
