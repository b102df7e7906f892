/*
 * Checks playback at two levels: the ring that takes pairs from the program and gives them to the
 * audio side, and the player that keeps such a ring filled from a producer and drives the library.
 * Samples count upwards, so a pulled block shows by its values whether pairs were lost, repeated
 * or moved. The ring tests call it directly on one thread. The player tests start a playback, wait
 * until the library plays, pull blocks in place of the audio thread and wait for the signals that
 * follow. A last test lets the player go while a library call is stuck, to see who owns the
 * library then.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "capture/playback_player.h"
#include "capture/playback_ring.h"
#include "fake_sound_library.h"
#include "support/wait_until.h"

namespace scope {
namespace {

// Pairs whose samples count up from `first`, so that a lost, repeated or reordered pair shows.
std::vector<std::int16_t> countingPairs(std::size_t pairs, int first) {
    // A pair is two samples, so 10 pairs from 1 hold the values 1 to 20.
    std::vector<std::int16_t> samples(pairs * 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(first + static_cast<int>(i));
    return samples;
}

std::vector<std::int16_t> pullFromRing(PlaybackRing& ring, std::size_t pairs, const PlaybackInfo& info = {}) {
    // Filled with 77 beforehand, so a sample the ring leaves unwritten is not mistaken for
    // silence.
    std::vector<std::int16_t> out(pairs * 2, 77);
    ring.playbackBlock(out.data(), pairs * PlaybackRing::PairBytes, info);
    return out;
}

void writeToRing(PlaybackRing& ring, const std::vector<std::int16_t>& samples) {
    // The ring must take everything; a test that offers more than fits calls writePairs itself.
    ASSERT_EQ(ring.writePairs(reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() / 2),
              samples.size() / 2);
}

TEST(PlaybackRingTest, GivesWrittenPairsInOrderAndSilenceWhereItRanDryCountedAsUnderrun) {
    PlaybackRing ring(64);
    const std::vector<std::int16_t> written = countingPairs(10, 1);
    writeToRing(ring, written);
    EXPECT_EQ(pullFromRing(ring, 4), std::vector<std::int16_t>(written.begin(), written.begin() + 8));
    // Six pairs are left, samples 9 to 20, and nine are asked for, so three pairs of silence
    // follow. Those count as underrun and not as played, which leaves 10 played and 3 underrun.
    const std::vector<std::int16_t> rest = pullFromRing(ring, 9);
    std::vector<std::int16_t> expected(written.begin() + 8, written.end());
    expected.resize(18, 0);
    EXPECT_EQ(rest, expected);
    EXPECT_EQ(ring.playedPairs(), 10);
    EXPECT_EQ(ring.underrunPairs(), 3);
    // The ring is empty, but without finish() more could still come, so it is not drained.
    EXPECT_FALSE(ring.isDrained());
}

TEST(PlaybackRingTest, SilenceAfterTheFinishIsTheEndNotAnUnderrun) {
    struct Case {
        std::size_t written;
        std::size_t pulled;
        bool drained;
    };
    // The rows stop short of the end, meet it exactly, pull four pairs past it, and finish with
    // nothing written at all.
    for (const Case& c : {Case{8, 4, false}, Case{8, 8, true}, Case{8, 12, true}, Case{0, 1, true}}) {
        PlaybackRing ring(64);
        writeToRing(ring, countingPairs(c.written, 5));
        // Called before the pull: without it the pairs past the end would count as underrun.
        ring.finish();
        pullFromRing(ring, c.pulled);
        EXPECT_EQ(ring.isDrained(), c.drained) << c.written << " " << c.pulled;
        EXPECT_EQ(ring.underrunPairs(), 0);
    }
}

TEST(PlaybackRingTest, RefusesWhatDoesNotFitAndCountsTheLibrarysUnderflowsAndTheEnd) {
    PlaybackRing ring(16);
    const std::vector<std::int16_t> samples = countingPairs(20, 1);
    // Of 20 pairs offered to a ring of 16, the first 16 are taken and the return value tells the
    // caller so.
    EXPECT_EQ(ring.writePairs(reinterpret_cast<const std::uint8_t*>(samples.data()), 20), 16U);
    EXPECT_EQ(ring.freePairs(), 0U);
    PlaybackInfo underflow;
    underflow.underflowed = true;
    // An underflow is counted once for each block that reports it, whatever the block's length:
    // two blocks of two pairs make 2.
    pullFromRing(ring, 2, underflow);
    pullFromRing(ring, 2, underflow);
    EXPECT_EQ(ring.underflows(), 2);
    EXPECT_FALSE(ring.hasEnded());
    ring.playbackEnded(-9);
    EXPECT_TRUE(ring.hasEnded());
    EXPECT_EQ(ring.endCode(), -9);
    // A reset clears the queue, the counters and the end together.
    ring.reset();
    EXPECT_EQ(ring.queuedPairs(), 0U);
    EXPECT_EQ(ring.underflows(), 0);
    EXPECT_FALSE(ring.hasEnded());
}

// The player with the scripted library, whose pull stands for the audio thread.
class PlaybackPlayerTest : public ::testing::Test {
protected:
    // At 1000 pairs a second one pair lasts a millisecond, so AheadPairs is the same number as
    // PlaybackAheadMs.
    static constexpr int Rate = 1000;
    // What PlaybackAheadMs is at Rate.
    static constexpr std::size_t AheadPairs =
        static_cast<std::size_t>(Rate) * PlaybackPlayer::PlaybackAheadMs / 1000;

    // A producer that counts on from where it stopped, and gives its last pairs at `lastPair`.
    PlaybackPlayer::Producer counting(std::size_t lastPair = SIZE_MAX) {
        return [this, lastPair](std::int16_t* samples, std::size_t pairs) {
            // Near the end fewer pairs are left than asked for; the rest of the block is filled
            // with silence. With the default lastPair the end is never reached.
            const std::size_t given = std::min(pairs, lastPair - m_produced);
            for (std::size_t i = 0; i < pairs * 2; ++i)
                samples[i] = i < given * 2 ? static_cast<std::int16_t>(m_produced * 2 + i + 1) : 0;
            m_produced += given;
            // False tells the player that this block held the last pairs.
            return m_produced < lastPair;
        };
    }
    std::vector<std::int16_t> pull(std::size_t pairs) {
        // The 77 marks samples that nobody wrote, as in pullFromRing.
        std::vector<std::int16_t> out(pairs * 2, 77);
        EXPECT_TRUE(library.pull(out.data(), pairs * 4));
        return out;
    }
    bool started() {
        // Tests pull only after this holds: the start has been carried out and the library is
        // playing.
        return test::waitUntil([this] { return player.isLibraryIdle() && library.isPlaying(); });
    }

    void SetUp() override {
        QObject::connect(&player, &PlaybackPlayer::started, [this] { ++startedCount; });
        QObject::connect(&player, &PlaybackPlayer::finished, [this] { ++finishedCount; });
        QObject::connect(&player, &PlaybackPlayer::underrun,
                         [this](const PlaybackUnderrun& underrun) { underruns.push_back(underrun); });
        QObject::connect(&player, &PlaybackPlayer::startFailed,
                         [this](std::int32_t code) { failures.push_back(code); });
        QObject::connect(&player, &PlaybackPlayer::streamEnded,
                         [this](std::int32_t code) { ends.push_back(code); });
    }

    // Declared before the player, which refers to it and is therefore destroyed first.
    FakeSoundLibrary library;
    PlaybackPlayer player{library};
    // Pairs the producer has given so far. It also sets the next sample's value, and tests watch
    // it to see that the ring was refilled.
    std::size_t m_produced = 0;
    int startedCount = 0;
    int finishedCount = 0;
    std::vector<PlaybackUnderrun> underruns;
    std::vector<std::int32_t> failures;
    std::vector<std::int32_t> ends;
};

TEST_F(PlaybackPlayerTest, StartsTheChosenOutputAtTheRateWithTheRingFilledAndKeepsItFilled) {
    player.start(Rate, 2, counting());
    ASSERT_TRUE(started());
    EXPECT_TRUE(test::waitUntil([&] { return startedCount == 1; }));
    EXPECT_EQ(library.selectedOutput(), 2);
    const auto call = std::find_if(library.calls.begin(), library.calls.end(),
                                   [](const FakeSoundLibrary::Call& c) { return c.name == "startPlayback"; });
    ASSERT_NE(call, library.calls.end());
    EXPECT_EQ(*call, (FakeSoundLibrary::Call{"startPlayback", {Rate}}));
    // Takes exactly what was queued ahead, so the ring is empty afterwards without an underrun.
    EXPECT_EQ(pull(AheadPairs), countingPairs(AheadPairs, 1));
    // The wake tops the ring up again; the next pairs follow on without a seam.
    EXPECT_TRUE(test::waitUntil([&] { return m_produced == 2 * AheadPairs; }));
    // Each pair uses two values and the first is 1, so the second block begins at twice AheadPairs
    // plus 1.
    EXPECT_EQ(pull(AheadPairs), countingPairs(AheadPairs, static_cast<int>(AheadPairs) * 2 + 1));
    EXPECT_EQ(player.playedPairs(), static_cast<std::int64_t>(2 * AheadPairs));
}

TEST_F(PlaybackPlayerTest,
       SilenceBeyondTheRingIsReportedAsTheProgramsUnderrunAndUnderflowsAsTheSoundSystems) {
    player.start(Rate, -1, counting());
    ASSERT_TRUE(started());
    // Asked for in one pull, so no refill can come between: the ring holds AheadPairs and the 30
    // pairs beyond are silence.
    pull(AheadPairs + 30);
    ASSERT_TRUE(test::waitUntil([&] { return underruns.size() == 1; }));
    EXPECT_EQ(underruns[0].count, 30);
    EXPECT_EQ(underruns[0].cause, LossCause::ProgramBehind);
    PlaybackInfo underflow;
    underflow.underflowed = true;
    // Eight samples are four pairs, 16 bytes. The count expected below is 1, the number of
    // underflows, not of pairs.
    std::vector<std::int16_t> out(8);
    ASSERT_TRUE(library.pull(out.data(), 16, underflow));
    ASSERT_TRUE(test::waitUntil([&] { return underruns.size() == 2; }));
    EXPECT_EQ(underruns[1].count, 1);
    EXPECT_EQ(underruns[1].cause, LossCause::SoundSystem);
    // Neither kind of underrun stops the playback.
    EXPECT_TRUE(player.isRunning());
}

TEST_F(PlaybackPlayerTest, TheProducersLastPairsPlayOutThenThePlaybackStops) {
    // The first fill takes AheadPairs, which leaves 50 pairs for the second; the producer pads
    // that block with silence and reports its end.
    player.start(Rate, -1, counting(AheadPairs + 50));
    ASSERT_TRUE(started());
    pull(AheadPairs);
    // Without this wait the next pull could run into a ring not yet refilled, and its silence
    // would be an underrun.
    ASSERT_TRUE(test::waitUntil([&] { return m_produced >= AheadPairs + 50; }));
    std::vector<std::int16_t> tail = countingPairs(AheadPairs + 50, 1);
    // Drops the samples the first pull has already taken, two for each pair.
    tail.erase(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(AheadPairs * 2));
    // The producer's block ends in silence after its last pair; the whole block plays.
    tail.resize(AheadPairs * 2, 0);
    EXPECT_EQ(pull(AheadPairs), tail);
    // The signal alone is not enough: the library must also have carried out the stop before
    // isPlaying is checked.
    ASSERT_TRUE(test::waitUntil([&] { return finishedCount == 1 && player.isLibraryIdle(); }));
    EXPECT_FALSE(player.isRunning());
    EXPECT_FALSE(library.isPlaying());
    // The silence that pads the last block was queued like any other pairs, so it is no underrun.
    EXPECT_TRUE(underruns.empty());
    EXPECT_EQ(m_produced, AheadPairs + 50);
}

TEST_F(PlaybackPlayerTest, AFailedStartAndAStreamThatEndsAreReportedWithTheLibrarysCode) {
    library.playbackStartResult = false;
    library.playbackErrorCode = -42;
    player.start(Rate, 0, counting());
    ASSERT_TRUE(test::waitUntil([&] { return failures.size() == 1; }));
    EXPECT_EQ(failures[0], -42);
    EXPECT_FALSE(player.isRunning());

    // The same player is started again, which shows that a failed start does not keep it from
    // playing later.
    library.playbackStartResult = true;
    player.start(Rate, 0, counting());
    ASSERT_TRUE(started());
    // The stream ends from the library's side, with no stop asked for; the code must arrive
    // unchanged.
    ASSERT_TRUE(library.endPlayback(17));
    ASSERT_TRUE(test::waitUntil([&] { return ends.size() == 1; }));
    EXPECT_EQ(ends[0], 17);
    EXPECT_FALSE(player.isRunning());
}

TEST_F(PlaybackPlayerTest, ListsTheLibrarysOutputsFromItsControlThread) {
    library.outputNames = {"Speakers", "Headphones"};
    std::vector<std::string> listed;
    int lists = 0;
    QObject::connect(&player, &PlaybackPlayer::outputsListed,
                     [&](const std::vector<std::string>& names, std::int32_t code) {
                         listed = names;
                         EXPECT_EQ(code, 0);
                         ++lists;
                     });
    // Needs no playback: the list is asked for on a player that was never started.
    player.listOutputs();
    ASSERT_TRUE(test::waitUntil([&] { return lists == 1; }));
    EXPECT_EQ(listed, library.outputNames);
}

TEST_F(PlaybackPlayerTest, AStopReleasesTheLibrarysPlayback) {
    player.start(Rate, -1, counting());
    ASSERT_TRUE(started());
    player.stop();
    // The player counts as stopped at once, while the library's part follows later and is waited
    // for.
    EXPECT_FALSE(player.isRunning());
    ASSERT_TRUE(test::waitUntil([&] { return player.isLibraryIdle() && !library.isPlaying(); }));
    EXPECT_EQ(library.count("stopPlayback"), 1U);
}

// A library whose playback calls can be held up, as a hung sound server holds them.
class HeldUpLibrary : public FakeSoundLibrary {
public:
    // Records that the call was made, then blocks its thread until release(). The wait gives up
    // the mutex, so heldUp() and release() can be called meanwhile.
    void cutPlayback() override {
        std::unique_lock lock(m_mutex);
        m_heldUp = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        lock.unlock();
        FakeSoundLibrary::cutPlayback();
    }
    // Stays true after the release: it tells that the call was reached, not that it is still
    // blocked.
    bool heldUp() {
        const std::lock_guard lock(m_mutex);
        return m_heldUp;
    }
    void release() {
        const std::lock_guard lock(m_mutex);
        // Never taken back, so a later call would pass straight through.
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_heldUp = false;
    bool m_released = false;
};

// A player that goes while it plays cuts the playback short, without waiting for what the sound
// system holds to play out; when the library holds that call up, the player goes anyway after a
// bounded wait, and the call left behind keeps the library alive until it returns.
TEST(PlaybackPlayerOwnershipTest, ACallLeftBehindWhenThePlayerGoesKeepsTheLibraryAlive) {
    auto library = std::make_shared<HeldUpLibrary>();
    // Watches the library's lifetime without being one of its owners.
    const std::weak_ptr<HeldUpLibrary> watch = library;
    {
        PlaybackPlayer player(library);
        // The producer never reports an end, so the playback is still going when the player's
        // scope closes.
        player.start(48000, -1, [](std::int16_t* samples, std::size_t pairs) {
            std::fill_n(samples, pairs * 2, std::int16_t{100});
            return true;
        });
        ASSERT_TRUE(test::waitUntil([&] { return player.isLibraryIdle() && library->isPlaying(); }));
    }
    // The player's destructor has run by now, and it returned although the library is still inside
    // the cut.
    EXPECT_TRUE(library->heldUp());
    EXPECT_EQ(library->count("stopPlayback"), 0U) << "the playback was let play out";
    // The player has gone; the call it left behind is all that holds the library now.
    HeldUpLibrary& held = *library;
    library.reset();
    // Also what makes the reference above usable for the release.
    EXPECT_FALSE(watch.expired());
    // Lets the call return and drop the last ownership, so the library may be gone from here on
    // and the reference must not be used again.
    held.release();
    EXPECT_TRUE(test::waitUntil([&] { return watch.expired(); }));
}

} // namespace
} // namespace scope
