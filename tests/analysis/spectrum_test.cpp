/*
 * Checks Spectrum against signals whose frequency and level are known from their formulas. Most
 * tests follow one path: construct with a size and window, add one or more runs of samples, then
 * read highestPeak or levelsDbfs. The peak cases cover the window types and sizes with tones on
 * and between bins; the rest cover silence, DC, clipping, noise, averaging, clearing, and runs
 * shorter or longer than the transform. The sample rate is not given to the constructor but to
 * highestPeak, so it has to match the Rate the samples were generated at.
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

#include "analysis/spectrum.h"
#include "generated_signal.h"

namespace scope {
namespace {

constexpr double Rate = 44100.0;

std::vector<std::int16_t> generate(std::size_t count, const std::function<double(double)>& signal) {
    return test::generate(count, Rate, signal);
}

double sine(double amplitude, double hz, double t) {
    return test::sine(amplitude, hz, t, 0.7);
}

// Levels refer to a sine's peak amplitude, not its RMS: 32768 is 0 dBFS and 16384 is -6.02 dBFS.
double dbfs(double amplitude) {
    return 20 * std::log10(amplitude / 32768.0);
}

struct PeakCase {
    const char* name;
    SpectrumWindow window;
    std::int32_t size;
    double hz;             // of the strongest tone
    double levelDbfs;      // its level
    double hzTolerance;    // relative
    double levelTolerance; // dB
    std::function<double(double)> signal;
};

class SpectrumPeakTest : public ::testing::TestWithParam<PeakCase> {};

TEST_P(SpectrumPeakTest, FindsTheToneBetweenTheBins) {
    const PeakCase& c = GetParam();
    Spectrum spectrum(c.size, c.window);
    // Exactly one run of the transform's size, so neither the short-run nor the long-run handling
    // comes into play here.
    spectrum.add(generate(static_cast<std::size_t>(c.size), c.signal));
    const auto peak = spectrum.highestPeak(Rate);
    ASSERT_TRUE(peak.has_value());
    // At 1000 Hz a tolerance of 1e-4 is 0.1 Hz, about a fiftieth of a bin at 8192 points.
    EXPECT_NEAR(peak->frequencyHz, c.hz, c.hz * c.hzTolerance);
    EXPECT_NEAR(peak->levelDbfs, c.levelDbfs, c.levelTolerance);
}

// Fixed seed, drawn from by HannNoisySine alone, so its noise does not depend on which other cases
// run.
std::mt19937 noiseSource(5);
std::normal_distribution<double> unitNoise(0.0, 1.0);

// Bins are 44100 / 8192 = 5.38 Hz wide at 8192 points: 1000 Hz lies 0.76 of a bin past bin 185,
// 1234.567 Hz 0.35 past bin 229, so the interpolation, not the bin, gives the frequency.
INSTANTIATE_TEST_SUITE_P(
    Signals, SpectrumPeakTest,
    ::testing::Values(PeakCase{"HannSine", SpectrumWindow::Hann, 8192, 1000.0, dbfs(16384), 1e-4, 0.01,
                               [](double t) { return sine(16384, 1000.0, t); }},
                      PeakCase{"HannOddSine", SpectrumWindow::Hann, 8192, 1234.567, dbfs(3000), 1e-4, 0.01,
                               [](double t) { return sine(3000, 1234.567, t); }},
                      PeakCase{"HannSineOnABin", SpectrumWindow::Hann, 8192, 185 * Rate / 8192, dbfs(16384),
                               1e-4, 0.01, [](double t) { return sine(16384, 185 * Rate / 8192, t); }},
                      PeakCase{"HannFullScaleSine", SpectrumWindow::Hann, 4096, 440.0, 0.0, 1e-4, 0.01,
                               [](double t) { return 32768 * std::sin(2 * std::numbers::pi * 440.0 * t); }},
                      PeakCase{"HannSineWithOffset", SpectrumWindow::Hann, 8192, 250.0, dbfs(8000), 1e-4,
                               0.01, [](double t) { return 6000 + sine(8000, 250.0, t); }},
                      PeakCase{"HannLargestSize", SpectrumWindow::Hann, 65536, 50.0, dbfs(10000), 1e-4, 0.01,
                               [](double t) { return sine(10000, 50.0, t); }},
                      PeakCase{"HannSmallestSize", SpectrumWindow::Hann, 1024, 3000.0, dbfs(10000), 1e-4,
                               0.01, [](double t) { return sine(10000, 3000.0, t); }},
                      // A square wave of amplitude A has its fundamental at 4A/π.
                      PeakCase{"HannSquare", SpectrumWindow::Hann, 8192, 450.0,
                               dbfs(4 * 10000 / std::numbers::pi), 1e-3, 0.05,
                               [](double t) {
                                   // The phase of 0.1 keeps the first sample off the edge of the
                                   // square, where rounding in the sine could decide its sign.
                                   return std::sin(2 * std::numbers::pi * 450.0 * t + 0.1) >= 0 ? 10000
                                                                                                : -10000;
                               }},
                      PeakCase{"HannNoisySine", SpectrumWindow::Hann, 8192, 700.0, dbfs(10000), 1e-3, 0.05,
                               [](double t) { return sine(10000, 700.0, t) + 100 * unitNoise(noiseSource); }},
                      PeakCase{"FlatTopSine", SpectrumWindow::FlatTop, 8192, 1000.0, dbfs(16384), 1e-3, 0.01,
                               [](double t) { return sine(16384, 1000.0, t); }},
                      PeakCase{"RectangularSine", SpectrumWindow::Rectangular, 8192, 1000.0, dbfs(16384),
                               1e-3, 0.5, [](double t) { return sine(16384, 1000.0, t); }}),
    [](const ::testing::TestParamInfo<PeakCase>& info) { return std::string(info.param.name); });

TEST(Spectrum, SilenceHasNoPeakAndEveryBinAtTheFloor) {
    Spectrum spectrum(1024, SpectrumWindow::Hann);
    spectrum.add(std::vector<std::int16_t>(1024, 0));
    EXPECT_FALSE(spectrum.highestPeak(Rate).has_value());
    // A bin without power would be minus infinity in decibels; the level is expected to stop at
    // exactly FloorDbfs instead.
    for (const double level : spectrum.levelsDbfs())
        EXPECT_EQ(level, Spectrum::FloorDbfs);
}

TEST(Spectrum, DirectCurrentIsTheDcBinAtItsLevelAndNoPeak) {
    Spectrum spectrum(2048, SpectrumWindow::Hann);
    spectrum.add(std::vector<std::int16_t>(2048, -8192));
    const std::vector<double> levels = spectrum.levelsDbfs();
    // The sign is lost in the level, so -8192 reads as 8192, or -12.04 dBFS. A sine's amplitude is
    // shared between a positive and a negative frequency but a constant's is not, so bin 0 needs
    // half the scale factor of the bins between it and half the rate.
    EXPECT_NEAR(levels[0], dbfs(8192), 1e-4);
    // The main lobe of a Hann window ends two bins from its centre, so bin 3 lies outside what the
    // constant spreads into.
    EXPECT_LT(levels[3], -100.0);
    EXPECT_FALSE(spectrum.highestPeak(Rate).has_value());
}

TEST(Spectrum, NoPeakBeforeAnythingIsAdded) {
    Spectrum spectrum(1024, SpectrumWindow::Hann);
    EXPECT_FALSE(spectrum.highestPeak(Rate).has_value());
    EXPECT_EQ(spectrum.runsAdded(), 0);
}

TEST(Spectrum, ClippedFullScaleSquareReadsItsFundamental) {
    Spectrum spectrum(8192, SpectrumWindow::Hann);
    // The amplitude of 40000 is over full scale on purpose: test::generate clamps it to the 16-bit
    // range, which flattens the tops.
    spectrum.add(generate(8192, [](double t) { return 40000 * std::sin(2 * std::numbers::pi * 300.0 * t); }));
    const auto peak = spectrum.highestPeak(Rate);
    ASSERT_TRUE(peak.has_value());
    EXPECT_NEAR(peak->frequencyHz, 300.0, 0.3);
    // The clipped sine is between a full-scale sine (0 dBFS) and a full-scale square (+2.1 dBFS).
    EXPECT_GT(peak->levelDbfs, 0.0);
    // A full-scale square's fundamental is 4/π of full scale, or 2.1 dB, so levels above 0 dBFS
    // are valid and must not be cut off.
    EXPECT_LT(peak->levelDbfs, 2.1);
}

TEST(Spectrum, WhiteNoiseIsFlatAtItsLevelPerBin) {
    // Noise of RMS σ gives each bin a mean squared amplitude of 4σ²·Σw²/(Σw)², and the Hann
    // window's Σw = N/2 and Σw² = 3N/8 make that 6σ²/N.
    const double sigma = 1000;
    Spectrum spectrum(4096, SpectrumWindow::Hann);
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0.0, sigma);
    // The generator runs on from one run to the next, so the 64 runs differ and averaging them
    // evens out the scatter of the single bins.
    for (int run = 0; run < 64; ++run)
        spectrum.add(generate(4096, [&](double) { return noise(random); }));
    const std::vector<double> levels = spectrum.levelsDbfs();
    double meanPower = 0;
    // Powers are averaged, not decibels, whose mean would come out too low for noise. Ten bins are
    // left out at each end, away from DC and half the rate, and the divisor below counts the same
    // 20.
    for (std::size_t k = 10; k < levels.size() - 10; ++k)
        meanPower += std::pow(10.0, levels[k] / 10);
    meanPower /= static_cast<double>(levels.size() - 20);
    // 6 · 1000² / 4096 is about 1465 squared sample units, which against full scale squared is
    // about -58.65 dB.
    const double expected = 6 * sigma * sigma / 4096 / (32768.0 * 32768.0);
    EXPECT_NEAR(10 * std::log10(meanPower), 10 * std::log10(expected), 0.2);
}

TEST(Spectrum, AveragingOverRunsIsTheMeanPowerAndALimitFollowsTheLatest) {
    const auto loud = generate(1024, [](double t) { return sine(20000, 1000.0, t); });
    const auto quiet = generate(1024, [](double t) { return sine(2000, 1000.0, t); });
    Spectrum unbounded(1024, SpectrumWindow::Hann);
    unbounded.add(loud);
    unbounded.add(quiet);
    const auto mean = unbounded.highestPeak(Rate);
    ASSERT_TRUE(mean.has_value());
    // The mean power of the two runs is that of an amplitude of about 14213, or -7.26 dBFS.
    // Averaging their decibels, -4.29 and -24.29, would give -14.29 instead.
    EXPECT_NEAR(mean->levelDbfs, dbfs(std::sqrt((20000.0 * 20000 + 2000.0 * 2000) / 2)), 0.05);

    Spectrum latest(1024, SpectrumWindow::Hann);
    // The loud run has 100 times the power of a quiet one. Without a limit the mean over all 31
    // runs would still stand 6.2 dB above the quiet tone, far outside the 0.05 dB allowed.
    latest.setAveragedRuns(2);
    latest.add(loud);
    for (int run = 0; run < 30; ++run)
        latest.add(quiet);
    const auto followed = latest.highestPeak(Rate);
    ASSERT_TRUE(followed.has_value());
    EXPECT_NEAR(followed->levelDbfs, dbfs(2000), 0.05);

    // Clearing has to drop the accumulated power along with the count, or the old peak would still
    // be found.
    latest.clear();
    EXPECT_EQ(latest.runsAdded(), 0);
    EXPECT_FALSE(latest.highestPeak(Rate).has_value());
}

TEST(Spectrum, AShortRunIsWindowedOverItsOwnLengthAndReadsTheSameTone) {
    Spectrum spectrum(8192, SpectrumWindow::Hann);
    // 3000 samples leave the rest of the 8192 points without signal. A window laid over all 8192
    // would be cut off abruptly at the end of the run, and scaling by its full sum would read the
    // tone too low.
    spectrum.add(generate(3000, [](double t) { return sine(12000, 2000.0, t); }));
    const auto peak = spectrum.highestPeak(Rate);
    ASSERT_TRUE(peak.has_value());
    EXPECT_NEAR(peak->frequencyHz, 2000.0, 2000.0 * 1e-3);
    EXPECT_NEAR(peak->levelDbfs, dbfs(12000), 0.1);
}

TEST(Spectrum, ALongRunIsTakenFromItsEnd) {
    // The 500 Hz part is four times as long as the 5000 Hz tail and just as loud, so a spectrum
    // taken from the start of the run would peak at 500 Hz. The tail fills the 1024 points
    // exactly.
    auto samples = generate(4096, [](double t) { return sine(12000, 500.0, t); });
    const auto tail = generate(1024, [](double t) { return sine(12000, 5000.0, t); });
    samples.insert(samples.end(), tail.begin(), tail.end());
    Spectrum spectrum(1024, SpectrumWindow::Hann);
    spectrum.add(samples);
    const auto peak = spectrum.highestPeak(Rate);
    ASSERT_TRUE(peak.has_value());
    EXPECT_NEAR(peak->frequencyHz, 5000.0, 5.0);
}

} // namespace
} // namespace scope
