#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/pair_history.h"
#include "engine/signal_engine.h"
#include "engine/sweep_pairs.h"

namespace scope {
namespace {

// Pair i: a sine of 37 pairs a period on the left, for the sync to cross; on the right the low 15
// bits of i, so that each pair tells where it came from.
std::vector<std::uint8_t> block(std::int64_t first, std::int64_t pairs) {
    std::vector<std::uint8_t> bytes;
    for (std::int64_t i = first; i < first + pairs; ++i) {
        const auto left = static_cast<std::int16_t>(
            std::lround(20000 * std::sin(2 * std::numbers::pi * static_cast<double>(i) / 37)));
        const auto right = static_cast<std::int16_t>(i & 0x7FFF);
        for (const std::int16_t value : {left, right}) {
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8));
        }
    }
    return bytes;
}

std::int16_t leftOf(std::int64_t i) {
    return static_cast<std::int16_t>(
        std::lround(20000 * std::sin(2 * std::numbers::pi * static_cast<double>(i) / 37)));
}

class SweepPairsTest : public testing::TestWithParam<SyncSlope> {
protected:
    SweepPairsTest() {
        history.addReader();
        engine.setScreenWidth(300);
        engine.setScreenHeight(200);
        engine.setSweepLength(100);
        engine.setChannelMode({true, true, false});
        engine.setSync(GetParam(), 0);
        engine.onNewSweep = [this] {
            ++sweepEnds;
            lastEndedLength = engine.sweepPosition();
            sweeps.sweepEnded(engine.processedCount(), engine.sweepPosition());
        };
    }
    void feed(std::int64_t pairs) {
        const std::vector<std::uint8_t> bytes = block(fed, pairs);
        std::vector<StereoPair> captured(bytes.size() / StereoPairBytes);
        decodePairs(bytes, captured);
        history.append(captured);
        engine.feedSamples(captured);
        sweeps.blockTaken(captured.size(), engine.processedCount(), engine.sweepPosition());
        fed += pairs;
    }

    SignalEngine engine;
    PairHistory history{4096};
    SweepPairs sweeps{history};
    std::int64_t fed = 0;
    int sweepEnds = 0;
    std::int32_t lastEndedLength = 0;
};

TEST_P(SweepPairsTest, TheSweepOnTheScreenAndTheLastCompleteOneAreThoseTheEngineDrew) {
    // Blocks shorter and longer than a sweep, with rate reports (which reset the engine's count)
    // between some of them.
    const std::int64_t sizes[] = {37, 250, 1, 99, 1000, 13, 512, 100, 101, 333};
    for (int round = 0; round < 3; ++round) {
        for (const std::int64_t size : sizes) {
            feed(size);
            if (size % 2 == 1)
                engine.reportRate();
            SCOPED_TRACE(fed);
            // The sweep being drawn: the last sweepPosition pairs taken.
            ASSERT_EQ(sweeps.currentLength(), engine.sweepPosition());
            for (std::int32_t p = 0; p < sweeps.currentLength(); ++p) {
                const auto pair = sweeps.onScreen(p);
                ASSERT_TRUE(pair);
                ASSERT_EQ(pair->right, (fed - sweeps.currentLength() + p) & 0x7FFF);
            }
            if (sweepEnds == 0)
                continue;
            // The last complete sweep: 100 pairs in a row, which with sync start on a rise
            // through 0 of the left channel.
            ASSERT_EQ(sweeps.completeLength(), lastEndedLength);
            const auto first = sweeps.lastComplete(0);
            ASSERT_TRUE(first);
            for (std::int32_t p = 1; p < sweeps.completeLength(); ++p)
                ASSERT_EQ(sweeps.lastComplete(p)->right, (first->right + p) & 0x7FFF);
            if (GetParam() == SyncSlope::Rising) {
                EXPECT_GT(first->left, 0);
                EXPECT_LE(leftOf(first->right - 1), 0);
            }
            // Past the sweep being drawn, the screen is read from the last complete sweep.
            if (sweeps.currentLength() < 100) {
                EXPECT_EQ(sweeps.onScreen(99), sweeps.lastComplete(99));
            }
        }
    }
    EXPECT_GT(sweepEnds, 10);
}

TEST_P(SweepPairsTest, PairsTheRingNoLongerHoldsAreNotRead) {
    feed(150);
    ASSERT_TRUE(sweeps.lastComplete(0));
    feed(5000);
    feed(10);
    // A block longer than the ring (4096 pairs) leaves its own end, and the last sweep in it.
    EXPECT_TRUE(sweeps.lastComplete(99));
    EXPECT_FALSE(sweeps.onScreen(-1));
    EXPECT_FALSE(sweeps.onScreen(100));
    sweeps.clear();
    EXPECT_FALSE(sweeps.onScreen(0));
    EXPECT_FALSE(sweeps.lastComplete(0));
}

TEST_P(SweepPairsTest, AKeptSweepOutlivesTheHistoryItCameFrom) {
    feed(250);
    ASSERT_EQ(sweeps.completeLength(), lastEndedLength);
    std::vector<SweepPairs::Pair> before;
    for (std::int32_t p = 0; p < sweeps.completeLength(); ++p) {
        const auto pair = sweeps.lastComplete(p);
        ASSERT_TRUE(pair);
        before.push_back(*pair);
    }
    sweeps.keepComplete();
    // The history goes on far past its own size; the kept sweep is what it was.
    for (int block = 0; block < 3; ++block)
        feed(3000);
    ASSERT_FALSE(history.at(history.appended() - 5000));
    ASSERT_EQ(sweeps.completeLength(), static_cast<std::int32_t>(before.size()));
    for (std::int32_t p = 0; p < sweeps.completeLength(); ++p)
        EXPECT_EQ(sweeps.lastComplete(p), before[static_cast<std::size_t>(p)]) << p;
    const SweepPairs::Sweep kept = sweeps.sweepOnScreen();
    ASSERT_EQ(kept.right.size(), before.size());
    EXPECT_EQ(kept.right.front(), before.front().right);
    EXPECT_FALSE(sweeps.lastComplete(sweeps.completeLength()));
    // A clear forgets the kept sweep too.
    sweeps.clear();
    EXPECT_FALSE(sweeps.lastComplete(0));
}

INSTANTIATE_TEST_SUITE_P(Sync, SweepPairsTest, testing::Values(SyncSlope::Off, SyncSlope::Rising));

} // namespace
} // namespace scope
