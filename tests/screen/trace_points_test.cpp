#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "screen/scope_screen.h"
#include "screen/trace_points.h"
#include "test_support.h"

namespace scope {
namespace {

constexpr QRgb Red = 0xFFFF0000u;
constexpr QRgb Blue = 0xFF0000FFu;
constexpr QRgb Green = ScopeScreen::BackgroundColour;

ScreenPoint at(int x, int y) {
    return {x, y};
}

class TracePointsTest : public testing::Test {
protected:
    TracePointsTest() {
        window.resize(600, 300);
        screen.resize(518, 243);
        window.show();
        QApplication::processEvents();
    }

    // The pixels of a segment as the screen should have drawn them.
    test::PixelSet line(QPoint from, QPoint to) const {
        return test::clippedIdealLine(from, to, screen.pictureWidth(), screen.pictureHeight());
    }

    void expectColour(const test::PixelSet& pixels, QRgb colour) const {
        for (const auto& [x, y] : pixels)
            ASSERT_EQ(screen.surface().pixel(x, y), colour) << x << "," << y;
    }

    QWidget window;
    ScopeScreen& screen = *new ScopeScreen(&window);
    TracePoints points{screen};
};

TEST_F(TracePointsTest, StoresStartAtTheTopLeftCorner) {
    EXPECT_EQ(points.rightLatest(), ScreenPoint{});
    EXPECT_EQ(points.rightPrevious(), ScreenPoint{});
    EXPECT_EQ(points.leftLatest(), ScreenPoint{});
    EXPECT_EQ(points.leftPrevious(), ScreenPoint{});
    EXPECT_EQ(points.rightTraceDrawer().colour(), QColor(255, 0, 0));
    EXPECT_EQ(points.leftTraceDrawer().colour(), QColor(0, 0, 255));
    EXPECT_EQ(points.selectionMarker().colour(), QColor(255, 0, 0));
}

TEST_F(TracePointsTest, FirstPointsOfEachChannelJoinTheTopLeftCorner) {
    points.rightPoint(at(0, 100));
    points.leftPoint(at(0, 50));

    // The left segment is drawn last and covers the right one where they overlap.
    expectColour(line({0, 0}, {0, 50}), Blue);
    expectColour(line({0, 51}, {0, 100}), Red);
    EXPECT_EQ(test::pixelsNotEqualTo(screen.surface(), Green), line({0, 0}, {0, 100}));
}

TEST_F(TracePointsTest, PointsOfEachChannelFormOnePolylineInItsColour) {
    const std::vector<QPoint> right{{0, 10}, {1, 40}, {2, 40}, {200, 5}, {517, 242}};
    const std::vector<QPoint> left{{0, 230}, {1, 200}, {2, 201}, {200, 220}, {517, 242}};
    // The picture the two polylines should leave, each segment painted over the earlier ones in
    // the order the points arrive: right first, then left, at each column.
    std::map<std::pair<int, int>, QRgb> expected;
    QPoint lastRight(0, 0);
    QPoint lastLeft(0, 0);
    for (std::size_t i = 0; i < right.size(); ++i) {
        points.rightPoint(at(right[i].x(), right[i].y()));
        points.leftPoint(at(left[i].x(), left[i].y()));
        for (const auto& pixel : line(lastRight, right[i]))
            expected[pixel] = Red;
        for (const auto& pixel : line(left[i], lastLeft))
            expected[pixel] = Blue;
        lastRight = right[i];
        lastLeft = left[i];
    }

    test::PixelSet drawn;
    for (const auto& [pixel, colour] : expected) {
        drawn.insert(pixel);
        ASSERT_EQ(screen.surface().pixel(pixel.first, pixel.second), colour)
            << pixel.first << "," << pixel.second;
    }
    EXPECT_EQ(test::pixelsNotEqualTo(screen.surface(), Green), drawn);

    EXPECT_EQ(points.rightLatest(), at(517, 242));
    EXPECT_EQ(points.rightPrevious(), at(200, 5));
    EXPECT_EQ(points.leftLatest(), at(517, 242));
    EXPECT_EQ(points.leftPrevious(), at(200, 220));
}

TEST_F(TracePointsTest, PointsOffTheScreenAreClippedNotWrapped) {
    // A review point above the screen: the segment leaves through the top edge.
    points.rightPoint(at(100, 50));
    points.rightPoint(at(110, -400));
    points.leftPoint(at(20, 60));
    // A point far below, beyond any 16-bit row (an extreme review gain), still lies below: the
    // segment to it runs straight down from where it starts, not up or sideways.
    points.leftPoint(at(20, 2'000'000'000));

    const test::PixelSet upward = line({100, 50}, {110, -400});
    expectColour(upward, Red);
    // The part inside reaches the top row: 50 of the 450 steps, one column over by then.
    EXPECT_EQ(upward.size(), 51u);
    EXPECT_EQ(screen.surface().pixel(101, 0), Red);
    expectColour(line({20, 60}, {0, 0}), Blue);
    for (int y = 60; y < screen.pictureHeight(); ++y)
        ASSERT_EQ(screen.surface().pixel(20, y), Blue) << y;
    EXPECT_EQ(screen.surface().pixel(21, 60), Green);
}

TEST_F(TracePointsTest, NewSweepClearsAndTheNextPointsStartAtTheCorner) {
    points.rightPoint(at(10, 20));
    points.rightPoint(at(11, 30));
    points.leftPoint(at(10, 120));
    points.leftPoint(at(11, 130));

    points.newSweep();

    EXPECT_TRUE(test::isUniform(screen.surface(), Green));
    QApplication::processEvents();
    EXPECT_TRUE(test::isUniform(screen.grab().toImage().convertToFormat(QImage::Format_RGB32), Green));
    // The latest points went back to the corner; the previous ones stay until the next points.
    EXPECT_EQ(points.rightLatest(), ScreenPoint{});
    EXPECT_EQ(points.leftLatest(), ScreenPoint{});
    EXPECT_EQ(points.rightPrevious(), at(10, 20));
    EXPECT_EQ(points.leftPrevious(), at(10, 120));

    points.rightPoint(at(5, 50));
    points.leftPoint(at(0, 60));
    expectColour(line({0, 60}, {0, 0}), Blue);
    EXPECT_EQ(screen.surface().pixel(5, 50), Red);
    test::PixelSet both = line({0, 0}, {5, 50});
    both.merge(line({0, 60}, {0, 0}));
    EXPECT_EQ(test::pixelsNotEqualTo(screen.surface(), Green), both);
}

TEST_F(TracePointsTest, WithOnlyTheRightChannelNothingBlueIsEverDrawn) {
    points.rightPoint(at(5, 70));
    points.rightPoint(at(6, 80));
    points.newSweep();
    points.rightPoint(at(3, 90));

    EXPECT_EQ(points.leftPrevious(), ScreenPoint{});
    EXPECT_EQ(points.rightPrevious(), ScreenPoint{});
    expectColour(line({0, 0}, {3, 90}), Red);
    EXPECT_EQ(test::pixelsNotEqualTo(screen.surface(), Green), line({0, 0}, {3, 90}));

    points.newSweep();
    EXPECT_TRUE(test::isUniform(screen.surface(), Green));
}

TEST_F(TracePointsTest, MouseButtonsDrawTheMarkerThroughTheWholeHeight) {
    std::vector<MouseButtonAction> actions;
    QObject::connect(&screen, &ScopeScreen::mouseButton, [&](MouseButtonAction action) {
        points.markSelection();
        actions.push_back(action);
    });

    for (const auto& [type, x] :
         {std::pair{QEvent::MouseButtonPress, 123}, std::pair{QEvent::MouseButtonRelease, 321}}) {
        QMouseEvent event(type, QPointF(x, 17), QPointF(screen.mapToGlobal(QPoint(x, 17))), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&screen, &event);
        EXPECT_EQ(screen.lastMouseX(), x);
        // From the point below the last row up to the top row: the whole column.
        expectColour(line({x, 0}, {x, 242}), Red);
    }
    EXPECT_EQ(actions,
              std::vector<MouseButtonAction>({MouseButtonAction::Pressed, MouseButtonAction::Released}));
    test::PixelSet both = line({123, 0}, {123, 242});
    both.merge(line({321, 0}, {321, 242}));
    EXPECT_EQ(test::pixelsNotEqualTo(screen.surface(), Green), both);

    const QImage image = screen.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(123, 0), Red);
    EXPECT_EQ(image.pixel(321, 242), Red);
    EXPECT_EQ(image.pixel(200, 100), Green);
}

} // namespace
} // namespace scope
