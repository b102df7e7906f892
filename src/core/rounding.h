#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Every conversion of a real to an integer in the program goes through these helpers: round to
// the nearest integer, halves to the even neighbour. Products and quotients that are rounded
// straight to an integer are formed in extended precision (a 64-bit significand), because double
// precision decides some ties the other way and moves a point by one column: at width 518 and
// sweep 444, position 9 is 10.5 + 6.7e-16 in extended precision and lands on column 11, while
// double gives exactly 10.5 and column 10.

namespace scope {

static_assert(std::numeric_limits<long double>::digits == 64,
              "extended precision (64-bit significand) is needed to decide rounding ties");

using Extended = long double;

// Rounds to the nearest integer, halves to even, and saturates to the 64-bit range. NaN gives 0.
inline std::int64_t roundHalfEven(Extended value) {
    if (std::isnan(value))
        return 0;
    constexpr Extended lowest = static_cast<Extended>(std::numeric_limits<std::int64_t>::min());
    constexpr Extended highest = -lowest;
    if (value <= lowest)
        return std::numeric_limits<std::int64_t>::min();
    if (value >= highest)
        return std::numeric_limits<std::int64_t>::max();
    // The default rounding mode of the process is round-to-nearest-even; nothing changes it.
    // rintl rounds as nearbyintl does then, without saving and restoring the floating-point
    // environment on every call, which costs fifty times more on the per-column path.
    return static_cast<std::int64_t>(std::rintl(value));
}

// As roundHalfEven, then saturated to the signed 32-bit range.
inline std::int32_t roundHalfEvenToInt32(Extended value) {
    const std::int64_t wide = roundHalfEven(value);
    if (wide < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    if (wide > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(wide);
}

} // namespace scope
