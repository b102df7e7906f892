#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine_probe.h"

namespace scope::test {
namespace {

constexpr std::int32_t Capacity = SignalEngine::HeldCapacity;

// The left value recorded as pair i of the long recordings below; the right value is its negation.
std::int16_t patternLeft(std::int64_t i) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((i * 7919) & 0xFFFF));
}

std::vector<Pair> patternPairs(std::int64_t first, std::int64_t count) {
    std::vector<Pair> pairs(static_cast<std::size_t>(count));
    for (std::int64_t k = 0; k < count; ++k) {
        const std::int16_t l = patternLeft(first + k);
        pairs[static_cast<std::size_t>(k)] = {l, static_cast<std::int16_t>(~l)};
    }
    return pairs;
}

std::int64_t countOf(const std::vector<Event>& events, const Event& event) {
    return std::count(events.begin(), events.end(), event);
}

// Fills the held arrays in blocks of the given sizes (the last one may hold pairs beyond the
// limit) and returns the events of each block.
std::vector<std::vector<Event>> recordInBlocks(EngineProbe& probe, std::int32_t mode,
                                               const std::vector<std::int64_t>& sizes) {
    probe.mode(mode);
    probe.take();
    std::vector<std::vector<Event>> events;
    std::int64_t fed = 0;
    for (std::int64_t size : sizes) {
        probe.feed(patternPairs(fed, size));
        fed += size;
        events.push_back(probe.take());
    }
    return events;
}

struct LimitCase {
    std::int32_t mode;
    std::vector<std::int64_t> blocks;
    // The block whose pairs fill the held arrays; every later block tries to record into them.
    std::size_t fillingBlock;
};

class RecordingLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(RecordingLimit, FillingPairReportsOnceAndEveryPairIsKept) {
    const LimitCase& c = GetParam();
    EngineProbe probe;
    probe.engine->setSweepLength(44100);
    probe.screen(300, 518);
    const auto events = recordInBlocks(probe, c.mode, c.blocks);
    for (std::size_t b = 0; b < events.size(); ++b)
        EXPECT_EQ(countOf(events[b], bufferFull()), b >= c.fillingBlock ? 1 : 0) << "block " << b;
    EXPECT_TRUE(probe.engine->recordingFull());
    EXPECT_EQ(probe.engine->recordCount(), Capacity - 1);
    EXPECT_EQ(probe.engine->heldCount(), Capacity);
    std::int64_t mismatches = 0;
    for (std::int32_t i = 0; i < Capacity; ++i)
        mismatches +=
            probe.engine->heldLeft(i) != patternLeft(i) || probe.engine->heldRight(i) != ~patternLeft(i);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(probe.engine->heldLeft(Capacity), 0);
    EXPECT_EQ(probe.engine->heldRight(Capacity), 0);
}

INSTANTIATE_TEST_SUITE_P(Blocks, RecordingLimit,
                         ::testing::Values(
                             // The last pair of a block fills the arrays exactly.
                             LimitCase{4, {1'000'000, 1'000'000, 1'000'000, 1'000'000, 410'000}, 4},
                             // The filling pair sits inside a block; the pairs after it are not stored.
                             LimitCase{7, {2'205'000, 2'205'001, 999}, 1}, LimitCase{5, {Capacity - 1, 3}, 1},
                             LimitCase{6, {Capacity + 5}, 0}));

TEST(Recording, FullArraysReportOncePerBlockUntilTheRecordingRestarts) {
    EngineProbe probe;
    recordInBlocks(probe, 4, {Capacity});
    struct Step {
        std::int32_t mode;
        std::size_t pairs;
        std::vector<Event> events;
        bool full;
    };
    const std::vector<Step> steps = {
        {4, 3, {bufferFull()}, true}, {4, 1, {bufferFull()}, true},     {4, 0, {}, true},
        {5, 2, {bufferFull()}, true}, {1, 2, {recordingEnded()}, true}, {4, 2, {}, false},
    };
    for (const Step& step : steps) {
        probe.mode(step.mode);
        probe.feed(rampPairs(step.pairs, 30000));
        EXPECT_EQ(probe.take(), step.events) << "mode " << step.mode << " pairs " << step.pairs;
        EXPECT_EQ(probe.engine->recordingFull(), step.full);
    }
    // The pairs offered to the full arrays left the last held pair as it was recorded.
    EXPECT_EQ(probe.engine->recordCount(), 2);
    EXPECT_EQ(probe.engine->heldLeft(Capacity - 1), patternLeft(Capacity - 1));
    EXPECT_EQ(probe.engine->heldLeft(0), 30000);
}

TEST(Recording, ABlockTheSyncWaitHoldsBackIsStillRecordedAndReportsFull) {
    EngineProbe probe;
    // Falling sync at -32768: every pair waits, so nothing reaches the screen.
    probe.engine->setSync(SyncSlope::Falling, -32768);
    const auto events = recordInBlocks(probe, 5, {Capacity - 2, 1, 3, 2});
    EXPECT_EQ(probe.engine->sweepPosition(), 0);
    EXPECT_EQ(events[0], std::vector<Event>{});
    EXPECT_EQ(events[1], std::vector<Event>{});
    // The pair that fills the arrays reports it, and so does every later block that records.
    EXPECT_EQ(events[2], std::vector<Event>{bufferFull()});
    EXPECT_EQ(events[3], std::vector<Event>{bufferFull()});
    EXPECT_TRUE(probe.engine->recordingFull());
    for (const std::int32_t index : {0, 1, Capacity / 2, Capacity - 1})
        EXPECT_EQ(probe.engine->heldLeft(index), patternLeft(index)) << index;
}

// What one export gave: each channel's samples, in the order the channels came.
struct ExportedChannels {
    std::vector<SignalEngine::Channel> order;
    std::vector<std::int16_t> left;
    std::vector<std::int16_t> right;
};

ExportedChannels exportOf(SignalEngine& engine) {
    ExportedChannels out;
    engine.onChannelExported = [&out](SignalEngine::Channel channel, std::span<const std::int16_t> samples) {
        out.order.push_back(channel);
        (channel == SignalEngine::Channel::Left ? out.left : out.right)
            .assign(samples.begin(), samples.end());
    };
    engine.exportRecording();
    return out;
}

TEST(Export, GivesExactlyThePairsRecordedLeftThenRight) {
    struct Case {
        std::size_t earlier;
        std::size_t recorded;
    };
    // An earlier, longer recording must not leak into the export of a shorter one.
    const Case cases[] = {{0, 0}, {0, 1}, {0, 2}, {5, 2}, {5, 0}, {3, 7}};
    for (const Case& c : cases) {
        EngineProbe probe;
        if (c.earlier > 0)
            probe.record(rampPairs(c.earlier, 1000));
        const std::vector<Pair> pairs = rampPairs(c.recorded, -40);
        probe.record(pairs);
        probe.take();
        const ExportedChannels exported = exportOf(*probe.engine);
        std::vector<std::int16_t> left;
        std::vector<std::int16_t> right;
        for (const Pair& pair : pairs) {
            left.push_back(pair.first);
            right.push_back(pair.second);
        }
        EXPECT_EQ(exported.order, (std::vector{SignalEngine::Channel::Left, SignalEngine::Channel::Right}));
        EXPECT_EQ(exported.left, left) << c.earlier << " then " << c.recorded;
        EXPECT_EQ(exported.right, right) << c.earlier << " then " << c.recorded;
        EXPECT_TRUE(probe.events.empty());
    }
}

TEST(Export, FullRecordingGivesEveryHeldPair) {
    EngineProbe probe;
    recordInBlocks(probe, 4, {Capacity + 10});
    probe.mode(1);
    const ExportedChannels exported = exportOf(*probe.engine);
    ASSERT_EQ(exported.left.size(), static_cast<std::size_t>(Capacity));
    ASSERT_EQ(exported.right.size(), static_cast<std::size_t>(Capacity));
    std::int64_t mismatches = 0;
    for (std::int32_t i = 0; i < Capacity; ++i) {
        const auto at = static_cast<std::size_t>(i);
        mismatches += exported.left[at] != patternLeft(i);
        mismatches += exported.right[at] != ~patternLeft(i);
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
} // namespace scope::test
