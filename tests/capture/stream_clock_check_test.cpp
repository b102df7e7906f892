#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "capture/stream_clock_check.h"

namespace scope {
namespace {

constexpr double NoTime = std::numeric_limits<double>::quiet_NaN();
constexpr int Rate = 48000;

// One block as the library hands it over: the stream time of its first pair, the pairs the
// library says it lost before it, and the pairs it holds.
struct Block {
    double streamTime;
    std::int64_t reported;
    std::int64_t pairs;
};

struct ClockCase {
    const char* name;
    std::vector<Block> blocks;
    // What lostBefore returns for each block, in order.
    std::vector<std::int64_t> expectedLost;
};

// Blocks of `pairs` pairs each, stamped from `start` on as a steady clock at Rate would stamp
// them, each off by the jitter given for it, in seconds.
std::vector<Block> steady(double start, std::int64_t pairs, const std::vector<double>& jitter) {
    std::vector<Block> blocks;
    for (std::size_t i = 0; i < jitter.size(); ++i) {
        const double time = start + static_cast<double>(i) * static_cast<double>(pairs) / Rate + jitter[i];
        blocks.push_back({time, 0, pairs});
    }
    return blocks;
}

std::vector<ClockCase> clockCases() {
    const double block = 480.0 / Rate; // 10 ms
    return {
        {"steady stream", steady(3.0, 480, std::vector<double>(50, 0.0)), std::vector<std::int64_t>(50, 0)},
        {"jitter within the tolerance", steady(3.0, 480, {0.0, 0.02, -0.02, 0.024, 0.0, -0.024, 0.024, 0.01}),
         std::vector<std::int64_t>(8, 0)},
        // PipeWire's reported latency swings by up to 0.1 s, most of all as a stream starts: a
        // first stamp 0.1 s early makes every later block look 0.1 s late, and nothing is lost.
        {"a first stamp 0.1 s early", steady(3.0, 480, {-0.1, -0.05, 0.0, 0.0, 0.01, -0.01, 0.0, 0.0}),
         std::vector<std::int64_t>(8, 0)},
        // The stream time jumps 2 s past where the pairs counted so far would put it.
        {"a gap of two seconds",
         {{1.0, 0, 480},
          {1.0 + block, 0, 480},
          {1.0 + 2 * block + 2.0, 0, 480},
          {1.0 + 3 * block + 2.0, 0, 480}},
         {0, 0, 2 * Rate, 0}},
        // Just past the tolerance of 0.25 s: 0.3 s missing.
        {"a gap of 0.3 s",
         {{0.0, 0, 480}, {block + 0.3, 0, 480}, {2 * block + 0.3, 0, 480}},
         {0, static_cast<std::int64_t>(0.3 * Rate), 0}},
        // A hole the library reports is passed on once, and not counted again by the clock.
        {"a reported hole",
         {{0.0, 0, 480}, {block + 0.5, Rate / 2, 480}, {2 * block + 0.5, 0, 480}},
         {0, Rate / 2, 0}},
        {"a reported hole the clock does not see",
         {{0.0, 0, 480}, {block, 7, 480}, {2 * block, 0, 480}},
         {0, 7, 0}},
        // A clock that goes back is not trusted: no loss, and the next blocks count from there.
        {"the clock going backwards",
         {{5.0, 0, 480}, {5.0 + block, 0, 480}, {1.0, 0, 480}, {1.0 + block, 0, 480}},
         {0, 0, 0, 0}},
        // Blocks without a time are counted but not checked; the next good time starts afresh.
        {"times that are not numbers",
         {{0.0, 0, 480}, {NoTime, 0, 480}, {NoTime, 3, 480}, {9.0, 0, 480}, {9.0 + block, 0, 480}},
         {0, 0, 3, 0, 0}},
        {"infinite time", {{0.0, 0, 480}, {std::numeric_limits<double>::infinity(), 0, 480}}, {0, 0}},
        // More pairs than the clock expects (a clock running slow) is never a loss.
        {"pairs ahead of the clock", {{0.0, 0, 48000}, {0.5, 0, 480}, {0.51, 0, 480}}, {0, 0, 0}},
    };
}

TEST(StreamClockCheck, CountsPairsMissingAgainstTheStreamClock) {
    for (const ClockCase& c : clockCases()) {
        SCOPED_TRACE(c.name);
        StreamClockCheck check;
        check.reset(Rate);
        std::vector<std::int64_t> lost;
        for (const Block& block : c.blocks) {
            lost.push_back(check.lostBefore(block.streamTime, block.reported).pairs);
            check.advance(block.pairs);
        }
        EXPECT_EQ(lost, c.expectedLost);
    }
}

TEST(StreamClockCheck, SlowDriftDoesNotAddUpAcrossGaps) {
    // The stamping clock runs 0.2 % fast against the sound card: 150 s give 300 ms of drift,
    // more than the tolerance; the check may count it once, but after a real gap it starts
    // over, so the gap is counted close to its size and not with the drift of the whole run.
    StreamClockCheck check;
    check.reset(Rate);
    const double stretch = 1.002;
    double time = 0.0;
    std::int64_t total = 0;
    std::int64_t gapLoss = 0;
    for (int i = 0; i < 20000; ++i) {
        if (i == 15000) {
            time += 1.0; // a real gap of one second
            gapLoss = check.lostBefore(time, 0).pairs;
        } else {
            total += check.lostBefore(time, 0).pairs;
        }
        check.advance(480);
        time += 480.0 / Rate * stretch;
    }
    EXPECT_NEAR(static_cast<double>(gapLoss), Rate, 0.06 * Rate);
    // Drift alone, over 200 s at 0.2 %, is 0.4 s; it is counted as at most that.
    EXPECT_LE(total, static_cast<std::int64_t>(0.4 * Rate) + 1);
}

// One block with the wait the library had for it, in seconds.
struct WaitedBlock {
    double streamTime;
    double arrivalGap;
    std::int64_t pairs;
};

struct WaitCase {
    const char* name;
    std::vector<WaitedBlock> blocks;
    std::vector<std::int64_t> expectedLost;
};

// Blocks of 480 pairs (10 ms) that came 10 ms apart, their stamps drifting by `step` seconds per
// block against the pairs: the stream time of a sink's monitor while the sink rewinds.
std::vector<WaitedBlock> drifting(double start, double step, int count) {
    std::vector<WaitedBlock> blocks;
    for (int i = 0; i < count; ++i)
        blocks.push_back({start + i * (0.01 + step), 0.01, 480});
    return blocks;
}

std::vector<WaitCase> waitCases() {
    std::vector<WaitCase> cases = {
        // 0.6 s of drift in 1.2 s of blocks that keep coming: the clock's error, not a loss.
        {"stamps that run ahead while blocks keep coming", drifting(1.0, 0.005, 120),
         std::vector<std::int64_t>(120, 0)},
        // The same stamps step 0.4 s at once between two blocks that came 10 ms apart.
        {"a step of the stamps without a wait",
         {{1.0, 0.01, 480}, {1.01, 0.01, 480}, {1.42, 0.01, 480}, {1.43, 0.01, 480}},
         {0, 0, 0, 0}},
        // A second's wait after which the clock has moved on a second more than the pairs: lost.
        {"a wait in which a second was lost",
         {{1.0, 0.01, 480}, {1.01, 0.01, 480}, {2.02, 1.01, 480}, {2.03, 0.01, 480}},
         {0, 0, Rate, 0}},
        // A wait after drift: only what went missing across the wait counts, not the drift.
        {"a wait after drift", {}, {}},
        // A wait in which the server held everything: the pairs come late, and nothing is lost.
        {"a wait without a loss", {{1.0, 0.01, 480}, {1.01, 0.01, 48000}, {2.01, 1.0, 480}}, {0, 0, 0}},
        // A library that does not say how long it waited is checked against the first stamp.
        {"no wait given",
         {{1.0, NoTime, 480}, {1.01, NoTime, 480}, {1.42, NoTime, 480}},
         {0, 0, static_cast<std::int64_t>(0.4 * Rate)}},
    };
    WaitCase& afterDrift = cases[3];
    afterDrift.blocks = drifting(1.0, 0.005, 60);
    const WaitedBlock last = afterDrift.blocks.back();
    afterDrift.blocks.push_back({last.streamTime + 0.01 + 0.5, 0.51, 480});
    afterDrift.expectedLost = std::vector<std::int64_t>(60, 0);
    afterDrift.expectedLost.push_back(Rate / 2);
    return cases;
}

TEST(StreamClockCheck, LooksForSilentLossesOnlyAcrossAWaitForData) {
    for (const WaitCase& c : waitCases()) {
        SCOPED_TRACE(c.name);
        StreamClockCheck check;
        check.reset(Rate);
        std::vector<std::int64_t> lost;
        for (const WaitedBlock& block : c.blocks) {
            lost.push_back(check.lostBefore(block.streamTime, 0, block.arrivalGap).pairs);
            check.advance(block.pairs);
        }
        EXPECT_EQ(lost, c.expectedLost);
    }
}

// A block after a stall that the library can only bound: its stamp, its wait, the library's
// bound and its pairs.
struct StallBlock {
    double streamTime;
    double arrivalGap;
    std::int64_t bound;
    std::int64_t pairs;
};

struct StallCase {
    const char* name;
    std::vector<StallBlock> blocks;
    // What lostBefore returns for each block: the pairs and whether they are a bound.
    std::vector<std::pair<std::int64_t, bool>> expected;
    // The pairs really lost; a bound told must stay at or below them.
    std::int64_t lost;
};

std::vector<StallCase> stallCases() {
    const std::int64_t tolerance = Rate / 4;
    const std::int64_t eight = 8 * Rate;
    std::vector<StallCase> cases = {
        // The first block after 8 s shows the whole stall: the clock's count less its tolerance.
        {"the clock shows the stall at once",
         {{1.0, 0.01, 0, 480}, {9.01, 8.0, 100000, 480}},
         {{0, false}, {eight - tolerance, true}},
         eight},
        // The stamps put the stall 0.1 s longer than it was: what is told still holds as a bound.
        {"stamps 0.1 s late",
         {{1.0, 0.01, 0, 480}, {9.11, 8.0, 100000, 480}},
         {{0, false}, {eight + Rate / 10 - tolerance, true}},
         eight},
        {"a bound above the clock's count",
         {{1.0, 0.01, 0, 480}, {2.01, 8.0, 100000, 480}},
         {{0, false}, {100000, true}},
         100000},
        // What was on its way before the stall comes first, with the bound; the stream resumes
        // after a second wait, where the clock sees the stall: only the rest is told.
        {"the clock shows the stall a few blocks later",
         {{1.0, 0.01, 0, 480},
          {1.01, 8.0, 100000, 480},
          {1.02, 0.0, 0, 480},
          {1.03, 0.0, 0, 480},
          {9.04, 0.5, 0, 480},
          {9.05, 0.01, 0, 480}},
         {{0, false}, {100000, true}, {0, false}, {0, false}, {eight - tolerance - 100000, true}, {0, false}},
         eight},
        // The clock shows no more than the bound told: nothing more, and nothing at the next wait.
        {"the clock shows less than the bound",
         {{1.0, 0.01, 0, 480}, {1.01, 8.0, 7 * Rate, 480}, {7.02, 0.5, 0, 480}, {7.03, 0.5, 0, 480}},
         {{0, false}, {7 * Rate, true}, {0, false}, {0, false}},
         7 * Rate},
    };
    // A second stall long after the first (11 s of pairs between them) is the clock's alone.
    StallCase later{"a stall long after a bounded one",
                    {{1.0, 0.01, 0, 480}, {1.01, 8.0, 100000, 4800}},
                    {{0, false}, {100000, true}},
                    100000 + 2 * Rate};
    double time = 1.11;
    for (int i = 0; i < 110; ++i, time += 0.1) {
        later.blocks.push_back({time, 0.1, 0, 4800});
        later.expected.emplace_back(0, false);
    }
    later.blocks.push_back({time + 2.0, 2.0, 0, 480});
    later.expected.emplace_back(2 * Rate, false);
    cases.push_back(later);
    return cases;
}

TEST(StreamClockCheck, AStallTheLibraryBoundsIsToldOnceAndNeverAboveWhatWasLost) {
    for (const StallCase& c : stallCases()) {
        SCOPED_TRACE(c.name);
        StreamClockCheck check;
        check.reset(Rate);
        std::vector<std::pair<std::int64_t, bool>> told;
        std::int64_t bounded = 0;
        for (const StallBlock& block : c.blocks) {
            const StreamClockCheck::Loss loss =
                check.lostBefore(block.streamTime, 0, block.arrivalGap, block.bound);
            told.emplace_back(loss.pairs, loss.atLeast);
            bounded += loss.atLeast ? loss.pairs : 0;
            check.advance(block.pairs);
        }
        EXPECT_EQ(told, c.expected);
        EXPECT_LE(bounded, c.lost);
    }
}

TEST(StreamClockCheck, AReportedLossCountsWithoutAWait) {
    StreamClockCheck check;
    check.reset(Rate);
    EXPECT_EQ(check.lostBefore(1.0, 0, 0.01).pairs, 0);
    check.advance(480);
    EXPECT_EQ(check.lostBefore(1.01, 37, 0.01).pairs, 37);
}

TEST(StreamClockCheck, AResetStartsANewCapture) {
    StreamClockCheck check;
    check.reset(Rate);
    EXPECT_EQ(check.lostBefore(100.0, 0).pairs, 0);
    check.advance(480);
    // A new capture whose clock starts elsewhere, with nothing counted yet: no loss.
    check.reset(44100);
    EXPECT_EQ(check.lostBefore(2.0, 0).pairs, 0);
    check.advance(441);
    EXPECT_EQ(check.lostBefore(2.01, 0).pairs, 0);
    check.advance(441);
    EXPECT_EQ(check.lostBefore(3.02, 0).pairs, 44100);
}

TEST(StreamClockCheck, WithoutARateOnlyReportsPassThrough) {
    StreamClockCheck check;
    check.reset(0);
    EXPECT_EQ(check.lostBefore(0.0, 0).pairs, 0);
    check.advance(480);
    EXPECT_EQ(check.lostBefore(50.0, 0).pairs, 0);
    EXPECT_EQ(check.lostBefore(51.0, 12).pairs, 12);
    EXPECT_EQ(check.lostBefore(52.0, -4).pairs, 0);
}

} // namespace
} // namespace scope
