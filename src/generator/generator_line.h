#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "generator/generator_settings.h"

namespace scope {

// The generator's settings as one line of text, as the command line takes them:
//
//   SIGNALS    := CHANNEL [ "," CHANNEL ]          each channel at most once; one not named is off
//   CHANNEL := ( "left" | "right" ) "=" SIGNAL
//   SIGNAL  := "off" [ ":phase=" NUMBER ]       the phase: the right channel only, kept for later
//            | ( "sine" | "square" | "triangle" | "sawtooth" ) ":" FREQ [ ":" LEVEL ] { ":" OPTION }
//            | ( "white" | "pink" ) [ ":" LEVEL ] { ":" OPTION }
//            | "dc" ":" LEVEL { ":" OPTION }
//            | "sweep" ":" FREQ ":" FREQ ":" SECONDS [ ":" LEVEL ] { ":" OPTION }
//            | "left" { ":" OPTION }            the right channel only: as the left
//   FREQ    := hertz, a decimal with at most three places, from 0.01 (to half the rate)
//   LEVEL   := NUMBER [ "dB" ]                  dBFS, -120 to 0, two places; -6 if none is given
//            | NUMBER "%"                       percent of full scale, 0 to 100, two places
//   SECONDS := NUMBER                           a sweep's duration, 0.001 to 86400, three places
//   OPTION  := "offset=" NUMBER [ "%" ]         DC offset in percent of full scale, -100 to 100,
//                                               two places
//            | "duty=" NUMBER [ "%" ]           a square's duty cycle in percent, 0 to 100, one
//                                               place
//            | "phase=" NUMBER                  the right channel only: degrees it leads the
//                                               left, 0 to 360, one place
//
// The ranges and places are the generator window's (ValueLimits): a value outside its range or
// with more places is refused, never held or rounded.
//            | "once" | "repeat"                a sweep: played once (the default) or repeated
//
// for example "left=sine:1000:-6,right=square:450:-12:duty=25" or
// "left=sweep:20:20000:10:-3:repeat,right=left:phase=90". Upper and lower case are alike; spaces
// are not allowed. The highest frequency depends on the rate and is checked with
// settingsProblem() once the rate is known.

// What is wrong with a signal line.
enum class LineErrorKind : std::uint8_t {
    None,
    Empty,
    // A channel is neither "left" nor "right", or has no "=".
    BadChannel,
    RepeatedChannel,
    UnknownWaveform,
    // A waveform lacks a value it needs (a frequency, a level).
    MissingValue,
    // A number does not read as one, or a frequency has more than three decimal places.
    BadNumber,
    // A value is outside its range (a level above 0 dBFS, a duty cycle above 100 %, …): the
    // error's limits give the range.
    OutOfRange,
    // A value has more decimals than it is kept to: the error's limits give how many.
    TooPrecise,
    // A channel's part is empty: a comma at either end of the line or two side by side.
    EmptyPart,
    UnknownOption,
    // An option that does not apply here ("phase=" on the left, "duty=" on a sine, …), or "left"
    // on the left channel.
    NotApplicable,
};

struct LineError {
    LineErrorKind kind = LineErrorKind::None;
    // The part of the signal line that is wrong, as it was written.
    std::string part;
    // OutOfRange and TooPrecise: the value's range and decimals.
    ValueLimits limits{};
};

struct LineResult {
    std::optional<GeneratorSettings> settings;
    LineError error;
};

LineResult parseGeneratorLine(std::string_view line);

// The signal line that parses back to `settings` (a setting's value that no signal line gives, such as the
// duty cycle of a sine, is left out).
std::string formatGeneratorLine(const GeneratorSettings& settings);

} // namespace scope
