#include "analysis/readings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace scope {

namespace {

constexpr double FullScale = 32768.0;

// The times, in samples from the first, at which the signal rises through `level`. A rise counts
// only after the signal has been below level - hysteresis, so that noise around the level makes
// one crossing, not many; its time is interpolated between the two samples around the level.
struct Crossings {
    int count = 0;
    double first = 0;
    double last = 0;
};

Crossings risingCrossings(std::span<const std::int16_t> samples, double level, double hysteresis) {
    Crossings found;
    bool armed = false;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const double before = samples[i - 1];
        const double now = samples[i];
        if (before < level - hysteresis)
            armed = true;
        if (armed && before < level && now >= level) {
            const double time = static_cast<double>(i - 1) + (level - before) / (now - before);
            if (found.count == 0)
                found.first = time;
            found.last = time;
            ++found.count;
            armed = false;
        }
    }
    return found;
}

} // namespace

ChannelReadings measureChannel(std::span<const std::int16_t> samples, double rate) {
    ChannelReadings readings;
    if (samples.empty())
        return readings;
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    readings.minimum = *low;
    readings.maximum = *high;
    readings.peakToPeak = std::int32_t{*high} - std::int32_t{*low};
    // Sums of 16-bit samples and their squares are exact in 64 bits for any run the program holds.
    std::int64_t sum = 0;
    std::uint64_t squares = 0;
    for (const std::int16_t sample : samples) {
        sum += sample;
        squares += static_cast<std::uint64_t>(std::int64_t{sample} * sample);
    }
    const auto count = static_cast<double>(samples.size());
    readings.mean = static_cast<double>(sum) / count;
    readings.rms = std::sqrt(static_cast<double>(squares) / count);

    // A tenth of the half swing keeps noise of a few per cent from counting as crossings.
    const double hysteresis = std::max(0.5, 0.1 * readings.peakToPeak / 2.0);
    const Crossings crossings = risingCrossings(samples, readings.mean, hysteresis);
    if (crossings.count >= 3 && rate > 0 && crossings.last > crossings.first) {
        const double periodSamples = (crossings.last - crossings.first) / (crossings.count - 1);
        readings.periodSeconds = periodSamples / rate;
        readings.frequencyHz = rate / periodSamples;
    }
    return readings;
}

double levelPercent(double level) {
    return 100.0 * level / FullScale;
}

double levelDbfs(double level) {
    if (level <= 0)
        return -std::numeric_limits<double>::infinity();
    return 20.0 * std::log10(level / FullScale);
}

} // namespace scope
