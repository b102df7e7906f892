/*
 * Checks the settings of an exponential sine sweep and renders it as 16-bit samples between two
 * equal stretches of silence; makeLogSweep repeats none of the checks, so callers run
 * logSweepProblem first.
 */
#include "response/log_sweep.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace scope {

LogSweepProblem logSweepProblem(const LogSweepSettings& s) {
    // The tests are written as negated ranges so that a NaN, which fails every one of these
    // comparisons, is refused too.
    if (!(s.rate >= 8000 && s.rate <= 768000))
        return LogSweepProblem::Rate;
    if (!(s.fromHz > 0 && s.toHz > s.fromHz && s.toHz < s.rate / 2))
        return LogSweepProblem::Range;
    if (!(s.seconds >= 0.1 && s.seconds <= 60))
        return LogSweepProblem::Duration;
    if (!(s.levelDbfs >= -60 && s.levelDbfs <= 0))
        return LogSweepProblem::Level;
    if (!(s.silenceSeconds >= 0 && s.silenceSeconds <= 10))
        return LogSweepProblem::Silence;
    return LogSweepProblem::None;
}

std::vector<std::int16_t> makeLogSweep(const LogSweepSettings& s) {
    const auto silence = static_cast<std::size_t>(std::llround(s.silenceSeconds * s.rate));
    const auto length = static_cast<std::size_t>(std::llround(s.seconds * s.rate));
    std::vector<std::int16_t> samples(silence + length + silence, 0);
    // At -6 dBFS this is 32767 · 0.501, about 16422; 0 dBFS gives exactly full scale, so the
    // rounding below cannot overflow 16 bits.
    const double amplitude = 32767.0 * std::pow(10.0, s.levelDbfs / 20.0);
    // The phase of an exponential sweep: 2π·f1·L·(e^(t/L) - 1), with L = T / ln(f2 / f1).
    const double growth = s.seconds / std::log(s.toHz / s.fromHz);
    // The fades span a few periods of each end's frequency, and at most a tenth of the sweep.
    const double fadeIn = std::min(3.0 / s.fromHz, 0.1 * s.seconds);
    // For the default 20 Hz to 20 kHz in 3 s the fade in takes 0.15 s; at the upper end 3 / 20000
    // s is shorter than the 2 ms floor, so the floor applies.
    const double fadeOut = std::min(std::max(3.0 / s.toHz, 0.002), 0.1 * s.seconds);
    for (std::size_t n = 0; n < length; ++n) {
        const double t = static_cast<double>(n) / s.rate;
        const double phase = 2.0 * std::numbers::pi * s.fromHz * growth * std::expm1(t / growth);
        double gain = 1.0;
        if (t < fadeIn)
            gain = 0.5 - 0.5 * std::cos(std::numbers::pi * t / fadeIn);
        else if (s.seconds - t < fadeOut)
            gain = 0.5 - 0.5 * std::cos(std::numbers::pi * (s.seconds - t) / fadeOut);
        samples[silence + n] = static_cast<std::int16_t>(std::nearbyint(amplitude * gain * std::sin(phase)));
    }
    return samples;
}

} // namespace scope
