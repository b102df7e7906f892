#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>

#include <gtest/gtest.h>

#include <vector>

#include "screen/scope_screen.h"
#include "test_support.h"

namespace scope {
namespace {

constexpr QRgb Red = 0xFFFF0000u;
constexpr QRgb Blue = 0xFF0000FFu;

class ScopeScreenTest : public testing::Test {
protected:
    ScopeScreenTest() {
        window.resize(600, 300);
        screen.resize(518, 243);
        window.show();
        QApplication::processEvents();
        screen.mouseButtonIndex.connect([this](std::int32_t index) { indices.push_back(index); });
    }

    void sendMouse(QEvent::Type type, QPoint position) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::RightButton;
        QMouseEvent event(type, QPointF(position), QPointF(screen.mapToGlobal(position)), button,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&screen, &event);
    }

    QImage shown() {
        QApplication::processEvents();
        return screen.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The screen sits in a window, as in the program, so that it takes any size it is given.
    QWidget window;
    ScopeScreen& screen = *new ScopeScreen(&window);
    std::vector<std::int32_t> indices;
};

TEST_F(ScopeScreenTest, StartsUniformlyDarkGreenAtTheClientSize) {
    EXPECT_EQ(ScopeScreen::BackgroundColour, qRgb(0, 128, 0));
    EXPECT_EQ(screen.pictureWidth(), 518);
    EXPECT_EQ(screen.pictureHeight(), 243);
    EXPECT_EQ(screen.surface().size(), QSize(518, 243));
    EXPECT_TRUE(test::isUniform(screen.screenPicture(), ScopeScreen::BackgroundColour));
    EXPECT_TRUE(test::isUniform(screen.surface(), ScopeScreen::BackgroundColour));
    EXPECT_TRUE(test::isUniform(shown(), ScopeScreen::BackgroundColour));
    EXPECT_EQ(screen.cursor().shape(), Qt::CrossCursor);
    EXPECT_TRUE(screen.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_TRUE(screen.hasMouseTracking());
}

TEST_F(ScopeScreenTest, SegmentsGoOnTheSurfaceAndThePaintShowsThem) {
    screen.drawSegment({10, 20}, {10, 60}, QColor(Red));
    screen.drawSegment({100, 5}, {300, 5}, QColor(Blue));

    EXPECT_TRUE(test::isUniform(screen.screenPicture(), ScopeScreen::BackgroundColour));
    const QImage window = shown();
    for (const QPoint& p : {QPoint(10, 20), QPoint(10, 40), QPoint(10, 60)})
        EXPECT_EQ(window.pixel(p), Red) << p.y();
    for (const QPoint& p : {QPoint(100, 5), QPoint(200, 5), QPoint(300, 5)})
        EXPECT_EQ(window.pixel(p), Blue) << p.x();
    EXPECT_EQ(window.pixel(10, 61), ScopeScreen::BackgroundColour);
    EXPECT_EQ(window.pixel(301, 5), ScopeScreen::BackgroundColour);
    EXPECT_EQ(window.pixel(11, 40), ScopeScreen::BackgroundColour);
}

TEST_F(ScopeScreenTest, SegmentsAreClippedAtTheEdges) {
    screen.drawSegment({-100, 100}, {600, 100}, QColor(Red));
    screen.drawSegment({50, -30000}, {50, 30000}, QColor(Blue));

    const test::PixelSet drawn = test::pixelsNotEqualTo(screen.surface(), ScopeScreen::BackgroundColour);
    EXPECT_EQ(drawn.size(), std::size_t{518 + 243 - 1});
    EXPECT_EQ(screen.surface().pixel(0, 100), Red);
    EXPECT_EQ(screen.surface().pixel(517, 100), Red);
    EXPECT_EQ(screen.surface().pixel(50, 0), Blue);
    EXPECT_EQ(screen.surface().pixel(50, 242), Blue);
}

TEST_F(ScopeScreenTest, EachSegmentIsReportedToAWatcher) {
    std::vector<std::tuple<QPoint, QPoint, QRgb>> seen;
    screen.segmentDrawn.connect(
        [&seen](QPoint from, QPoint to, QRgb colour) { seen.emplace_back(from, to, colour); });

    screen.drawSegment({1, 2}, {3, 4}, QColor(Red));
    screen.drawSegment({-9, -9}, {-9, -9}, QColor(Blue));

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_tuple(QPoint(1, 2), QPoint(3, 4), Red));
    EXPECT_EQ(seen[1], std::make_tuple(QPoint(-9, -9), QPoint(-9, -9), Blue));
}

TEST_F(ScopeScreenTest, ClearWipesTheSurfaceAndTheWindow) {
    screen.drawSegment({0, 0}, {517, 242}, QColor(Red));
    EXPECT_EQ(shown().pixel(517, 242), Red);

    screen.clear();

    EXPECT_TRUE(test::isUniform(screen.surface(), ScopeScreen::BackgroundColour));
    EXPECT_TRUE(test::isUniform(screen.screenPicture(), ScopeScreen::BackgroundColour));
    EXPECT_TRUE(test::isUniform(shown(), ScopeScreen::BackgroundColour));
}

TEST_F(ScopeScreenTest, ResizeClearsAndResizesPictureAndSurface) {
    screen.drawSegment({0, 10}, {517, 10}, QColor(Red));

    for (const QSize size : {QSize(300, 100), QSize(700, 400), QSize(0, 0), QSize(5, 1)}) {
        screen.resize(size);
        QApplication::processEvents();
        EXPECT_EQ(screen.pictureWidth(), size.width());
        EXPECT_EQ(screen.pictureHeight(), size.height());
        EXPECT_EQ(screen.surface().size(), size);
        EXPECT_TRUE(test::isUniform(screen.surface(), ScopeScreen::BackgroundColour));
        EXPECT_TRUE(test::isUniform(screen.screenPicture(), ScopeScreen::BackgroundColour));
        screen.drawSegment({0, 0}, {size.width(), 0}, QColor(Red));
    }
}

TEST_F(ScopeScreenTest, PressAndReleaseFireTheirIndicesAndKeepTheMouseX) {
    sendMouse(QEvent::MouseMove, {77, 10});
    EXPECT_EQ(screen.lastMouseX(), 77);
    EXPECT_TRUE(indices.empty());

    sendMouse(QEvent::MouseButtonPress, {120, 30});
    EXPECT_EQ(indices, std::vector<std::int32_t>({0}));
    EXPECT_EQ(screen.lastMouseX(), 120);

    sendMouse(QEvent::MouseMove, {200, 40});
    EXPECT_EQ(screen.lastMouseX(), 200);

    sendMouse(QEvent::MouseButtonRelease, {250, 50});
    EXPECT_EQ(indices, std::vector<std::int32_t>({0, 1}));
    EXPECT_EQ(screen.lastMouseX(), 250);
}

TEST_F(ScopeScreenTest, AReleaseOutsideTheScreenIsNotReported) {
    sendMouse(QEvent::MouseButtonPress, {400, 30});
    sendMouse(QEvent::MouseMove, {600, 30});
    sendMouse(QEvent::MouseButtonRelease, {600, 30});
    sendMouse(QEvent::MouseButtonRelease, {100, -3});

    EXPECT_EQ(indices, std::vector<std::int32_t>({0}));
    EXPECT_EQ(screen.lastMouseX(), 400);
}

} // namespace
} // namespace scope
