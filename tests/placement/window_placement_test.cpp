/*
 * Checks how a window's outer rectangle, frame included, is fitted into a screen's available area
 * and then given to a real widget. The fitting itself is tested as plain rectangle arithmetic on
 * made-up areas. The tests with widgets take their numbers from the primary screen, so they need a
 * running QGuiApplication and do not depend on one resolution.
 */
#include "placement/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace scope {
namespace {

// `what` names the case in test names and failure messages; `fitted` is the expected result of
// fitting `outer` into `area`.
struct FitCase {
    const char* what;
    QRect outer;
    QRect area;
    QRect fitted;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FitCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.what;
}

class FitInside : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitInside, MovesTheLeastAndShrinksOnlyWhatIsTooLarge) {
    const FitCase& c = GetParam();
    const QRect fitted = fitInside(c.outer, c.area);
    EXPECT_EQ(fitted, c.fitted);
    EXPECT_TRUE(c.area.contains(fitted));
}

const QRect Desktop(0, 0, 1024, 768);
const QRect BelowAPanel(0, 30, 800, 570);
const QRect SecondScreen(1024, 0, 640, 480);

// A rectangle that fits keeps its size and is pushed back just far enough: past the right edge, x
// becomes 1024 - 400 = 624. One that is too wide or too tall takes the area's extent in that
// direction alone, as in the narrow screen, where the width drops from 400 to 300 and the height
// stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitInside,
    ::testing::Values(
        FitCase{"inside stays", {20, 105, 556, 370}, Desktop, {20, 105, 556, 370}},
        FitCase{"touching every edge stays", {0, 0, 1024, 768}, Desktop, {0, 0, 1024, 768}},
        FitCase{"past the right edge", {1000, 10, 400, 300}, Desktop, {624, 10, 400, 300}},
        FitCase{"past the bottom edge", {10, 700, 400, 300}, Desktop, {10, 468, 400, 300}},
        FitCase{"above the top, caption off screen", {614, -10, 400, 300}, Desktop, {614, 0, 400, 300}},
        FitCase{"left of a narrow screen", {-110, 10, 400, 300}, {0, 0, 300, 400}, {0, 10, 300, 300}},
        FitCase{"under a panel", {10, 10, 100, 100}, BelowAPanel, {10, 30, 100, 100}},
        FitCase{"larger than the area", {20, 105, 556, 370}, {0, 0, 480, 320}, {0, 0, 480, 320}},
        FitCase{"on a second screen", {1600, 100, 200, 100}, SecondScreen, {1464, 100, 200, 100}}),
    [](const ::testing::TestParamInfo<FitCase>& info) {
        // Test names may hold only letters, digits and underscores, and must differ within the
        // suite, so two descriptions must not become equal once spaces and commas are replaced.
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ' || c == ',')
                c = '_';
        return name;
    });

TEST(AvailableAreaAt, IsTheAvailableGeometryOfTheScreenUnderTheWindowOrThePrimaryOne) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(availableAreaAt({10, 10, 100, 100}), primary->availableGeometry());
    // A window asked for far off every screen opens on the primary one.
    EXPECT_EQ(availableAreaAt({-5000, -5000, 100, 100}), primary->availableGeometry());
}

TEST(PlaceOnScreen, GivesTheWindowTheFittedOuterRectangle) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    const QSize frame(8, 27);
    // QRect::right() is the last column inside, left + width - 1. The asked rectangle ends 199
    // columns past the area, so it moves left by 199, from right - 100 to right - 299; likewise it
    // moves up by 149.
    const QRect asked(area.right() - 100, area.bottom() - 50, 300, 200);
    const QRect given = placeOnScreen(window, asked, frame);
    EXPECT_EQ(given, QRect(area.right() - 299, area.bottom() - 199, 300, 200));
    EXPECT_EQ(window.pos(), given.topLeft());
    // The widget's size excludes the frame: 300 - 8 = 292 and 200 - 27 = 173.
    EXPECT_EQ(window.size(), QSize(292, 173));
}

// The minimum width wins over the fitted width, so the window must overhang. It starts at the
// area's left edge and overhangs on the right; the height fits, so the asked top is kept.
TEST(PlaceOnScreen, AWindowLargerThanTheScreenEvenAtItsSmallestKeepsItsTitleBarOnIt) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setMinimumSize(area.width() + 100, 50);
    const QSize frame(8, 27);
    const QRect given = placeOnScreen(window, QRect(area.right() - 10, area.top() + 10, 200, 100), frame);
    EXPECT_EQ(given.topLeft(), QPoint(area.left(), area.top() + 10));
    EXPECT_EQ(window.size(), QSize(area.width() + 100, 100 - 27));
}

// An unshown window has no frame to measure, so the caller's assumption comes back unchanged; once
// shown, the measured difference replaces it.
TEST(FrameExtent, IsAssumedUntilTheWindowIsDecorated) {
    QWidget window;
    window.resize(200, 100);
    EXPECT_EQ(frameExtent(window, QSize(8, 27)), QSize(8, 27));
    window.show();
    // The test platform puts a frame of its own around a shown window.
    EXPECT_EQ(frameExtent(window, QSize(8, 27)), window.frameGeometry().size() - window.size());
}

} // namespace
} // namespace scope
