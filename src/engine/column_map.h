#pragma once

#include <cstdint>

#include "core/extended.h"

namespace scope {

// Maps a position (a pair within the sweep, or a sample within the review window) to its screen
// column: position × scale, the product taken in extended precision, rounded half to even and
// saturated to 32 bits. The live sweep and the review ask for a whole run of positions that share
// one column at a time, so that the per-pair work needs no rounding call: the column changes at
// most once per screen pixel, however many pairs a sweep holds.
class ColumnMap {
public:
    // Positions are 0 .. PositionLimit - 1; a run never ends beyond PositionLimit.
    static constexpr std::int64_t PositionLimit = std::int64_t{1} << 31;

    // A run of positions [start, end) that all land on `column`.
    struct Run {
        std::int32_t column = 0;
        std::int64_t end = 0;
    };

    explicit ColumnMap(double scale = 0.0);

    void setScale(double scale);
    double scale() const { return m_scale; }

    // The column of one position, straight from the formula.
    std::int32_t columnAt(std::int64_t position) const;
    // The column of `position` (0 .. PositionLimit - 1) and the first later position whose column
    // differs from it, or PositionLimit when none does. Gives exactly the columns of columnAt.
    Run runAt(std::int64_t position) const;

private:
    // Position × |scale|, rounded half to even, without saturation.
    std::int64_t magnitudeAt(std::int64_t position) const;
    std::int32_t toColumn(std::int64_t magnitude) const;

    double m_scale = 0.0;
    // |scale|, as it is and as an Extended, and the sign of scale. A product is symmetric in the
    // sign of its factor and so is rounding half to even, so a negative scale walks the same runs
    // as its magnitude, with the columns negated.
    double m_magnitudeValue = 0.0;
    Extended m_magnitude;
    bool m_negative = false;
};

} // namespace scope
