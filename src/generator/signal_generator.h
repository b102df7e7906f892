#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "generator/generator_settings.h"
#include "generator/phase_accumulator.h"

namespace scope {

// Computes the generator's two channels as interleaved stereo 16-bit pairs (left, then right).
//
// Full scale is 32767 sample units, so that a 0 dBFS sine reaches the largest positive sample
// without clipping; a sample is the channel's waveform times its level, plus its offset, rounded
// to the nearest unit and held within the 16-bit range. Periodic waveforms start at phase 0: a
// sine and a triangle at 0 rising, a square high, a sawtooth at 0 rising to its peak. The right
// channel's phase leads the left's by the phase setting.
//
// The generator starts silent. start() fades the output in over FadeSeconds (a raised cosine
// from 0 to 1), beginStop() fades it out over as long, so that neither clicks; after the fade
// out only silence comes. New settings take effect at the next sample, the phase going on from
// where it is, so a change of frequency does not jump.
//
// Not thread-safe: one thread at a time. It never allocates after construction.
class SignalGenerator {
public:
    static constexpr double FadeSeconds = 0.005;

    // `rate` pairs per second, above 0.
    explicit SignalGenerator(std::int32_t rate);

    std::int32_t rate() const { return m_rate; }
    // The pairs a fade takes at this rate.
    std::int64_t fadePairs() const { return m_fadePairs; }

    // Takes new settings. Settings with a problem (settingsProblem) are clamped into range.
    void setSettings(const GeneratorSettings& settings);
    const GeneratorSettings& settings() const { return m_settings; }

    // Starts from phase 0 and the start of any sweep, fading in.
    void start();
    // Fades out from the next pair on.
    void beginStop();
    // True from start() until the fade out has ended.
    bool isRunning() const { return m_state != State::Silent; }

    // Writes the next `pairs` pairs to `samples` (2 × pairs values). Returns false when the fade
    // out ended within them or before: the rest is silence.
    bool generate(std::int16_t* samples, std::size_t pairs);

    // The phase of a channel's periodic waveform (0: left, 1: right) before its phase shift, for
    // tests and measurements.
    const PhaseAccumulator& phase(int channel) const {
        return m_channels[static_cast<std::size_t>(channel)].phase;
    }
    // The pairs since start().
    std::int64_t position() const { return m_position; }

    // A logarithmic sweep's phase, in cycles, `seconds` after its start: the integral of
    // from × (to / from)^(t / duration).
    static double sweepCycles(double fromHz, double toHz, double durationSeconds, double seconds);

private:
    enum class State : std::uint8_t { Silent, FadingIn, Steady, FadingOut };

    struct Channel {
        explicit Channel(std::int32_t rate)
            : phase(rate) {}
        PhaseAccumulator phase;
        // The sample within the sweep, and the sweep's length in pairs.
        std::int64_t sweepPosition = 0;
        std::int64_t sweepPairs = 1;
        // The noise's state: a xorshift generator and the pink filter's poles.
        std::uint64_t noise = 0;
        std::array<double, 7> pink{};
    };

    // The channel's value before the fade, in full-scale units, for the settings it plays.
    double value(Channel& channel, const ChannelSettings& settings, std::int64_t phaseShift);
    double whiteNoise(Channel& channel);
    double pinkNoise(Channel& channel);
    void resetChannels();
    double fadeGain();

    std::int32_t m_rate;
    std::int64_t m_fadePairs;
    GeneratorSettings m_settings;
    std::array<Channel, 2> m_channels;
    // The right channel's phase shift, in phase units.
    std::int64_t m_phaseShift = 0;
    State m_state = State::Silent;
    // The pair within the current fade.
    std::int64_t m_fadePosition = 0;
    std::int64_t m_position = 0;
};

} // namespace scope
