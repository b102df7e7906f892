#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "analysis/calibration.h"

namespace scope {
namespace {

TEST(Calibration, TheKnownVoltageOfTheSignalGivesTheVoltsAtFullScale) {
    // A sine of half full scale: 32768 sample units peak to peak, 16384 / sqrt 2 RMS.
    std::vector<std::int16_t> sine(4800);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<std::int16_t>(std::lround(16384 * std::sin(2 * std::numbers::pi * i / 48.0)));
    const ChannelReadings readings = measureChannel(sine, 48000);
    ASSERT_EQ(readings.peakToPeak, 32768);
    // 2 V peak to peak over half the scale's range: 2 V at full scale.
    EXPECT_DOUBLE_EQ(*voltsPerFullScale(readings, KnownLevel::PeakToPeak, 2.0), 2.0);
    EXPECT_NEAR(*voltsPerFullScale(readings, KnownLevel::Rms, 1.0 / std::numbers::sqrt2), 2.0, 1e-3);
    const struct {
        KnownLevel kind;
        double volts;
    } refused[] = {{KnownLevel::PeakToPeak, 0.0},
                   {KnownLevel::Rms, -1.0},
                   {KnownLevel::Rms, NAN},
                   {KnownLevel::PeakToPeak, INFINITY}};
    for (const auto& c : refused)
        EXPECT_FALSE(voltsPerFullScale(readings, c.kind, c.volts)) << c.volts;
    // Silence reads 0 however it is measured, and no voltage makes a calibration of it.
    const ChannelReadings silence = measureChannel(std::vector<std::int16_t>(100, 0), 48000);
    EXPECT_FALSE(voltsPerFullScale(silence, KnownLevel::PeakToPeak, 1.0));
    EXPECT_FALSE(voltsPerFullScale(silence, KnownLevel::Rms, 1.0));
}

} // namespace
} // namespace scope
