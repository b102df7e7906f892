/*
 * Fills buffers with interleaved 16-bit left and right samples of the chosen waveforms, faded in
 * and out with a half-cosine gain. Settings are clamped when they are set, and the phase shift and
 * sweep lengths are derived from them there. Starting resets both channels and begins the fade in;
 * each pair generated then reads the gain, takes one value per channel, rounds, and moves the fade
 * on. A stop only turns the state to fading out, so generation has to go on until it returns false
 * for the fade to be heard.
 */
#include "generator/signal_generator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/rounding.h"

namespace scope {

namespace {

// A wave of 1 lands exactly on the largest 16-bit sample, and -1 on -32767, so both halves are
// equally high.
constexpr double FullScale = 32767.0;

// The noise of the two channels starts from seeds of their own, so that two noise channels are
// not the same signal; the same seeds every time, so that a run can be repeated.
constexpr std::array<std::uint64_t, 2> NoiseSeeds{0x9E3779B97F4A7C15ULL, 0xD1B54A32D192ED03ULL};

// Pink noise: white noise through a sum of first-order low-passes whose poles are spread so that
// the power falls by 3 dB an octave, within about half a dB from 10 Hz to 20 kHz at 44.1 kHz; the
// scale brings the peaks of the sum to about the peaks of the white noise.
constexpr std::array<double, 6> PinkPoles{0.99886, 0.99332, 0.96900, 0.86650, 0.55000, -0.7616};
constexpr std::array<double, 6> PinkGains{0.0555179, 0.0750759, 0.1538520, 0.3104856, 0.5329522, -0.0168980};
constexpr double PinkDirect = 0.5362;
constexpr double PinkDelayed = 0.115926;
constexpr double PinkScale = 0.11;

bool isPeriodic(Waveform waveform) {
    return waveform == Waveform::Sine || waveform == Waveform::Square || waveform == Waveform::Triangle ||
           waveform == Waveform::Sawtooth;
}

// Pulls values into range instead of refusing them as settingsProblem() does. Holding frequencies
// to half the rate also keeps each phase step below one cycle, which PhaseAccumulator::advance()
// relies on because it subtracts the modulus at most once.
ChannelSettings clamped(ChannelSettings channel, std::int32_t rate) {
    const std::int64_t highest = std::int64_t{rate} * 500;
    const auto clampFrequency = [&](std::int64_t milliHz) {
        return std::clamp(milliHz, LowestFrequencyMilliHz, std::max(highest, LowestFrequencyMilliHz));
    };
    // NaN and both infinities take the fallback: the lowest level, no offset, a 50 percent duty
    // cycle or a one-second sweep.
    const auto clampReal = [](double value, double low, double high, double otherwise) {
        return std::isfinite(value) ? std::clamp(value, low, high) : otherwise;
    };
    channel.frequencyMilliHz = clampFrequency(channel.frequencyMilliHz);
    channel.sweepFromMilliHz = clampFrequency(channel.sweepFromMilliHz);
    channel.sweepToMilliHz = clampFrequency(channel.sweepToMilliHz);
    channel.level = channel.levelUnit == LevelUnit::Dbfs ? clampReal(channel.level, -200.0, 0.0, -200.0)
                                                         : clampReal(channel.level, 0.0, 100.0, 0.0);
    channel.offsetPercent = clampReal(channel.offsetPercent, -100.0, 100.0, 0.0);
    channel.dutyPercent = clampReal(channel.dutyPercent, 0.0, 100.0, 50.0);
    channel.sweepSeconds = clampReal(channel.sweepSeconds, 0.001, 86400.0, 1.0);
    return channel;
}

} // namespace

// A rate below 1 becomes 1, so the phase modulus is never 0. m_channels is built from m_rate, so
// m_rate has to be declared before it.
SignalGenerator::SignalGenerator(std::int32_t rate)
    : m_rate(std::max(rate, 1))
    , m_fadePairs(roundHalfEven(Extended(FadeSeconds) * Extended(std::int64_t{std::max(rate, 1)})))
    , m_channels{Channel(m_rate), Channel(m_rate)} {
    resetChannels();
}

// Leaves the phases, noise and fade alone, so a change during playback carries on from where each
// channel stands.
void SignalGenerator::setSettings(const GeneratorSettings& settings) {
    m_settings = settings;
    m_settings.left = clamped(settings.left, m_rate);
    m_settings.right = clamped(settings.right, m_rate);
    const double phase = std::isfinite(settings.rightPhaseDegrees) ? settings.rightPhaseDegrees : 0.0;
    m_settings.rightPhaseDegrees = std::clamp(phase, 0.0, 360.0);
    const std::int64_t modulus = m_channels[0].phase.modulus();
    // At 44100 a cycle is 44100000 units, so 90 degrees is 11025000. The remainder turns 360
    // degrees into 0 and keeps the shift below one cycle, as value() needs.
    m_phaseShift =
        roundHalfEven(Extended(m_settings.rightPhaseDegrees) * Extended(modulus) / Extended(360)) % modulus;
    for (std::size_t index = 0; index < m_channels.size(); ++index) {
        const ChannelSettings& channel = index == 1 && m_settings.rightAsLeft ? m_settings.left
                                         : index == 0                         ? m_settings.left
                                                                              : m_settings.right;
        Channel& state = m_channels[index];
        // At least one pair, since the remainder below divides by it. Ten seconds at 44100 are
        // 441000 pairs.
        state.sweepPairs = std::max<std::int64_t>(
            1, roundHalfEven(Extended(channel.sweepSeconds) * Extended(std::int64_t{m_rate})));
        // If the new sweep is shorter than the position reached, a single sweep counts as
        // finished, while a repeating one wraps to a place inside it.
        if (!channel.sweepRepeats)
            state.sweepPosition = std::min(state.sweepPosition, state.sweepPairs);
        else
            state.sweepPosition %= state.sweepPairs;
    }
}

void SignalGenerator::resetChannels() {
    for (std::size_t index = 0; index < m_channels.size(); ++index) {
        Channel& channel = m_channels[index];
        channel.phase.set(0);
        channel.sweepPosition = 0;
        channel.noise = NoiseSeeds[index];
        channel.pink.fill(0.0);
    }
}

void SignalGenerator::start() {
    resetChannels();
    m_position = 0;
    m_fadePosition = 0;
    m_state = m_fadePairs > 0 ? State::FadingIn : State::Steady;
}

// A second call during the fade out does nothing, so it cannot restart the fade.
void SignalGenerator::beginStop() {
    if (m_state == State::Silent || m_state == State::FadingOut)
        return;
    // A fade in that has not ended turns round at the gain of the last pair given, so the level
    // never jumps or rises again.
    if (m_state == State::FadingIn)
        m_fadePosition = std::max<std::int64_t>(m_fadePosition - 1, 0);
    // Read before the state changes, because fadeGain() picks its curve by the state.
    const double gain = fadeGain();
    m_state = m_fadePairs > 0 ? State::FadingOut : State::Silent;
    m_fadePosition = 0;
    if (m_state == State::FadingOut && gain < 1.0) {
        // The fade out's gain at position i is (1 + cos(pi i / F)) / 2; start where it equals the gain.
        const double angle = std::acos(std::clamp(2.0 * gain - 1.0, -1.0, 1.0));
        // With 100 fade pairs, a fade in left at position 25 has a gain of about 0.146, which the
        // fade out reaches at about 75. Rounding up keeps the next gain from exceeding the last.
        m_fadePosition =
            static_cast<std::int64_t>(std::ceil(angle / std::numbers::pi * static_cast<double>(m_fadePairs)));
    }
}

// The first pair of a fade in has gain 0, and the middle of either fade has 0.5.
double SignalGenerator::fadeGain() {
    const double part =
        static_cast<double>(m_fadePosition) / static_cast<double>(std::max<std::int64_t>(m_fadePairs, 1));
    switch (m_state) {
    case State::FadingIn:
        return 0.5 * (1.0 - std::cos(std::numbers::pi * part));
    case State::FadingOut:
        return 0.5 * (1.0 + std::cos(std::numbers::pi * part));
    case State::Steady:
        return 1.0;
    case State::Silent:
        break;
    }
    return 0.0;
}

// Cycles completed after `seconds`: the integral of a frequency that grows exponentially. From 20
// to 20000 Hz over 10 s the whole sweep is about 28924 cycles. Equal ends need their own case, as
// the growth would be 0 and divide by itself; expm1 keeps precision near the start.
double SignalGenerator::sweepCycles(double fromHz, double toHz, double durationSeconds, double seconds) {
    if (fromHz == toHz)
        return fromHz * seconds;
    const double growth = std::log(toHz / fromHz);
    return fromHz * durationSeconds / growth * std::expm1(growth * seconds / durationSeconds);
}

// The state must not be 0, or it would stay 0 for good. The top 53 bits of the product fill a
// double exactly and give values from -1 to just below 1.
double SignalGenerator::whiteNoise(Channel& channel) {
    // xorshift64*: fast, and good enough for a test signal.
    std::uint64_t x = channel.noise;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    channel.noise = x;
    const std::uint64_t bits = (x * 0x2545F4914F6CDD1DULL) >> 11;
    return static_cast<double>(bits) * (2.0 / 9007199254740992.0) - 1.0;
}

double SignalGenerator::pinkNoise(Channel& channel) {
    const double white = whiteNoise(channel);
    // Element 6 holds the previous white value's delayed share, so it is read here before being
    // replaced below.
    double sum = channel.pink[6] + white * PinkDirect;
    for (std::size_t pole = 0; pole < PinkPoles.size(); ++pole) {
        channel.pink[pole] = PinkPoles[pole] * channel.pink[pole] + white * PinkGains[pole];
        sum += channel.pink[pole];
    }
    channel.pink[6] = white * PinkDelayed;
    return std::clamp(sum * PinkScale, -1.0, 1.0);
}

// Moves the channel's state on by one pair, so it is called at most once per channel and pair. The
// result may pass full scale when an offset is added; generate() clips it.
double SignalGenerator::value(Channel& channel, const ChannelSettings& settings, std::int64_t phaseShift) {
    const double amplitude = levelFraction(settings.level, settings.levelUnit);
    const double offset = settings.offsetPercent / 100.0;
    double wave = 0.0;
    if (isPeriodic(settings.waveform)) {
        // The shift is added only to the reading, never stored in the channel's phase, so it does
        // not build up.
        std::int64_t units = channel.phase.units() + phaseShift;
        if (units >= channel.phase.modulus())
            units -= channel.phase.modulus();
        const double cycles = static_cast<double>(units) / static_cast<double>(channel.phase.modulus());
        switch (settings.waveform) {
        case Waveform::Sine:
            wave = std::sin(2.0 * std::numbers::pi * cycles);
            break;
        case Waveform::Square:
            // A duty cycle of 25 is high for the first quarter of the cycle; 0 is always low and
            // 100 always high.
            wave = cycles * 100.0 < settings.dutyPercent ? 1.0 : -1.0;
            break;
        case Waveform::Triangle:
            // Starts at 0, peaks at a quarter, crosses 0 at half and reaches -1 at three quarters.
            wave = cycles < 0.25 ? 4.0 * cycles : cycles < 0.75 ? 2.0 - 4.0 * cycles : 4.0 * cycles - 4.0;
            break;
        // Sawtooth, the one periodic waveform left: it rises from 0 towards 1, drops to -1 at half
        // a cycle and climbs back to 0.
        default:
            wave = cycles < 0.5 ? 2.0 * cycles : 2.0 * cycles - 2.0;
            break;
        }
        channel.phase.advance(settings.frequencyMilliHz);
    } else if (settings.waveform == Waveform::Sweep) {
        // Once a single sweep has ended, the wave stays 0 and only the offset remains.
        if (channel.sweepPosition < channel.sweepPairs) {
            const double cycles =
                sweepCycles(static_cast<double>(settings.sweepFromMilliHz) / 1000.0,
                            static_cast<double>(settings.sweepToMilliHz) / 1000.0,
                            static_cast<double>(channel.sweepPairs) / m_rate,
                            static_cast<double>(channel.sweepPosition) / m_rate) +
                static_cast<double>(phaseShift) / static_cast<double>(channel.phase.modulus());
            wave = std::sin(2.0 * std::numbers::pi * (cycles - std::floor(cycles)));
            ++channel.sweepPosition;
            if (settings.sweepRepeats && channel.sweepPosition == channel.sweepPairs)
                channel.sweepPosition = 0;
        }
    } else if (settings.waveform == Waveform::WhiteNoise) {
        wave = whiteNoise(channel);
    } else if (settings.waveform == Waveform::PinkNoise) {
        wave = pinkNoise(channel);
    } else if (settings.waveform == Waveform::Dc) {
        wave = 1.0;
    } else {
        // Off ignores the offset too.
        return 0.0;
    }
    return amplitude * wave + offset;
}

// `samples` must hold 2 × pairs values. Returns false once silent, even when the fade out ends on
// the buffer's last pair.
bool SignalGenerator::generate(std::int16_t* samples, std::size_t pairs) {
    // The right channel's noise has its own seed, so playing as the left means copying the left's
    // value rather than drawing another.
    const bool rightCopiesLeft =
        m_settings.rightAsLeft &&
        (m_settings.left.waveform == Waveform::WhiteNoise ||
         m_settings.left.waveform == Waveform::PinkNoise || m_settings.left.waveform == Waveform::Dc);
    for (std::size_t pair = 0; pair < pairs; ++pair) {
        if (m_state == State::Silent) {
            std::fill(samples + 2 * pair, samples + 2 * pairs, std::int16_t{0});
            return false;
        }
        const double gain = fadeGain();
        const double left = value(m_channels[0], m_settings.left, 0);
        const double right = rightCopiesLeft          ? left
                             : m_settings.rightAsLeft ? value(m_channels[1], m_settings.left, m_phaseShift)
                                                      : value(m_channels[1], m_settings.right, m_phaseShift);
        for (const auto& [index, level] : {std::pair{0, left}, std::pair{1, right}}) {
            // A sine peak at -6 dBFS with full gain is 0.501187 × 32767, which rounds to 16422.
            const std::int64_t sample = roundHalfEven(Extended(gain * level * FullScale));
            samples[2 * pair + static_cast<std::size_t>(index)] =
                static_cast<std::int16_t>(std::clamp<std::int64_t>(sample, -32768, 32767));
        }
        ++m_position;
        if (m_state == State::FadingIn || m_state == State::FadingOut) {
            // The fade moves on after the pair is written, so the next pair is the first with the
            // new state.
            if (++m_fadePosition >= m_fadePairs) {
                m_state = m_state == State::FadingIn ? State::Steady : State::Silent;
                m_fadePosition = 0;
            }
        }
    }
    return m_state != State::Silent;
}

} // namespace scope
