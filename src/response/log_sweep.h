#pragma once

#include <cstdint>
#include <vector>

namespace scope {

// The stimulus of a response measurement: a sine whose frequency rises exponentially from
// `fromHz` to `toHz` over `seconds`, so that every octave gets the same time, with silence
// before and after it in which the device under test settles and rings out.
struct LogSweepSettings {
    double rate = 48000; // samples per second
    double fromHz = 20;
    double toHz = 20000;
    double seconds = 3;           // of the sweep itself
    double levelDbfs = -6;        // its amplitude against full scale
    double silenceSeconds = 0.25; // before it and after it
};

// What can be wrong with the settings: the rate lies from 8000 to 768000 Hz, the range rises
// inside (0, rate / 2), the sweep lasts from 0.1 s to 60 s at a level from -60 to 0 dBFS, the
// silence from 0 to 10 s.
enum class LogSweepProblem : std::uint8_t { None, Rate, Range, Duration, Level, Silence };
LogSweepProblem logSweepProblem(const LogSweepSettings& settings);

// The sweep's samples, rounded to 16 bits, with its ends faded over a few periods of its end
// frequencies so that the start and the stop add no clicks to the spectrum. The settings are
// valid (logSweepProblem gives None).
std::vector<std::int16_t> makeLogSweep(const LogSweepSettings& settings);

} // namespace scope
