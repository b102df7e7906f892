/*
 * Drives a screen widget with an overlay attached and checks the result pixel by pixel. The tests
 * draw into the screen's surface, switch on grid, texts or cursors in the overlay, then compare
 * two views: a grab of the widget, which includes the overlay, and the surface, which holds only
 * what was drawn. Mouse events are sent to the screen itself, so a press either moves a cursor or
 * comes out as the screen's own signal, which the fixture records. The expected positions rest on
 * the fixture's 500 x 400 screen.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "screen/scope_screen.h"
#include "screen/screen_overlay.h"
#include "test_support.h"

namespace scope {
namespace {

constexpr QRgb Background = 0xFF008000u;
constexpr QRgb Blue = 0xFF0000FFu;
constexpr QRgb Yellow = 0xFFFFDC00u;

// White at the divisions' opacity laid over a colour.
QRgb overGrid(QRgb under) {
    // White is 255, so its share 255 * a / 255 is just a; the colour beneath keeps (255 - a) / 255
    // of each channel. A channel of 0 becomes a, and one of 255 stays 255.
    const int a = ScreenOverlay::GridAlpha;
    const auto mix = [a](int channel) { return a + channel * (255 - a) / 255; };
    return qRgb(mix(qRed(under)), mix(qGreen(under)), mix(qBlue(under)));
}

// Blending may round differently from the integer division in overGrid, so each channel may be off
// by one. Alpha is not compared.
bool near(QRgb shown, QRgb expected) {
    return std::abs(qRed(shown) - qRed(expected)) <= 1 && std::abs(qGreen(shown) - qGreen(expected)) <= 1 &&
           std::abs(qBlue(shown) - qBlue(expected)) <= 1;
}

class ScreenOverlayTest : public testing::Test {
protected:
    ScreenOverlayTest() {
        window.resize(600, 500);
        screen.resize(500, 400);
        window.show();
        // Delivers the pending show and resize events, so the tests start from a visible screen of
        // the final size.
        QApplication::processEvents();
        QObject::connect(&screen, &ScopeScreen::mouseButton,
                         [this](MouseButtonAction action) { actions.push_back(action); });
        screen.setOverlay(&overlay);
    }

    // Pending events run first so that the grab shows the latest state. Format_RGB32 makes pixel()
    // return an alpha of 0xFF, which the colour constants also carry.
    QImage shown() {
        QApplication::processEvents();
        return screen.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    void sendMouse(QEvent::Type type, QPoint position) {
        // Qt reports in button what caused the event and in buttons what is held afterwards: a
        // move has no cause but the left button is down, while a release names the left button and
        // leaves none held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(position), QPointF(screen.mapToGlobal(position)), button, buttons,
                          Qt::NoModifier);
        // sendEvent returns after the handlers have run, so cursors and actions can be checked
        // straight away.
        QApplication::sendEvent(&screen, &event);
    }

    // Members are built in this order: the screen needs the window's address, and the overlay
    // needs the screen.
    QWidget window;
    ScopeScreen& screen = *new ScopeScreen(&window);
    ScreenOverlay& overlay = *new ScreenOverlay(screen);
    std::vector<MouseButtonAction> actions;
};

TEST_F(ScreenOverlayTest, NothingShownLeavesTheScreenAsItIs) {
    screen.drawSegmentRgb({0, 0}, {499, 399}, Blue);
    const QImage withOverlay = shown();
    screen.setOverlay(nullptr);
    EXPECT_EQ(withOverlay, shown());
}

TEST_F(ScreenOverlayTest, TheDivisionsAreDottedLinesOverTheTracesAndNeverInTheSurface) {
    overlay.setGridShown(true);
    // Row 102 lies between the divisions at 100 and 150, so only the vertical lines cross the
    // trace.
    screen.drawSegmentRgb({0, 102}, {499, 102}, Blue);
    const QImage image = shown();
    // Ten columns of 50 pixels and eight rows of 50, the last line on the last pixel.
    for (const int x : {0, 50, 100, 250, 450, 499}) {
        // The dots fall on even pixels along a line: row 20 is lightened and row 21 is left alone.
        EXPECT_TRUE(near(image.pixel(x, 20), overGrid(Background))) << x;
        EXPECT_EQ(image.pixel(x, 21), Background) << x;
    }
    for (const int y : {0, 50, 200, 350, 399}) {
        EXPECT_TRUE(near(image.pixel(30, y), overGrid(Background))) << y;
        EXPECT_EQ(image.pixel(31, y), Background) << y;
    }
    EXPECT_EQ(image.pixel(75, 75), Background);
    EXPECT_EQ(image.pixel(49, 20), Background);
    // A trace under a line keeps its colour between the dots, and shows through the dots.
    EXPECT_TRUE(near(image.pixel(100, 102), overGrid(Blue)));
    EXPECT_EQ(image.pixel(101, 102), Blue);
    EXPECT_EQ(image.pixel(100, 101), Background);
    // Column 150 and row 100 cross here, yet the expected colour has a single layer of white: a
    // crossing is not lightened twice.
    EXPECT_TRUE(near(image.pixel(150, 100), overGrid(Background)));
    // The surface the line drawers write holds the trace alone.
    test::PixelSet blue;
    for (int x = 0; x < 500; ++x)
        blue.emplace(x, 102);
    EXPECT_EQ(test::pixelsNotEqualTo(screen.surface(), Background), blue);
}

TEST_F(ScreenOverlayTest, TheDivisionsFollowTheScreensSize) {
    overlay.setGridShown(true);
    screen.resize(518, 243);
    const QImage image = shown();
    // 518 / 10 and 243 / 8, rounded down: columns 51, 103, 155 ...; rows 30, 60, 91 ...
    for (const int x : {51, 103, 155, 207, 259, 310, 362, 414, 466, 517})
        EXPECT_TRUE(near(image.pixel(x, 10), overGrid(Background))) << x;
    // The multiplication comes before the division: row 3 is 3 * 243 / 8 = 91, not 3 * 30 = 90.
    // The eighth would be 243, one past the end, so it is drawn at 242.
    for (const int y : {30, 60, 91, 121, 151, 182, 212, 242})
        EXPECT_TRUE(near(image.pixel(200, y), overGrid(Background))) << y;
    EXPECT_EQ(image.pixel(52, 10), Background);
    EXPECT_EQ(image.pixel(200, 31), Background);
}

TEST_F(ScreenOverlayTest, ThePictureChangesOnlyWhenItsTextsChange) {
    overlay.setGridShown(true);
    overlay.setGridTexts(QStringLiteral("0,2 мс/дел"), QStringLiteral("25 %/дел"), QString());
    const QImage first = overlay.picture();
    overlay.setGridTexts(QStringLiteral("0,2 мс/дел"), QStringLiteral("25 %/дел"), QString());
    EXPECT_EQ(overlay.picture(), first);
    overlay.setGridTexts(QStringLiteral("0,5 мс/дел"), QStringLiteral("25 %/дел"), QString());
    EXPECT_NE(overlay.picture(), first);
    // The label sits in the bottom left corner, the level's in the bottom right.
    const QImage labelled = overlay.picture();
    // Neither this point nor the next lies on a division (columns 0 and 499, row 399), so the
    // opacity must come from the labels.
    EXPECT_NE(qAlpha(labelled.pixel(2, 398)), 0);
    EXPECT_NE(qAlpha(labelled.pixel(497, 398)), 0);
    EXPECT_EQ(qAlpha(labelled.pixel(251, 397)), 0);
}

TEST_F(ScreenOverlayTest, APressOnACursorDragsItAndAnyOtherPressPicksASpan) {
    overlay.setCursorsShown(true);
    ASSERT_EQ(overlay.pixel(ScreenOverlay::Cursor::Time1), 150);
    ASSERT_EQ(overlay.pixel(ScreenOverlay::Cursor::Time2), 350);
    ASSERT_EQ(overlay.pixel(ScreenOverlay::Cursor::Level1), 150);
    ASSERT_EQ(overlay.pixel(ScreenOverlay::Cursor::Level2), 250);
    EXPECT_EQ(shown().pixel(150, 330), Yellow);

    int moved = 0;
    QObject::connect(&overlay, &ScreenOverlay::cursorsMoved, [&moved] { ++moved; });
    // Two pixels beside the cursor at 150 still count as on it. The cursor then takes the
    // pointer's own column, 220 rather than 218, and the release at 221 does not move it further.
    sendMouse(QEvent::MouseButtonPress, {152, 330});
    sendMouse(QEvent::MouseMove, {220, 300});
    sendMouse(QEvent::MouseButtonRelease, {221, 300});
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(overlay.pixel(ScreenOverlay::Cursor::Time1), 220);
    EXPECT_GE(moved, 1);
    EXPECT_EQ(shown().pixel(220, 330), Yellow);
    EXPECT_EQ(shown().pixel(150, 330), Background);

    // A level cursor, dragged past the screen's edge, stops on its last row.
    sendMouse(QEvent::MouseButtonPress, {400, 248});
    sendMouse(QEvent::MouseMove, {400, 900});
    sendMouse(QEvent::MouseButtonRelease, {400, 900});
    EXPECT_EQ(overlay.pixel(ScreenOverlay::Cursor::Level2), 399);
    EXPECT_EQ(overlay.activeLevelCursor(), ScreenOverlay::Cursor::Level2);
    EXPECT_TRUE(actions.empty());

    // Away from every cursor a press and a release are the screen's, as without the cursors.
    sendMouse(QEvent::MouseButtonPress, {300, 100});
    sendMouse(QEvent::MouseButtonRelease, {300, 100});
    EXPECT_EQ(actions, (std::vector{MouseButtonAction::Pressed, MouseButtonAction::Released}));
    EXPECT_EQ(screen.lastMouseX(), 300);
}

TEST_F(ScreenOverlayTest, HiddenCursorsTakeNoPress) {
    // The column where the first time cursor would stand if it were shown.
    sendMouse(QEvent::MouseButtonPress, {150, 330});
    sendMouse(QEvent::MouseButtonRelease, {150, 330});
    EXPECT_EQ(actions.size(), 2u);
}

TEST_F(ScreenOverlayTest, TheKeyboardMovesTheCursorsTakenLast) {
    overlay.setCursorsShown(true);
    // With no drag beforehand, the first cursor of each pair is the active one. The last step
    // would give 140 - 1000 = -860 and stops at 0.
    overlay.moveActiveTime(-10);
    overlay.moveActiveLevel(1);
    EXPECT_EQ(overlay.pixel(ScreenOverlay::Cursor::Time1), 140);
    EXPECT_EQ(overlay.pixel(ScreenOverlay::Cursor::Level1), 151);
    overlay.moveActiveTime(-1000);
    EXPECT_EQ(overlay.pixel(ScreenOverlay::Cursor::Time1), 0);
}

TEST_F(ScreenOverlayTest, AHeldPictureStaysWhileTheSurfaceGoesOnAndAResizeLetsItGo) {
    screen.drawSegmentRgb({0, 10}, {499, 10}, Blue);
    // The copy keeps the held picture independent of the surface, which is cleared and drawn on
    // next.
    screen.hold(screen.surface().copy());
    screen.clear();
    screen.drawSegmentRgb({0, 300}, {499, 300}, Blue);
    QImage image = shown();
    EXPECT_EQ(image.pixel(250, 10), Blue);
    EXPECT_EQ(image.pixel(250, 300), Background);
    EXPECT_EQ(screen.surface().pixel(250, 300), Blue);

    screen.release();
    image = shown();
    EXPECT_EQ(image.pixel(250, 10), Background);
    EXPECT_EQ(image.pixel(250, 300), Blue);

    screen.hold(screen.surface().copy());
    // A visible widget gets its resize event during this call, so held() can be checked without
    // processing events.
    screen.resize(400, 300);
    EXPECT_FALSE(screen.held());
}

} // namespace
} // namespace scope
