#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

#include "../response/biquad.h"
#include "analysis/distortion.h"
#include "capture/sound_system.h"
#include "response_view/response_measurement.h"

namespace scope {
namespace {

// The test server's filter chain (PipeWire only): its left channel through a lowpass at 1000 Hz
// with 3 dB of resonance, its right channel straight, into a null sink at 48 kHz.
constexpr double ChainRate = 48000;
const test::Biquad ChainLowpass = test::resonanceLowpass(1000, 3, ChainRate);
const char* const ChainOutput = "Scope-lowpass-48000";
const char* const ChainInput = "Scope-chain-48000";

std::unique_ptr<SoundLibrary> openedLibrary() {
    auto library = makeSoundLibrary(SoundSystem::Pulse);
    EXPECT_TRUE(library->open());
    return library;
}

bool hasChain(SoundLibrary& library) {
    return findByName(library.outputs(), ChainOutput).has_value();
}

// The device's magnitude and phase where the formula is above -40 dB, from 20 Hz to 20 kHz, within
// 0.1 dB and 1 degree.
void expectFormula(const FrequencyResponse& response, const test::Biquad& formula) {
    int compared = 0;
    for (const ResponsePoint& point : response.points) {
        const std::complex<double> expected = formula.response(point.frequencyHz, ChainRate);
        const double expectedDb = 20 * std::log10(std::abs(expected));
        if (expectedDb < -40)
            continue;
        ++compared;
        EXPECT_TRUE(point.trusted) << point.frequencyHz;
        EXPECT_NEAR(point.magnitudeDb, expectedDb, 0.1) << point.frequencyHz;
        EXPECT_NEAR(std::remainder(point.phaseDeg - std::arg(expected) * 180 / std::numbers::pi, 360.0), 0.0,
                    1.0)
            << point.frequencyHz;
    }
    EXPECT_GT(compared, 200);
}

// Measures until a sweep comes through whole, three times at most. Under load PipeWire's graph
// now and then drops a cycle of the chain's monitor without a word to any client: the pairs
// before and after the gap then meet where the filter's memory did not, and the measurement
// marks the points that gap spoils as untrusted or reads a delay that neither path has. Such a
// run says nothing of the measurement, so it is done again; every run is printed.
ResponseOutcome measureUnbroken(SoundLibrary& library, const ResponseRequest& request,
                                const test::Biquad& formula) {
    const std::atomic<bool> cancel{false};
    ResponseOutcome outcome;
    for (int run = 1; run <= 3; ++run) {
        outcome = measureResponse(library, request, cancel);
        bool whole = outcome.failure == ResponseFailure::None && outcome.response.has_value();
        int untrusted = 0;
        if (whole) {
            for (const ResponsePoint& point : outcome.response->points)
                if (20 * std::log10(std::abs(formula.response(point.frequencyHz, ChainRate))) >= -40 &&
                    !point.trusted)
                    ++untrusted;
            whole = untrusted == 0 && outcome.response->delayPairs == 0;
        }
        std::printf("run %d: failure %d, delay %lld pairs, untrusted points %d\n", run,
                    static_cast<int>(outcome.failure),
                    static_cast<long long>(outcome.response ? outcome.response->delayPairs : 0), untrusted);
        if (whole)
            break;
    }
    return outcome;
}

// Before the sweep is compared with it, the formula itself is checked against the chain with
// steady sines: each tone's amplitude through the lowpass against the straight channel, read by
// a least-squares fit. A formula that took the chain's "Q" for a quality factor would put the
// resonance 6 dB higher.
TEST(ResponseSoundTest, TheChainsLowpassFollowsItsFormulaForSteadySines) {
    auto library = openedLibrary();
    if (!hasChain(*library))
        GTEST_SKIP() << "this server has no filter chain";
    library->selectOutput(*findByName(library->outputs(), ChainOutput));
    library->selectInput(*findByName(library->inputs(), ChainInput));
    const std::atomic<bool> cancel{false};
    for (const double hz : {200.0, 1000.0, 1300.0, 4000.0}) {
        std::vector<std::int16_t> tone(static_cast<std::size_t>(ChainRate / 2));
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<std::int16_t>(std::nearbyint(
                12000 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / ChainRate)));
        const CapturedRun run = captureWhilePlaying(*library, static_cast<int>(ChainRate), tone, cancel);
        ASSERT_EQ(run.failure, ResponseFailure::None) << hz;
        // The middle of the tone, away from where it starts and stops.
        auto middle = [](const std::vector<std::int16_t>& samples) {
            std::size_t loudest = 0;
            for (std::size_t i = 0; i < samples.size(); ++i)
                if (std::abs(samples[i]) > 1000)
                    loudest = i;
            const std::size_t from = loudest > 16384 + 4000 ? loudest - 16384 - 4000 : 0;
            return std::span<const std::int16_t>(samples).subspan(from, 16384);
        };
        const auto through = measureDistortion(middle(run.left), ChainRate);
        const auto straight = measureDistortion(middle(run.right), ChainRate);
        ASSERT_TRUE(through && straight) << hz;
        EXPECT_NEAR(straight->fundamentalHz, hz, hz * 1e-4);
        EXPECT_NEAR(20 * std::log10(through->fundamentalAmplitude / straight->fundamentalAmplitude),
                    20 * std::log10(std::abs(ChainLowpass.response(hz, ChainRate))), 0.05)
            << hz;
    }
}

TEST(ResponseSoundTest, ThroughTheChainsLowpassTheResponseIsTheFormulas) {
    auto library = openedLibrary();
    if (!hasChain(*library))
        GTEST_SKIP() << "this server has no filter chain";
    ResponseRequest request;
    request.input = ChainInput;
    request.output = ChainOutput;
    request.sweep.rate = ChainRate;
    request.sweep.seconds = 3;
    const ResponseOutcome outcome = measureUnbroken(*library, request, ChainLowpass);
    ASSERT_EQ(outcome.failure, ResponseFailure::None) << outcome.libraryText;
    ASSERT_TRUE(outcome.response.has_value());
    EXPECT_EQ(outcome.response->delayPairs, 0);
    expectFormula(*outcome.response, ChainLowpass);
}

// Both channels of a plain null sink: the path is the same for both, so the response is flat.
TEST(ResponseSoundTest, AStraightPathIsFlat) {
    auto library = openedLibrary();
    ResponseRequest request;
    request.input = "Scope-48000";
    request.output = "Scope-48000";
    request.sweep.rate = 48000;
    request.sweep.seconds = 2;
    const ResponseOutcome outcome = measureUnbroken(*library, request, test::Biquad{});
    ASSERT_EQ(outcome.failure, ResponseFailure::None) << outcome.libraryText;
    ASSERT_TRUE(outcome.response.has_value());
    EXPECT_EQ(outcome.response->delayPairs, 0);
    for (const ResponsePoint& point : outcome.response->points) {
        EXPECT_TRUE(point.trusted) << point.frequencyHz;
        EXPECT_NEAR(point.magnitudeDb, 0.0, 0.05) << point.frequencyHz;
        EXPECT_NEAR(point.phaseDeg, 0.0, 0.5) << point.frequencyHz;
    }
}

TEST(ResponseSoundTest, AnInputOrOutputThatIsNotThereIsTold) {
    auto library = openedLibrary();
    const std::atomic<bool> cancel{false};
    ResponseRequest request;
    request.input = "No-such-input";
    EXPECT_EQ(measureResponse(*library, request, cancel).failure, ResponseFailure::NoSuchInput);
    request.input = "Scope-48000";
    request.output = "No-such-output";
    EXPECT_EQ(measureResponse(*library, request, cancel).failure, ResponseFailure::NoSuchOutput);
}

} // namespace
} // namespace scope
