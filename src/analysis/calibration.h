#pragma once

#include <cstdint>
#include <optional>

#include "analysis/readings.h"

namespace scope {

// The calibrations the program takes, in volts at full scale, typed or remembered: from a
// microvolt to a megavolt, so that every figure shown from them has a unit the program writes.
inline constexpr double LowestVoltsPerFullScale = 1e-6;
inline constexpr double HighestVoltsPerFullScale = 1e6;

// What the user knows of a signal on the screen: its peak-to-peak or its RMS voltage.
enum class KnownLevel : std::uint8_t { PeakToPeak, Rms };

// The volts at full scale (32768 sample units) that make the measured signal read `volts` as
// `kind`: the channel's calibration. Nothing for a signal that reads 0 or a voltage that is not a
// positive number.
std::optional<double> voltsPerFullScale(const ChannelReadings& readings, KnownLevel kind, double volts);

} // namespace scope
