/*
 * Checks how LineDrawer turns a point into a pixel and that a line it draws lands on the screen's
 * surface in its own colour. The first part is a table of points run through pixelOf, the second
 * draws one line and compares the whole surface with an ideal line.
 */
#include <gtest/gtest.h>

#include <string>

#include "screen/line_drawer.h"
#include "screen/scope_screen.h"
#include "test_support.h"

namespace scope {
namespace {

struct PixelCase {
    const char* name;
    ScreenPoint point;
    QPoint expected;
};

class PixelOfCases : public testing::TestWithParam<PixelCase> {};

// Each coordinate is held to -32768..32767 by itself, so a far row leaves the column as it was.
// Keeping only the low 16 bits instead would turn the FarAbove row into 0 and the FarRight column
// into -1.
TEST_P(PixelOfCases, KeepsEveryPixelAndHoldsFarPointsAtTheEdgeOfTheRange) {
    const PixelCase& c = GetParam();
    EXPECT_EQ(LineDrawer::pixelOf(c.point), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, PixelOfCases,
                         testing::Values(PixelCase{"Origin", {0, 0}, {0, 0}},
                                         PixelCase{"Inside", {517, 120}, {517, 120}},
                                         PixelCase{"NegativeRow", {40, -5}, {40, -5}},
                                         PixelCase{"EdgesOfTheRange", {32767, -32768}, {32767, -32768}},
                                         PixelCase{"FarBelow", {7, 360447}, {7, 32767}},
                                         PixelCase{"FarAbove", {7, -2147483647 - 1}, {7, -32768}},
                                         PixelCase{"FarRight", {2147483647, 3}, {32767, 3}}),
                         [](const testing::TestParamInfo<PixelCase>& info) {
                             // The name becomes part of the test's name, so it must be unique in
                             // the table and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST(LineDrawer, DrawsItsColourBetweenThePoints) {
    ScopeScreen screen;
    screen.resize(60, 40);
    screen.show();
    LineDrawer drawer(screen, QColor(255, 0, 0));

    drawer.draw({2, 30}, {50, 5});

    const test::PixelSet expected = test::clippedIdealLine({2, 30}, {50, 5}, 60, 40);
    // Comparing whole sets catches a stray pixel as well as a missing one.
    EXPECT_EQ(test::pixelsNotEqualTo(screen.surface(), ScopeScreen::BackgroundColour), expected);
    for (const auto& [x, y] : expected)
        ASSERT_EQ(screen.surface().pixel(x, y), qRgb(255, 0, 0));
}

} // namespace
} // namespace scope
