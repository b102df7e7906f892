#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sound_test_support.h"

namespace scope {
namespace {

using namespace soundtest;

// What every caller of a sound library relies on, checked for each library against the `pulse`
// test fixture's daemon: PulseAudio records the monitor of scope_44100 directly, PortAudio
// through ALSA's pulse device.
class SoundInputTest : public ::testing::TestWithParam<Library> {
protected:
    void SetUp() override {
        ASSERT_TRUE(library->open()) << library->errorText(library->lastErrorCode());
        const std::vector<std::string> inputs = library->inputs();
        ASSERT_FALSE(inputs.empty());
        if (GetParam() == Library::Pulse) {
            const std::vector<std::string> sources = serverSourceNames();
            const auto found = std::find(sources.begin(), sources.end(), "scope_44100.monitor");
            ASSERT_NE(found, sources.end()) << "the pulse test fixture is not running";
            library->selectInput(static_cast<int>(found - sources.begin()));
        } else {
            const auto pulse = std::find(inputs.begin(), inputs.end(), "pulse");
            ASSERT_NE(pulse, inputs.end()) << "PortAudio lists no input named pulse";
            library->selectInput(static_cast<int>(pulse - inputs.begin()));
        }
    }

    // Starts capturing into `sink` and waits for its first block.
    void startAndHear(CollectingSink& sink) {
        ASSERT_TRUE(library->start(44100, sink)) << library->errorText(library->lastErrorCode());
        ASSERT_TRUE(waitUntil([&] { return sink.blocks() > 0; }, 3000)) << "no block within three seconds";
    }

    EnvironmentGuard source{"PULSE_SOURCE", "scope_44100.monitor"};
    std::unique_ptr<SoundLibrary> library = makeLibrary(GetParam());
};

TEST_P(SoundInputTest, CapturesOnlyFromAStartUntilTheStop) {
    EXPECT_FALSE(library->isCapturing());
    // A stop with nothing running is harmless.
    library->stop();
    EXPECT_EQ(library->lastErrorCode(), 0);
    CollectingSink sink;
    ASSERT_NO_FATAL_FAILURE(startAndHear(sink));
    EXPECT_TRUE(library->isCapturing());
    EXPECT_EQ(library->lastErrorCode(), 0);
    library->stop();
    EXPECT_FALSE(library->isCapturing());
    library->stop();
    // Our own stop is not the stream ending by itself.
    EXPECT_EQ(sink.ends(), 0);
    EXPECT_EQ(sink.byteCount() % 4, 0u);
}

TEST_P(SoundInputTest, NoBlockReachesASinkOnceStopHasReturned) {
    CollectingSink first;
    ASSERT_NO_FATAL_FAILURE(startAndHear(first));
    library->stop();
    const int blocksAtStop = first.blocks();
    // A second capture runs long enough for a late block of the first to show.
    CollectingSink second;
    ASSERT_NO_FATAL_FAILURE(startAndHear(second));
    ASSERT_TRUE(waitUntil([&] { return second.blocks() >= 5; }, 3000));
    library->stop();
    EXPECT_EQ(first.blocks(), blocksAtStop);
}

TEST_P(SoundInputTest, OpeningAgainKeepsTheInputList) {
    const std::vector<std::string> inputs = library->inputs();
    EXPECT_TRUE(library->open());
    EXPECT_EQ(library->inputs(), inputs);
}

TEST_P(SoundInputTest, AStartAtAnImpossibleRateFailsAsSuchAndNeverCallsTheSink) {
    CollectingSink sink;
    EXPECT_FALSE(library->start(0, sink));
    const int code = library->lastErrorCode();
    EXPECT_NE(code, 0);
    EXPECT_EQ(library->errorKind(code), SoundErrorKind::RateNotSupported)
        << code << " " << library->errorText(code);
    EXPECT_FALSE(library->errorText(code).empty());
    EXPECT_FALSE(library->isCapturing());
    EXPECT_EQ(sink.blocks(), 0);
    EXPECT_EQ(sink.ends(), 0);
}

INSTANTIATE_TEST_SUITE_P(Libraries, SoundInputTest, ::testing::Values(Library::Pulse, Library::PortAudio),
                         [](const auto& info) { return std::string(libraryName(info.param)); });

} // namespace
} // namespace scope
