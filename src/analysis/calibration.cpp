/*
 * Scales a known voltage by the measured level to calibrate a channel.
 */
#include "analysis/calibration.h"

#include <cmath>

namespace scope {

std::optional<double> voltsPerFullScale(const ChannelReadings& readings, KnownLevel kind, double volts) {
    constexpr double fullScale = 32768.0;
    const double measured =
        kind == KnownLevel::PeakToPeak ? static_cast<double>(readings.peakToPeak) : readings.rms;
    // Written as negated comparisons so that NaN, which compares false, is refused too.
    if (!(measured > 0) || !(volts > 0) || !std::isfinite(volts))
        return std::nullopt;
    return volts * fullScale / measured;
}

} // namespace scope
