// The windows on a screen smaller than the main window: 480 × 320 pixels (small_screen.json).
// Each opens wholly on it, smaller where it must be, and a window that cannot be made small
// enough keeps its title bar on the screen.

#include "screen_placement_support.h"

namespace {

class SmallScreenTest : public scope::test::ScreenPlacementTest {
protected:
    SmallScreenTest()
        : ScreenPlacementTest(QSize(480, 320)) {}
};

TEST_F(SmallScreenTest, TheMainWindowOpensWhollyOnTheScreenMadeSmaller) {
    EXPECT_TRUE(area.contains(mainFrame())) << mainFrame().x() << "," << mainFrame().y() << " "
                                            << mainFrame().width() << "x" << mainFrame().height();
    EXPECT_EQ(mainFrame().topLeft(), area.topLeft());
    EXPECT_LT(oscilloscope->window()->width(), 548);
    EXPECT_LT(oscilloscope->window()->height(), 344);
}

TEST_F(SmallScreenTest, TheHelpWindowOpensWhollyOnTheScreenWhereItIsAskedFor) {
    const QRect help = openHelp();
    EXPECT_TRUE(area.contains(help));
    EXPECT_EQ(help.topLeft(), QPoint(area.width() - 410, 10));
    EXPECT_EQ(help.size(), QSize(400, 300));
}

TEST_F(SmallScreenTest, TheAnalysisLargerThanTheScreenKeepsItsTitleBarOnIt) {
    const QRect analysis = openAnalysis();
    // Narrower and lower than its contents allow it to be: its title bar starts at the screen's
    // top-left corner.
    EXPECT_EQ(analysis.topLeft(), area.topLeft());
}

} // namespace
