#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace scope {

// One point of a measured response, at a frequency of the logarithmic axis.
struct ResponsePoint {
    double frequencyHz = 0;
    double magnitudeDb = 0; // the device's output against the reference
    double phaseDeg = 0;    // of the same, the delay between the channels removed; in (-180, 180]
    double coherence = 0;   // 0 to 1: how much of the device's output the reference explains
    // The reference carried enough of the stimulus here and the device's output followed it
    // closely (coherence at least ResponseSettings::leastCoherence).
    bool trusted = false;
};

struct FrequencyResponse {
    std::vector<ResponsePoint> points;
    // How far the device's channel lags the reference, in whole pairs (negative: it leads).
    std::int64_t delayPairs = 0;
    double delaySeconds = 0;
};

struct ResponseSettings {
    double rate = 48000; // pairs per second
    double fromHz = 20;
    double toHz = 20000;
    std::int32_t pointsPerOctave = 48;
    double leastCoherence = 0.95;
};

// The response of a device from two channels captured together while a stimulus (a sweep, or
// noise) played: `device` took the device's output and `reference` the stimulus itself, looped
// back. Everything the two paths share (the sound card's own response and delay) divides out.
//
// The spectra are of the whole runs, which should hold the stimulus with silence on both sides.
// Each point averages the cross spectrum over its share of the axis (1 / pointsPerOctave of an
// octave, and at least a few bins), which gives its coherence too. The delay between the
// channels is the part of the phase that no minimum-phase device explains, to the nearest pair:
// the channels are sampled by one clock, so a path that delays one of them (a buffer, a digital
// device) delays it by whole pairs, while the fraction of a pair that remains belongs to the
// device's own phase.
//
// Nothing when the runs differ in length or are too short, or the reference holds no stimulus.
std::optional<FrequencyResponse> measureFrequencyResponse(std::span<const std::int16_t> device,
                                                          std::span<const std::int16_t> reference,
                                                          const ResponseSettings& settings);

// Where `stimulus` lies in `captured` and how much of `captured` it is: the lag (in pairs, the
// stimulus starting that late in the capture) where their cross-correlation peaks, and that peak
// over the square root of both energies, from 0 (nothing of it, or silence) to 1 (the stimulus
// alone, delayed and scaled). A reference that took the sweep through a sound card reads close
// to 1; noise, or another signal, close to 0. An exponential sweep keeps its shape under the
// small difference between two sound cards' clocks, so the figure holds across an output and an
// input of different devices.
struct StimulusMatch {
    double correlation = 0;
    std::int64_t lag = 0;
};
StimulusMatch matchStimulus(std::span<const std::int16_t> captured, std::span<const std::int16_t> stimulus);

// A stretch of the axis between two frequencies.
struct FrequencySpan {
    double fromHz = 0;
    double toHz = 0;
    double octaves() const { return fromHz > 0 && toHz > fromHz ? std::log2(toHz / fromHz) : 0.0; }
};

// The widest stretch of the band from `fromHz` to `toHz` without a trusted point: between two
// neighbouring trusted points, or between an end of the band and the trusted point nearest it
// (the whole band when none is trusted). A device that follows the reference everywhere but
// in a narrow notch leaves a stretch of a few points; a channel that took nothing, or a device
// that went away during the sweep, leaves octaves.
FrequencySpan widestUntrustedSpan(const FrequencyResponse& response, double fromHz, double toHz);

// The trusted points as CSV: a header line "frequency_hz,magnitude_db,phase_deg", then one line
// per point, with a decimal point and "\n" after each line.
std::string frequencyResponseCsv(const FrequencyResponse& response);

} // namespace scope
