#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

namespace scope::test {

// A second-order section, a0 = 1: y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2].
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    // The response at `hz` for samples taken at `rate`.
    std::complex<double> response(double hz, double rate) const {
        const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * hz / rate);
        return (b0 + b1 * z1 + b2 * z1 * z1) / (1.0 + a1 * z1 + a2 * z1 * z1);
    }

    // The samples through the section, rounded to 16 bits.
    std::vector<std::int16_t> apply(std::span<const std::int16_t> input) const {
        std::vector<std::int16_t> output(input.size());
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (std::size_t n = 0; n < input.size(); ++n) {
            const double x = input[n];
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            output[n] = static_cast<std::int16_t>(std::clamp(std::nearbyint(y), -32768.0, 32767.0));
        }
        return output;
    }
};

// The lowpass of the common cookbook formulas: corner `hz`, quality factor `q`.
inline Biquad lowpass(double hz, double q, double rate) {
    const double w0 = 2 * std::numbers::pi * hz / rate;
    const double alpha = std::sin(w0) / (2 * q);
    const double a0 = 1 + alpha;
    const double c = std::cos(w0);
    return Biquad{(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
}

// The lowpass whose peaking is given as a resonance in dB rather than a quality factor, as the
// test server's filter chain has it: 0 dB is the flattest (Butterworth) response, and g dB of
// resonance peaks the response by about g dB near the corner.
inline Biquad resonanceLowpass(double hz, double resonanceDb, double rate) {
    const double g = std::pow(10.0, resonanceDb / 20);
    const double d = std::sqrt((4 - std::sqrt(16 - 16 / (g * g))) / 2);
    const double theta = 2 * std::numbers::pi * hz / rate;
    const double sn = d * std::sin(theta) / 2;
    const double beta = (1 - sn) / (1 + sn) / 2;
    const double gamma = (0.5 + beta) * std::cos(theta);
    const double alpha = (0.5 + beta - gamma) / 4;
    return Biquad{2 * alpha, 4 * alpha, 2 * alpha, -2 * gamma, 2 * beta};
}

} // namespace scope::test
