#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "capture/playback_ring.h"
#include "sound_test_support.h"
#include "support/private_sound_server.h"

namespace scope {
namespace {

using namespace soundtest;

// Playback through both libraries into the fixture server's null sink scope_48000, captured from
// its monitor by the same library: at the sink's own rate, 16-bit stereo and full volume the
// path is bit-exact, so every played pair must come back as it was.

constexpr int Rate = 48000;

// The first byte after the silence the capture began with.
std::size_t firstSound(const std::vector<std::uint8_t>& received) {
    std::size_t start = 0;
    while (start + 4 <= received.size() && std::memcmp(received.data() + start, "\0\0\0\0", 4) == 0)
        start += 4;
    return start;
}

// Where the first 16 pairs of `bytes` occur in `signal`, in pairs, or -1.
std::int64_t locate(const std::vector<std::uint8_t>& signal, const std::uint8_t* bytes, std::size_t size) {
    const std::size_t probe = std::min<std::size_t>(64, size);
    const auto found = std::search(signal.begin(), signal.end(), bytes, bytes + probe);
    return found == signal.end() ? -1 : static_cast<std::int64_t>((found - signal.begin()) / 4);
}

// The index of `name` in `names`, or -1.
int indexOf(const std::vector<std::string>& names, const std::string& name) {
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

struct Played {
    std::vector<std::uint8_t> received;
    bool complete = false;
    std::int64_t underflows = 0;
    std::int64_t underrunPairs = 0;
    std::int64_t lostPairs = 0;
};

// Captures from the chosen input, plays `signal` after a tenth of a second of silence on the
// chosen output, and captures until the whole signal can have come back.
Played playAndCapture(SoundLibrary& library, const std::vector<std::uint8_t>& signal) {
    Played played;
    CollectingSink captured;
    if (!library.start(Rate, captured)) {
        ADD_FAILURE() << library.errorText(library.lastErrorCode());
        return played;
    }
    if (!waitUntil([&] { return captured.byteCount() >= Rate / 10 * 4; }, 5000)) {
        ADD_FAILURE() << "the capture gave nothing";
        library.stop();
        return played;
    }
    // The silence first, so that whatever the sink does while the stream joins it touches no
    // pair of the signal.
    const std::size_t leadPairs = Rate / 10;
    PlaybackRing ring(leadPairs + signal.size() / 4);
    const std::vector<std::uint8_t> lead(leadPairs * 4, 0);
    ring.writePairs(lead.data(), leadPairs);
    ring.writePairs(signal.data(), signal.size() / 4);
    ring.finish();
    if (!library.startPlayback(Rate, ring)) {
        ADD_FAILURE() << library.errorText(library.lastPlaybackErrorCode());
        library.stop();
        return played;
    }
    EXPECT_TRUE(library.isPlaying());
    EXPECT_TRUE(waitUntil([&] { return ring.isDrained(); }, 10000));
    // The stop lets the sound system play what it holds: the signal's end is already in the
    // capture or on its way there.
    library.stopPlayback();
    EXPECT_FALSE(library.isPlaying());
    played.complete = waitUntil(
        [&] {
            const std::vector<std::uint8_t> received = captured.bytes();
            return received.size() - firstSound(received) >= signal.size();
        },
        5000);
    library.stop();
    played.received = captured.bytes();
    played.underflows = ring.underflows();
    played.underrunPairs = ring.underrunPairs();
    played.lostPairs = captured.lostPairs();
    return played;
}

class SoundPlaybackTest : public ::testing::TestWithParam<Library> {};

TEST_P(SoundPlaybackTest, APlayedSignalComesBackFromTheMonitorBitExactAndItsEndPlaysOut) {
    const Library which = GetParam();
    // PortAudio plays to and records from ALSA's pulse device, which these name.
    const EnvironmentGuard source("PULSE_SOURCE", "scope_48000.monitor");
    const EnvironmentGuard sinkName("PULSE_SINK", "scope_48000");
    const std::unique_ptr<SoundLibrary> library = makeLibrary(which);
    ASSERT_TRUE(library->open()) << library->errorText(library->lastErrorCode());
    const std::vector<std::string> outputs = library->outputs();
    ASSERT_EQ(library->lastPlaybackErrorCode(), 0);
    if (which == Library::Pulse) {
        const int output = indexOf(outputs, "Scope-48000");
        ASSERT_GE(output, 0) << "the server lists no output Scope-48000";
        library->selectOutput(output);
        const std::vector<std::string> inputs = library->inputs();
        const int input = indexOf(serverSourceNames(), "scope_48000.monitor");
        ASSERT_GE(input, 0);
        ASSERT_LT(input, static_cast<int>(inputs.size()));
        library->selectInput(input);
    } else {
        const int output = indexOf(outputs, "pulse");
        ASSERT_GE(output, 0) << "PortAudio lists no output named pulse";
        library->selectOutput(output);
        const int input = indexOf(library->inputs(), "pulse");
        ASSERT_GE(input, 0);
        library->selectInput(input);
    }

    // A glitch that the sound system itself reports (an underflow: the server did not run the
    // stream in time on a busy machine) is not the program's fault, and the signal is played
    // again, up to three times; a difference without such a report is never excused.
    const std::vector<std::uint8_t> signal = pseudoRandomSignal(Rate / 2, 1234);
    for (int attempt = 1;; ++attempt) {
        const Played played = playAndCapture(*library, signal);
        if (played.underflows > 0 && attempt < 3)
            continue;
        ASSERT_EQ(played.underflows, 0) << "the sound system ran dry in each of three attempts";
        EXPECT_EQ(played.underrunPairs, 0);
        EXPECT_EQ(played.lostPairs, 0);
        const std::vector<std::uint8_t>& received = played.received;
        std::size_t start = firstSound(received);
        ASSERT_TRUE(played.complete) << "captured " << received.size() / 4 << " pairs, sound from pair "
                                     << start / 4;
        // As in the capture test, PipeWire's sink plays silence in place of pairs of a player that
        // missed a cycle of its graph on a loaded machine, and says nothing of it; such a pair is
        // accepted there. A pair changed or out of its place never is.
        const bool silenceAccepted = test::fixtureServerKind() == QStringLiteral("pipewire");
        // Silence in place of the signal's first pairs joins the silence before it: the signal
        // then starts as many pairs before its first sound.
        const std::int64_t firstSoundAt = locate(signal, received.data() + start, received.size() - start);
        if (silenceAccepted && firstSoundAt > 0 && start >= static_cast<std::size_t>(firstSoundAt) * 4)
            start -= static_cast<std::size_t>(firstSoundAt) * 4;
        std::size_t firstDifference = 0;
        while (firstDifference < signal.size()) {
            const std::uint8_t* pair = received.data() + start + firstDifference;
            const bool same = std::memcmp(pair, signal.data() + firstDifference, 4) == 0;
            if (!same && !(silenceAccepted && std::memcmp(pair, "\0\0\0\0", 4) == 0))
                break;
            firstDifference += 4;
        }
        EXPECT_EQ(firstDifference, signal.size())
            << "the capture differs from pair " << firstDifference / 4 << "; the first sound is pair "
            << locate(signal, received.data() + start, received.size() - start) << " of the signal, on "
            << test::fixtureServerKind().toStdString();
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Libraries, SoundPlaybackTest, ::testing::Values(Library::Pulse, Library::PortAudio),
                         [](const auto& info) { return std::string(libraryName(info.param)); });

} // namespace
} // namespace scope
