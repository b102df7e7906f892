#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/rounding.h"

namespace scope {
namespace {

struct RoundCase {
    long double value;
    std::int64_t expected;
};

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    const RoundCase cases[] = {
        {0.5L, 0},      {1.5L, 2},   {2.5L, 2},  {3.5L, 4},   {-0.5L, 0},
        {-1.5L, -2},    {-2.5L, -2}, {0.49L, 0}, {0.51L, 1},  {-0.51L, -1},
        {10.5L, 10},    {11.5L, 12}, {7.0L, 7},  {-7.0L, -7}, {1e15L + 0.5L, 1000000000000000},
        {-3.4999L, -3},
    };
    for (const RoundCase& c : cases)
        EXPECT_EQ(roundHalfEven(c.value), c.expected) << static_cast<double>(c.value);
}

TEST(RoundHalfEven, ExtendedPrecisionDecidesTheColumnTie) {
    // Width 518 over 444 pairs: position 9 is just above 10.5 in extended precision.
    const double scale = 518.0 / 444.0;
    EXPECT_EQ(roundHalfEven(9.0L * static_cast<long double>(scale)), 11);
    // The same product rounded to double first lands exactly on the tie and goes to 10.
    EXPECT_EQ(roundHalfEven(static_cast<long double>(9.0 * scale)), 10);
}

TEST(RoundHalfEven, SaturatesAndMapsNanToZero) {
    EXPECT_EQ(roundHalfEven(std::numeric_limits<long double>::quiet_NaN()), 0);
    EXPECT_EQ(roundHalfEven(1e30L), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(roundHalfEven(-1e30L), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(roundHalfEven(std::numeric_limits<long double>::infinity()),
              std::numeric_limits<std::int64_t>::max());
}

TEST(RoundHalfEvenToInt32, SaturatesToThe32BitRange) {
    const RoundCase cases[] = {
        {2147483646.5L, 2147483646}, {2147483647.4L, 2147483647},       {2147483648.0L, 2147483647},
        {1e12L, 2147483647},         {-2147483648.0L, -2147483647 - 1}, {-2147483649.0L, -2147483647 - 1},
        {-1e12L, -2147483647 - 1},   {-2147483647.5L, -2147483647 - 1},
    };
    for (const RoundCase& c : cases)
        EXPECT_EQ(roundHalfEvenToInt32(c.value), c.expected) << static_cast<double>(c.value);
}

} // namespace
} // namespace scope
