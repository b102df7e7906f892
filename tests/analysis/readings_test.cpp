/*
 * Checks measureChannel on signals whose frequency and levels are known beforehand, and the
 * conversion of levels to percent and dBFS. The frequency cases synthesise one second of signal at
 * Rate and compare the reading within a relative tolerance, while the level tests use short
 * hand-written runs whose results can be worked out exactly. Runs with no repeating signal, or too
 * little of it, must give no frequency rather than a wrong one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "analysis/readings.h"
#include "generated_signal.h"

namespace scope {
namespace {

constexpr double Rate = 48000.0;

std::vector<std::int16_t> generate(std::size_t count, const std::function<double(double)>& signal) {
    return test::generate(count, Rate, signal);
}

// The phase of 0.3 radians keeps a run from starting on a zero crossing.
double sine(double amplitude, double hz, double t) {
    return test::sine(amplitude, hz, t, 0.3);
}

struct FrequencyCase {
    const char* name;
    double hz;
    double tolerance; // relative
    std::function<double(double)> signal;
};

class FrequencyReading : public ::testing::TestWithParam<FrequencyCase> {};

// One second of each: at least 20 periods of every frequency here.
TEST_P(FrequencyReading, IsWithinItsTolerance) {
    const FrequencyCase& c = GetParam();
    const ChannelReadings readings = measureChannel(generate(48000, c.signal), Rate);
    ASSERT_TRUE(readings.frequencyHz.has_value());
    // The tolerance scales with the frequency: 1e-4 allows 0.1 Hz at 1000 Hz but only 0.002 Hz at
    // 20 Hz.
    EXPECT_NEAR(*readings.frequencyHz, c.hz, c.hz * c.tolerance);
    ASSERT_TRUE(readings.periodSeconds.has_value());
    EXPECT_NEAR(*readings.periodSeconds * *readings.frequencyHz, 1.0, 1e-12);
}

// The seed is fixed, and only the noisy sine draws from this generator, one value per sample. A
// second case drawing from it would get noise that depends on which cases ran before.
std::mt19937 noiseSource(11);
std::normal_distribution<double> unitNoise(0.0, 1.0);

INSTANTIATE_TEST_SUITE_P(
    Signals, FrequencyReading,
    ::testing::Values(
        FrequencyCase{"Sine1kHz", 1000.0, 1e-4, [](double t) { return sine(20000, 1000.0, t); }},
        FrequencyCase{"Sine20Hz", 20.0, 1e-4, [](double t) { return sine(20000, 20.0, t); }},
        FrequencyCase{"SineOddFrequency", 1234.567, 1e-4, [](double t) { return sine(3000, 1234.567, t); }},
        FrequencyCase{"SineWithOffset", 440.0, 1e-4, [](double t) { return 5000 + sine(8000, 440.0, t); }},
        FrequencyCase{"Square", 450.0, 1e-3,
                      [](double t) { return std::fmod(t * 450.0, 1.0) < 0.5 ? 15000.0 : -15000.0; }},
        FrequencyCase{"SineWithOnePercentNoise", 997.0, 1e-3,
                      [](double t) { return sine(20000, 997.0, t) + 200.0 * unitNoise(noiseSource); }}),
    [](const ::testing::TestParamInfo<FrequencyCase>& info) { return std::string(info.param.name); });

TEST(Readings, LevelsAreExactForThePairsMeasured) {
    const std::vector<std::int16_t> samples = {-32768, 32767, 0, 100, -100, 7};
    const ChannelReadings readings = measureChannel(samples, Rate);
    EXPECT_EQ(readings.minimum, -32768);
    EXPECT_EQ(readings.maximum, 32767);
    // The full span of 65535 does not fit in 16 bits signed, so the difference has to be taken in
    // a wider type.
    EXPECT_EQ(readings.peakToPeak, 65535);
    // The 100 and -100 cancel, which leaves 6 / 6 = 1; in the squares below both count, and 49 is
    // the 7 squared.
    EXPECT_DOUBLE_EQ(readings.mean, (-32768.0 + 32767.0 + 7.0) / 6.0);
    const double squares = 32768.0 * 32768.0 + 32767.0 * 32767.0 + 2 * 100.0 * 100.0 + 49.0;
    EXPECT_DOUBLE_EQ(readings.rms, std::sqrt(squares / 6.0));
}

TEST(Readings, NoFrequencyWithoutTwoWholePeriods) {
    // Silence, a DC level, full-scale clipping held, one period and a half, nothing at all.
    const std::vector<std::vector<std::int16_t>> runs = {
        std::vector<std::int16_t>(48000, 0),
        std::vector<std::int16_t>(48000, 1234),
        std::vector<std::int16_t>(48000, 32767),
        generate(48, [](double t) { return sine(20000, 1500.0, t); }),
        {}};
    for (const auto& run : runs) {
        const ChannelReadings readings = measureChannel(run, Rate);
        EXPECT_FALSE(readings.frequencyHz.has_value()) << run.size();
        EXPECT_FALSE(readings.periodSeconds.has_value()) << run.size();
    }
    // For a constant level the mean and the RMS are the same, so no offset may be taken out before
    // the RMS is formed.
    const ChannelReadings dc = measureChannel(runs[1], Rate);
    EXPECT_DOUBLE_EQ(dc.mean, 1234.0);
    EXPECT_DOUBLE_EQ(dc.rms, 1234.0);
    EXPECT_EQ(dc.peakToPeak, 0);
}

TEST(Readings, FullScaleLevels) {
    EXPECT_DOUBLE_EQ(levelPercent(32768.0), 100.0);
    // The percentage keeps the sign of the level.
    EXPECT_DOUBLE_EQ(levelPercent(-16384.0), -50.0);
    EXPECT_DOUBLE_EQ(levelDbfs(32768.0), 0.0);
    // Half of full scale is 20 log10(0.5) = -6.0206 dB.
    EXPECT_NEAR(levelDbfs(16384.0), -6.0206, 1e-4);
    EXPECT_TRUE(std::isinf(levelDbfs(0.0)));
}

} // namespace
} // namespace scope
