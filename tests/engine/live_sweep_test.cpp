/*
 * Feeds blocks of stereo pairs to the engine and compares the events it emits, and the state it
 * keeps, with values worked out by hand or by a plain loop. A pair passes the sync wait, takes a
 * column from its position in the sweep and the screen width, and gives a point per shown channel
 * if that column differs from the last drawn one. That last drawn column starts at 0 and outlives
 * a sweep, so a first sweep has no point in column 0 while later ones can. Taking the probe's
 * events empties its list, which splits a test into stages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine_probe.h"

namespace scope::test {
namespace {

// A length of 0 means unset and turns into 444 on the first feed, even when the block holds no
// whole pair. A negative length counts as set and stays: -5 with two bytes is still -5.
TEST(LiveSweep, AnEmptyBlockOnlyDefaultsTheSweepLength) {
    struct Case {
        bool setLength;
        std::int32_t length;
        std::size_t bytes;
        std::int32_t expected;
    };
    // Fewer bytes than a pair hold no pair.
    const std::vector<Case> cases = {
        {false, 0, 0, 444}, {false, 0, 3, 444}, {true, 0, 0, 444}, {true, 1000, 0, 1000}, {true, -5, 2, -5},
    };
    for (const Case& c : cases) {
        EngineProbe probe;
        if (c.setLength)
            probe.engine->setSweepLength(c.length);
        const std::vector<std::uint8_t> bytes(c.bytes, 0x11);
        probe.engine->feedSamples(decoded(bytes));
        EXPECT_EQ(probe.engine->sweepLength(), c.expected);
        EXPECT_EQ(probe.engine->processedCount(), 0);
        EXPECT_TRUE(probe.events.empty());
    }
}

TEST(LiveSweep, TrailingBytesOfABlockAreIgnoredAndNotCarried) {
    // Extra runs from 0 to 3 because a pair takes four bytes. Were leftover bytes carried over,
    // the next block would be read out of step and the pair {-9, 9} would come out as other
    // values.
    for (std::size_t pairs : {0u, 1u, 7u}) {
        for (std::size_t extra = 0; extra < 4; ++extra) {
            EngineProbe probe;
            probe.mode(4);
            probe.feed(rampPairs(pairs, 100), extra);
            EXPECT_EQ(probe.engine->processedCount(), static_cast<std::int32_t>(pairs))
                << pairs << "+" << extra;
            // The next block starts on a whole pair of its own.
            probe.feed({{-9, 9}});
            EXPECT_EQ(probe.engine->recordCount(), static_cast<std::int32_t>(pairs + 1));
            EXPECT_EQ(probe.engine->heldLeft(static_cast<std::int32_t>(pairs)), -9);
            EXPECT_EQ(probe.engine->heldRight(static_cast<std::int32_t>(pairs)), 9);
            if (pairs > 0) {
                EXPECT_EQ(probe.engine->heldLeft(static_cast<std::int32_t>(pairs) - 1),
                          static_cast<std::int16_t>(100 + pairs - 1));
            }
        }
    }
}

TEST(LiveSweep, ColumnOfTheLastPlacedPair) {
    struct Case {
        std::int32_t width;
        std::int32_t sweep;
        std::size_t pairs;
        std::int32_t column;
    };
    // The column is the pair's index times width / sweep, rounded to the nearest. At 518 / 44100,
    // index 42 gives 0.493, so column 0, and index 43 gives 0.505, so column 1. The last index,
    // 44099, gives 517.99 and lands on 518, so a long sweep covers 519 columns and not 518.
    const Case cases[] = {
        {518, 444, 1, 0},    {518, 444, 10, 11},  {518, 444, 444, 517},     {518, 44100, 1, 0},
        {518, 44100, 43, 0}, {518, 44100, 44, 1}, {518, 44100, 44100, 518}, {600, 600, 300, 299},
        {1, 3, 2, 0},        {1, 3, 3, 1},        {0, 444, 444, 0},         {100, 50, 50, 98},
    };
    for (const Case& c : cases) {
        EngineProbe probe;
        probe.engine->setSweepLength(c.sweep);
        probe.screen(300, c.width);
        probe.feed(rampPairs(c.pairs));
        EXPECT_EQ(probe.engine->currentX(), c.column) << c.width << "/" << c.sweep << " pairs " << c.pairs;
    }
}

// With more columns than pairs, each pair advances 518 / 444 = 1.17 columns. No two pairs share a
// column, some columns stay empty, and the 444 pairs give 443 points because the first falls on
// column 0.
TEST(LiveSweep, ShortSweepDrawsEveryColumnOnceFromItsFirstPair) {
    EngineProbe probe;
    probe.engine->setSweepLength(444);
    probe.screen(65536, 518);
    probe.mode(1);
    probe.feed(rampPairs(444));
    const double scale = 518.0 / 444.0;
    std::vector<Event> expected;
    std::int32_t last = 0;
    for (std::int32_t p = 0; p < 444; ++p) {
        const std::int32_t x = plainColumn(p, scale);
        if (x != last)
            expected.push_back(left(packed(32767 - p, x)));
        last = x;
    }
    EXPECT_EQ(probe.events, expected);
    ASSERT_EQ(probe.events.size(), 443u);
    // Pair 0 gives no event, so event 8 belongs to pair 9, whose 9 x 518 / 444 = 10.5 goes up to
    // column 11.
    EXPECT_EQ(probe.events[8], left(packed(32767 - 9, 11)));
    EXPECT_EQ(probe.events.back(), left(packed(32767 - 443, 517)));
    EXPECT_EQ(probe.engine->lastDrawnX(), 517);
}

TEST(LiveSweep, LongSweepEmits519PointsPerChannelRightBeforeLeft) {
    EngineProbe probe;
    probe.engine->setSweepLength(44100);
    probe.screen(65536, 518);
    probe.mode(3);
    std::vector<Pair> sweep(44100);
    // The index is halved because 44099 does not fit a 16-bit sample, while 22049 does. The
    // opposite signs put the two channels on different rows, so a swap of left and right would
    // show.
    for (std::int32_t p = 0; p < 44100; ++p)
        sweep[static_cast<std::size_t>(p)] = {static_cast<std::int16_t>(p / 2),
                                              static_cast<std::int16_t>(-p / 2)};
    probe.feed(sweep);
    // The first sweep starts on column 0, which is already the last drawn column.
    EXPECT_EQ(probe.take().size(), 2u * 518u);
    // The first sweep ended on column 518, so column 0 is now new and draws as well: 519 columns
    // of two points, after one event for the new sweep. That event comes with the first pair of
    // the second sweep, not with the last pair of the first.
    probe.feed(sweep);
    const std::vector<Event> events = probe.take();
    ASSERT_EQ(events.size(), 1u + 2u * 519u);
    EXPECT_EQ(events[0], newSweep());
    const double scale = 518.0 / 44100.0;
    std::int32_t column = 0;
    std::size_t e = 1;
    for (std::int32_t p = 0; p < 44100; ++p) {
        // Only the first pair of a column gives points; about 85 pairs share each column here.
        if (p > 0 && plainColumn(p, scale) == plainColumn(p - 1, scale))
            continue;
        ASSERT_EQ(plainColumn(p, scale), column);
        EXPECT_EQ(events[e++], right(packed(32767 + p / 2, column)));
        EXPECT_EQ(events[e++], left(packed(32767 - p / 2, column)));
        ++column;
    }
    EXPECT_EQ(column, 519);
}

TEST(LiveSweep, PackedPointRows) {
    struct Case {
        std::int32_t height;
        std::int16_t sample;
        std::int64_t row;
    };
    // The row is (32767 - sample) x height / 65536, rounded with halves to even. At height 2,
    // sample 16383 gives exactly 0.5 and row 0, 16382 gives just over 0.5 and row 1, and -16385
    // gives 1.5 and row 2. The lowest sample at height 300 gives 299.995, so row 300, one past the
    // last row of the screen. A negative height gives negative rows.
    const Case cases[] = {
        {2, 16383, 0},          {2, 16382, 1},   {2, -16385, 2}, {2, -32768, 2},
        {300, -32768, 300},     {300, 32767, 0}, {300, 0, 150},  {65536, 0, 32767},
        {65536, -32768, 65535}, {480, 100, 239}, {0, -32768, 0}, {-300, -32768, -300},
    };
    for (const Case& c : cases) {
        EngineProbe probe;
        probe.engine->setSweepLength(444);
        probe.screen(c.height, 444);
        probe.mode(3);
        // The leading pair uses up column 0, which draws nothing in a first sweep, so the sample
        // under test lands in column 1.
        probe.feed({{0, 0}, {c.sample, c.sample}});
        const std::vector<Event> expected = {right(packed(c.row, 1)), left(packed(c.row, 1))};
        EXPECT_EQ(probe.events, expected) << "height " << c.height << " sample " << c.sample;
    }
}

TEST(LiveSweep, SweepEndsFireNewSweepFromTheSecondSweepOn) {
    EngineProbe probe;
    probe.engine->setSweepLength(5);
    probe.screen(65536, 5);
    probe.mode(1);
    probe.feed(rampPairs(12));
    std::vector<Event> expected;
    // Pairs 5 and 10 open new sweeps and draw in column 0, since the sweep before them ended on
    // column 4. Twelve pairs are two whole sweeps and two more, which leaves the position at 2.
    for (std::int32_t p = 0; p < 12; ++p) {
        if (p > 0 && p % 5 == 0)
            expected.push_back(newSweep());
        if (p != 0)
            expected.push_back(left(packed(32767 - p, p % 5)));
    }
    EXPECT_EQ(probe.events, expected);
    EXPECT_EQ(probe.engine->sweepPosition(), 2);
}

TEST(LiveSweep, ShorterOrNegativeLengthEndsTheSweepAtOnce) {
    EngineProbe probe;
    probe.engine->setSweepLength(444);
    probe.screen(300, 444);
    probe.feed(rampPairs(10));
    // Ten pairs are already placed, so the position is past the new length and the next pair opens
    // a sweep instead of going on to column 10.
    probe.engine->setSweepLength(5);
    probe.feed(rampPairs(1));
    EXPECT_EQ(probe.take(), std::vector<Event>{newSweep()});
    EXPECT_EQ(probe.engine->sweepPosition(), 1);

    // Every position is past a negative length, so each pair opens its own sweep. All three land
    // in column 0, which is still the last drawn column, so mode 3 draws no point.
    probe.engine->setSweepLength(-3);
    probe.screen(300, 518);
    probe.mode(3);
    probe.feed(rampPairs(3));
    EXPECT_EQ(probe.take(), (std::vector<Event>{newSweep(), newSweep(), newSweep()}));
    EXPECT_EQ(probe.engine->currentX(), 0);
}

TEST(LiveSweep, SyncStartsEverySweepAtACrossingAndRecordsEveryPair) {
    struct Case {
        const char* what;
        SyncSlope slope;
        std::int32_t level;
        std::vector<std::int16_t> lefts;
        // The left values placed on the screen, in order; a sweep is 3 pairs.
        std::vector<std::int16_t> placed;
        int newSweeps;
    };
    // A sweep starts at a crossing: a pair on the near side of the level, or exactly on it, arms
    // the start, and the first pair beyond it starts the sweep. Only pairs seen during the wait
    // can arm. In the rising case the sweep 201, 0, 0 is followed by 300, which is a rise but is
    // not placed, because the zeros belonged to the running sweep; 150 then arms and 250 starts.
    // The second case has no new sweep event, as no pair follows its one full sweep.
    const std::vector<Case> cases = {
        {"falling: pairs at or above the level arm, the first one below starts",
         SyncSlope::Falling,
         -1000,
         {0, -1000, 500, -1001, 7, 8, -5, -2000, 9},
         {-1001, 7, 8, -2000, 9},
         1},
        {"falling: a signal already below the level waits for it to rise and fall again",
         SyncSlope::Falling,
         -1000,
         {-1500, -1200, -900, -1100, 1, 2},
         {-1100, 1, 2},
         0},
        {"rising: a sweep ending above the level waits for the next rise",
         SyncSlope::Rising,
         200,
         {200, 100, 201, 0, 0, 300, 400, 150, 250, 5},
         {201, 0, 0, 250, 5},
         1},
        {"off: every pair is placed", SyncSlope::Off, -5000, {9000, 1, 2, 3}, {9000, 1, 2, 3}, 1},
    };
    for (const Case& c : cases) {
        std::vector<Pair> pairs;
        for (std::int16_t l : c.lefts)
            pairs.push_back({l, static_cast<std::int16_t>(l + 1)});
        // All in one block, and one pair a block: the wait carries over from block to block.
        for (const bool oneByOne : {false, true}) {
            EngineProbe probe;
            probe.engine->setSweepLength(3);
            probe.screen(65536, 3);
            probe.engine->setSync(c.slope, c.level);
            probe.mode(5);
            if (oneByOne) {
                for (const Pair& pair : pairs)
                    probe.feed({pair});
            } else {
                probe.feed(pairs);
            }
            std::vector<std::int16_t> drawn;
            for (const Event& event : probe.events) {
                // The packed value is row x 65536 + column, and at height 65536 the row is 32767
                // minus the sample, so the division drops the column and the subtraction gives the
                // sample back.
                if (event.kind == Event::Kind::Left)
                    drawn.push_back(static_cast<std::int16_t>(32767 - event.value / 65536));
            }
            // The first sweep's column 0 is not drawn, as the last drawn column starts at 0.
            const std::vector<std::int16_t> expected(c.placed.begin() + 1, c.placed.end());
            EXPECT_EQ(drawn, expected) << c.what;
            EXPECT_EQ(static_cast<int>(std::count(probe.events.begin(), probe.events.end(), newSweep())),
                      c.newSweeps)
                << c.what;
            EXPECT_EQ(probe.engine->processedCount(), static_cast<std::int32_t>(c.lefts.size()));
            // The wait keeps pairs off the screen only: the recording holds every pair.
            ASSERT_EQ(probe.engine->recordCount(), static_cast<std::int32_t>(c.lefts.size())) << c.what;
            for (std::size_t i = 0; i < c.lefts.size(); ++i) {
                const auto index = static_cast<std::int32_t>(i);
                EXPECT_EQ(probe.engine->heldLeft(index), c.lefts[i]) << c.what << " " << i;
                EXPECT_EQ(probe.engine->heldRight(index), c.lefts[i] + 1) << c.what << " " << i;
            }
        }
    }
}

TEST(LiveSweep, AChangeOfTheSyncMakesTheNextSweepWaitForAWholeCrossing) {
    struct Case {
        const char* what;
        SyncSlope slope;
        std::int32_t level;
        bool armingKept;
    };
    const Case cases[] = {
        {"same slope and level", SyncSlope::Falling, -1000, true},
        {"another level", SyncSlope::Falling, -999, false},
        {"another slope", SyncSlope::Rising, -1000, false},
    };
    for (const Case& c : cases) {
        EngineProbe probe;
        probe.engine->setSweepLength(3);
        probe.screen(65536, 3);
        probe.engine->setSync(SyncSlope::Falling, -1000);
        probe.mode(1);
        // 0 is above the level: the start is armed.
        probe.feed({{0, 0}});
        probe.engine->setSync(c.slope, c.level);
        // The sync is back at its first setting before the next pair, so only the memory of the
        // arming can differ. If it was dropped, -1500 lies below the level, can neither arm nor
        // start, and the position stays 0.
        probe.engine->setSync(SyncSlope::Falling, -1000);
        probe.feed({{-1500, 0}});
        EXPECT_EQ(probe.engine->sweepPosition(), c.armingKept ? 1 : 0) << c.what;
    }
}

TEST(LiveSweep, SyncPlacesTheFirstPassingPairAtColumnZero) {
    EngineProbe probe;
    probe.engine->setSweepLength(4);
    probe.screen(65536, 4);
    probe.engine->setSync(SyncSlope::Falling, -1000);
    probe.mode(1);
    probe.feed({{0, 0}, {-1001, 0}, {-1002, 0}});
    EXPECT_EQ(probe.take(), std::vector<Event>{left(packed(32767 + 1002, 1))});
    // Once the sweep has ended, the screen is cleared before the wait and nothing is drawn
    // while the engine waits; a drawn column 3 makes the next sweep's column 0 new.
    probe.feed({{5, 0}, {6, 0}, {7, 0}, {-1500, 0}});
    EXPECT_EQ(probe.take(), (std::vector<Event>{left(packed(32767 - 5, 2)), left(packed(32767 - 6, 3)),
                                                newSweep(), left(packed(32767 + 1500, 0))}));
}

TEST(LiveSweep, ChannelModeTable) {
    struct Case {
        std::int32_t mode;
        bool left;
        bool right;
        bool records;
    };
    // The mode is a sum of bits: 1 shows the left channel, 2 the right, and 4 records. Mode 6 = 4
    // + 2 records both channels but draws only the right one. With no channel shown, the last
    // drawn column does not move.
    const Case cases[] = {
        {0, false, false, false}, {1, true, false, false}, {2, false, true, false}, {3, true, true, false},
        {4, false, false, true},  {5, true, false, true},  {6, false, true, true},  {7, true, true, true},
    };
    const std::vector<Pair> pairs = {{10, 20}, {11, 21}, {12, 22}};
    for (const Case& c : cases) {
        EngineProbe probe;
        probe.engine->setSweepLength(3);
        probe.screen(65536, 3);
        probe.mode(c.mode);
        probe.take();
        probe.feed(pairs);
        std::vector<Event> expected;
        for (std::int32_t p = 1; p < 3; ++p) {
            const Pair& pair = pairs[static_cast<std::size_t>(p)];
            if (c.right)
                expected.push_back(right(packed(32767 - pair.second, p)));
            if (c.left)
                expected.push_back(left(packed(32767 - pair.first, p)));
        }
        EXPECT_EQ(probe.events, expected) << "mode " << c.mode;
        EXPECT_EQ(probe.engine->recordCount(), c.records ? 3 : 0) << "mode " << c.mode;
        EXPECT_EQ(probe.engine->lastDrawnX(), (c.left || c.right) ? 2 : 0) << "mode " << c.mode;
    }
}

TEST(LiveSweep, ChannelModeChanges) {
    struct Step {
        std::int32_t mode;
        std::size_t pairs;
        std::int32_t expectedMode;
        std::vector<Event> events;
        std::int32_t recordCount;
    };
    // A move between two recording modes goes on with the same recording: 3 pairs in mode 5 and 2
    // in mode 7 make 5. Leaving the recording modes reports the end once and keeps the count, and
    // entering them again starts from zero. No screen size is given, so the drawing modes emit no
    // points and the lists hold only the end reports.
    const std::vector<Step> steps = {
        {1, 0, 1, {}, 0},
        {5, 3, 5, {}, 3},
        {7, 2, 7, {}, 5},
        {3, 4, 3, {recordingEnded()}, 5},
        {1, 0, 1, {}, 5},
        {5, 2, 5, {}, 2},
        {2, 0, 2, {recordingEnded()}, 2},
        {6, 1, 6, {}, 1},
        {4, 1, 4, {}, 2},
        {0, 0, 0, {recordingEnded()}, 2},
    };
    EngineProbe probe;
    for (const Step& step : steps) {
        probe.mode(step.mode);
        probe.feed(rampPairs(step.pairs));
        EXPECT_EQ(probe.engine->channelMode(), modeOf(step.expectedMode)) << step.mode;
        EXPECT_EQ(probe.take(), step.events) << step.mode;
        EXPECT_EQ(probe.engine->recordCount(), step.recordCount) << step.mode;
    }
}

TEST(LiveSweep, ReportRateCountsEveryPairThenRestarts) {
    EngineProbe probe;
    // Falling sync at level -32768 drops every pair, and dropped pairs count too.
    probe.engine->setSync(SyncSlope::Falling, -32768);
    probe.feed(rampPairs(7));
    probe.engine->reportRate();
    // The first report has already reset the count, so a second one with no pairs in between gives
    // 0.
    probe.engine->reportRate();
    probe.feed(rampPairs(3));
    probe.engine->reportRate();
    EXPECT_EQ(probe.events, (std::vector<Event>{rateCount(7), rateCount(0), rateCount(3)}));
}

TEST(LiveSweep, WidthBeforeAnyLengthCountsAsTheDefaultSweep) {
    EngineProbe probe;
    probe.screen(300, 518);
    EXPECT_DOUBLE_EQ(probe.engine->xScale(), 518.0 / 444.0);
    // The scale came from the default before any pair arrived; this feed makes 444 the actual
    // length, and pair 9 then lands on column 11.
    probe.feed(rampPairs(10));
    EXPECT_EQ(probe.engine->sweepLength(), 444);
    EXPECT_EQ(probe.engine->currentX(), 11);
}

} // namespace
} // namespace scope::test
