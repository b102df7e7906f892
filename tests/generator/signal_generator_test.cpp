/*
 * Checks the generator's 16-bit output against samples, curves and phases worked out in the tests
 * themselves. The usual path is setSettings(), start(), then generate(), which fills interleaved
 * left and right pairs; channel() then picks out one side. The gain rises from zero over the first
 * 5 ms, so tests that want the bare waveform begin after that fade. Phase and fade carry over from
 * one generate() call to the next, which the stop and long-run tests rely on. Noise is random, so
 * it is judged by its spectrum and range instead of by exact samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "analysis/spectrum.h"
#include "generator/signal_generator.h"

namespace scope {
namespace {

// One channel's settings at a level of 100 % of full scale.
ChannelSettings fullScale(Waveform waveform, std::int64_t milliHz = 1000000) {
    // At this level the peaks are 32767 and -32767, so an expected sample is simply 32767 times
    // the waveform's value; -32768 is not reached.
    ChannelSettings channel;
    channel.waveform = waveform;
    channel.frequencyMilliHz = milliHz;
    channel.level = 100.0;
    channel.levelUnit = LevelUnit::Percent;
    return channel;
}

// The right channel keeps its default, which is off and has to come out as zeros.
GeneratorSettings leftOnly(const ChannelSettings& left) {
    GeneratorSettings settings;
    settings.left = left;
    return settings;
}

// `pairs` pairs from a generator started with `settings`, as interleaved samples.
std::vector<std::int16_t> generated(std::int32_t rate, const GeneratorSettings& settings, std::size_t pairs) {
    SignalGenerator generator(rate);
    generator.setSettings(settings);
    generator.start();
    // generate() counts pairs while the vector counts samples, hence the factor of two. The fade
    // in is included: at 8000 Hz it takes the first 40 pairs.
    std::vector<std::int16_t> samples(pairs * 2);
    generator.generate(samples.data(), pairs);
    return samples;
}

// Takes 0 for the left and 1 for the right. `from` counts pairs, not samples: the right channel
// from pair 40 starts at index 40 * 2 + 1 = 81. A start beyond the end gives an empty result.
std::vector<std::int16_t> channel(const std::vector<std::int16_t>& samples, int which, std::size_t from = 0) {
    std::vector<std::int16_t> one;
    for (std::size_t index = from * 2 + static_cast<std::size_t>(which); index < samples.size(); index += 2)
        one.push_back(samples[index]);
    return one;
}

struct WaveCase {
    const char* name;
    ChannelSettings left;
    std::int32_t rate;
    // The left channel's samples from the end of the fade in on, one period.
    std::vector<std::int16_t> period;
};

TEST(SignalGeneratorTest, EachWaveformGivesItsExactSamplesAfterTheFadeIn) {
    // Rates whose fade (5 ms) is a whole number of periods, so that the period starts at phase 0.
    ChannelSettings square = fullScale(Waveform::Square, 1000000);
    // A period of 1 kHz at 8000 Hz is 8 pairs, so a quarter of it is 2 pairs high and 6 low.
    square.dutyPercent = 25.0;
    ChannelSettings quietSine = fullScale(Waveform::Sine, 2000000);
    // 32767 * 0.1 is 3276.7, which rounds to 3277.
    quietSine.level = -20.0; // a tenth of full scale
    quietSine.levelUnit = LevelUnit::Dbfs;
    ChannelSettings offsetTriangle = fullScale(Waveform::Triangle, 1000000);
    // Level and offset add up before rounding: the peak is (0.5 - 0.25) * 32767 = 8191.75, giving
    // 8192, and the trough is -0.75 * 32767, giving -24575.
    offsetTriangle.level = 50.0;
    offsetTriangle.offsetPercent = -25.0;
    ChannelSettings dc = fullScale(Waveform::Dc);
    // For dc the level is itself a steady value, so 10 % and 5 % make 15 % of 32767, which is
    // 4915.
    dc.level = 10.0;
    dc.offsetPercent = 5.0;
    // The waveforms start at zero and rise, apart from the square and dc. The sawtooth climbs by a
    // quarter of full scale a pair and drops to -32767 at half its period, not at the end. Halves
    // round away from zero, so 16383.5 becomes 16384.
    const WaveCase cases[] = {
        {"sine a quarter of the rate", fullScale(Waveform::Sine, 2000000), 8000, {0, 32767, 0, -32767}},
        {"sine at -20 dBFS", quietSine, 8000, {0, 3277, 0, -3277}},
        {"square of 25 % duty", square, 8000, {32767, 32767, -32767, -32767, -32767, -32767, -32767, -32767}},
        {"triangle",
         fullScale(Waveform::Triangle, 1000000),
         8000,
         {0, 16384, 32767, 16384, 0, -16384, -32767, -16384}},
        {"triangle at 50 % with -25 % offset",
         offsetTriangle,
         8000,
         {-8192, 0, 8192, 0, -8192, -16384, -24575, -16384}},
        {"sawtooth",
         fullScale(Waveform::Sawtooth, 1000000),
         8000,
         {0, 8192, 16384, 24575, -32767, -24575, -16384, -8192}},
        {"dc of 10 % with 5 % offset", dc, 8000, {4915, 4915}},
        {"off", fullScale(Waveform::Off), 8000, {0, 0}},
    };
    for (const WaveCase& c : cases) {
        SignalGenerator generator(c.rate);
        generator.setSettings(leftOnly(c.left));
        generator.start();
        const auto fade = static_cast<std::size_t>(generator.fadePairs());
        std::vector<std::int16_t> samples((fade + c.period.size() * 2) * 2);
        generator.generate(samples.data(), samples.size() / 2);
        const std::vector<std::int16_t> left = channel(samples, 0, fade);
        EXPECT_EQ(std::vector<std::int16_t>(left.begin(),
                                            left.begin() + static_cast<std::ptrdiff_t>(c.period.size())),
                  c.period)
            << c.name;
        // An equal second period shows that the phase comes back to exactly where it began.
        EXPECT_EQ(std::vector<std::int16_t>(left.begin() + static_cast<std::ptrdiff_t>(c.period.size()),
                                            left.end()),
                  c.period)
            << c.name << ", second period";
        // The right channel is off.
        EXPECT_EQ(channel(samples, 1), std::vector<std::int16_t>(samples.size() / 2, 0)) << c.name;
    }
}

TEST(SignalGeneratorTest, FadesInAndOutOverFiveMillisecondsAlongARaisedCosine) {
    for (const std::int32_t rate : {8000, 44100, 48000, 192000}) {
        SignalGenerator generator(rate);
        // 44100 Hz is the rate where rounding matters: 220.5 pairs become 221.
        const std::int64_t fade = std::llround(rate * 0.005);
        ASSERT_EQ(generator.fadePairs(), fade);
        // A steady full-scale signal makes each sample the gain times 32767, so the curve can be
        // read straight from the output.
        generator.setSettings(leftOnly(fullScale(Waveform::Dc)));
        generator.start();
        std::vector<std::int16_t> samples(static_cast<std::size_t>(fade + 10) * 2);
        ASSERT_TRUE(generator.generate(samples.data(), samples.size() / 2));
        for (std::int64_t i = 0; i < fade + 10; ++i) {
            const double gain = i < fade ? 0.5 * (1.0 - std::cos(std::numbers::pi * static_cast<double>(i) /
                                                                 static_cast<double>(fade)))
                                         : 1.0;
            // Half a unit is the error of rounding to a whole sample, so nothing more is allowed.
            ASSERT_NEAR(samples[static_cast<std::size_t>(i) * 2], gain * 32767.0, 0.5)
                << rate << " Hz, pair " << i;
        }
        generator.beginStop();
        // Filled with 99 so that the pairs after the fade out must really be written as zeros;
        // samples left untouched would fail.
        std::vector<std::int16_t> tail(static_cast<std::size_t>(fade + 10) * 2, 99);
        // The result turns false in the very call in which the fade out ends, even though the
        // whole buffer is still filled.
        EXPECT_FALSE(generator.generate(tail.data(), tail.size() / 2));
        EXPECT_FALSE(generator.isRunning());
        for (std::int64_t i = 0; i < fade + 10; ++i) {
            const double gain = i < fade ? 0.5 * (1.0 + std::cos(std::numbers::pi * static_cast<double>(i) /
                                                                 static_cast<double>(fade)))
                                         : 0.0;
            ASSERT_NEAR(tail[static_cast<std::size_t>(i) * 2], gain * 32767.0, 0.5)
                << rate << " Hz, pair " << i << " of the fade out";
        }
    }
}

TEST(SignalGeneratorTest, AStopDuringTheFadeInTurnsRoundWithoutAJump) {
    SignalGenerator generator(48000);
    generator.setSettings(leftOnly(fullScale(Waveform::Dc)));
    generator.start();
    std::vector<std::int16_t> samples(2 * 100);
    // The fade at 48000 Hz takes 240 pairs, so the stop comes at a gain of about 0.36. A fade out
    // that started from full gain would jump up from about 11900 to 32767.
    generator.generate(samples.data(), 100);
    generator.beginStop();
    std::vector<std::int16_t> tail(2 * 400);
    EXPECT_FALSE(generator.generate(tail.data(), 400));
    int previous = samples[2 * 99];
    for (std::size_t i = 0; i < 400; ++i) {
        EXPECT_LE(tail[2 * i], previous) << "pair " << i;
        // The steepest step of a 240-pair raised cosine is about 32767 * pi / 480 = 215, so 400
        // leaves room for rounding and still catches a jump.
        EXPECT_GE(tail[2 * i], previous - 400) << "pair " << i;
        previous = tail[2 * i];
    }
    EXPECT_EQ(previous, 0);
}

TEST(SignalGeneratorTest, ThePhaseAfterAnHourIsWhereItShouldBe) {
    // An hour at 48 kHz, advanced sample by sample as the generator does, against the phase
    // computed directly: f × n cycles. A sum of floating-point steps would be off by far more
    // than a millionth of a cycle by then.
    struct Case {
        std::int32_t rate;
        std::int64_t milliHz;
    };
    // The first case ends on a whole cycle. The second does not: 997.123 Hz * 3600 s is 3589642.8
    // cycles, which leaves a phase of 0.8.
    for (const Case c : {Case{48000, 1000000}, Case{44100, 997123}}) {
        PhaseAccumulator phase(c.rate);
        const std::int64_t hour = std::int64_t{c.rate} * 3600;
        for (std::int64_t n = 0; n < hour; ++n)
            phase.advance(c.milliHz);
        // f × n / rate cycles, its fraction in units of 1 / (rate × 1000) cycle, in integers.
        const std::int64_t expectedUnits =
            (c.milliHz % phase.modulus()) * (hour % phase.modulus()) % phase.modulus();
        // One cycle is rate * 1000 units and a pair adds the frequency in millihertz, so the sum
        // is exact. For the second case, 0.8 of 44100000 is 35280000 units.
        EXPECT_EQ(phase.units(), expectedUnits) << c.rate << " " << c.milliHz;
        // A second route to the same phase, without the units, which also checks the scaling in
        // cycles().
        const long double exactCycles = static_cast<long double>(c.milliHz) * static_cast<long double>(hour) /
                                        (1000.0L * static_cast<long double>(c.rate));
        const long double expected = exactCycles - std::floor(exactCycles);
        EXPECT_NEAR(static_cast<long double>(phase.cycles()), expected, 1e-6L) << c.rate << " " << c.milliHz;
    }
}

TEST(SignalGeneratorTest, TheGeneratorsPhaseAdvancesByTheFrequencyInMillihertzEachPair) {
    SignalGenerator generator(48000);
    generator.setSettings(leftOnly(fullScale(Waveform::Sine, 1000123)));
    generator.start();
    std::vector<std::int16_t> samples(2 * 48000);
    // Three separate calls must continue one phase. The extra 0.123 Hz adds 0.369 of a cycle in 3
    // s, or 17712000 of 48000000 units.
    for (int second = 0; second < 3; ++second)
        generator.generate(samples.data(), 48000);
    EXPECT_EQ(generator.phase(0).units(), 1000123LL * 48000 * 3 % (48000LL * 1000));
    // The sample then is the sine of that phase.
    const std::int64_t units = 1000123LL * 48000 * 3 % (48000LL * 1000);
    std::int16_t next[2];
    // A sample is taken at the current phase and the advance follows, so this pair belongs to the
    // phase just read.
    generator.generate(next, 1);
    EXPECT_EQ(next[0],
              std::llround(32767.0 * std::sin(2.0 * std::numbers::pi * static_cast<double>(units) / 48e6)));
}

TEST(SignalGeneratorTest, TheRightChannelLeadsTheLeftByItsPhaseOrPlaysAsTheLeft) {
    struct Case {
        double degrees;
        bool asLeft;
        std::vector<std::int16_t> right;
    };
    // 2 kHz at 8 kHz: four pairs a period, the left 0, 32767, 0, -32767.
    for (const Case& c : {Case{90, true, {32767, 0, -32767, 0}}, Case{180, true, {0, -32767, 0, 32767}},
                          Case{270, false, {-32767, 0, 32767, 0}}, Case{0, false, {0, 32767, 0, -32767}}}) {
        // With four pairs a period, 90 degrees is one pair: the right starts at 32767, the value
        // that the left reaches a pair later.
        GeneratorSettings settings = leftOnly(fullScale(Waveform::Sine, 2000000));
        settings.rightAsLeft = c.asLeft;
        // When the right plays as the left, its own settings stay off, so the sound found there
        // can only come from the left's settings.
        if (!c.asLeft)
            settings.right = fullScale(Waveform::Sine, 2000000);
        settings.rightPhaseDegrees = c.degrees;
        const std::vector<std::int16_t> samples = generated(8000, settings, 40 + 8);
        const std::vector<std::int16_t> right = channel(samples, 1, 40);
        EXPECT_EQ(std::vector<std::int16_t>(right.begin(), right.begin() + 4), c.right) << c.degrees;
        EXPECT_EQ(std::vector<std::int16_t>(right.begin() + 4, right.end()), c.right) << c.degrees;
    }
    // Noise as the left is the left's noise itself; two noise channels of their own are not.
    GeneratorSettings noise = leftOnly(fullScale(Waveform::WhiteNoise));
    noise.rightAsLeft = true;
    const std::vector<std::int16_t> same = generated(48000, noise, 1000);
    EXPECT_EQ(channel(same, 0), channel(same, 1));
    noise.rightAsLeft = false;
    // Both channels now have the same settings, so a difference can come only from separate noise
    // sequences.
    noise.right = noise.left;
    const std::vector<std::int16_t> apart = generated(48000, noise, 1000);
    EXPECT_NE(channel(apart, 0), channel(apart, 1));
}

TEST(SignalGeneratorTest, ASweepStartsAndEndsAtItsFrequenciesAndRepeatsOrRests) {
    // The phase's slope at both ends is the sweep's start and end frequency.
    struct Case {
        double from;
        double to;
        double seconds;
    };
    // One sweep rises, one falls and one stays at 440 Hz. In the last the logarithm of end over
    // start is zero, and the usual formula for a logarithmic sweep would divide by it.
    for (const Case c : {Case{20, 20000, 10}, Case{1000, 100, 2}, Case{440, 440, 1}}) {
        // sweepCycles() gives the cycles passed by a moment, so its increase over a short step,
        // divided by that step, is the frequency in hertz.
        const double step = 1e-6;
        const double startSlope = (SignalGenerator::sweepCycles(c.from, c.to, c.seconds, step) -
                                   SignalGenerator::sweepCycles(c.from, c.to, c.seconds, 0)) /
                                  step;
        const double endSlope = (SignalGenerator::sweepCycles(c.from, c.to, c.seconds, c.seconds) -
                                 SignalGenerator::sweepCycles(c.from, c.to, c.seconds, c.seconds - step)) /
                                step;
        EXPECT_NEAR(startSlope, c.from, c.from * 1e-4) << c.from << " to " << c.to;
        EXPECT_NEAR(endSlope, c.to, c.to * 1e-4) << c.from << " to " << c.to;
        // Halfway in time, a logarithmic sweep is at the geometric mean.
        const double middle = (SignalGenerator::sweepCycles(c.from, c.to, c.seconds, c.seconds / 2 + step) -
                               SignalGenerator::sweepCycles(c.from, c.to, c.seconds, c.seconds / 2)) /
                              step;
        // From 20 to 20000 Hz the geometric mean is about 632 Hz, far from the 10010 Hz that a
        // linear sweep would have at that moment.
        EXPECT_NEAR(middle, std::sqrt(c.from * c.to), std::sqrt(c.from * c.to) * 1e-4);
    }

    ChannelSettings sweep = fullScale(Waveform::Sweep);
    sweep.sweepFromMilliHz = 100000;
    sweep.sweepToMilliHz = 1000000;
    sweep.sweepSeconds = 0.1;
    const std::int32_t rate = 8000;
    // 0.1 s at 8000 Hz is 800 pairs; three such lengths are generated, to see what follows the
    // first run.
    const std::size_t length = 800;
    const std::vector<std::int16_t> once = channel(generated(rate, leftOnly(sweep), 3 * length), 0);
    // Starts after the 40 pairs of the fade. The sweep's time counts from the very first pair, so
    // the fade covers its beginning and does not delay it.
    for (std::size_t n = 40; n < length; n += 37)
        EXPECT_NEAR(once[n],
                    32767.0 *
                        std::sin(2.0 * std::numbers::pi *
                                 SignalGenerator::sweepCycles(100, 1000, 0.1, static_cast<double>(n) / rate)),
                    0.5 + 1e-6)
            << "pair " << n;
    EXPECT_EQ(std::vector<std::int16_t>(once.begin() + length, once.end()),
              std::vector<std::int16_t>(2 * length, 0))
        << "a sweep played once rests after its end";
    sweep.sweepRepeats = true;
    const std::vector<std::int16_t> repeated = channel(generated(rate, leftOnly(sweep), 3 * length), 0);
    // Later runs must match sample for sample, so a repeat starts again from phase zero and does
    // not carry on the old phase.
    EXPECT_EQ(std::vector<std::int16_t>(repeated.begin() + length, repeated.begin() + 2 * length),
              std::vector<std::int16_t>(repeated.begin() + 2 * length, repeated.end()));
    // The first run is compared from pair 40 because it alone has the fade in; a repeat begins at
    // full gain.
    EXPECT_EQ(std::vector<std::int16_t>(repeated.begin() + 40, repeated.begin() + length),
              std::vector<std::int16_t>(repeated.begin() + length + 40, repeated.begin() + 2 * length));
}

// The mean power of a channel's samples in a band of frequencies, from a spectrum of them.
double bandPowerDb(const Spectrum& spectrum, std::int32_t rate, double lowHz, double highHz) {
    // The levels are in decibels, which cannot be added, so each is turned back into power before
    // the sum.
    const std::vector<double> levels = spectrum.levelsDbfs();
    double power = 0;
    for (std::size_t bin = 0; bin < levels.size(); ++bin) {
        const double hz = static_cast<double>(bin) * rate / spectrum.size();
        // The upper edge is left out, so bands that touch do not count a bin twice. A band that
        // holds no bin gives minus infinity.
        if (hz >= lowHz && hz < highHz)
            power += std::pow(10.0, levels[bin] / 10.0);
    }
    return 10.0 * std::log10(power);
}

TEST(SignalGeneratorTest, WhiteNoiseHasEqualPowerPerHertzAndPinkNoiseEqualPowerPerOctave) {
    const std::int32_t rate = 48000;
    struct Case {
        Waveform waveform;
        // The power of the octave 6.4 to 12.8 kHz against that of 200 to 400 Hz: five octaves up.
        double octaveRiseDb;
    };
    // White noise has the same power in each hertz, and the upper octave is 32 times as wide: 10 *
    // log10(32) = 15.05 dB. Pink noise has the same power in each octave, hence 0.
    for (const Case c : {Case{Waveform::WhiteNoise, 15.05}, Case{Waveform::PinkNoise, 0.0}}) {
        const std::vector<std::int16_t> samples = generated(rate, leftOnly(fullScale(c.waveform)), 4 * rate);
        const std::vector<std::int16_t> left = channel(samples, 0);
        Spectrum spectrum(8192, SpectrumWindow::Hann);
        // Blocks overlap by half, which makes 45 of them from 4 s. The lower octave holds only
        // about 34 bins, so a single block would scatter too much for a tolerance of 1 dB.
        for (std::size_t start = 0; start + 8192 <= left.size(); start += 4096)
            spectrum.add(std::span<const std::int16_t>(left).subspan(start, 8192));
        const double rise = bandPowerDb(spectrum, rate, 6400, 12800) - bandPowerDb(spectrum, rate, 200, 400);
        EXPECT_NEAR(rise, c.octaveRiseDb, 1.0) << static_cast<int>(c.waveform);
        const auto [lowest, highest] = std::minmax_element(left.begin(), left.end());
        EXPECT_GE(*lowest, -32767);
        EXPECT_LE(*highest, 32767);
        EXPECT_GT(*highest, 16000) << "the noise reaches towards its level";
    }
}

TEST(SignalGeneratorTest, SettingsOutOfRangeAreHeldWithinIt) {
    SignalGenerator generator(8000);
    GeneratorSettings settings = leftOnly(fullScale(Waveform::Sine, 9000000));
    settings.left.level = 150.0;
    settings.left.offsetPercent = -300.0;
    generator.setSettings(settings);
    // 9000 Hz is above half the rate of 8000 Hz, so setSettings() brings it down to 4000 Hz.
    EXPECT_EQ(generator.settings().left.frequencyMilliHz, 4000000);
    EXPECT_EQ(generator.settings().left.level, 100.0);
    EXPECT_EQ(generator.settings().left.offsetPercent, -100.0);
    // settingsProblem() is given the original values, not those held in range, and names one
    // problem at a time: frequency before level before offset. Mending one uncovers the next.
    EXPECT_EQ(settingsProblem(settings, 8000), SettingsProblem::FrequencyOutOfRange);
    settings.left.frequencyMilliHz = 4000000;
    EXPECT_EQ(settingsProblem(settings, 8000), SettingsProblem::LevelOutOfRange);
    settings.left.level = 100.0;
    EXPECT_EQ(settingsProblem(settings, 8000), SettingsProblem::OffsetOutOfRange);
    settings.left.offsetPercent = 0.0;
    EXPECT_EQ(settingsProblem(settings, 8000), SettingsProblem::None);
    // A sum of waveform and offset beyond full scale is held at the 16-bit limits.
    settings.left.waveform = Waveform::Dc;
    settings.left.offsetPercent = 60.0;
    const std::vector<std::int16_t> clipped = generated(8000, settings, 50);
    // 100 % and 60 % make 52427, which would wrap to a negative number in 16 bits if it were not
    // held. Pair 49 lies after the 40 pairs of the fade.
    EXPECT_EQ(clipped[2 * 49], 32767);
}

} // namespace
} // namespace scope
