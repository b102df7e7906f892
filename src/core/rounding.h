#pragma once

#include <cstdint>
#include <limits>

#include "core/extended.h"

// Every conversion of a real to an integer in the program goes through these helpers: round to
// the nearest integer, halves to the even neighbour. Products and quotients that are rounded
// straight to an integer are formed as Extended values (a 64-bit significand, computed with
// integers), so that every processor decides the ties alike.

namespace scope {

// Rounds to the nearest integer, halves to even, and saturates to the 64-bit range. NaN gives 0.
inline std::int64_t roundHalfEven(const Extended& value) {
    return value.roundHalfEven();
}

// As roundHalfEven, then saturated to the signed 32-bit range.
inline std::int32_t roundHalfEvenToInt32(const Extended& value) {
    const std::int64_t wide = roundHalfEven(value);
    if (wide < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    if (wide > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(wide);
}

} // namespace scope
