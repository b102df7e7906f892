/*
 * Checks the screen widget that traces are drawn on: its picture, its clearing and resizing, and
 * the mouse events it reports. Segments go in through drawSegment or drawSegmentRgb and are looked
 * at in two places, the surface and the widget as painted, which shown() grabs. Expected pixels
 * come from an ideal line clipped to the screen, or from a second image that each segment is
 * plotted into at once.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "screen/scope_screen.h"
#include "screen/segment_plotter.h"
#include "test_support.h"

namespace scope {
namespace {

// The top byte is full alpha, because QImage::pixel gives it so for an RGB32 image; without it the
// comparisons would fail.
constexpr QRgb Red = 0xFFFF0000u;
constexpr QRgb Blue = 0xFF0000FFu;

class ScopeScreenTest : public testing::Test {
protected:
    // The window is larger than the screen inside it, and events are processed so that showing and
    // sizing are done before a test starts. Every mouse action the screen signals is collected in
    // order.
    ScopeScreenTest() {
        window.resize(600, 300);
        screen.resize(518, 243);
        window.show();
        QApplication::processEvents();
        QObject::connect(&screen, &ScopeScreen::mouseButton,
                         [this](MouseButtonAction action) { actions.push_back(action); });
    }

    // A move carries no button of its own, and only a press reports the right button as held.
    // sendEvent delivers before it returns, so a test can check the result on the next line.
    void sendMouse(QEvent::Type type, QPoint position) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::RightButton;
        QMouseEvent event(type, QPointF(position), QPointF(screen.mapToGlobal(position)), button,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&screen, &event);
    }

    // Waiting events run first, then the widget is rendered into an image. The conversion to RGB32
    // lets the result be compared directly with the surface and with images built in the tests.
    QImage shown() {
        QApplication::processEvents();
        return screen.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The screen sits in a window, as in the program, so that it takes any size it is given.
    QWidget window;
    // The window is the parent and deletes the screen, so this is a reference to a heap object and
    // not a member by value. It has to stay declared after the window, which must exist first.
    ScopeScreen& screen = *new ScopeScreen(&window);
    std::vector<MouseButtonAction> actions;
};

TEST_F(ScopeScreenTest, StartsUniformlyDarkGreenAtTheClientSizeUnderACrosshair) {
    EXPECT_EQ(screen.pictureWidth(), 518);
    EXPECT_EQ(screen.pictureHeight(), 243);
    const QImage image = shown();
    EXPECT_EQ(image.size(), QSize(518, 243));
    EXPECT_TRUE(test::isUniform(image, qRgb(0, 128, 0)));
    EXPECT_EQ(screen.cursor().shape(), Qt::CrossCursor);
}

TEST_F(ScopeScreenTest, TracesSurviveTheWindowBeingHiddenAndRepainted) {
    screen.drawSegment({10, 20}, {200, 20}, QColor(Red));
    ASSERT_EQ(shown().pixel(100, 20), Red);

    window.hide();
    QApplication::processEvents();
    window.show();
    screen.repaint();

    // The trace has to come back from what the screen stores, since nothing draws it again after
    // the window was hidden.
    const QImage again = shown();
    EXPECT_EQ(again.pixel(10, 20), Red);
    EXPECT_EQ(again.pixel(200, 20), Red);
    EXPECT_EQ(test::pixelsNotEqualTo(again, ScopeScreen::BackgroundColour),
              test::clippedIdealLine({10, 20}, {200, 20}, 518, 243));
}

TEST_F(ScopeScreenTest, SegmentsGoOnTheSurfaceAndThePaintShowsThem) {
    screen.drawSegment({10, 20}, {10, 60}, QColor(Red));
    screen.drawSegment({100, 5}, {300, 5}, QColor(Blue));

    const QImage image = shown();
    for (const QPoint& p : {QPoint(10, 20), QPoint(10, 40), QPoint(10, 60)})
        EXPECT_EQ(image.pixel(p), Red) << p.y();
    for (const QPoint& p : {QPoint(100, 5), QPoint(200, 5), QPoint(300, 5)})
        EXPECT_EQ(image.pixel(p), Blue) << p.x();
    // Both end points belong to a segment; the pixels just past them, and the column beside, stay
    // background.
    EXPECT_EQ(image.pixel(10, 61), ScopeScreen::BackgroundColour);
    EXPECT_EQ(image.pixel(301, 5), ScopeScreen::BackgroundColour);
    EXPECT_EQ(image.pixel(11, 40), ScopeScreen::BackgroundColour);
}

TEST_F(ScopeScreenTest, SegmentsAreClippedAtTheEdges) {
    screen.drawSegment({-100, 100}, {600, 100}, QColor(Red));
    screen.drawSegment({50, -30000}, {50, 30000}, QColor(Blue));

    const test::PixelSet drawn = test::pixelsNotEqualTo(screen.surface(), ScopeScreen::BackgroundColour);
    // The row gives 518 pixels and the column 243; they cross at (50, 100), which counts once, so
    // 760 in all.
    EXPECT_EQ(drawn.size(), std::size_t{518 + 243 - 1});
    EXPECT_EQ(screen.surface().pixel(0, 100), Red);
    EXPECT_EQ(screen.surface().pixel(517, 100), Red);
    EXPECT_EQ(screen.surface().pixel(50, 0), Blue);
    EXPECT_EQ(screen.surface().pixel(50, 242), Blue);
}

TEST_F(ScopeScreenTest, EachSegmentCoversExactlyItsLinePixelsInsideTheScreen) {
    struct Case {
        QPoint from;
        QPoint to;
        QRgb colour;
        QRgb expected;
    };
    const Case cases[] = {
        {{1, 2}, {3, 4}, Red, Red},
        {{40, 200}, {7, 9}, Blue, Blue},
        // A zero-length segment is one pixel.
        {{60, 60}, {60, 60}, Red, Red},
        {{90, 10}, {95, 12}, Blue, Blue},
        // Wholly outside the screen: nothing is drawn.
        {{-9, -9}, {-9, -9}, Blue, Blue},
        {{600, 5}, {700, 100}, Red, Red},
    };
    for (const Case& c : cases) {
        // Without the clear, the pixels of earlier cases would be counted with this one's.
        screen.clear();
        screen.drawSegmentRgb(c.from, c.to, c.colour);
        const test::PixelSet expected = test::clippedIdealLine(c.from, c.to, 518, 243);
        EXPECT_EQ(test::pixelsNotEqualTo(screen.surface(), ScopeScreen::BackgroundColour), expected)
            << c.from.x() << "," << c.from.y();
        for (const auto& [x, y] : expected)
            EXPECT_EQ(screen.surface().pixel(x, y), c.expected);
    }
}

// Segments are written when the surface is looked at, in the order they were drawn, with at most
// a bounded number waiting: many short overlapping segments of two colours, looked at only at the
// end, a paint in the middle, and a clear that drops the long yellow ones waiting before it, give
// the picture that writing each at once gives, on the surface, on the window and in a picture kept.
TEST_F(ScopeScreenTest, SegmentsWaitingToBeWrittenGiveThePictureOfSegmentsWrittenAtOnce) {
    constexpr QRgb Yellow = 0xFFFFFF00u;
    QImage eager(518, 243, QImage::Format_RGB32);
    std::uint32_t seed = 12345;
    // A fixed seed makes the sequence repeat within a build, and the unsigned arithmetic wraps
    // without harm. The shift drops the low bits, which vary least in such a generator. For
    // next(-3, 3) the remainder is 0 to 6, giving -3 to 3.
    const auto next = [&seed](int low, int high) {
        seed = seed * 1664525u + 1013904223u;
        return low + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(high - low + 1));
    };
    const auto drawBoth = [&](int count, int reach, bool yellow) {
        for (int i = 0; i < count; ++i) {
            // The points are worked out once and given to both pictures, so the two cannot drift
            // apart. Their range reaches past the 518 by 243 screen on each side, which brings
            // clipping in as well.
            const QPoint from(next(-20, 540), next(-20, 265));
            const QPoint to = from + QPoint(next(-reach, reach), next(-reach, reach));
            // Two mixed colours make the order visible: where segments overlap, the later one has
            // to win.
            const QRgb colour = yellow ? Yellow : (i % 3 == 0) ? Blue : Red;
            screen.drawSegmentRgb(from, to, colour);
            SegmentPlotter::plot(eager, from, to, colour);
        }
    };
    drawBoth(100, 300, true);
    screen.clear();
    // The constructor leaves the image's pixels unset, so this fill has to come before the first
    // comparison. It also wipes the yellow lines, and as no later batch uses yellow, any that
    // outlived the screen's clear would show as a difference.
    eager.fill(ScopeScreen::BackgroundColour);
    // The count passes the limit twice over with no look at the surface between, so segments have
    // to be written out while drawing goes on.
    drawBoth(static_cast<int>(2 * ScopeScreen::PendingLimit) + 77, 3, false);
    ASSERT_EQ(shown(), eager);
    // Drawn with no clear before it, so these have to land on top of the picture already painted.
    drawBoth(500, 3, false);
    EXPECT_EQ(screen.surface(), eager);
    EXPECT_EQ(shown(), eager);

    // A picture kept at a sweep's end keeps the segments that wait with it; the clear that follows
    // starts the next picture empty.
    drawBoth(700, 3, false);
    const QImage kept = eager.copy();
    // The picture has to be kept before the clear, which would otherwise take it away. It is read
    // only after 300 more segments, to show that later drawing does not reach it.
    screen.keepPicture();
    screen.clear();
    eager.fill(ScopeScreen::BackgroundColour);
    drawBoth(300, 3, false);
    EXPECT_EQ(screen.lastPicture(), kept);
    EXPECT_EQ(screen.surface(), eager);
}

TEST_F(ScopeScreenTest, ClearWipesTheSurfaceAndTheWindow) {
    screen.drawSegment({0, 0}, {517, 242}, QColor(Red));
    EXPECT_EQ(shown().pixel(517, 242), Red);

    screen.clear();

    EXPECT_TRUE(test::isUniform(screen.surface(), ScopeScreen::BackgroundColour));
    EXPECT_TRUE(test::isUniform(shown(), ScopeScreen::BackgroundColour));
}

TEST_F(ScopeScreenTest, ResizeClearsAndResizesPictureAndSurface) {
    screen.drawSegment({0, 10}, {517, 10}, QColor(Red));

    // The sizes go down, up, to nothing and to a single row. An empty screen has no painted
    // picture to compare, so that check is left out for it.
    for (const QSize size : {QSize(300, 100), QSize(700, 400), QSize(0, 0), QSize(5, 1)}) {
        screen.resize(size);
        QApplication::processEvents();
        EXPECT_EQ(screen.pictureWidth(), size.width());
        EXPECT_EQ(screen.pictureHeight(), size.height());
        EXPECT_EQ(screen.surface().size(), size);
        EXPECT_TRUE(test::isUniform(screen.surface(), ScopeScreen::BackgroundColour));
        if (!size.isEmpty()) {
            EXPECT_TRUE(test::isUniform(shown(), ScopeScreen::BackgroundColour));
        }
        // Leaves a trace for the next size to wipe. On the empty surface it has no pixel to land
        // on, and elsewhere its end lies one column past the edge.
        screen.drawSegment({0, 0}, {size.width(), 0}, QColor(Red));
    }
}

TEST_F(ScopeScreenTest, PressAndReleaseFireTheirIndicesAndKeepTheMouseX) {
    // A move with no button held still updates the position but reports no action.
    sendMouse(QEvent::MouseMove, {77, 10});
    EXPECT_EQ(screen.lastMouseX(), 77);
    EXPECT_TRUE(actions.empty());

    sendMouse(QEvent::MouseButtonPress, {120, 30});
    EXPECT_EQ(actions, std::vector<MouseButtonAction>({MouseButtonAction::Pressed}));
    EXPECT_EQ(screen.lastMouseX(), 120);

    sendMouse(QEvent::MouseMove, {200, 40});
    EXPECT_EQ(screen.lastMouseX(), 200);

    sendMouse(QEvent::MouseButtonRelease, {250, 50});
    EXPECT_EQ(actions,
              std::vector<MouseButtonAction>({MouseButtonAction::Pressed, MouseButtonAction::Released}));
    EXPECT_EQ(screen.lastMouseX(), 250);
}

TEST_F(ScopeScreenTest, AReleaseOutsideTheScreenIsNotReported) {
    sendMouse(QEvent::MouseButtonPress, {400, 30});
    // Column 600 is beyond the 518 wide screen, so the position stays at the 400 of the press. The
    // second release has a column inside but a row above the top, and is left out just the same.
    sendMouse(QEvent::MouseMove, {600, 30});
    sendMouse(QEvent::MouseButtonRelease, {600, 30});
    sendMouse(QEvent::MouseButtonRelease, {100, -3});

    EXPECT_EQ(actions, std::vector<MouseButtonAction>({MouseButtonAction::Pressed}));
    EXPECT_EQ(screen.lastMouseX(), 400);
}

} // namespace
} // namespace scope
