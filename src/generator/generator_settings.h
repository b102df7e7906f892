#pragma once

#include <cstdint>

namespace scope {

// What one output channel of the generator plays.
enum class Waveform : std::uint8_t {
    Off,
    Sine,
    Square,
    Triangle,
    Sawtooth,
    WhiteNoise,
    PinkNoise,
    Dc,
    Sweep
};

// How a level is given: in dB against full scale (0 dBFS is a peak of full scale) or in percent
// of full scale.
enum class LevelUnit : std::uint8_t { Dbfs, Percent };

// The lowest frequency the generator plays, in millihertz; the highest is half the rate.
inline constexpr std::int64_t LowestFrequencyMilliHz = 10;

// The range of a value of the settings and the decimals it is kept to: what the generator's
// window shows and plays, so that a value given in any other way is taken exactly or refused,
// never rounded or held within its range without a word.
struct ValueLimits {
    double lowest;
    double highest;
    int decimals;
};
inline constexpr ValueLimits LevelDbfsLimits{-120.0, 0.0, 2};
inline constexpr ValueLimits LevelPercentLimits{0.0, 100.0, 2};
inline constexpr ValueLimits OffsetLimits{-100.0, 100.0, 2};
inline constexpr ValueLimits DutyLimits{0.0, 100.0, 1};
inline constexpr ValueLimits PhaseLimits{0.0, 360.0, 1};
inline constexpr ValueLimits SweepSecondsLimits{0.001, 86400.0, 3};
// Frequencies in hertz, to the millihertz; the highest a sound card can play, which the rate in
// use lowers to its half.
inline constexpr ValueLimits FrequencyLimits{0.01, 96000.0, 3};

// One channel's settings. Frequencies are whole millihertz, so that a setting is exact and the
// phase can be kept in integers.
struct ChannelSettings {
    Waveform waveform = Waveform::Off;
    // The frequency of a periodic waveform (sine, square, triangle, sawtooth), in millihertz.
    std::int64_t frequencyMilliHz = 1000000;
    // The peak level (the level of DC) in `levelUnit`: dBFS at most 0, or percent from 0 to 100.
    double level = -6.0;
    LevelUnit levelUnit = LevelUnit::Dbfs;
    // Added to the waveform, in percent of full scale (-100 to 100).
    double offsetPercent = 0.0;
    // The part of a square's period spent high, in percent (0 to 100).
    double dutyPercent = 50.0;
    // A logarithmic sweep from one frequency to another over a time, in millihertz and seconds,
    // once (then the channel rests at its offset) or over and over.
    std::int64_t sweepFromMilliHz = 20000;
    std::int64_t sweepToMilliHz = 20000000;
    double sweepSeconds = 10.0;
    bool sweepRepeats = false;

    friend bool operator==(const ChannelSettings&, const ChannelSettings&) = default;
};

// Both channels. The right one may play what the left plays ("as the left"); its phase is in any
// case shifted against the left's by rightPhaseDegrees (0 to 360, positive: the right leads).
struct GeneratorSettings {
    ChannelSettings left;
    ChannelSettings right;
    bool rightAsLeft = false;
    double rightPhaseDegrees = 0.0;

    friend bool operator==(const GeneratorSettings&, const GeneratorSettings&) = default;
};

// The peak as a fraction of full scale, for a channel's level.
double levelFraction(double level, LevelUnit unit);

// Why a channel's settings cannot be played at a rate.
enum class SettingsProblem : std::uint8_t {
    None,
    // A frequency (of a waveform or a sweep's end) below LowestFrequencyMilliHz or above half the
    // rate.
    FrequencyOutOfRange,
    // A level above 0 dBFS or outside 0 to 100 %, or not a number.
    LevelOutOfRange,
    OffsetOutOfRange,
    DutyOutOfRange,
    // A sweep shorter than a millisecond or longer than a day.
    SweepDurationOutOfRange,
    PhaseOutOfRange,
};

// The first problem of `settings` at `rate` pairs per second, or None.
SettingsProblem settingsProblem(const GeneratorSettings& settings, std::int32_t rate);

} // namespace scope
