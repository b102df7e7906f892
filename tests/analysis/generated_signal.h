#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace scope::test {

// `count` samples of signal(t), t in seconds at `rate` samples per second, rounded to the nearest
// 16-bit value and held to full scale, as a sound card would give them.
inline std::vector<std::int16_t> generate(std::size_t count, double rate,
                                          const std::function<double(double)>& signal) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double value = std::nearbyint(signal(static_cast<double>(i) / rate));
        samples[i] = static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
    }
    return samples;
}

// A sine of `amplitude` sample units at `hz`, starting at `phase` radians.
inline double sine(double amplitude, double hz, double t, double phase) {
    return amplitude * std::sin(2 * std::numbers::pi * hz * t + phase);
}

} // namespace scope::test
