#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "analysis/readings.h"
#include "analysis_view/analysis_window.h"
#include "capture/playback_player.h"
#include "capture/sound_test_support.h"
#include "engine/pair_history.h"
#include "generator/generator_line.h"
#include "generator/signal_generator.h"
#include "support/private_sound_server.h"

namespace scope {
namespace {

using namespace soundtest;

// The generator as the program plays it (its pairs computed on the GUI thread, played by the
// playback player), into the fixture server's null sink scope_48000 and captured from its monitor
// by the same library. At the sink's own rate, 16 bits and full volume nothing resamples or
// scales the pairs, so what comes back must be what the generator computed, fades included.

constexpr int Rate = 48000;
// The pairs played before the fade out begins: a second.
constexpr std::size_t StopAt = Rate;

GeneratorSettings playedSettings() {
    const LineResult line = parseGeneratorLine("left=sine:997:-6,right=square:450:-12");
    EXPECT_TRUE(line.settings.has_value());
    return line.settings.value_or(GeneratorSettings{});
}

// The generator's pairs from its start through the end of its fade out, with the fade out begun
// after StopAt pairs: what the player must play.
std::vector<std::int16_t> expectedPairs(const GeneratorSettings& settings) {
    SignalGenerator generator(Rate);
    generator.setSettings(settings);
    generator.start();
    std::vector<std::int16_t> samples(2 * (StopAt + static_cast<std::size_t>(generator.fadePairs())));
    generator.generate(samples.data(), StopAt);
    generator.beginStop();
    EXPECT_FALSE(generator.generate(samples.data() + 2 * StopAt, samples.size() / 2 - StopAt));
    return samples;
}

// The same generator as the player's producer, the fade out begun at the same pair whatever
// blocks the player asks for.
PlaybackPlayer::Producer producerOf(const GeneratorSettings& settings) {
    auto generator = std::make_shared<SignalGenerator>(Rate);
    generator->setSettings(settings);
    generator->start();
    return [generator](std::int16_t* samples, std::size_t pairs) {
        std::size_t done = 0;
        const auto played = static_cast<std::size_t>(generator->position());
        if (played < StopAt) {
            done = std::min(pairs, StopAt - played);
            generator->generate(samples, done);
            if (played + done == StopAt)
                generator->beginStop();
        }
        return generator->generate(samples + 2 * done, pairs - done);
    };
}

std::vector<std::int16_t> samplesOf(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The first pair that is not silence, or the count when there is none.
std::size_t firstSoundingPair(std::span<const std::int16_t> samples) {
    std::size_t pair = 0;
    while (2 * pair + 1 < samples.size() && samples[2 * pair] == 0 && samples[2 * pair + 1] == 0)
        ++pair;
    return pair;
}

// Where the 16 pairs of `received` from pair `from` on occur in `expected`, in pairs; the size
// of `expected` in pairs when they do not.
std::size_t locatePairs(std::span<const std::int16_t> expected, std::span<const std::int16_t> received,
                        std::size_t from) {
    const std::span<const std::int16_t> probe =
        received.subspan(2 * from, std::min<std::size_t>(32, received.size() - 2 * from));
    for (std::size_t pair = 0; 2 * pair + probe.size() <= expected.size(); ++pair)
        if (std::equal(probe.begin(), probe.end(), expected.begin() + static_cast<std::ptrdiff_t>(2 * pair)))
            return pair;
    return expected.size() / 2;
}

std::vector<std::int16_t> channel(std::span<const std::int16_t> pairs, int which) {
    std::vector<std::int16_t> samples(pairs.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = pairs[2 * i + static_cast<std::size_t>(which)];
    return samples;
}

TEST(GeneratorSoundTest, ItsPairsComeBackFromTheMonitorBitExactAndItsSineReads997Hz) {
    const EnvironmentGuard source("PULSE_SOURCE", "scope_48000.monitor");
    const std::unique_ptr<SoundLibrary> library = makeLibrary(Library::Pulse);
    ASSERT_TRUE(library->open()) << library->errorText(library->lastErrorCode());
    const std::vector<std::string> sources = serverSourceNames();
    const auto input = std::find(sources.begin(), sources.end(), "scope_48000.monitor");
    ASSERT_NE(input, sources.end());
    const std::vector<std::string> outputs = library->outputs();
    const auto output = std::find(outputs.begin(), outputs.end(), "Scope-48000");
    ASSERT_NE(output, outputs.end()) << "the server lists no output Scope-48000";
    library->selectInput(static_cast<int>(input - sources.begin()));

    const GeneratorSettings settings = playedSettings();
    const std::vector<std::int16_t> expected = expectedPairs(settings);
    // The fade in: a raised cosine over 5 ms, so the first pairs are quieter than the steady sine's
    // peaks and the sine reaches them only after the fade.
    const std::size_t fadePairs = static_cast<std::size_t>(Rate * SignalGenerator::FadeSeconds);
    ASSERT_EQ(fadePairs, 240U);

    // A glitch the sound system itself reports (an underflow on a busy machine) is not the
    // program's fault: the signal is played again, three times at most. PipeWire's sink plays
    // silence in place of a player's pairs when it misses a cycle and says nothing, so there a run
    // with silent pairs inside the signal is played again too; a changed pair never is.
    for (int attempt = 1;; ++attempt) {
        CollectingSink captured;
        ASSERT_TRUE(library->start(Rate, captured)) << library->errorText(library->lastErrorCode());
        ASSERT_TRUE(waitUntil([&] { return captured.byteCount() >= Rate / 10 * 4; }, 5000));
        PlaybackPlayer player(*library);
        std::int64_t underflows = 0;
        QObject::connect(&player, &PlaybackPlayer::underrun, [&](const PlaybackUnderrun& underrun) {
            underflows +=
                underrun.cause == LossCause::SoundSystem ? std::max<std::int64_t>(underrun.count, 1) : 0;
        });
        player.start(Rate, static_cast<int>(output - outputs.begin()), producerOf(settings));
        ASSERT_TRUE(waitUntil([&] { return player.isRunning(); }, 5000));
        ASSERT_TRUE(waitUntil([&] { return !player.isRunning() && player.isLibraryIdle(); }, 10000));
        const bool complete = waitUntil(
            [&] {
                const std::vector<std::int16_t> received = samplesOf(captured.bytes());
                return received.size() / 2 - firstSoundingPair(received) >= expected.size() / 2;
            },
            5000);
        library->stop();
        ASSERT_TRUE(complete);
        EXPECT_EQ(captured.lostPairs(), 0);

        const std::vector<std::int16_t> received = samplesOf(captured.bytes());
        // The signal starts where the first pairs that sound came in it: the generator's first
        // pair is silence (both waveforms start at 0), and on PipeWire a missed cycle may have
        // silenced more.
        const std::size_t firstSound = firstSoundingPair(received);
        const std::size_t startsAt =
            firstSound - std::min(firstSound, locatePairs(expected, received, firstSound));
        const std::span<const std::int16_t> signal =
            std::span<const std::int16_t>(received).subspan(2 * startsAt, expected.size());
        std::size_t firstDifference = 0;
        while (firstDifference < expected.size() && signal[firstDifference] == expected[firstDifference])
            ++firstDifference;
        const std::size_t pairStart = firstDifference & ~std::size_t{1};
        const bool silenced =
            firstDifference < expected.size() && signal[pairStart] == 0 && signal[pairStart + 1] == 0;
        if ((underflows > 0 || (silenced && test::fixtureServerKind() == QStringLiteral("pipewire"))) &&
            attempt < 3) {
            std::printf("attempt %d: %lld underflows, first difference at pair %zu\n", attempt,
                        static_cast<long long>(underflows), firstDifference / 2);
            continue;
        }
        ASSERT_EQ(firstDifference, expected.size())
            << "the capture differs from the generator's pairs at pair " << firstDifference / 2 << " on "
            << test::fixtureServerKind().toStdString();

        // The fades, read off what came back: silence rising to the steady level over 240 pairs,
        // and falling back to silence over as many after the fade out began.
        const std::vector<std::int16_t> left = channel(signal, 0);
        const auto peak = [&](std::size_t from, std::size_t count) {
            std::int32_t highest = 0;
            for (std::size_t i = from; i < from + count; ++i)
                highest = std::max<std::int32_t>(highest, std::abs(static_cast<std::int32_t>(left[i])));
            return highest;
        };
        const std::int32_t steady = peak(fadePairs, Rate / 10);
        EXPECT_NEAR(steady, 32767 / 2, 40); // -6 dBFS
        EXPECT_LT(peak(0, 48), steady / 10);
        EXPECT_GT(peak(fadePairs - 48, 48), steady * 9 / 10);
        EXPECT_GT(peak(StopAt, 48), steady * 9 / 10);
        EXPECT_LT(peak(StopAt + fadePairs - 48, 48), steady / 10);
        EXPECT_EQ(left.back(), 0);

        // The analysis, given the steady second as a review, reads the sine's frequency.
        PairHistory livePairs;
        AnalysisWindow analysis(nullptr, livePairs);
        const std::vector<std::int16_t> right = channel(signal, 1);
        const std::span<const std::int16_t> steadyLeft =
            std::span<const std::int16_t>(left).subspan(fadePairs, StopAt - fadePairs);
        const std::span<const std::int16_t> steadyRight =
            std::span<const std::int16_t>(right).subspan(fadePairs, StopAt - fadePairs);
        analysis.showReview(steadyLeft, steadyRight, 0, Rate);
        ASSERT_TRUE(analysis.result().left.frequencyHz.has_value());
        std::printf("the analysis reads %.4f Hz and %.4f Hz\n", *analysis.result().left.frequencyHz,
                    analysis.result().right.frequencyHz.value_or(0));
        EXPECT_NEAR(*analysis.result().left.frequencyHz, 997.0, 997.0 * 1e-4);
        ASSERT_TRUE(analysis.result().right.frequencyHz.has_value());
        EXPECT_NEAR(*analysis.result().right.frequencyHz, 450.0, 450.0 * 1e-4);
        break;
    }
}

} // namespace
} // namespace scope
