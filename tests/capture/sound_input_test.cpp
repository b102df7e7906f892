#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/fake_sound_library.h"
#include "capture/sound_input.h"

namespace scope {
namespace {

using Call = FakeSoundLibrary::Call;

TEST(SoundInput, StartReadsTheErrorCodeButReportsNothing) {
    for (int code : {0, -1, -10000}) {
        SCOPED_TRACE(code);
        FakeSoundLibrary fake;
        fake.initResult = code == 0;
        fake.errorAfter = "init";
        fake.errorCode = code;
        int window = 0;
        startSoundLibrary(fake, 48000, &window);
        EXPECT_EQ(fake.calls, (std::vector<Call>{{"init", {1, 48000, 0}}, {"errorGetCode", {}}}));
    }
}

TEST(SoundInput, InputNamesKeepTheLibrarysOrderAndDuplicates) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"pulse"},
        {"Line", "Mic", "Line", "default"},
    };
    for (const auto& names : cases) {
        SCOPED_TRACE(names.size());
        FakeSoundLibrary fake;
        fake.inputNames = names;
        EXPECT_EQ(listInputNames(fake), names);
        std::vector<Call> expected;
        for (std::size_t i = 0; i <= names.size(); ++i)
            expected.push_back({"recordGetInputName", {static_cast<std::int64_t>(i)}});
        EXPECT_EQ(fake.calls, expected);
    }
}

TEST(SoundInput, SwitchingOnPassesTheSelectionAndTheOnFlags) {
    for (int selected : {-1, 0, 2}) {
        SCOPED_TRACE(selected);
        FakeSoundLibrary fake;
        switchInputOn(fake, selected);
        EXPECT_EQ(fake.calls, (std::vector<Call>{{"recordSetInput", {selected, 131072}}}));
    }
}

} // namespace
} // namespace scope
