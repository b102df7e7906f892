#pragma once

#include <QString>

#include <string_view>

#include "capture/sound_library.h"

namespace scope {

// A plain Russian explanation of a kind of sound trouble, for the user; empty for
// SoundErrorKind::Other, where no explanation better than the library's own words is known.
// `rate` is the sampling rate asked for, in pairs per second, named when the rate is the trouble.
QString plainSoundError(SoundErrorKind kind, int rate);

// A plain Russian explanation of error `code` of the sound library named `libraryName`, as
// SoundLibrary::name() names it. Every code that PulseAudio (libpulse's PA_ERR_* codes) or
// PortAudio (its PaErrorCode values) can give has its own; any other code, or any other
// library, gets a general one that names the library and the code. `rate`, in pairs per second,
// is named where the rate may be the trouble.
QString explainSoundError(std::string_view libraryName, int code, int rate);

// The text of the box that reports `library`'s error `code`: the code on the first line, so that
// it can be looked up; then the plain explanation (the code's own, or for a library whose codes
// are not known here, its kind's); then the library's own words, if it has any.
QString describeSoundError(const SoundLibrary& library, int code, int rate);

} // namespace scope
