#include "engine/column_map.h"

#include <cmath>
#include <limits>

#include "core/rounding.h"

namespace scope {

ColumnMap::ColumnMap(double scale) {
    setScale(scale);
}

void ColumnMap::setScale(double scale) {
    m_scale = scale;
    // A NaN scale maps every position to column 0, as the rounding helper maps NaN to 0.
    const bool usable = std::isfinite(scale) && scale != 0.0;
    m_negative = usable && scale < 0.0;
    m_magnitudeValue = usable ? std::fabs(scale) : 0.0;
    m_magnitude = Extended(m_magnitudeValue);
}

std::int64_t ColumnMap::magnitudeAt(std::int64_t position) const {
    return roundHalfEven(static_cast<Extended>(position) * m_magnitude);
}

std::int32_t ColumnMap::toColumn(std::int64_t magnitude) const {
    const std::int64_t column = m_negative ? -magnitude : magnitude;
    if (column < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    if (column > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(column);
}

std::int32_t ColumnMap::columnAt(std::int64_t position) const {
    return roundHalfEvenToInt32(static_cast<Extended>(position) * static_cast<Extended>(m_scale));
}

ColumnMap::Run ColumnMap::runAt(std::int64_t position) const {
    if (m_magnitudeValue == 0.0)
        return {0, PositionLimit};
    const std::int64_t here = magnitudeAt(position);
    const std::int32_t column = toColumn(here);
    // Once the column has saturated, every later position saturates to it as well.
    if (column ==
        (m_negative ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max()))
        return {column, PositionLimit};
    // The rounded product never decreases as the position grows, so the run ends at the first
    // position whose product rounds above `here`: a product past here + 0.5, or exactly on it
    // when `here` is odd and the tie goes up to the even neighbour. That test compares the very
    // product that columnAt rounds, so it agrees with columnAt without a rounding call of its own.
    // The quotient, in double precision, finds the end to within a position or two; the walks
    // settle it.
    const Extended half = Extended(here) + Extended(0.5);
    const bool tieGoesUp = (here & 1) != 0;
    const auto leavesColumn = [&](std::int64_t p) {
        const Extended product = static_cast<Extended>(p) * m_magnitude;
        return product > half || (product == half && tieGoesUp);
    };
    const double estimate = std::ceil((static_cast<double>(here) + 0.5) / m_magnitudeValue);
    std::int64_t end = PositionLimit;
    if (estimate < static_cast<double>(PositionLimit))
        end =
            estimate > static_cast<double>(position + 1) ? static_cast<std::int64_t>(estimate) : position + 1;
    while (end > position + 1 && leavesColumn(end - 1))
        --end;
    while (end < PositionLimit && !leavesColumn(end))
        ++end;
    return {column, end};
}

} // namespace scope
