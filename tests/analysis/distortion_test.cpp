#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "analysis/distortion.h"
#include "generated_signal.h"

namespace scope {
namespace {

struct Harmonic {
    int order;
    double ratio; // of the fundamental's amplitude
    double phase; // radians
};

struct DistortionCase {
    const char* name;
    double rate;
    std::size_t count;
    double hz;
    double amplitude; // sample units
    double dc;
    std::vector<Harmonic> harmonics;
    double noiseRms; // of added white noise, sample units
};

// The sine with its harmonics and noise, rounded to 16 bits: the rounding adds noise of
// 1/12 squared sample units.
std::vector<std::int16_t> generate(const DistortionCase& c) {
    std::mt19937 source(11);
    std::normal_distribution<double> noise(0.0, c.noiseRms);
    return test::generate(c.count, c.rate, [&](double t) {
        double value = c.dc + test::sine(c.amplitude, c.hz, t, 0.3);
        for (const Harmonic& h : c.harmonics)
            value += test::sine(c.amplitude * h.ratio, c.hz * h.order, t, h.phase);
        return value + (c.noiseRms > 0 ? noise(source) : 0.0);
    });
}

class DistortionTest : public ::testing::TestWithParam<DistortionCase> {};

TEST_P(DistortionTest, ReadsTheHarmonicsAndTheNoiseThatWereMixedIn) {
    const DistortionCase& c = GetParam();
    const auto readings = measureDistortion(generate(c), c.rate);
    ASSERT_TRUE(readings.has_value());

    double harmonicSquares = 0;
    for (const Harmonic& h : c.harmonics)
        harmonicSquares += h.ratio * h.ratio;
    const double thd = std::sqrt(harmonicSquares);
    const double noiseSquares = c.noiseRms * c.noiseRms + 1.0 / 12.0;
    const double fundamentalSquares = c.amplitude * c.amplitude / 2;
    // Everything but the fundamental against it, as RMS values.
    const double thdNoise = std::sqrt(harmonicSquares + noiseSquares / fundamentalSquares);
    const double snrDb = 10 * std::log10(fundamentalSquares / noiseSquares);

    EXPECT_NEAR(readings->fundamentalHz, c.hz, c.hz * 1e-6);
    EXPECT_NEAR(readings->fundamentalAmplitude, c.amplitude, c.amplitude * 1e-4);
    EXPECT_NEAR(readings->dcLevel, c.dc, 0.05);
    EXPECT_NEAR(readings->thdPercent(), 100 * thd, 0.01);
    if (thd > 0) {
        EXPECT_NEAR(readings->thdDb(), 20 * std::log10(thd), 0.05);
    }
    EXPECT_NEAR(readings->thdNoiseRatio, thdNoise, thdNoise * 0.02);
    EXPECT_NEAR(readings->sinadDb(), -20 * std::log10(thdNoise), 0.2);
    EXPECT_NEAR(readings->snrDb(), snrDb, 0.3);
    for (const Harmonic& h : c.harmonics) {
        ASSERT_LT(static_cast<std::size_t>(h.order - 2), readings->harmonicAmplitudes.size());
        EXPECT_NEAR(readings->harmonicAmplitudes[static_cast<std::size_t>(h.order - 2)],
                    c.amplitude * h.ratio, 0.5);
    }
}

// Runs that are not whole periods, tones between bins, harmonics up to the tenth and up to half
// the rate (6 kHz at 48 kHz has only its second and third below it), DC and noise. Tones are
// not whole divisions of the rate, whose rounding would repeat with them and read as harmonics.
INSTANTIATE_TEST_SUITE_P(
    Sines, DistortionTest,
    ::testing::Values(
        DistortionCase{"OnePercentSecondAndATenthOfAPercentThird",
                       48000,
                       16384,
                       1000.7,
                       16384,
                       0,
                       {{2, 0.01, 0.4}, {3, 0.001, 1.1}},
                       0},
        DistortionCase{
            "BetweenBinsWithDc", 44100, 8192, 997, 20000, -300, {{2, 0.01, 2.0}, {3, 0.001, -0.5}}, 0},
        DistortionCase{
            "LowToneLongRun", 48000, 65536, 61.3, 12000, 40, {{5, 0.02, 0.0}, {10, 0.003, 1.0}}, 0},
        DistortionCase{
            "HighToneHasTwoHarmonicsBelowHalfTheRate", 48000, 4096, 6000.3, 10000, 0, {{3, 0.005, 0.2}}, 0},
        DistortionCase{"WithNoise", 48000, 32768, 1234.5, 16384, 0, {{2, 0.01, 0.4}, {3, 0.001, 1.1}}, 3.0},
        DistortionCase{"NoiseOnly", 96000, 16384, 440, 8000, 0, {}, 4.0},
        DistortionCase{"SmallSine", 48000, 16384, 3000, 300, 0, {{2, 0.05, 0.0}}, 0.5}),
    [](const ::testing::TestParamInfo<DistortionCase>& info) { return std::string(info.param.name); });

// A full-scale sine rounded to 16 bits holds nothing but its rounding: THD+N at the floor that
// rounding sets, 1/12 squared sample units against the sine's power.
TEST(DistortionFloorTest, ARoundedFullScaleSineReadsTheQuantisationFloor) {
    struct FloorCase {
        double rate;
        double hz;
        std::size_t count;
    };
    for (const FloorCase& c :
         {FloorCase{48000, 997, 65536}, FloorCase{44100, 1001.7, 32768}, FloorCase{192000, 15003, 65536}}) {
        const double amplitude = 32767;
        const auto samples =
            test::generate(c.count, c.rate, [&](double t) { return test::sine(amplitude, c.hz, t, 0.1); });
        const auto readings = measureDistortion(samples, c.rate);
        ASSERT_TRUE(readings.has_value()) << c.hz;
        const double floorDb = 20 * std::log10(std::sqrt(1.0 / 12.0) / (amplitude / std::numbers::sqrt2));
        EXPECT_NEAR(readings->thdNoiseDb(), floorDb, 0.5) << c.hz;
        EXPECT_LT(readings->thdNoiseDb(), -97.0) << c.hz;
        EXPECT_GT(readings->snrDb(), 97.0) << c.hz;
    }
}

TEST(DistortionTest, NothingToReadWithoutASine) {
    const std::vector<std::int16_t> silence(8192, 0);
    EXPECT_FALSE(measureDistortion(silence, 48000).has_value());
    const auto sine = test::generate(8192, 48000, [](double t) { return test::sine(10000, 1000, t, 0); });
    EXPECT_FALSE(measureDistortion(std::span(sine).first(DistortionMinimumSamples - 1), 48000).has_value());
    EXPECT_TRUE(measureDistortion(std::span(sine).first(DistortionMinimumSamples), 48000).has_value());
    // Less than two periods of 50 Hz at 48 kHz in 1024 samples.
    const auto slow = test::generate(1024, 48000, [](double t) { return test::sine(10000, 50, t, 0); });
    EXPECT_FALSE(measureDistortion(slow, 48000).has_value());
}

} // namespace
} // namespace scope
