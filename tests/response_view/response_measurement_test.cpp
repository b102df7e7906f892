#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "fake_sound_library.h"
#include "response_view/response_measurement.h"

namespace scope {
namespace {

// What a sound card gives back while the sweep plays: the left and right input samples from the
// pair just played (both output channels carry the sweep; silence before and after the
// playback) and the count of pairs played before it.
using Card = std::function<std::pair<std::int16_t, std::int16_t>(std::int16_t played, std::int64_t index)>;

// A sound card of the test's own behind the scripted library: a thread that, while the capture
// runs, takes a block of the playback (silence before it starts and after it ends) and hands the
// input's block to the capture, as a card whose output is looped back to its input would.
class LoopedCard {
public:
    LoopedCard(FakeSoundLibrary& library, Card card)
        : m_library(library)
        , m_card(std::move(card))
        , m_thread([this] { run(); }) {}
    ~LoopedCard() {
        m_stop = true;
        m_thread.join();
    }
    LoopedCard(const LoopedCard&) = delete;
    LoopedCard& operator=(const LoopedCard&) = delete;

private:
    void run() {
        constexpr std::size_t BlockPairs = 4800;
        std::vector<std::int16_t> played(BlockPairs * 2);
        std::vector<std::int16_t> captured(BlockPairs * 2);
        while (!m_stop) {
            const bool playing = m_library.pull(played.data(), played.size() * 2);
            if (!playing)
                std::fill(played.begin(), played.end(), std::int16_t{0});
            for (std::size_t i = 0; i < BlockPairs; ++i) {
                const auto [left, right] = m_card(played[2 * i], m_played);
                m_played += playing ? 1 : 0;
                captured[2 * i] = left;
                captured[2 * i + 1] = right;
            }
            m_library.deliver(captured.data(), captured.size() * 2);
            // Ten times faster than the sound itself: the measurement waits for what it played.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    FakeSoundLibrary& m_library;
    Card m_card;
    std::atomic<bool> m_stop{false};
    std::int64_t m_played = 0;
    std::thread m_thread;
};

std::int16_t noise(std::mt19937& random) {
    return static_cast<std::int16_t>(std::uniform_int_distribution<int>(-8000, 8000)(random));
}

struct InputCase {
    const char* name;
    std::function<Card()> card;
    ResponseFailure expected;
    // Where the stretch that failed begins, in hertz (it ends at the top of the band); 0 when the
    // failure names none.
    double failedFromHz = 0;
};

// A measurement is taken only when the reference (the right channel here) carries the sweep and
// the device's channel (the left) follows it over the whole band; anything else fails with its
// reason, never with a flat "trusted" response.
TEST(ResponseMeasurementTest, OnlyAReferenceWithTheSweepAndADeviceThatFollowsItMeasure) {
    constexpr double Rate = 48000;
    const std::vector<InputCase> cases{
        {"loopback, the device halves the sweep",
         [] {
             return Card([](std::int16_t s, std::int64_t) {
                 return std::pair<std::int16_t, std::int16_t>(s / 2, s);
             });
         },
         ResponseFailure::None},
        {"the same noise on both channels",
         [] {
             return Card([random = std::mt19937(1)](std::int16_t, std::int64_t) mutable {
                 const std::int16_t n = noise(random);
                 return std::pair(n, n);
             });
         },
         ResponseFailure::NoStimulus},
        {"independent noise on each channel",
         [] {
             return Card([random = std::mt19937(2)](std::int16_t, std::int64_t) mutable {
                 const std::int16_t left = noise(random);
                 return std::pair(left, noise(random));
             });
         },
         ResponseFailure::NoStimulus},
        {"a silent device channel",
         [] {
             return Card(
                 [](std::int16_t s, std::int64_t) { return std::pair<std::int16_t, std::int16_t>(0, s); });
         },
         ResponseFailure::NotFollowed},
        {"the device's output gone half way through the sweep",
         [] {
             // The sweep starts after a quarter second of silence and lasts one second: half of it
             // has played at 0.75 s, up to 632 Hz.
             return Card([](std::int16_t s, std::int64_t played) {
                 const bool gone = played > static_cast<std::int64_t>(Rate * 0.75);
                 return std::pair<std::int16_t, std::int16_t>(gone ? 0 : s / 2, s);
             });
         },
         ResponseFailure::NotFollowed, 632},
        {"the output gone half way through the sweep",
         [] {
             return Card([](std::int16_t s, std::int64_t played) {
                 const bool gone = played > static_cast<std::int64_t>(Rate * 0.75);
                 return gone ? std::pair<std::int16_t, std::int16_t>(0, 0) : std::pair(s, s);
             });
         },
         ResponseFailure::NoStimulus, 632},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSoundLibrary library;
        library.inputNames = {"Card"};
        library.outputNames = {"Card"};
        ResponseRequest request;
        request.sweep.rate = Rate;
        request.sweep.seconds = 1;
        request.deviceChannel = 0;
        const std::atomic<bool> cancel{false};
        ResponseOutcome outcome;
        {
            LoopedCard card(library, c.card());
            outcome = measureResponse(library, request, cancel);
        }
        EXPECT_EQ(outcome.failure, c.expected);
        EXPECT_EQ(outcome.response.has_value(), c.expected == ResponseFailure::None);
        if (c.expected == ResponseFailure::None && outcome.response) {
            for (const ResponsePoint& point : outcome.response->points) {
                EXPECT_TRUE(point.trusted) << point.frequencyHz;
                EXPECT_NEAR(point.magnitudeDb, -6.02, 0.05) << point.frequencyHz;
            }
        }
        if (c.failedFromHz > 0) {
            // Within half an octave: the edge of a sweep cut short leaks a little way up.
            EXPECT_NEAR(std::log2(outcome.unfollowed.fromHz / c.failedFromHz), 0.0, 0.5)
                << outcome.unfollowed.fromHz;
            EXPECT_EQ(outcome.unfollowed.toHz, request.sweep.toHz);
        }
    }
}

} // namespace
} // namespace scope
