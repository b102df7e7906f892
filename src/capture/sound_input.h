#pragma once

#include <string>
#include <vector>

#include "capture/sound_library.h"

namespace scope {

// soundLibraryStarter: starts the library on device 1 with the given rate, flags 0 and the
// owner window. The library's error code is read and deliberately not reported.
void startSoundLibrary(SoundLibrary& library, int rate, void* window);

// inputNameLister: the names of the recording inputs, in the library's index order,
// duplicates kept, up to the first index without a name.
std::vector<std::string> listInputNames(SoundLibrary& library);

// inputSwitchWriter: switches on input `selected` (-1: the default input) for the next start.
void switchInputOn(SoundLibrary& library, int selected);

} // namespace scope
