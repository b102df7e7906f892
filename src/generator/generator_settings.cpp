/*
 * Decides whether generator settings can be played at a given rate, and turns a level into a
 * fraction of full scale. The check covers the left channel, then the right unless it plays as the
 * left, then the phase between them, and stops at the first problem. It reports and changes
 * nothing.
 */
#include "generator/generator_settings.h"

#include <cmath>

namespace scope {

namespace {

// Half the rate in millihertz is rate × 500: at 44100 that is 22050000. The product is 64-bit
// because a large rate would overflow 32 bits.
bool frequencyFits(std::int64_t milliHz, std::int32_t rate) {
    return milliHz >= LowestFrequencyMilliHz && milliHz <= std::int64_t{rate} * 500;
}

bool within(double value, double lowest, double highest) {
    return std::isfinite(value) && value >= lowest && value <= highest;
}

SettingsProblem channelProblem(const ChannelSettings& channel, std::int32_t rate) {
    // An unused channel may hold out-of-range values without blocking playback.
    if (channel.waveform == Waveform::Off)
        return SettingsProblem::None;
    const bool periodic = channel.waveform == Waveform::Sine || channel.waveform == Waveform::Square ||
                          channel.waveform == Waveform::Triangle || channel.waveform == Waveform::Sawtooth;
    if (periodic && !frequencyFits(channel.frequencyMilliHz, rate))
        return SettingsProblem::FrequencyOutOfRange;
    if (channel.waveform == Waveform::Sweep) {
        if (!frequencyFits(channel.sweepFromMilliHz, rate) || !frequencyFits(channel.sweepToMilliHz, rate))
            return SettingsProblem::FrequencyOutOfRange;
        if (!within(channel.sweepSeconds, SweepSecondsLimits.lowest, SweepSecondsLimits.highest))
            return SettingsProblem::SweepDurationOutOfRange;
    }
    const ValueLimits& level = channel.levelUnit == LevelUnit::Dbfs ? LevelDbfsLimits : LevelPercentLimits;
    if (!within(channel.level, level.lowest, level.highest))
        return SettingsProblem::LevelOutOfRange;
    if (!within(channel.offsetPercent, OffsetLimits.lowest, OffsetLimits.highest))
        return SettingsProblem::OffsetOutOfRange;
    // Checked for every waveform but Off, so a bad duty cycle refuses even a sine.
    if (!within(channel.dutyPercent, DutyLimits.lowest, DutyLimits.highest))
        return SettingsProblem::DutyOutOfRange;
    return SettingsProblem::None;
}

} // namespace

// -6 dBFS gives about 0.501 and 50 percent gives 0.5. No finite dBFS level within the limits
// reaches 0; 0 percent does.
double levelFraction(double level, LevelUnit unit) {
    return unit == LevelUnit::Dbfs ? std::pow(10.0, level / 20.0) : level / 100.0;
}

SettingsProblem settingsProblem(const GeneratorSettings& settings, std::int32_t rate) {
    if (const SettingsProblem left = channelProblem(settings.left, rate); left != SettingsProblem::None)
        return left;
    if (!settings.rightAsLeft)
        if (const SettingsProblem right = channelProblem(settings.right, rate);
            right != SettingsProblem::None)
            return right;
    if (!within(settings.rightPhaseDegrees, PhaseLimits.lowest, PhaseLimits.highest))
        return SettingsProblem::PhaseOutOfRange;
    return SettingsProblem::None;
}

} // namespace scope
