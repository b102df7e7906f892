/*
 * Checks the generated sweep from its samples alone: length, silence at both ends, peak level,
 * fades, and a frequency that rises exponentially. The frequency is recovered from the times of
 * upward zero crossings, so the test does not repeat the generator's phase formula. A second test
 * changes one setting at a time and expects the matching problem to be named.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "response/log_sweep.h"

namespace scope {
namespace {

// The rises through zero of the sweep, in seconds from its start, where the line between two
// samples crosses zero.
std::vector<double> risesOf(const std::vector<std::int16_t>& samples, const LogSweepSettings& s) {
    // Has to round as the generator does, or the times would be counted from the wrong sample.
    const auto silence = static_cast<std::size_t>(std::llround(s.silenceSeconds * s.rate));
    std::vector<double> rises;
    // Starts one sample into the sweep because each step looks at the one before. Adding the
    // silence to n, rather than subtracting it from the size, keeps the unsigned arithmetic from
    // wrapping on a short input.
    for (std::size_t n = silence + 1; n + silence < samples.size(); ++n) {
        // Zero counts as risen, so a crossing that lands exactly on a sample is found once. The
        // difference used below is always positive, since the earlier sample is negative and this
        // one is not.
        if (samples[n - 1] < 0 && samples[n] >= 0) {
            // Straight-line interpolation: from -100 to 300 the crossing lies 300 / 400 = 0.75 of
            // a sample before n. Whole samples would be too coarse for the tolerance of 0.5 % at
            // high frequencies, where a period is only a few samples long.
            const double at = static_cast<double>(n - silence) -
                              samples[n] / static_cast<double>(samples[n] - samples[n - 1]);
            rises.push_back(at / s.rate);
        }
    }
    return rises;
}

TEST(LogSweepTest, RisesExponentiallyBetweenSilences) {
    for (const LogSweepSettings& s :
         {LogSweepSettings{48000, 20, 20000, 2, -6, 0.25}, LogSweepSettings{44100, 100, 10000, 1, -20, 0.1},
          LogSweepSettings{192000, 10, 90000, 0.5, 0, 0}}) {
        const std::vector<std::int16_t> samples = makeLogSweep(s);
        const auto silence = static_cast<std::size_t>(std::llround(s.silenceSeconds * s.rate));
        const auto length = static_cast<std::size_t>(std::llround(s.seconds * s.rate));
        // For the first settings, 96000 samples of sweep and two silences of 12000 make 120000.
        // The third has no silence, so its two silence checks look at empty ranges.
        ASSERT_EQ(samples.size(), length + 2 * silence);
        EXPECT_TRUE(std::all_of(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(silence),
                                [](std::int16_t v) { return v == 0; }));
        EXPECT_TRUE(std::all_of(samples.end() - static_cast<std::ptrdiff_t>(silence), samples.end(),
                                [](std::int16_t v) { return v == 0; }));
        // Level is relative to 32767: -6 dB gives a peak of about 16422. The peak is searched by
        // absolute value, as it may be a negative sample.
        const double amplitude = 32767 * std::pow(10.0, s.levelDbfs / 20);
        const auto peak = std::abs(*std::max_element(
            samples.begin(), samples.end(), [](auto a, auto b) { return std::abs(a) < std::abs(b); }));
        EXPECT_NEAR(peak, amplitude, 1.0);
        // Every octave takes the same time: a period that ends at a quarter, half or three
        // quarters of the way has the frequency that far up the logarithmic scale at its middle.
        const std::vector<double> rises = risesOf(samples, s);
        for (const double part : {0.25, 0.5, 0.75}) {
            const auto next = std::lower_bound(rises.begin(), rises.end(), part * s.seconds);
            // Both ends are excluded because the period is taken between this rise and the one
            // before it.
            ASSERT_TRUE(next != rises.begin() && next != rises.end());
            const double middle = (*next + *(next - 1)) / 2;
            // Halfway through a sweep from 20 to 20000 Hz the frequency is 20 * sqrt(1000), about
            // 632 Hz, and not the arithmetic middle.
            const double expected = s.fromHz * std::pow(s.toHz / s.fromHz, middle / s.seconds);
            EXPECT_NEAR(1 / (*next - *(next - 1)), expected, expected * 0.005) << s.rate << " " << part;
        }
        // The ends fade: the first and last samples of the sweep are near zero.
        EXPECT_LT(std::abs(samples[silence]), amplitude * 0.01);
        EXPECT_LT(std::abs(samples[silence + length - 1]), amplitude * 0.05);
    }
}

TEST(LogSweepTest, TellsWhatIsWrongWithTheSettings) {
    struct Case {
        LogSweepSettings settings;
        LogSweepProblem problem;
    };
    const LogSweepSettings good;
    // Copies the valid defaults and changes a single field, so the expected problem can be traced
    // to that field.
    auto with = [&](auto change) {
        LogSweepSettings s = good;
        change(s);
        return s;
    };
    for (const Case& c : {
             // The defaults themselves must pass, otherwise the cases below would not show that
             // their one change is what was refused.
             Case{good, LogSweepProblem::None},
             Case{with([](auto& s) { s.rate = 4000; }), LogSweepProblem::Rate},
             Case{with([](auto& s) { s.fromHz = 0; }), LogSweepProblem::Range},
             Case{with([](auto& s) { s.toHz = 10; }), LogSweepProblem::Range},
             Case{with([](auto& s) { s.toHz = 24000; }), LogSweepProblem::Range},
             Case{with([](auto& s) { s.seconds = 0.05; }), LogSweepProblem::Duration},
             Case{with([](auto& s) { s.seconds = 61; }), LogSweepProblem::Duration},
             Case{with([](auto& s) { s.levelDbfs = 1; }), LogSweepProblem::Level},
             Case{with([](auto& s) { s.levelDbfs = -61; }), LogSweepProblem::Level},
             Case{with([](auto& s) { s.silenceSeconds = -1; }), LogSweepProblem::Silence},
         })
        EXPECT_EQ(logSweepProblem(c.settings), c.problem);
}

} // namespace
} // namespace scope
