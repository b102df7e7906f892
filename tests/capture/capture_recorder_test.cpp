#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/capture_recorder.h"
#include "fake_sound_library.h"

namespace scope {
namespace {

using Call = FakeSoundLibrary::Call;

// A stream of distinct bytes, so that a lost, repeated or reordered byte shows.
std::vector<std::uint8_t> countingBytes(std::size_t size, std::uint8_t first = 1) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(first + i * 7 + i / 251);
    return bytes;
}

class CaptureRecorderTest : public ::testing::Test {
protected:
    CaptureRecorderTest() {
        recorder->blockOutput.connect([this](const DataValue& value) { takeBlock(value); });
        recorder->errorOutput.connect([this](std::int32_t code) { errors.push_back(code); });
        recorder->lostPairsOutput.connect([this](std::int64_t pairs) {
            lost.push_back(pairs);
            events.push_back("lost");
        });
    }

    void takeBlock(const DataValue& value) {
        ByteStream* stream = value.stream();
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->position(), 0u);
        blockSizes.push_back(stream->size());
        received.insert(received.end(), stream->data(), stream->data() + stream->size());
        events.push_back("block");
        if (onBlock)
            onBlock(*stream);
    }

    void startRunning() {
        recorder->start(DataValue(std::int32_t{44100}));
        ASSERT_TRUE(recorder->isRunning());
        fake.calls.clear();
    }

    FakeSoundLibrary fake;
    std::unique_ptr<CaptureRecorder> recorder = std::make_unique<CaptureRecorder>(fake);
    std::vector<std::uint8_t> received;
    std::vector<std::size_t> blockSizes;
    std::vector<std::int32_t> errors;
    std::vector<std::int64_t> lost;
    std::vector<std::string> events;
    std::function<void(ByteStream&)> onBlock;
};

struct OpenCase {
    const char* name;
    bool succeeds;
    int code;
    std::vector<std::int32_t> expectedErrors;
};

TEST_F(CaptureRecorderTest, RecordInitReportsOnlyAFailureWithACode) {
    const std::vector<OpenCase> cases = {
        {"success", true, -9985, {}},
        {"failure with a code", false, -9985, {-9985}},
        {"failure with code -1", false, -1, {-1}},
        {"failure without a code", false, 0, {}},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake.calls.clear();
        errors.clear();
        fake.openResult = c.succeeds;
        fake.errorCode = c.code;
        recorder->recordInit();
        EXPECT_EQ(fake.calls, (std::vector<Call>{{"open", {}}}));
        EXPECT_EQ(errors, c.expectedErrors);
    }
}

struct StartCase {
    const char* name;
    DataValue rate;
    std::int64_t expectedRate;
};

TEST_F(CaptureRecorderTest, StartPassesTheRateReadAsAnInteger) {
    const std::vector<StartCase> cases = {
        {"text 48000", DataValue("48000"), 48000},
        {"text 96000", DataValue("96000"), 96000},
        {"integer 96000", DataValue(std::int32_t{96000}), 96000},
        {"integer 48000", DataValue(std::int32_t{48000}), 48000},
        {"real half to even", DataValue(44100.5), 44100},
        {"text without digits", DataValue("abc"), 0},
        {"empty", DataValue(), 0},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake.calls.clear();
        recorder->start(c.rate);
        EXPECT_EQ(fake.calls, (std::vector<Call>{{"start", {c.expectedRate}}}));
        EXPECT_TRUE(errors.empty());
        recorder->stop();
    }
}

struct StartErrorCase {
    const char* name;
    bool succeeds;
    int code;
    std::vector<std::int32_t> expectedErrors;
};

TEST_F(CaptureRecorderTest, AFailedStartReportsTheLibrarysErrorCode) {
    const std::vector<StartErrorCase> cases = {
        {"failed start", false, -9997, {-9997}},
        {"running", true, -9997, {}},
        {"failed start without a code", false, 0, {}},
    };
    for (const StartErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        fake.startResult = c.succeeds;
        fake.errorCode = c.code;
        recorder->start(DataValue("48000"));
        EXPECT_EQ(errors, c.expectedErrors);
        EXPECT_EQ(recorder->isRunning(), c.succeeds);
        recorder->stop();
        EXPECT_FALSE(recorder->isRunning());
    }
}

TEST_F(CaptureRecorderTest, StopAsksFirstAndStopsOnlyARunningCapture) {
    recorder->stop();
    EXPECT_EQ(fake.callNames(), (std::vector<std::string>{"isCapturing"}));

    startRunning();
    recorder->stop();
    EXPECT_EQ(fake.callNames(), (std::vector<std::string>{"isCapturing", "stop"}));
    EXPECT_FALSE(recorder->isRunning());

    // A stopped capture is not stopped again.
    fake.calls.clear();
    recorder->stop();
    EXPECT_EQ(fake.callNames(), (std::vector<std::string>{"isCapturing"}));
}

TEST_F(CaptureRecorderTest, ACaptureThatEndedByItselfIsNotStopped) {
    startRunning();
    ASSERT_TRUE(fake.endStream(-1));
    fake.calls.clear();
    recorder->stop();
    EXPECT_EQ(fake.callNames(), (std::vector<std::string>{"isCapturing"}));
}

struct SplitCase {
    const char* name;
    std::vector<std::size_t> blocks;
    std::size_t expectedPairs;
};

TEST_F(CaptureRecorderTest, BlocksArriveInOrderAsWholePairsOnly) {
    const std::vector<SplitCase> cases = {
        {"six then two", {6, 2}, 2},    {"bytes one by one", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 2},
        {"three only", {3}, 0},         {"five then seven", {5, 7}, 3},
        {"whole pairs", {8, 4, 12}, 6}, {"odd sizes", {3, 5, 9, 1, 6, 11}, 8},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        blockSizes.clear();
        recorder->start(DataValue("44100"));
        std::size_t total = 0;
        for (std::size_t size : c.blocks)
            total += size;
        const std::vector<std::uint8_t> stream = countingBytes(total);
        std::size_t offset = 0;
        for (std::size_t size : c.blocks) {
            ASSERT_TRUE(fake.deliver(stream.data() + offset, size));
            offset += size;
            // A drain between the blocks must not cut a pair either.
            recorder->deliverPending();
        }
        recorder->deliverPending();
        for (std::size_t size : blockSizes)
            EXPECT_EQ(size % 4, 0u);
        EXPECT_EQ(received, std::vector<std::uint8_t>(stream.begin(), stream.begin() + c.expectedPairs * 4));
        recorder->stop();
    }
}

TEST_F(CaptureRecorderTest, ABacklogGoesOutInOrderInSeveralBlocks) {
    startRunning();
    const std::vector<std::uint8_t> stream = countingBytes(4 * 50000);
    for (std::size_t offset = 0; offset < stream.size(); offset += 4000)
        ASSERT_TRUE(fake.deliver(stream.data() + offset, 4000));
    recorder->deliverPending();
    EXPECT_GT(blockSizes.size(), 1u);
    EXPECT_EQ(received, stream);
    EXPECT_TRUE(lost.empty());
}

TEST_F(CaptureRecorderTest, NothingArrivesBeforeADrainOrWhenTheRingIsEmpty) {
    startRunning();
    recorder->deliverPending();
    EXPECT_TRUE(blockSizes.empty());
    const std::vector<std::uint8_t> stream = countingBytes(16);
    ASSERT_TRUE(fake.deliver(stream.data(), stream.size()));
    EXPECT_TRUE(blockSizes.empty());
    recorder->deliverPending();
    EXPECT_EQ(received, stream);
}

TEST_F(CaptureRecorderTest, TheTimerDrainsTheRingWhileCaptureRuns) {
    startRunning();
    const std::vector<std::uint8_t> stream = countingBytes(64);
    ASSERT_TRUE(fake.deliver(stream.data(), stream.size()));
    QElapsedTimer clock;
    clock.start();
    while (received.size() < stream.size() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(received, stream);
}

TEST_F(CaptureRecorderTest, StopFromInsideADeliveryIsSafeAndEndsTheDeliveries) {
    startRunning();
    // More than one block's worth, so that the drain has more to deliver after the stop.
    const std::vector<std::uint8_t> stream = countingBytes(4 * 40000);
    ASSERT_TRUE(fake.deliver(stream.data(), stream.size()));
    std::vector<std::uint8_t> afterStop;
    onBlock = [&](ByteStream& block) {
        recorder->stop();
        // The block being delivered must stay valid until the delivery returns.
        afterStop.assign(block.data(), block.data() + block.size());
    };
    recorder->deliverPending();
    ASSERT_EQ(blockSizes.size(), 1u);
    EXPECT_EQ(afterStop, std::vector<std::uint8_t>(stream.begin(), stream.begin() + blockSizes[0]));
    EXPECT_EQ(fake.callNames(), (std::vector<std::string>{"isCapturing", "stop"}));
    EXPECT_FALSE(recorder->isRunning());

    onBlock = nullptr;
    EXPECT_FALSE(fake.deliver(stream.data(), 8));
    recorder->deliverPending();
    EXPECT_EQ(blockSizes.size(), 1u);
}

TEST_F(CaptureRecorderTest, ADrainInsideADeliveryDoesNothing) {
    startRunning();
    const std::vector<std::uint8_t> first = countingBytes(8, 1);
    const std::vector<std::uint8_t> second = countingBytes(8, 100);
    ASSERT_TRUE(fake.deliver(first.data(), first.size()));
    int depth = 0;
    int deepest = 0;
    onBlock = [&](ByteStream&) {
        ++depth;
        deepest = std::max(deepest, depth);
        if (blockSizes.size() == 1) {
            ASSERT_TRUE(fake.deliver(second.data(), second.size()));
            recorder->deliverPending();
        }
        --depth;
    };
    recorder->deliverPending();
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(received, first);
    recorder->deliverPending();
    std::vector<std::uint8_t> both = first;
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(received, both);
}

TEST_F(CaptureRecorderTest, PairsLeftAtAStopAreDiscardedAndAStartBeginsAfresh) {
    startRunning();
    const std::vector<std::uint8_t> old = countingBytes(10, 1);
    ASSERT_TRUE(fake.deliver(old.data(), old.size()));
    recorder->stop();
    recorder->deliverPending();
    EXPECT_TRUE(received.empty());

    recorder->start(DataValue("44100"));
    const std::vector<std::uint8_t> fresh = countingBytes(8, 50);
    ASSERT_TRUE(fake.deliver(fresh.data(), fresh.size()));
    recorder->deliverPending();
    // Neither the old whole pairs nor the old split pair come back.
    EXPECT_EQ(received, fresh);
}

TEST_F(CaptureRecorderTest, TheLibrarysOverflowFlagIsReportedBeforeTheBlock) {
    startRunning();
    const std::vector<std::uint8_t> stream = countingBytes(8);
    ASSERT_TRUE(fake.deliver(stream.data(), 4, {.overflowed = true}));
    ASSERT_TRUE(fake.deliver(stream.data() + 4, 4, {.overflowed = true}));
    recorder->deliverPending();
    EXPECT_EQ(lost, (std::vector<std::int64_t>{2}));
    EXPECT_EQ(events, (std::vector<std::string>{"lost", "block"}));
    EXPECT_EQ(received, stream);

    // Counts are reported once only.
    ASSERT_TRUE(fake.deliver(stream.data(), 4));
    recorder->deliverPending();
    EXPECT_EQ(lost.size(), 1u);
}

TEST_F(CaptureRecorderTest, AFullRingLosesWholePairsAndSaysHowMany) {
    startRunning();
    // The ring holds 2^21 pairs; 10 pairs and a split pair's worth more are offered, in blocks
    // of odd size so that the dropped pairs straddle block edges.
    constexpr std::size_t ringPairs = std::size_t{1} << 21;
    const std::vector<std::uint8_t> stream = countingBytes((ringPairs + 10) * 4 + 2);
    for (std::size_t offset = 0; offset < stream.size();) {
        const std::size_t size = std::min<std::size_t>(40001, stream.size() - offset);
        ASSERT_TRUE(fake.deliver(stream.data() + offset, size));
        offset += size;
    }
    recorder->deliverPending();
    EXPECT_EQ(lost, (std::vector<std::int64_t>{10}));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "lost");
    ASSERT_EQ(received.size(), ringPairs * 4);
    EXPECT_TRUE(std::equal(received.begin(), received.end(), stream.begin()));

    // With room again, the pairs go on aligned: the split pair is completed by the next block.
    received.clear();
    const std::vector<std::uint8_t> tail = countingBytes(6, 9);
    ASSERT_TRUE(fake.deliver(tail.data(), tail.size()));
    recorder->deliverPending();
    std::vector<std::uint8_t> expected = {stream[stream.size() - 2], stream[stream.size() - 1]};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(received, expected);
}

TEST_F(CaptureRecorderTest, AStopOnALossReportDeliversNothingMore) {
    startRunning();
    recorder->lostPairsOutput.connect([this](std::int64_t pairs) {
        lost.push_back(pairs);
        recorder->stop();
    });
    const std::vector<std::uint8_t> stream = countingBytes(16);
    ASSERT_TRUE(fake.deliver(stream.data(), stream.size(), {.overflowed = true}));
    recorder->deliverPending();
    EXPECT_EQ(lost, (std::vector<std::int64_t>{1}));
    EXPECT_TRUE(blockSizes.empty());
    EXPECT_FALSE(recorder->isRunning());
}

TEST_F(CaptureRecorderTest, TheDestructorStopsARunningCapture) {
    startRunning();
    recorder.reset();
    EXPECT_EQ(fake.callNames(), (std::vector<std::string>{"isCapturing", "stop"}));
    const std::uint8_t pair[4] = {1, 2, 3, 4};
    EXPECT_FALSE(fake.deliver(pair, sizeof pair));
}

TEST_F(CaptureRecorderTest, TheDestructorOfAnIdleRecorderStopsNothing) {
    recorder.reset();
    EXPECT_EQ(fake.count("stop"), 0u);
}

TEST_F(CaptureRecorderTest, ASecondStartStopsTheFirstChannel) {
    startRunning();
    recorder->start(DataValue("48000"));
    EXPECT_EQ(fake.callNames(), (std::vector<std::string>{"isCapturing", "stop", "start"}));
    EXPECT_TRUE(recorder->isRunning());
}

} // namespace
} // namespace scope
