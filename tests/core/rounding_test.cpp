/*
 * Tests the 64-bit-significand arithmetic of Extended and its rounding to integers against three
 * kinds of evidence. Hand-picked values pin down ties, saturation and NaN, while the shared tables
 * give the integer expected of products, quotients and review rows and the exact result of single
 * operations. Where long double has a 64-bit significand, the processor computes the same
 * expressions, and its results are either rounded by hardwareRound or rebuilt as an Extended by
 * fromHardware. Elsewhere those comparisons are left out or skipped, and the fixed expectations
 * stand alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "core/rounding.h"
#include "rounding_cases.h"

namespace scope {
namespace {

struct RoundCase {
    double value;
    std::int64_t expected;
};

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    // 1e15 + 0.5 is a true tie, since doubles of that size are 0.125 apart and keep the half. The
    // last two values are nonzero but far below a half, so they must still give 0.
    const RoundCase cases[] = {
        {0.5, 0},      {1.5, 2},   {2.5, 2},  {3.5, 4},    {-0.5, 0},
        {-1.5, -2},    {-2.5, -2}, {0.49, 0}, {0.51, 1},   {-0.51, -1},
        {10.5, 10},    {11.5, 12}, {7.0, 7},  {-7.0, -7},  {1e15 + 0.5, 1000000000000000},
        {-3.4999, -3}, {0.0, 0},   {-0.0, 0}, {1e-300, 0}, {4.9e-324, 0},
    };
    for (const RoundCase& c : cases)
        EXPECT_EQ(roundHalfEven(Extended(c.value)), c.expected) << c.value;
}

TEST(RoundHalfEven, ExtendedPrecisionDecidesTheColumnTie) {
    // Width 518 over 444 pairs: position 9 is just above 10.5 with a 64-bit significand.
    const double scale = 518.0 / 444.0;
    // The double nearest 7/6 lies a third of 2^-52 above it, so the product is 10.5 + 3 * 2^-52. A
    // 64-bit significand keeps that excess; doubles near 10.5 are 2^-49 apart and lose it.
    EXPECT_EQ(roundHalfEven(Extended(9) * Extended(scale)), 11);
    // The same product rounded to double first lands exactly on the tie and goes to 10.
    EXPECT_EQ(roundHalfEven(Extended(9.0 * scale)), 10);
}

TEST(RoundHalfEven, SaturatesAndMapsNanToZero) {
    constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(roundHalfEven(Extended(std::numeric_limits<double>::quiet_NaN())), 0);
    EXPECT_EQ(roundHalfEven(Extended(1e30)), highest);
    EXPECT_EQ(roundHalfEven(Extended(-1e30)), lowest);
    EXPECT_EQ(roundHalfEven(Extended(std::numeric_limits<double>::infinity())), highest);
    EXPECT_EQ(roundHalfEven(Extended(-std::numeric_limits<double>::infinity())), lowest);
    EXPECT_EQ(roundHalfEven(Extended(lowest)), lowest);
    // 2^63 - 1 needs 63 bits, so Extended must hold it exactly. A pass through double would turn
    // it into 2^63.
    EXPECT_EQ(roundHalfEven(Extended(highest)), highest);
    // Division by zero has to yield a value that the rounding can map: 0 / 0 acts as NaN and gives
    // 0, 5 / 0 acts as positive infinity and saturates.
    EXPECT_EQ(roundHalfEven(Extended(0) / Extended(0)), 0);
    EXPECT_EQ(roundHalfEven(Extended(5) / Extended(0)), highest);
}

TEST(RoundHalfEvenToInt32, SaturatesToThe32BitRange) {
    // The halves next to the limits are ties inside the range: 2147483646.5 goes down to the even
    // 2147483646, and -2147483647.5 to the even lowest value, without any saturation.
    const RoundCase cases[] = {
        {2147483646.5, 2147483646}, {2147483647.4, 2147483647},       {2147483648.0, 2147483647},
        {1e12, 2147483647},         {-2147483648.0, -2147483647 - 1}, {-2147483649.0, -2147483647 - 1},
        {-1e12, -2147483647 - 1},   {-2147483647.5, -2147483647 - 1},
    };
    for (const RoundCase& c : cases)
        EXPECT_EQ(roundHalfEvenToInt32(Extended(c.value)), c.expected) << c.value;
}

TEST(Extended, SumsAndQuotientsOfExactValuesAreExact) {
    EXPECT_EQ(Extended(3) + Extended(4), Extended(7));
    EXPECT_EQ(Extended(3) - Extended(4), Extended(-1));
    EXPECT_EQ(Extended(1) / Extended(4), Extended(0.25));
    EXPECT_EQ(Extended(6) * Extended(-0.5), Extended(-3));
    EXPECT_EQ(Extended(5) - Extended(5), Extended(0));
    // Thirds have no finite binary form, so only their order against a half is checked, not an
    // exact value.
    EXPECT_LT(Extended(1) / Extended(3), Extended(0.5));
    EXPECT_GT(Extended(2) / Extended(3), Extended(0.5));
    // 2^64 + 1 needs 65 bits: it rounds to the even 2^64, and 2^64 + 3 up to 2^64 + 4.
    const Extended two64 = Extended(std::uint64_t{1} << 63) * Extended(2);
    // From 2^64 on, neighbouring 64-bit significands are 2 apart, so adding 1 or 3 meets a tie
    // each time. The 3 lies between 2^64 + 2, whose last bit is odd, and 2^64 + 4, whose last bit
    // is even.
    EXPECT_EQ(two64 + Extended(1), two64);
    EXPECT_EQ(two64 + Extended(3), two64 + Extended(4));
    EXPECT_FALSE(Extended(std::numeric_limits<double>::quiet_NaN()) == Extended(0));
}

// The significand, exponent and sign of the x87 extended format, read from a long double on the
// processors that have it; there, every operation must agree with the hardware bit for bit.
constexpr bool HardwareExtended = std::numeric_limits<long double>::digits == 64;

// Rebuilds a finite long double as an Extended, using only steps that lose no bits, so that a
// later mismatch comes from the operation under test. NaN and infinity must not be passed, as
// frexp gives no usable fraction and exponent for them.
Extended fromHardware(long double value) {
    int exponent = 0;
    // For a nonzero value the fraction's magnitude is in [0.5, 1), so 2^64 times it is in [2^63,
    // 2^64) and fits the unsigned integer. Zero gives a significand of 0, which the scaling leaves
    // at 0.
    const long double fraction = std::frexp(value, &exponent);
    // The fraction times 2^64 is an integer of at most 64 bits.
    const auto significand = static_cast<std::uint64_t>(std::ldexp(std::fabs(fraction), 64));
    Extended result = Extended(significand);
    // Scaled by powers of two, which are exact.
    for (int e = exponent - 64; e > 0; e -= 30)
        result = result * Extended(static_cast<double>(std::int64_t{1} << std::min(e, 30)));
    // For 1.0 the fraction is 0.5 and the exponent 1, so the significand is 2^63 and e starts at
    // 63: dividing by 2^30, 2^30 and 2^3 gives 1 again.
    for (int e = 64 - exponent; e > 0; e -= 30)
        result = result / Extended(static_cast<double>(std::int64_t{1} << std::min(e, 30)));
    // The significand was taken from the magnitude, so the sign is put back last.
    return value < 0 ? Extended(0) - result : result;
}

// The rounding of a hardware long double, saturated to the 64-bit range as roundHalfEven does.
std::int64_t hardwareRound(long double value) {
    // NaN has to be caught first: it fails both range comparisons below and would reach the
    // integer cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    constexpr long double lowest = static_cast<long double>(std::numeric_limits<std::int64_t>::min());
    if (value <= lowest)
        return std::numeric_limits<std::int64_t>::min();
    // -lowest is 2^63, the first integer past the range and a power of two, so long double holds
    // it exactly.
    if (value >= -lowest)
        return std::numeric_limits<std::int64_t>::max();
    // rintl follows the current rounding mode, which by default is to nearest with halves to even.
    // Changing the mode would change these results.
    return static_cast<std::int64_t>(std::rintl(value));
}

// The shared cases: Extended gives each case's integer; double precision gives the other one the
// case names, so the case tells the two apart; and where the processor has the x87 format, the
// hardware gives the same integer as Extended.
std::int64_t inDouble(const rounding_cases::Product& c) {
    // For 3 times the double nearest 5/6 the exact product is a little over 2.5; rounding to
    // double makes it 2.5, and nearbyint then takes the even 2, where Extended gives 3.
    return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(c.integer) * c.real));
}

std::int64_t inDouble(const rounding_cases::Quotient& c) {
    // The casts may round too: 1739102698908262497 needs more than 53 bits, so it has already
    // changed before the division by 16.
    return static_cast<std::int64_t>(
        std::nearbyint(static_cast<double>(c.numerator) / static_cast<double>(c.denominator)));
}

std::int64_t inDouble(const rounding_cases::Row& c) {
    // The product is stored apart, so that no processor fuses it with the subtraction.
    const volatile double product = c.factor * c.sample;
    return static_cast<std::int64_t>(std::nearbyint((static_cast<double>(c.top) - product) * c.scale));
}

// Holds one case to all its expectations. EXPECT is used rather than ASSERT, so a failing case
// does not hide the ones after it.
void expectProductRoundsAlike(const rounding_cases::Product& c) {
    EXPECT_EQ(roundHalfEven(Extended(c.integer) * Extended(c.real)), c.rounded)
        << c.integer << " * " << c.real;
    // This guards the table itself: a case whose double result differed from the recorded one
    // would no longer show what it was chosen to show.
    EXPECT_EQ(inDouble(c), c.inDouble) << c.integer << " * " << c.real;
    if constexpr (HardwareExtended) {
        // A 64-bit significand holds both operands exactly, so the multiplication is the only
        // rounding before hardwareRound.
        const long double hardware = static_cast<long double>(c.integer) * static_cast<long double>(c.real);
        EXPECT_EQ(hardwareRound(hardware), c.rounded) << c.integer << " * " << c.real;
    }
}

TEST(RoundingCases, ProductsOfAnIntegerAndARealRoundAlikeEverywhere) {
    for (const rounding_cases::Product& c : rounding_cases::columns)
        expectProductRoundsAlike(c);
    for (const rounding_cases::Product& c : rounding_cases::products)
        expectProductRoundsAlike(c);
}

TEST(RoundingCases, QuotientsOfIntegersRoundAlikeEverywhere) {
    for (const rounding_cases::Quotient& c : rounding_cases::quotients) {
        EXPECT_EQ(roundHalfEven(Extended(c.numerator) / Extended(c.denominator)), c.rounded)
            << c.numerator << " / " << c.denominator;
        EXPECT_EQ(inDouble(c), c.inDouble) << c.numerator << " / " << c.denominator;
        if constexpr (HardwareExtended) {
            const long double hardware =
                static_cast<long double>(c.numerator) / static_cast<long double>(c.denominator);
            EXPECT_EQ(hardwareRound(hardware), c.rounded) << c.numerator << " / " << c.denominator;
        }
    }
}

TEST(RoundingCases, ReviewRowsRoundAlikeEverywhere) {
    for (const rounding_cases::Row& c : rounding_cases::rows) {
        // The order of operations matters, as each one rounds. In the last case 41292 - 7.56 *
        // 8700 is about -24480, and a 64th of that is about -382.5: Extended keeps the small
        // excess and gives -383, doubles give the even -382.
        const Extended row = (Extended(c.top) - Extended(c.factor) * Extended(c.sample)) * Extended(c.scale);
        EXPECT_EQ(roundHalfEven(row), c.rounded) << c.top << " - " << c.factor << " * " << c.sample;
        EXPECT_EQ(inDouble(c), c.inDouble) << c.top << " - " << c.factor << " * " << c.sample;
        if constexpr (HardwareExtended) {
            const long double hardware =
                (static_cast<long double>(c.top) - static_cast<long double>(c.factor) * c.sample) *
                static_cast<long double>(c.scale);
            EXPECT_EQ(hardwareRound(hardware), c.rounded) << c.top << " - " << c.factor << " * " << c.sample;
        }
    }
}

// Both operands have the type Real, so one switch serves Extended and long double without mixing
// precisions.
template <typename Real> Real applied(const rounding_cases::Operation& c, Real a, Real b) {
    switch (c.op) {
    case '*':
        return a * b;
    case '/':
        return a / b;
    case '+':
        return a + b;
    // The table uses four signs, so what arrives here is '-'.
    default:
        return a - b;
    }
}

TEST(RoundingCases, OperationsRoundToTheir64BitResultAlikeEverywhere) {
    for (const rounding_cases::Operation& c : rounding_cases::operations) {
        // The results are compared as Extended and not as integers, so a difference in the last
        // bit of the significand fails the case.
        EXPECT_EQ(applied(c, Extended(c.a), Extended(c.b)), Extended(c.hi) + Extended(c.lo))
            << c.a << ' ' << c.op << ' ' << c.b;
        if constexpr (HardwareExtended) {
            const long double hardware =
                applied(c, static_cast<long double>(c.a), static_cast<long double>(c.b));
            EXPECT_EQ(hardware, static_cast<long double>(c.hi) + static_cast<long double>(c.lo))
                << c.a << ' ' << c.op << ' ' << c.b;
        }
    }
}

TEST(Extended, AgreesBitForBitWithTheHardwareExtendedFormat) {
    if constexpr (!HardwareExtended) {
        GTEST_SKIP() << "this processor has no 64-bit-significand long double to compare with";
    } else {
        // The fixed seed makes a failing draw come back on the next run with the same standard
        // library.
        std::mt19937_64 random(2026);
        std::uniform_int_distribution<std::int64_t> integer(-(std::int64_t{1} << 40), std::int64_t{1} << 40);
        std::uniform_real_distribution<double> real(-4.0, 4.0);
        // Reals reach almost 2^62, so products can pass the 64-bit range and test saturation, and
        // the operands of a sum can lie more than 64 binary places apart.
        std::uniform_int_distribution<int> scale(-60, 60);
        const auto anyReal = [&] { return std::ldexp(real(random), scale(random)); };
        for (int i = 0; i < 200000; ++i) {
            const double x = anyReal();
            const double y = anyReal();
            const std::int64_t n = integer(random);
            const long double hx = x;
            const long double hy = y;
            const long double hn = static_cast<long double>(n);
            const Extended ex(x);
            const Extended ey(y);
            const Extended en(n);
            // ASSERT ends the test at the first mismatch instead of reporting up to 200000 of
            // them.
            ASSERT_EQ(ex * ey, fromHardware(hx * hy)) << x << " * " << y;
            ASSERT_EQ(en * ey, fromHardware(hn * hy)) << n << " * " << y;
            ASSERT_EQ(en / ey, fromHardware(hn / hy)) << n << " / " << y;
            ASSERT_EQ(ex / ey, fromHardware(hx / hy)) << x << " / " << y;
            ASSERT_EQ(ex + ey, fromHardware(hx + hy)) << x << " + " << y;
            ASSERT_EQ(ex - ey, fromHardware(hx - hy)) << x << " - " << y;
            ASSERT_EQ(en - ex * ey, fromHardware(hn - hx * hy)) << n << " - " << x << " * " << y;
            // The shape of a review row: the remainder keeps the sign of n and stays within -65535
            // to 65535, so it converts exactly.
            ASSERT_EQ((en - ex * Extended(n % 65536)) * ey, fromHardware((hn - hx * (n % 65536)) * hy));
            ASSERT_EQ(roundHalfEven(en * ey), hardwareRound(hn * hy)) << n << " * " << y;
            ASSERT_EQ(roundHalfEven(ex * ey), hardwareRound(hx * hy)) << x << " * " << y;
        }
    }
}

TEST(Extended, AgreesWithTheHardwareOnTiesOfScreenColumns) {
    if constexpr (!HardwareExtended) {
        GTEST_SKIP() << "this processor has no 64-bit-significand long double to compare with";
    } else {
        // Every column of every sweep length up to 1500 on a few screen widths: the products that
        // land near a half are the ones where double and extended precision part.
        for (const int width : {1, 518, 1920}) {
            for (int length = 1; length <= 1500; ++length) {
                // The scale is divided in double and only then widened. Its rounding error is what
                // moves a product off a half, so dividing in higher precision would test other
                // products.
                const double scale = static_cast<double>(width) / length;
                // Positions stay below the length, which makes 1125750 products for each width.
                for (int position = 0; position < length; ++position) {
                    const long double hardware =
                        static_cast<long double>(position) * static_cast<long double>(scale);
                    ASSERT_EQ(roundHalfEven(Extended(position) * Extended(scale)), hardwareRound(hardware))
                        << width << " / " << length << " at " << position;
                }
            }
        }
    }
}

} // namespace
} // namespace scope
