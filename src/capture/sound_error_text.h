#pragma once

#include <QString>

#include "capture/sound_library.h"

namespace scope {

// A plain Russian explanation of a kind of sound trouble, for the user; empty for
// SoundErrorKind::Other, where no explanation better than the library's own words is known.
// `rate` is the sampling rate asked for, in pairs per second, named when the rate is the trouble.
QString plainSoundError(SoundErrorKind kind, int rate);

// The text of the box that reports `library`'s error `code`: the code on the first line, so that
// it can be looked up; then the plain explanation, if there is one; then the library's own words,
// if it has any.
QString describeSoundError(const SoundLibrary& library, int code, int rate);

} // namespace scope
