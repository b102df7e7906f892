#include "capture/sound_input.h"

namespace scope {

void startSoundLibrary(SoundLibrary& library, int rate, void* window) {
    library.init(1, rate, 0, window);
    // The starter's error output leads nowhere: a failed start shows up later, when recording
    // is prepared, and is reported there. The code is read all the same, as the starter always
    // asks the library after starting it.
    static_cast<void>(library.errorGetCode());
}

std::vector<std::string> listInputNames(SoundLibrary& library) {
    std::vector<std::string> names;
    for (int index = 0;; ++index) {
        auto name = library.recordGetInputName(index);
        if (!name)
            break;
        names.push_back(std::move(*name));
    }
    return names;
}

void switchInputOn(SoundLibrary& library, int selected) {
    library.recordSetInput(selected, SoundLibrary::InputOn);
}

} // namespace scope
