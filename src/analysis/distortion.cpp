#include "analysis/distortion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "analysis/linear_solve.h"
#include "analysis/spectrum.h"

namespace scope {

namespace {

constexpr std::size_t MostColumns = 2 + 2 * DistortionReadings::HighestHarmonic;

// A sine and its harmonics at one frequency, as the least-squares fit has them. The phase of
// sample n is omega · (n - centre), so that a change of frequency turns the run about its middle.
struct SineModel {
    double omega = 0; // radians per sample
    double dc = 0;
    std::array<double, DistortionReadings::HighestHarmonic> cosine{}; // of harmonic k + 1
    std::array<double, DistortionReadings::HighestHarmonic> sine{};
    std::size_t harmonics = 1; // 1 is the fundamental alone

    double amplitude(std::size_t k) const { return std::hypot(cosine[k], sine[k]); }
};

// Calls `take(n, c, s)` for every sample n with c[k] = cos((k + 1)·θ) and s[k] = sin((k + 1)·θ),
// θ the phase of sample n. The harmonics come from the fundamental by the sum formulas, which
// keep the error at a few units in the last place for ten of them.
template <typename Take>
void forEachPhase(std::size_t count, double omega, std::size_t harmonics, Take take) {
    const double centre = 0.5 * static_cast<double>(count - 1);
    std::array<double, DistortionReadings::HighestHarmonic> c{};
    std::array<double, DistortionReadings::HighestHarmonic> s{};
    for (std::size_t n = 0; n < count; ++n) {
        const double theta = omega * (static_cast<double>(n) - centre);
        c[0] = std::cos(theta);
        s[0] = std::sin(theta);
        for (std::size_t k = 1; k < harmonics; ++k) {
            c[k] = c[k - 1] * c[0] - s[k - 1] * s[0];
            s[k] = s[k - 1] * c[0] + c[k - 1] * s[0];
        }
        take(n, c, s);
    }
}

// One step of the fit: the DC, each harmonic's cosine and sine parts at `model`'s frequency and,
// with `refineFrequency`, the change of frequency that the model's slope in frequency explains
// (Gauss–Newton). Nothing when the columns do not determine the parameters.
std::optional<SineModel> fitStep(std::span<const std::int16_t> samples, const SineModel& model,
                                 bool refineFrequency) {
    const std::size_t count = samples.size();
    const std::size_t columns = 1 + 2 * model.harmonics + (refineFrequency ? 1 : 0);
    const double centre = 0.5 * static_cast<double>(count - 1);
    // The frequency column is scaled to the size of the others: the slope over the run's length
    // in units of the fundamental's amplitude.
    const double slopeScale = 1.0 / (static_cast<double>(count) * std::max(model.amplitude(0), 1e-9));
    LinearSystem system(static_cast<std::int32_t>(columns));
    std::array<double, MostColumns> row{};
    forEachPhase(count, model.omega, model.harmonics, [&](std::size_t n, const auto& c, const auto& s) {
        row[0] = 1.0;
        double slope = 0;
        for (std::size_t k = 0; k < model.harmonics; ++k) {
            row[1 + 2 * k] = c[k];
            row[2 + 2 * k] = s[k];
            slope += static_cast<double>(k + 1) * (model.sine[k] * c[k] - model.cosine[k] * s[k]);
        }
        if (refineFrequency)
            row[columns - 1] = slope * (static_cast<double>(n) - centre) * slopeScale;
        system.addRow(std::span<const double>(row.data(), columns), samples[n]);
    });
    const auto solution = system.solve();
    if (!solution)
        return std::nullopt;
    SineModel next = model;
    next.dc = (*solution)[0];
    for (std::size_t k = 0; k < model.harmonics; ++k) {
        next.cosine[k] = (*solution)[1 + 2 * k];
        next.sine[k] = (*solution)[2 + 2 * k];
    }
    if (refineFrequency)
        next.omega += (*solution)[columns - 1] * slopeScale;
    return next;
}

// The tone a least-squares fit finds near `omega` (radians per sample, from the spectrum, whose
// bins are `binOmega` wide): the fundamental alone first, then with its harmonics, the frequency
// from both, and the levels from a last fit at that frequency. Nothing when the fit wanders more
// than two bins off (there was no tone to fit: too few periods, or none stands out) or finds less
// than two periods.
std::optional<SineModel> fitTone(std::span<const std::int16_t> samples, double omega, double binOmega) {
    SineModel start;
    start.omega = omega;
    auto fitted = fitStep(samples, start, false);
    for (int step = 0; fitted && step < 4; ++step)
        fitted = fitStep(samples, *fitted, true);
    if (!fitted)
        return std::nullopt;
    // A harmonic counts when it lies below half the rate by more than a couple of bins: at half
    // the rate its sine part vanishes from every sample, and near it the fit cannot part the two.
    const double count = static_cast<double>(samples.size());
    const double highest = std::numbers::pi - 4.0 * std::numbers::pi / count;
    while (fitted->harmonics < DistortionReadings::HighestHarmonic &&
           static_cast<double>(fitted->harmonics + 1) * fitted->omega < highest)
        ++fitted->harmonics;
    for (int step = 0; fitted && step < 2; ++step)
        fitted = fitStep(samples, *fitted, true);
    if (fitted)
        fitted = fitStep(samples, *fitted, false);
    if (!fitted || std::abs(fitted->omega - omega) > 2.0 * binOmega ||
        fitted->omega * count < 4.0 * std::numbers::pi || fitted->amplitude(0) <= 0)
        return std::nullopt;
    return fitted;
}

// The readings of the samples that `fit` describes, at `rate`.
DistortionReadings readingsOf(std::span<const std::int16_t> samples, const SineModel& fit, double rate) {
    // What the fundamental and DC leave, and what the whole model leaves.
    double restSquares = 0;
    double noiseSquares = 0;
    forEachPhase(samples.size(), fit.omega, fit.harmonics, [&](std::size_t n, const auto& c, const auto& s) {
        const double rest = samples[n] - fit.dc - fit.cosine[0] * c[0] - fit.sine[0] * s[0];
        double noise = rest;
        for (std::size_t k = 1; k < fit.harmonics; ++k)
            noise -= fit.cosine[k] * c[k] + fit.sine[k] * s[k];
        restSquares += rest * rest;
        noiseSquares += noise * noise;
    });

    DistortionReadings readings;
    readings.fundamentalHz = fit.omega * rate / (2.0 * std::numbers::pi);
    readings.fundamentalAmplitude = fit.amplitude(0);
    readings.dcLevel = fit.dc;
    double harmonicSquares = 0;
    for (std::size_t k = 1; k < fit.harmonics; ++k) {
        readings.harmonicAmplitudes.push_back(fit.amplitude(k));
        harmonicSquares += fit.amplitude(k) * fit.amplitude(k);
    }
    const double count = static_cast<double>(samples.size());
    const double fundamentalRms = readings.fundamentalAmplitude / std::numbers::sqrt2;
    readings.thdRatio = std::sqrt(harmonicSquares) / readings.fundamentalAmplitude;
    readings.thdNoiseRatio = std::sqrt(restSquares / count) / fundamentalRms;
    readings.noiseRatio = std::sqrt(noiseSquares / count) / fundamentalRms;
    return readings;
}

} // namespace

double DistortionReadings::thdDb() const {
    return 20.0 * std::log10(thdRatio);
}

double DistortionReadings::thdNoiseDb() const {
    return 20.0 * std::log10(thdNoiseRatio);
}

double DistortionReadings::snrDb() const {
    return -20.0 * std::log10(noiseRatio);
}

double DistortionReadings::sinadDb() const {
    return -thdNoiseDb();
}

std::optional<DistortionReadings> measureDistortion(std::span<const std::int16_t> samples, double rate) {
    if (samples.size() < static_cast<std::size_t>(DistortionMinimumSamples) || rate <= 0)
        return std::nullopt;
    // The spectrum of the run's last power of two of samples finds the tone to a small part of a
    // bin, close enough for the fit to start from.
    std::int32_t size = Spectrum::SmallestSize;
    while (size < Spectrum::LargestSize && static_cast<std::size_t>(size) * 2 <= samples.size())
        size *= 2;
    Spectrum spectrum(size, SpectrumWindow::Hann);
    spectrum.add(samples.last(static_cast<std::size_t>(size)));
    const auto peak = spectrum.highestPeak(rate);
    if (!peak || peak->frequencyHz * static_cast<double>(samples.size()) / rate < 2.0)
        return std::nullopt;
    const auto fit =
        fitTone(samples, 2.0 * std::numbers::pi * peak->frequencyHz / rate, 2.0 * std::numbers::pi / size);
    if (!fit)
        return std::nullopt;
    const DistortionReadings readings = readingsOf(samples, *fit, rate);
    // Where the rest outweighs the tone, there is no sine to speak of.
    if (readings.thdNoiseRatio > 1.0)
        return std::nullopt;
    return readings;
}

} // namespace scope
