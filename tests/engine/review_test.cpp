/*
 * Checks how a finished recording is shown again: which window of pairs a selection or a step
 * leaves, and which points are drawn for it. A review turns its value into a window and draws the
 * first pair of each new column with gain and shift applied, between a start event and a closing
 * event that carries the window length. One group of tests follows scripted actions with
 * hand-worked windows, another compares random actions with a slow walk over every pair, and the
 * rest fix exact rows and edge cases. Recording comes first and a display mode must follow, as a
 * review in a recording mode draws nothing. The last drawn column is shared with the live sweep
 * and carries over between reviews.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine_probe.h"

namespace scope::test {
namespace {

constexpr std::int32_t Capacity = SignalEngine::HeldCapacity;

// One user action on the review, and the window it must leave.
struct Op {
    enum class Kind { Record, Width, Span, Review };
    Kind kind;
    std::int32_t value;
    std::int32_t start = -1;
    std::int32_t length = -1;
    // The default of -1 means the scenario does not check whether a selection is still pending; 0
    // and 1 are the expected answers.
    int pending = -1;
};

Op recordOp(std::int32_t pairs) {
    return {Op::Kind::Record, pairs};
}
Op widthOp(std::int32_t pixels) {
    return {Op::Kind::Width, pixels};
}
Op spanOp(std::int32_t pixels) {
    return {Op::Kind::Span, pixels};
}
Op reviewOp(std::int32_t value, std::int32_t start, std::int32_t length, int pending = -1) {
    return {Op::Kind::Review, value, start, length, pending};
}

struct Scenario {
    const char* name;
    std::vector<Op> ops;
};

class ReviewWindow : public ::testing::TestWithParam<Scenario> {};

// Carries out the actions in order on one probe, so each window depends on those before it. Only
// review actions carry an expected window; the others prepare state, and a span is also checked to
// be pending until a review uses it.
TEST_P(ReviewWindow, StepsAndSelectionsMoveTheWindow) {
    EngineProbe probe;
    std::int32_t width = 0;
    for (const Op& op : GetParam().ops) {
        switch (op.kind) {
        case Op::Kind::Record:
            probe.record(rampPairs(static_cast<std::size_t>(op.value)));
            break;
        case Op::Kind::Width:
            // Kept because the scale check after each review needs the width that was set last.
            width = op.value;
            probe.screen(65536, width);
            break;
        case Op::Kind::Span:
            probe.engine->selectSpan(op.value);
            EXPECT_TRUE(probe.engine->selectionPending());
            EXPECT_EQ(probe.engine->selectionSpan(), op.value);
            break;
        case Op::Kind::Review: {
            // Events from recording or resizing must go first, or the start event would not be at
            // the front.
            probe.take();
            probe.engine->showReview(op.value);
            const std::string where = "review " + std::to_string(op.value);
            EXPECT_EQ(probe.engine->reviewStart(), op.start) << where;
            EXPECT_EQ(probe.engine->reviewLength(), op.length) << where;
            if (op.pending >= 0) {
                EXPECT_EQ(probe.engine->selectionPending(), op.pending == 1) << where;
            }
            EXPECT_EQ(probe.engine->reviewStep(), op.value) << where;
            ASSERT_FALSE(probe.events.empty());
            EXPECT_EQ(probe.events.front(), reviewStarted()) << where;
            EXPECT_EQ(probe.events.back(), reviewLength(op.length)) << where;
            // The review draws with its own scale, width over window length, but must leave the
            // live one behind, here width over the default sweep of 444. Otherwise the next live
            // pairs would land in wrong columns.
            EXPECT_DOUBLE_EQ(probe.engine->xScale(), static_cast<double>(width) / 444.0) << where;
            break;
        }
        }
    }
}

// With a selection pending, value and span are pixels of the current window: 10000 pairs on 500
// pixels are 20 a pixel, so value 100 and span 215 give start 2000 and length 4300. Without one,
// the value is a step, and a positive step moves towards the start: 10 pixels of a 4410 pair
// window at width 441 are 100 pairs, from 4900 to 4800. Selections are at least 430 pairs long and
// steps widen to 444. A window is then cut to the recording and pushed back inside it: 436 x 490 =
// 213640 becomes 216090 - 4410 = 211680.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReviewWindow,
    ::testing::Values(
        Scenario{"AllThenStepsFromTheSelectionState",
                 {recordOp(1000), widthOp(500), spanOp(0), reviewOp(0, 0, 1000, 1),
                  // The first step after "all" takes the selection path: 430 pairs from offset 20.
                  reviewOp(10, 20, 430, 0),
                  // A step from 430 moves by 10 x 430 / 500 = 8.6, rounded to 9, and widens to 444.
                  reviewOp(10, 11, 444, 0), reviewOp(-100, 100, 444, 0)}},
        Scenario{"StepOf10On4410PairsAtWidth441",
                 {recordOp(216090), widthOp(441), reviewOp(0, 0, 216090, 0), spanOp(9),
                  reviewOp(10, 4900, 4410, 0), reviewOp(10, 4800, 4410), reviewOp(100, 3800, 4410),
                  reviewOp(100, 2800, 4410), reviewOp(100, 1800, 4410), reviewOp(100, 800, 4410),
                  reviewOp(100, 0, 4410), reviewOp(10, 0, 4410)}},
        Scenario{"StepLeftAtTheEndStaysThere",
                 {recordOp(216090), widthOp(441), reviewOp(0, 0, 216090), spanOp(9),
                  reviewOp(436, 211680, 4410, 0), reviewOp(-100, 211680, 4410), reviewOp(-10, 211680, 4410),
                  reviewOp(10, 211580, 4410)}},
        Scenario{"SelectionInsideAZoomedWindow",
                 {recordOp(10000), widthOp(500), reviewOp(0, 0, 10000), spanOp(215),
                  reviewOp(100, 2000, 4300, 0), widthOp(430), spanOp(43), reviewOp(100, 3000, 430, 0)}},
        Scenario{
            "NegativeSelectionGives430",
            {recordOp(10000), widthOp(500), reviewOp(0, 0, 10000), spanOp(-50), reviewOp(100, 2000, 430, 0)}},
        Scenario{"TinyRecordingFitsTheWindowToIt",
                 {recordOp(100), widthOp(500), spanOp(0), reviewOp(0, 0, 100, 1), reviewOp(10, 0, 100, 0),
                  reviewOp(-10, 0, 100, 0), spanOp(400), reviewOp(50, 0, 100, 0)}},
        Scenario{"EmptyRecording",
                 {recordOp(0), widthOp(500), reviewOp(0, 0, 0, 0), reviewOp(10, 0, 0, 0), spanOp(5),
                  reviewOp(3, 0, 0, 1), reviewOp(-100, 0, 0, 1)}},
        Scenario{"ZeroWidthMovesNothing",
                 {recordOp(1000), widthOp(0), reviewOp(0, 0, 1000), spanOp(50), reviewOp(10, 0, 430, 0),
                  reviewOp(10, 0, 444, 0), reviewOp(-100, 0, 444, 0)}},
        Scenario{"ShorterNewRecordingClampsTheNextStep",
                 {recordOp(10000), widthOp(500), reviewOp(0, 0, 10000), spanOp(250),
                  reviewOp(400, 5000, 5000, 0), recordOp(3000), reviewOp(10, 0, 3000, 0), recordOp(8000),
                  reviewOp(-10, 60, 3000, 0)}}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

TEST(Review, SelectionOnAFullRecording) {
    EngineProbe probe;
    probe.mode(4);
    // Ten blocks of a tenth plus one pair offer ten pairs more than fit, so the arrays are certain
    // to be full.
    for (int block = 0; block < 10; ++block)
        probe.feed(rampPairs(Capacity / 10 + 1));
    probe.mode(1);
    probe.screen(300, 600);
    probe.engine->selectSpan(0);
    probe.engine->showReview(0);
    EXPECT_EQ(probe.engine->reviewStart(), 0);
    // A full recording counts one pair less than the arrays hold, and the window follows that
    // count.
    EXPECT_EQ(probe.engine->reviewLength(), Capacity - 1);
    probe.engine->selectSpan(60);
    probe.engine->showReview(500);
    // The window of 4,409,999 pairs on 600 pixels is just under 7350 a pixel. Pixel 500 gives
    // 3,674,999.17, rounded down, and 60 pixels give 440,999.9, rounded up to 441,000.
    EXPECT_EQ(probe.engine->reviewStart(), 3'674'999);
    EXPECT_EQ(probe.engine->reviewLength(), 441'000);
    EXPECT_FALSE(probe.engine->selectionPending());
}

// The review row of a sample: the gain and the shift applied, in extended precision.
std::int64_t reviewRow(std::int16_t sample, std::int32_t gain, std::int32_t level, std::int32_t height) {
    // Gain 91 gives factor 1 and gain 10 gives 9.1, so a smaller setting means a taller trace.
    // Sample 1000 at gain 10, level 0 and height 65536 lands on row 32767 - 9100 = 23667. The
    // subtraction is done in 64 bits so that an extreme gain cannot overflow it.
    const double factor = static_cast<double>(101 - std::int64_t{gain}) / 10.0;
    const Extended value = (Extended(32767 - std::int64_t{level}) - Extended(factor) * Extended(sample)) *
                           Extended(static_cast<double>(height) / 65536.0);
    return roundHalfEven(value);
}

// The review's drawing as a literal walk over every sample of the window, emitting the first
// sample of each new column.
struct ReferenceReview {
    std::vector<Event> events;
    std::int32_t currentX = 0;
    std::int32_t lastDrawnX = 0;
};

// Reads the window, the level and the samples from the engine after the review has run. The last
// drawn column has to be passed in from before it, because the review changes that value and it
// decides whether the first column is drawn.
ReferenceReview referenceWalk(const SignalEngine& engine, std::int32_t lastDrawnX, ChannelMode mode,
                              std::int32_t gain, std::int32_t height) {
    ReferenceReview out;
    out.lastDrawnX = lastDrawnX;
    const std::int32_t start = engine.reviewStart();
    const std::int32_t length = engine.reviewLength();
    // An empty window would divide by zero; with scale 0 its single index 0 falls on column 0.
    const double scale =
        length > 0 ? static_cast<double>(engine.screenWidth()) / static_cast<double>(length) : 0.0;
    const bool drawLeft = mode.left && !mode.recording;
    const bool drawRight = mode.right && !mode.recording;
    out.events.push_back(reviewStarted());
    // The loop includes the index one past the window's last pair. Its column is exactly the
    // screen width, so it sets the final column even where no point belongs to it.
    for (std::int32_t i = 0; i <= length; ++i) {
        const std::int32_t x = plainColumn(i, scale);
        out.currentX = x;
        // With no channel shown the last drawn column stays as it was, while a shown channel moves
        // it even for an index that has no recorded pair.
        if ((drawLeft || drawRight) && x != out.lastDrawnX) {
            // An index past the recording takes its column, but nothing is drawn for it.
            const bool recorded = start + i < engine.heldCount();
            if (drawRight && recorded)
                out.events.push_back(right(
                    packed(reviewRow(engine.heldRight(start + i), gain, engine.syncLevel(), height), x)));
            if (drawLeft && recorded)
                out.events.push_back(
                    left(packed(reviewRow(engine.heldLeft(start + i), gain, engine.syncLevel(), height), x)));
            out.lastDrawnX = x;
        }
    }
    out.events.push_back(reviewLength(length));
    return out;
}

// Runs random review actions on a recording and checks every review against the literal walk.
// `height` is the screen height the probe was given last.
void compareWithReference(EngineProbe& probe, std::mt19937& random, int actions, std::int32_t recorded,
                          std::int32_t height) {
    // The engine keeps the callback after this function returns, so the value is owned by both; a
    // reference to a local would dangle by the next review.
    auto gain = std::make_shared<std::int32_t>(10);
    probe.engine->gainSource = [gain]() { return *gain; };
    std::uniform_int_distribution<int> pick(0, 99);
    for (int action = 0; action < actions; ++action) {
        // One draw steers several choices that may fall together: below 20 resizes the screen,
        // multiples of 3 change the sync and multiples of 4 the mode. Below 40 it makes a
        // selection, from 40 to 89 it steps, and from 90 it asks for the whole recording. A draw
        // of 12 does the first four at once.
        const int what = pick(random);
        const std::int32_t width = std::uniform_int_distribution<std::int32_t>(0, 1500)(random);
        if (what < 20) {
            // The parameter is overwritten because the reference takes the height from here, not
            // from the engine; the two must stay the same.
            height = std::uniform_int_distribution<std::int32_t>(1, 1200)(random);
            probe.screen(height, width);
        }
        if (what % 3 == 0) {
            const SyncSlope slopes[] = {SyncSlope::Off, SyncSlope::Falling, SyncSlope::Rising};
            probe.engine->setSync(slopes[std::uniform_int_distribution<int>(0, 2)(random)],
                                  std::uniform_int_distribution<std::int32_t>(-32768, 32768)(random));
        }
        if (what % 4 == 0) {
            // Only the display modes are chosen here, so that the recording stays.
            if (!probe.engine->channelMode().recording)
                probe.mode(std::uniform_int_distribution<std::int32_t>(0, 3)(random));
        }
        *gain = std::uniform_int_distribution<std::int32_t>(1, 100)(random);
        std::int32_t value = 0;
        if (what < 40) {
            probe.engine->selectSpan(std::uniform_int_distribution<std::int32_t>(-20, 700)(random));
            value = std::uniform_int_distribution<std::int32_t>(0, 700)(random);
        } else if (what < 90) {
            const std::int32_t steps[] = {-100, -10, 10, 100};
            value = steps[std::uniform_int_distribution<int>(0, 3)(random)];
        } else {
            probe.engine->selectSpan(0);
        }
        // Must be read before the review, which moves it.
        const std::int32_t lastBefore = probe.engine->lastDrawnX();
        probe.take();
        probe.engine->showReview(value);
        const std::int32_t start = probe.engine->reviewStart();
        const std::int32_t length = probe.engine->reviewLength();
        ASSERT_GE(start, 0);
        ASSERT_GE(length, 0);
        // The window may end at the recording's count but not beyond it. The count is compared as
        // at least 0, and the sum is taken in 64 bits so that it cannot wrap and pass by mistake.
        ASSERT_LE(std::int64_t{start} + length, std::max(probe.engine->recordCount(), 0));
        ASSERT_LE(std::int64_t{start} + length, std::int64_t{recorded});
        const ReferenceReview expected =
            referenceWalk(*probe.engine, lastBefore, probe.engine->channelMode(), *gain, height);
        ASSERT_EQ(probe.events, expected.events)
            << "action " << action << " window " << start << "+" << length;
        ASSERT_EQ(probe.engine->currentX(), expected.currentX);
        ASSERT_EQ(probe.engine->lastDrawnX(), expected.lastDrawnX);
    }
}

// The fixed seed repeats the same actions on each run, so a failing action number can be reached
// again. Every fifth trial records at most 500 pairs, around the smallest window sizes, and the
// others at least 400. Where the trial number divides by 7 but not by 5, up to 300000 pairs are
// allowed, which puts many pairs in one column.
TEST(Review, ColumnJumpsEmitWhatTheSampleWalkEmits) {
    std::mt19937 random(424242);
    std::uniform_int_distribution<std::int16_t> sample(-32768, 32767);
    for (int trial = 0; trial < 40; ++trial) {
        EngineProbe probe;
        const std::int32_t recorded =
            trial % 5 == 0
                ? std::uniform_int_distribution<std::int32_t>(0, 500)(random)
                : std::uniform_int_distribution<std::int32_t>(400, trial % 7 == 0 ? 300000 : 20000)(random);
        std::vector<Pair> pairs(static_cast<std::size_t>(recorded));
        for (Pair& pair : pairs)
            pair = {sample(random), sample(random)};
        probe.screen(300, std::uniform_int_distribution<std::int32_t>(0, 1500)(random));
        // Some trials stay in a recording mode, where a review draws nothing.
        const std::int32_t recordingMode = std::uniform_int_distribution<std::int32_t>(4, 7)(random);
        probe.mode(recordingMode);
        probe.feed(pairs);
        if (trial % 4 != 0)
            probe.mode(std::uniform_int_distribution<std::int32_t>(0, 3)(random));
        // Index recordCount may close the window: it takes the last column, and is not drawn.
        compareWithReference(probe, random, 12, recorded, 300);
        // A fatal assertion only leaves the helper it stands in, so the trial loop has to stop
        // itself.
        if (HasFatalFailure())
            return;
    }
}

TEST(Review, ColumnJumpsOnAFullRecording) {
    std::mt19937 random(777);
    EngineProbe probe;
    probe.mode(7);
    std::vector<Pair> pairs(Capacity / 7 + 1);
    // Seven blocks of 630,001 pairs are seven more than the 4,410,000 that fit. The exclusive or
    // flips eight bits, so left and right differ in every pair and a swap cannot pass unseen.
    for (int block = 0; block < 7; ++block) {
        for (Pair& pair : pairs) {
            const auto v = static_cast<std::int16_t>(random());
            pair = {v, static_cast<std::int16_t>(v ^ 0x5555)};
        }
        probe.feed(pairs);
    }
    ASSERT_TRUE(probe.engine->recordingFull());
    probe.mode(3);
    probe.screen(480, 518);
    // The recorded count is one below the number of held pairs here, so the index closing the
    // whole window still has a pair and is drawn, unlike in a recording that is not full.
    compareWithReference(probe, random, 6, Capacity - 1, 480);
}

TEST(Review, GainAndShift) {
    struct Case {
        std::optional<std::int32_t> gain;
        SyncSlope slope;
        std::int32_t level;
        std::int16_t sample;
        std::int32_t height;
        std::int64_t row;
    };
    // The row is (32767 - level - factor x sample) x height / 65536 with factor (101 - gain) / 10.
    // For gain 1 and sample 100 that is 32767 - 1000 = 31767. Rows are not cut to the screen: the
    // lowest sample at factor 10 gives 32767 + 327680 = 360447, and the highest one a negative
    // row.
    const std::vector<Case> cases = {
        {1, SyncSlope::Off, 0, 100, 65536, 31767},     // factor 10
        {1, SyncSlope::Off, 0, -32768, 65536, 360447}, // far below the screen
        {1, SyncSlope::Off, 0, 32767, 65536, -294903}, // far above it
        {91, SyncSlope::Off, 0, -32768, 300, 300},     // factor 1: the live rows
        {91, SyncSlope::Off, 0, 16383, 2, 0},
        {std::nullopt, SyncSlope::Off, 0, 1000, 65536, 23667}, // no gain source: g = 10, factor 9.1
        {10, SyncSlope::Off, 0, 1000, 65536, 23667},
        {100, SyncSlope::Off, 0, 7, 65536, 32766},        // factor 0.1
        {0, SyncSlope::Off, 0, 100, 65536, 31757},        // factor 10.1
        {91, SyncSlope::Off, 1000, 0, 65536, 31767},      // sync bar at -1000 shifts the trace up
        {91, SyncSlope::Off, -2000, 0, 32768, 17384},     // 34767 / 2, the half to even
        {91, SyncSlope::Falling, -1000, 5, 32768, 16881}, // sync on: the level shifts as well
        {91, SyncSlope::Off, 1000, 0, 600, 291},          // 31767 x 600 / 65536 = 290.84
    };
    for (const Case& c : cases) {
        EngineProbe probe;
        // The pair in front takes column 0, which is still the last drawn column and so gives no
        // point. The sample under test therefore comes right after the start event, right channel
        // first.
        probe.record({{0, 0}, {c.sample, c.sample}, {0, 0}});
        probe.screen(c.height, 2);
        if (c.gain)
            probe.engine->gainSource = [g = *c.gain]() { return g; };
        probe.engine->setSync(c.slope, c.level);
        probe.mode(3);
        probe.take();
        probe.engine->showReview(0);
        // Window 0..3 at 2/3 pixel per pair: index 1 is the first sample of column 1.
        ASSERT_GE(probe.events.size(), 3u);
        EXPECT_EQ(probe.events[1], right(packed(c.row, 1))) << c.sample << " gain " << c.gain.value_or(-1);
        EXPECT_EQ(probe.events[2], left(packed(c.row, 1)));
    }
}

TEST(Review, UnitGainShowsTheLivePoints) {
    constexpr std::int32_t pairsPerSweep = 500;
    std::mt19937 random(99);
    std::uniform_int_distribution<std::int16_t> sample(-32768, 32767);
    std::vector<Pair> pairs(pairsPerSweep);
    for (Pair& pair : pairs)
        pair = {sample(random), sample(random)};
    EngineProbe probe;
    probe.engine->setSweepLength(pairsPerSweep);
    probe.screen(480, pairsPerSweep);
    probe.mode(7);
    probe.feed(pairs);
    const std::vector<Event> live = probe.take();
    // Pair 0 falls on column 0 and is not drawn in a first sweep, which leaves 499 columns of two
    // points.
    ASSERT_EQ(live.size(), 2u * (pairsPerSweep - 1));
    probe.mode(3);
    probe.take();
    // Gain 91 is factor 1, where the review formula turns into the live one as long as the level
    // is 0.
    probe.engine->gainSource = [] { return 91.0; };
    probe.engine->showReview(0);
    // One pixel per pair in both: the review draws columns 0..499 (index 500, which closes the
    // window, lies past the recording), the live sweep 1..499.
    ASSERT_EQ(probe.events.size(), 2u + 2u * pairsPerSweep);
    // The live sweep ended on column 499, so the review draws column 0 as well. Skipping three
    // events, the start and the two points of column 0, lines both lists up at column 1.
    const std::vector<Event> reviewed(probe.events.begin() + 3,
                                      probe.events.begin() + 3 + static_cast<long>(live.size()));
    EXPECT_EQ(reviewed, live);
}

TEST(Review, NothingPastTheRecordingIsDrawnInTheLastColumn) {
    // A recording shorter than an earlier one: the held arrays still hold the earlier values past
    // its end. With fewer than two pairs a pixel the window's closing index, one past its last
    // pair, is the first of the last column. "Всё" and steps to the end draw every column but
    // that one, for every mode that draws, and leave the state as a full walk does.
    constexpr std::int32_t width = 700;
    // The whole recording on 700 pixels has 1.43 pairs a pixel. Index 999 gives 699.3 and column
    // 699, while the closing index 1000 gives exactly 700, a column with no recorded pair of its
    // own.
    constexpr std::int32_t recorded = 1000;
    for (const std::int32_t mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        EngineProbe probe;
        probe.screen(300, width);
        // Leaves values from 20000 upwards behind the end of the second recording, so a point
        // drawn from there would be a real sample of the wrong recording.
        probe.record(rampPairs(5000, 20000));
        probe.record(rampPairs(recorded, 7));
        probe.mode(mode);
        probe.engine->gainSource = [] { return 91.0; };
        const std::size_t traces = mode == 3 ? 2 : 1;
        // Reviews with `step` and checks the right edge: column `width` has no point.
        const auto reviewToTheEnd = [&](std::int32_t step) {
            probe.take();
            probe.engine->showReview(step);
            ASSERT_EQ(probe.engine->reviewStart() + probe.engine->reviewLength(), recorded);
            std::vector<std::int64_t> columns;
            for (const Event& event : probe.events) {
                // The remainder after dividing by 65536 is the column; the start and length events
                // carry none and are left out.
                if (event.kind == Event::Kind::Left || event.kind == Event::Kind::Right)
                    columns.push_back(static_cast<std::int64_t>(event.value) % 65536);
            }
            // The last recorded pair is drawn near the right edge; the closing index is not.
            ASSERT_FALSE(columns.empty());
            EXPECT_GE(*std::max_element(columns.begin(), columns.end()), width - 2);
            EXPECT_EQ(std::count(columns.begin(), columns.end(), width), 0);
            // With both channels shown the points come in twos, so an odd count would mean that
            // one channel lost a column.
            EXPECT_EQ(columns.size() % traces, 0u);
            // The closing index has no point but still sets both columns, and the next sweep or
            // review relies on that to tell a new column from an old one.
            EXPECT_EQ(probe.engine->currentX(), width);
            EXPECT_EQ(probe.engine->lastDrawnX(), width);
        };
        probe.engine->selectSpan(0);
        reviewToTheEnd(0);
        // A span from the left edge, then steps until the window reaches the end (a step of -100
        // pixels moves the window towards it).
        probe.engine->selectSpan(50);
        probe.engine->showReview(0);
        // The limit of 50 ends the loop should the window stop moving. For a window of 444 pairs a
        // step is 100 x 444 / 700 = 63 pairs, so the 556 pairs to the end take nine steps.
        for (int step = 0; step < 50 && probe.engine->reviewStart() + probe.engine->reviewLength() < recorded;
             ++step)
            probe.engine->showReview(-100);
        reviewToTheEnd(-100);
    }
}

// Exact windows matter less here than rules that hold for any input: start and length are not
// negative, the window ends within the recording, and each review gives both its start and its
// closing event.
TEST(Review, RobustAgainstDegenerateInput) {
    struct Case {
        const char* name;
        std::int32_t recorded;
        std::int32_t width;
        std::int32_t height;
        std::int32_t sweep;
        std::vector<std::int32_t> spans;
        std::vector<std::int32_t> reviews;
        std::optional<std::int32_t> gain;
    };
    // The lowest 32-bit value is written as -2147483647 - 1 because 2147483648 itself does not fit
    // an int. Used as a gain it takes 101 - gain out of the 32-bit range, and as a span or step it
    // tests the conversion from pixels to pairs in the same way.
    const std::vector<Case> cases = {
        {"empty", 0, 500, 300, 444, {0, 5}, {0, 10, -100, 3}, std::nullopt},
        {"zero width", 100, 0, 300, 444, {0, 50}, {0, 10, 100, -100}, 50},
        {"negative width", 5000, -640, 300, 444, {0, 100}, {0, 10, 300, -10}, 91},
        {"zero sweep", 3, 500, 300, 0, {0, 1}, {0, 100, -100}, 91},
        {"negative sweep", 1000, 500, 300, -7, {0, 30}, {0, 100, -100}, 91},
        {"extreme spans",
         2000,
         500,
         300,
         444,
         {2147483647, -2147483647 - 1, 0},
         {2147483647, -2147483647 - 1, 100},
         -2147483647 - 1},
        {"extreme height", 2000, 1, 2147483647, 444, {0, 1}, {0, 1, -1}, 2147483647},
    };
    for (const Case& c : cases) {
        EngineProbe probe;
        probe.engine->setSweepLength(c.sweep);
        probe.record(rampPairs(static_cast<std::size_t>(c.recorded), -100));
        probe.engine->setSweepLength(c.sweep);
        probe.screen(c.height, c.width);
        // A rising start needs a pair at or below -32768 first, and the ramps used here have none,
        // so no new sweep can start once this is set.
        probe.engine->setSync(SyncSlope::Rising, -32768);
        if (c.gain)
            probe.engine->gainSource = [g = *c.gain]() { return g; };
        probe.mode(3);
        for (std::size_t k = 0; k < c.reviews.size(); ++k) {
            // There are fewer spans than reviews, so the later reviews find no new selection and
            // run mostly as steps from the window left before.
            if (k < c.spans.size())
                probe.engine->selectSpan(c.spans[k]);
            probe.take();
            probe.engine->showReview(c.reviews[k]);
            const std::int32_t start = probe.engine->reviewStart();
            const std::int32_t length = probe.engine->reviewLength();
            EXPECT_GE(start, 0) << c.name;
            EXPECT_GE(length, 0) << c.name;
            EXPECT_LE(std::int64_t{start} + length, c.recorded) << c.name;
            ASSERT_FALSE(probe.events.empty());
            EXPECT_EQ(probe.events.front(), reviewStarted()) << c.name;
            EXPECT_EQ(probe.events.back(), reviewLength(length)) << c.name;
            // At most one point per column and channel: never more than the window's samples.
            EXPECT_LE(probe.events.size(), 2u + 2u * (static_cast<std::size_t>(length) + 1)) << c.name;
        }
        // The live sweep goes on after the reviews.
        probe.feed(rampPairs(1000));
        // The count covers the recorded pairs and the new ones alike, and includes pairs that the
        // sync wait keeps off the screen.
        EXPECT_EQ(probe.engine->processedCount(), c.recorded + 1000) << c.name;
    }
}

} // namespace
} // namespace scope::test
