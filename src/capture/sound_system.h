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
// answers within PulseProbeDeadline. Call from the GUI thread at start-up.
std::unique_ptr<SoundLibrary> makeSoundLibrary(SoundSystem preference = SoundSystem::Auto);

} // namespace scope
