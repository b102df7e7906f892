#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace scope {

// What the readings of one channel say about a run of its samples. Levels are in sample units
// (a 16-bit sample, -32768 to 32767); levelPercent and levelDbfs give a level against full scale,
// 32768 sample units.
struct ChannelReadings {
    std::int16_t minimum = 0;
    std::int16_t maximum = 0;
    std::int32_t peakToPeak = 0; // maximum - minimum
    double mean = 0;             // the DC level
    double rms = 0;
    // Of a periodic signal: the rate at which it rises through its mean, in Hz, and its period in
    // seconds; nothing when fewer than two whole periods are found.
    std::optional<double> frequencyHz;
    std::optional<double> periodSeconds;
};

// Measures the samples, taken at `rate` pairs per second. An empty run gives all zeros and no
// frequency.
ChannelReadings measureChannel(std::span<const std::int16_t> samples, double rate);

// A level in % of full scale and in dB relative to full scale (-infinity for 0).
double levelPercent(double level);
double levelDbfs(double level);

} // namespace scope
