#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace scope {

// What a run of one channel's samples says about the sine in it.
//
// The fundamental is the strongest tone of the run's spectrum, its frequency then refined by a
// least-squares fit of a sine and its harmonics to the samples themselves, so that neither the
// window of the spectrum nor the run's length in periods limits the readings. Ratios are of RMS
// values against the fundamental's:
// - THD: the harmonics 2 to 10 that lie below half the rate, together;
// - THD+N: everything but the fundamental and DC (harmonics, noise, hum);
// - SNR: everything but the fundamental, its harmonics 2 to 10 and DC;
// - SINAD: the fundamental against everything but it and DC, the inverse of THD+N.
// Ratios in dB are 20·log10 of the amplitude ratio (THD −40 dB is 1 %); a ratio of 0 (a signal
// without any distortion or noise) reads -infinity, and the SNR and SINAD then +infinity.
struct DistortionReadings {
    static constexpr std::size_t HighestHarmonic = 10;

    double fundamentalHz = 0;
    double fundamentalAmplitude = 0;        // its peak, in sample units
    double dcLevel = 0;                     // in sample units
    std::vector<double> harmonicAmplitudes; // peaks of harmonics 2, 3, … below half the rate
    double thdRatio = 0;
    double thdNoiseRatio = 0;
    double noiseRatio = 0; // the noise alone against the fundamental: SNR is its inverse

    double thdPercent() const { return 100.0 * thdRatio; }
    double thdDb() const;
    double thdNoisePercent() const { return 100.0 * thdNoiseRatio; }
    double thdNoiseDb() const;
    double snrDb() const;
    double sinadDb() const;
};

// The shortest run measureDistortion reads, in samples: its spectrum's smallest size.
inline constexpr std::int32_t DistortionMinimumSamples = 1024;

// Measures the sine in `samples`, taken at `rate` samples per second. Nothing when the run is
// shorter than DistortionMinimumSamples, holds no tone that stands out of its spectrum, holds
// fewer than two periods of it, or holds more of other things than of it (THD+N above 100 %). The work grows
// with the run's length times the harmonics below half the rate (up to 22 columns of a least-squares fit), so
// callers measure a bounded run.
std::optional<DistortionReadings> measureDistortion(std::span<const std::int16_t> samples, double rate);

} // namespace scope
