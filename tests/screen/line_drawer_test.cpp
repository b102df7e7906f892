#include <gtest/gtest.h>

#include <string>

#include "screen/line_drawer.h"
#include "screen/scope_screen.h"
#include "test_support.h"

namespace scope {
namespace {

struct DecodeCase {
    const char* name;
    DataValue packed;
    QPoint expected;
};

class DecodePointCases : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodePointCases, SplitsTheRoundedValueIntoSignedHalves) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(LineDrawer::decodePoint(c.packed), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodePointCases,
    testing::Values(DecodeCase{"Zero", DataValue(0.0), {0, 0}}, DecodeCase{"Empty", DataValue(), {0, 0}},
                    DecodeCase{"RealPacked", DataValue(120.0 * 65536 + 517), {517, 120}},
                    DecodeCase{"IntegerPacked", DataValue(std::int32_t{242 * 65536 + 3}), {3, 242}},
                    DecodeCase{"NegativeRow", DataValue(-5.0 * 65536 + 40), {40, -5}},
                    DecodeCase{"MostNegativeRow", DataValue(-32768.0 * 65536 + 7), {7, -32768}},
                    DecodeCase{"LargestColumn", DataValue(2.0 * 65536 + 32767), {32767, 2}},
                    // Low half 0xFFFF reads as -1 and borrows one from the row.
                    DecodeCase{"LowHalfIsSigned", DataValue(3.0 * 65536 - 1), {-1, 2}},
                    DecodeCase{"TieRoundsDownToEven", DataValue(3.0 * 65536 + 10.5), {10, 3}},
                    DecodeCase{"TieRoundsUpToEven", DataValue(3.0 * 65536 + 11.5), {12, 3}},
                    DecodeCase{"NotATie", DataValue(3.0 * 65536 + 10.51), {11, 3}},
                    DecodeCase{"Text", DataValue("65541"), {5, 1}},
                    DecodeCase{"XAlone", DataValue(std::int32_t{300}), {300, 0}}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(LineDrawer, DrawsItsColourBetweenTheDecodedPoints) {
    ScopeScreen screen;
    screen.resize(60, 40);
    screen.show();
    LineDrawer drawer(screen, QColor(255, 0, 0));

    drawer.draw(DataValue(30.0 * 65536 + 2), DataValue(std::int32_t{5 * 65536 + 50}));

    const test::PixelSet expected = test::clippedIdealLine({2, 30}, {50, 5}, 60, 40);
    EXPECT_EQ(test::pixelsNotEqualTo(screen.surface(), ScopeScreen::BackgroundColour), expected);
    for (const auto& [x, y] : expected)
        ASSERT_EQ(screen.surface().pixel(x, y), qRgb(255, 0, 0));
}

} // namespace
} // namespace scope
