#include "response/frequency_response.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <utility>

namespace scope {

namespace {

using Complex = std::complex<double>;

// The fewest bins a point averages over, so that its coherence means something.
constexpr std::size_t FewestBins = 4;
// Bins where the device's output is further below its strongest than this tell the delay
// nothing: their phase is mostly noise.
constexpr double DelayBinsBelowPeak = 1e-2;

struct FftConfig {
    explicit FftConfig(std::size_t size, bool inverse)
        : config(kiss_fftr_alloc(static_cast<int>(size), inverse ? 1 : 0, nullptr, nullptr)) {}
    ~FftConfig() { kiss_fftr_free(config); }
    FftConfig(const FftConfig&) = delete;
    FftConfig& operator=(const FftConfig&) = delete;
    kiss_fftr_cfg config;
};

// The spectrum of `samples` padded with zeros to `size`: bins 0 to size / 2.
std::vector<Complex> spectrumOf(std::span<const std::int16_t> samples, std::size_t size,
                                const FftConfig& fft) {
    std::vector<kiss_fft_scalar> input(size, 0);
    std::copy(samples.begin(), samples.end(), input.begin());
    std::vector<kiss_fft_cpx> bins(size / 2 + 1);
    kiss_fftr(fft.config, input.data(), bins.data());
    std::vector<Complex> result(bins.size());
    std::transform(bins.begin(), bins.end(), result.begin(),
                   [](kiss_fft_cpx c) { return Complex(c.r, c.i); });
    return result;
}

// The phase of the minimum-phase device whose log magnitude is `logMagnitude` (bins 0 to
// size / 2), from its folded cepstrum.
std::vector<double> minimumPhase(const std::vector<double>& logMagnitude, std::size_t size) {
    const FftConfig inverse(size, true);
    const FftConfig forward(size, false);
    std::vector<kiss_fft_cpx> bins(size / 2 + 1);
    for (std::size_t k = 0; k < bins.size(); ++k)
        bins[k] = kiss_fft_cpx{static_cast<kiss_fft_scalar>(logMagnitude[k]), 0};
    std::vector<kiss_fft_scalar> cepstrum(size);
    kiss_fftri(inverse.config, bins.data(), cepstrum.data());
    // The inverse transform is not scaled; the fold doubles the causal half and drops the rest.
    const auto scale = static_cast<kiss_fft_scalar>(1.0 / static_cast<double>(size));
    cepstrum[0] *= scale;
    for (std::size_t n = 1; n < size / 2; ++n)
        cepstrum[n] *= 2 * scale;
    cepstrum[size / 2] *= scale;
    std::fill(cepstrum.begin() + static_cast<std::ptrdiff_t>(size / 2 + 1), cepstrum.end(), 0.0f);
    kiss_fftr(forward.config, cepstrum.data(), bins.data());
    std::vector<double> phase(bins.size());
    std::transform(bins.begin(), bins.end(), phase.begin(), [](kiss_fft_cpx c) { return double{c.i}; });
    return phase;
}

// The log magnitude of the device over a sixth of an octave around `hz` (at least a few bins), in
// nepers, from the cross spectrum: noise in the device's channel, which the reference does not
// share, averages away instead of adding to the magnitude.
double smoothedLogMagnitude(const std::vector<Complex>& x, const std::vector<Complex>& y, double hz,
                            double binHz) {
    const double share = std::exp2(1.0 / 12);
    const auto low = static_cast<std::size_t>(std::max(1.0, std::floor(hz / share / binHz)));
    auto high = std::min(static_cast<std::size_t>(std::ceil(hz * share / binHz)), x.size() - 1);
    if (high < low + FewestBins)
        high = std::min(low + FewestBins, x.size() - 1);
    Complex cross = 0;
    double power = 0;
    for (std::size_t k = low; k <= high; ++k) {
        cross += y[k] * std::conj(x[k]);
        power += std::norm(x[k]);
    }
    return power > 0 ? std::log(std::max(std::abs(cross) / power, 1e-300)) : std::log(1e-300);
}

// The device's lag behind the reference in whole pairs: the slope of the phase that is left when
// a minimum-phase device with the measured magnitude is divided out. The stimulus covers bins
// `first` to `last`; beyond them the magnitude goes on at the slope of the octave inside the edge
// (a filter's skirt goes on falling), since a fall that the estimate left out would read as a
// delay. What the stimulus does not cover stays unknown, so the estimate is good to a fraction of
// a pair, enough to find the whole pairs.
std::int64_t wholePairDelay(const std::vector<Complex>& x, const std::vector<Complex>& y, std::size_t first,
                            std::size_t last, std::size_t size, double binHz) {
    std::vector<Complex> transfer(x.size());
    double strongest = 0;
    for (std::size_t k = first; k <= last; ++k) {
        transfer[k] = y[k] / x[k];
        strongest = std::max(strongest, std::abs(transfer[k]));
    }
    if (strongest == 0)
        return 0;
    const double floor = std::log(strongest * 1e-6);
    // Slopes in nepers per octave, at most 60 dB per octave, falling away from the stimulus.
    const double steepest = 60.0 * std::log(10.0) / 20.0;
    const double lowHz = static_cast<double>(first) * binHz * std::exp2(1.0 / 12);
    const double highHz = static_cast<double>(last) * binHz * std::exp2(-1.0 / 12);
    const bool octaves = highHz / lowHz > 2.0;
    const double lowEdge = smoothedLogMagnitude(x, y, lowHz, binHz);
    const double highEdge = smoothedLogMagnitude(x, y, highHz, binHz);
    const double lowSlope =
        octaves ? std::clamp(smoothedLogMagnitude(x, y, 2 * lowHz, binHz) - lowEdge, 0.0, steepest) : 0.0;
    const double highSlope =
        octaves ? std::clamp(highEdge - smoothedLogMagnitude(x, y, highHz / 2, binHz), 0.0, steepest) : 0.0;
    std::vector<double> logMagnitude(transfer.size());
    for (std::size_t k = 0; k < transfer.size(); ++k) {
        const double hz = std::max(static_cast<double>(k), 0.5) * binHz;
        double value = 0;
        if (hz < lowHz)
            value = lowEdge - lowSlope * std::log2(lowHz / hz);
        else if (hz > highHz)
            value = highEdge - highSlope * std::log2(hz / highHz);
        else
            value = std::log(std::max(std::abs(transfer[k]), 1e-300));
        logMagnitude[k] = std::max(value, floor);
    }
    const std::vector<double> phase = minimumPhase(logMagnitude, size);
    // The mean turn from one bin to the next of the excess phase, each bin weighted by its size;
    // bins far below the peak are mostly noise.
    Complex turn = 0;
    Complex previous = 0;
    for (std::size_t k = first; k <= last; ++k) {
        const double magnitude = std::abs(transfer[k]);
        const Complex excess = magnitude >= strongest * DelayBinsBelowPeak
                                   ? transfer[k] * std::polar(1.0, -phase[k])
                                   : Complex(0);
        turn += excess * std::conj(previous);
        previous = excess;
    }
    if (std::abs(turn) == 0)
        return 0;
    const double binTurn = 2.0 * std::numbers::pi / static_cast<double>(size);
    return std::llround(-std::arg(turn) / binTurn);
}

void appendNumber(std::string& text, double value, int decimals) {
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    text.append(buffer, end);
}

// The point at `hz`: the cross spectrum averaged over its share of the axis (`halfShare` either
// side, as a ratio), or over the nearest few bins where that share holds fewer. `meanReference`
// takes the reference's mean power per bin there.
ResponsePoint pointAt(double hz, double halfShare, double binHz, const std::vector<Complex>& x,
                      const std::vector<Complex>& y, double& meanReference) {
    const std::size_t top = x.size() - 1;
    auto low = static_cast<std::size_t>(std::ceil(hz / halfShare / binHz));
    auto high = static_cast<std::size_t>(std::floor(hz * halfShare / binHz));
    if (high < low || high - low + 1 < FewestBins) {
        const auto centre = static_cast<std::size_t>(std::llround(hz / binHz));
        low = centre >= FewestBins / 2 ? centre - FewestBins / 2 : 0;
        high = low + FewestBins - 1;
    }
    low = std::max<std::size_t>(low, 1);
    high = std::min(high, top);
    Complex cross = 0;
    double referencePower = 0;
    double devicePower = 0;
    for (std::size_t k = low; k <= high; ++k) {
        cross += y[k] * std::conj(x[k]);
        referencePower += std::norm(x[k]);
        devicePower += std::norm(y[k]);
    }
    meanReference = referencePower / static_cast<double>(high - low + 1);
    ResponsePoint point;
    point.frequencyHz = hz;
    point.magnitudeDb = -300.0;
    if (referencePower > 0) {
        const Complex h = cross / referencePower;
        if (std::abs(h) > 0)
            point.magnitudeDb = 20.0 * std::log10(std::abs(h));
        point.phaseDeg = std::arg(h) * 180.0 / std::numbers::pi;
        if (point.phaseDeg <= -180.0)
            point.phaseDeg += 360.0;
        point.coherence = devicePower > 0 ? std::norm(cross) / (referencePower * devicePower) : 0.0;
    }
    return point;
}

// The first and last bins from `first` to `last` where the reference holds the stimulus: within
// 40 dB of its strongest bin (a logarithmic sweep over three decades spans 30 dB). Nothing when
// the reference is silent there.
std::optional<std::pair<std::size_t, std::size_t>> stimulusBins(const std::vector<Complex>& x,
                                                                std::size_t first, std::size_t last) {
    double strongest = 0;
    for (std::size_t k = first; k <= last; ++k)
        strongest = std::max(strongest, std::norm(x[k]));
    if (strongest == 0)
        return std::nullopt;
    std::size_t lowest = last;
    std::size_t highest = first;
    for (std::size_t k = first; k <= last; ++k) {
        if (std::norm(x[k]) >= strongest * 1e-4) {
            lowest = std::min(lowest, k);
            highest = k;
        }
    }
    return std::pair(lowest, highest);
}

} // namespace

std::optional<FrequencyResponse> measureFrequencyResponse(std::span<const std::int16_t> device,
                                                          std::span<const std::int16_t> reference,
                                                          const ResponseSettings& settings) {
    if (device.size() != reference.size() || device.size() < 1024 || settings.rate <= 0 ||
        !(settings.fromHz > 0 && settings.toHz > settings.fromHz && settings.toHz <= settings.rate / 2) ||
        settings.pointsPerOctave < 1)
        return std::nullopt;
    std::size_t size = 1024;
    while (size < device.size())
        size *= 2;
    const FftConfig fft(size, false);
    const std::vector<Complex> x = spectrumOf(reference, size, fft);
    std::vector<Complex> y = spectrumOf(device, size, fft);
    const double binHz = settings.rate / static_cast<double>(size);
    const std::size_t last = std::min(static_cast<std::size_t>(std::floor(settings.toHz / binHz)), size / 2);
    const std::size_t first =
        std::clamp(static_cast<std::size_t>(std::ceil(settings.fromHz / binHz)), std::size_t{1}, last);
    const auto stimulus = stimulusBins(x, first, last);
    if (!stimulus)
        return std::nullopt;

    FrequencyResponse response;
    response.delayPairs = wholePairDelay(x, y, stimulus->first, stimulus->second, size, binHz);
    response.delaySeconds = static_cast<double>(response.delayPairs) / settings.rate;
    const double binTurn = 2.0 * std::numbers::pi / static_cast<double>(size);
    for (std::size_t k = 0; k < y.size(); ++k)
        y[k] *= std::polar(1.0, binTurn * static_cast<double>(k) * static_cast<double>(response.delayPairs));

    const double halfShare = std::exp2(0.5 / settings.pointsPerOctave);
    std::vector<double> meanReference;
    for (std::int32_t i = 0;; ++i) {
        const double hz = settings.fromHz * std::exp2(static_cast<double>(i) / settings.pointsPerOctave);
        if (hz > settings.toHz * (1 + 1e-9))
            break;
        response.points.push_back(pointAt(hz, halfShare, binHz, x, y, meanReference.emplace_back()));
    }
    // A point is trusted where the reference carried the stimulus (within 60 dB of its strongest
    // share) and the device followed it.
    const double strongestShare = *std::max_element(meanReference.begin(), meanReference.end());
    for (std::size_t i = 0; i < response.points.size(); ++i) {
        ResponsePoint& point = response.points[i];
        point.trusted =
            meanReference[i] >= strongestShare * 1e-6 && point.coherence >= settings.leastCoherence;
    }
    return response;
}

StimulusMatch matchStimulus(std::span<const std::int16_t> captured, std::span<const std::int16_t> stimulus) {
    if (captured.empty() || stimulus.empty())
        return {};
    double capturedEnergy = 0;
    for (const std::int16_t sample : captured)
        capturedEnergy += static_cast<double>(sample) * sample;
    double stimulusEnergy = 0;
    for (const std::int16_t sample : stimulus)
        stimulusEnergy += static_cast<double>(sample) * sample;
    if (capturedEnergy <= 0 || stimulusEnergy <= 0)
        return {};
    // Padded to hold both, so that no lag of the circular correlation wraps into another.
    std::size_t size = 1024;
    while (size < captured.size() + stimulus.size())
        size *= 2;
    const FftConfig forward(size, false);
    const FftConfig inverse(size, true);
    const std::vector<Complex> c = spectrumOf(captured, size, forward);
    const std::vector<Complex> x = spectrumOf(stimulus, size, forward);
    std::vector<kiss_fft_cpx> cross(c.size());
    for (std::size_t k = 0; k < c.size(); ++k) {
        const Complex product = c[k] * std::conj(x[k]);
        cross[k] = kiss_fft_cpx{static_cast<kiss_fft_scalar>(product.real()),
                                static_cast<kiss_fft_scalar>(product.imag())};
    }
    std::vector<kiss_fft_scalar> correlation(size);
    kiss_fftri(inverse.config, cross.data(), correlation.data());
    // Only lags at which the stimulus starts inside the capture: the capture runs before it.
    StimulusMatch match;
    double peak = 0;
    for (std::size_t lag = 0; lag < captured.size(); ++lag) {
        const double value = std::abs(static_cast<double>(correlation[lag]));
        if (value > peak) {
            peak = value;
            match.lag = static_cast<std::int64_t>(lag);
        }
    }
    // The inverse transform is not scaled.
    match.correlation =
        std::min(1.0, peak / static_cast<double>(size) / std::sqrt(capturedEnergy * stimulusEnergy));
    return match;
}

FrequencySpan widestUntrustedSpan(const FrequencyResponse& response, double fromHz, double toHz) {
    FrequencySpan widest;
    double lastTrusted = fromHz;
    bool edgeTrusted = false; // whether lastTrusted is a trusted point rather than the band's end
    const auto consider = [&widest](double from, double to) {
        if (FrequencySpan{from, to}.octaves() > widest.octaves())
            widest = FrequencySpan{from, to};
    };
    for (const ResponsePoint& point : response.points) {
        if (!point.trusted || point.frequencyHz < fromHz || point.frequencyHz > toHz)
            continue;
        // Between two trusted neighbours only the points between them are missing.
        consider(lastTrusted, point.frequencyHz);
        lastTrusted = point.frequencyHz;
        edgeTrusted = true;
    }
    consider(lastTrusted, toHz);
    if (!edgeTrusted)
        return FrequencySpan{fromHz, toHz};
    return widest;
}

std::string frequencyResponseCsv(const FrequencyResponse& response) {
    std::string text = "frequency_hz,magnitude_db,phase_deg\n";
    for (const ResponsePoint& point : response.points) {
        if (!point.trusted)
            continue;
        appendNumber(text, point.frequencyHz, 3);
        text += ',';
        appendNumber(text, point.magnitudeDb, 4);
        text += ',';
        appendNumber(text, point.phaseDeg, 3);
        text += '\n';
    }
    return text;
}

} // namespace scope
