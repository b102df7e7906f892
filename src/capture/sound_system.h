#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include "capture/sound_library.h"

namespace scope {

// Which sound library the program captures through.
enum class SoundSystem {
    // PulseAudio when a server answers at start-up, PortAudio otherwise.
    Auto,
    Pulse,
    PortAudio,
};

// The environment variable that picks the sound library when the program is given none:
// "pulse" or "portaudio"; anything else, or nothing, leaves the choice to Auto.
inline constexpr const char* SoundSystemVariable = "OSCILLOSCOPE_SOUND_SYSTEM";

// The sound system a word names ("pulse", "portaudio", "auto", any case), or nothing.
std::optional<SoundSystem> soundSystemFromName(std::string_view name);

// How long Auto waits for a PulseAudio server to answer before it takes PortAudio.
inline constexpr std::chrono::milliseconds PulseProbeDeadline{500};

// The sound library to capture through. An explicit Pulse or PortAudio preference is taken as it
// is; with Auto, the environment variable decides, and without it a PulseAudio server that
// answers within PulseProbeDeadline. Returns at once, without asking any server: where the
// server decides, the library asks it when it is first opened (or used), on the thread that
// opens it, and is PulseAudio or PortAudio from then on; until then its name() is PulseAudio's.
std::unique_ptr<SoundLibrary> makeSoundLibrary(SoundSystem preference = SoundSystem::Auto);

} // namespace scope
