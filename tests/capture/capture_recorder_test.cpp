#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture_recorder.h"
#include "fake_sound_library.h"
#include "support/pair_bytes.h"
#include "support/wait_until.h"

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

std::vector<std::uint8_t> joined(std::vector<std::uint8_t> first, const std::vector<std::uint8_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Runs the event loop until `done` holds or `milliseconds` have passed; true when it holds.
bool waitUntil(const std::function<bool()>& done, int milliseconds = 5000) {
    return test::waitUntil(done, std::chrono::milliseconds(milliseconds));
}

// The scripted library, whose stop can be held, as a sound server stopped with SIGSTOP holds
// it: stop() waits until the test releases it.
class HoldingLibrary : public FakeSoundLibrary {
public:
    void stop() override {
        {
            std::unique_lock lock(m_mutex);
            ++m_stopsEntered;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return !m_holding; });
        }
        FakeSoundLibrary::stop();
        std::lock_guard lock(m_mutex);
        ++m_stopsReturned;
        m_changed.notify_all();
    }
    void hold() {
        std::lock_guard lock(m_mutex);
        m_holding = true;
    }
    void release() {
        std::lock_guard lock(m_mutex);
        m_holding = false;
        m_changed.notify_all();
    }
    // Waits until every stop entered has returned; false after `milliseconds`.
    bool waitStopsReturned(int milliseconds) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                  [this] { return m_stopsReturned == m_stopsEntered; });
    }
    // Whether a stop is in the library and held there now.
    bool stopHeld() {
        std::lock_guard lock(m_mutex);
        return m_holding && m_stopsEntered > m_stopsReturned;
    }
    bool waitStopEntered(int milliseconds) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                  [this] { return m_stopsEntered > 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    int m_stopsEntered = 0;
    int m_stopsReturned = 0;
};

class CaptureRecorderTest : public ::testing::Test {
protected:
    CaptureRecorderTest() { join(*recorder); }
    ~CaptureRecorderTest() override {
        fake.release();
        recorder.reset();
        EXPECT_TRUE(fake.waitStopsReturned(5000));
    }

    void join(CaptureRecorder& r) {
        QObject::connect(&r, &CaptureRecorder::blockReady, [this](SampleBlock block) { takeBlock(block); });
        QObject::connect(&r, &CaptureRecorder::openFailed,
                         [this](std::int32_t code) { errors.push_back(code); });
        QObject::connect(&r, &CaptureRecorder::startFailed, [this](std::int32_t code) {
            startFailures.push_back(code);
            events.push_back("start failed");
        });
        QObject::connect(&r, &CaptureRecorder::pairsLost, [this](const PairLoss& loss) {
            lost.push_back(static_cast<std::int64_t>(loss.pairs));
            events.push_back("lost");
        });
        QObject::connect(&r, &CaptureRecorder::streamEnded, [this](std::int32_t code) {
            ends.push_back(code);
            events.push_back("ended");
        });
        QObject::connect(&r, &CaptureRecorder::stopAbandoned, [this] { events.push_back("abandoned"); });
    }

    void takeBlock(SampleBlock block) {
        blockSizes.push_back(block.size() * StereoPairBytes);
        test::appendBytes(received, block);
        events.push_back("block");
        if (onBlock)
            onBlock(block);
    }

    // Waits until the library has done what was asked of it and its results have arrived.
    void settle() {
        ASSERT_TRUE(waitUntil([this] { return recorder->isLibraryIdle(); }));
        QCoreApplication::processEvents();
    }

    void start(std::int32_t rate = 44100, int input = -1) {
        recorder->start(rate, input);
        ASSERT_NO_FATAL_FAILURE(settle());
    }

    void startRunning(std::int32_t rate = 44100) {
        ASSERT_NO_FATAL_FAILURE(start(rate));
        ASSERT_TRUE(recorder->isRunning());
        fake.calls.clear();
    }

    HoldingLibrary fake;
    std::unique_ptr<CaptureRecorder> recorder = std::make_unique<CaptureRecorder>(fake);
    std::vector<std::uint8_t> received;  // as the library gave them
    std::vector<std::size_t> blockSizes; // in bytes
    std::vector<std::int32_t> errors;
    std::vector<std::int32_t> startFailures;
    std::vector<std::int32_t> ends;
    std::vector<std::int64_t> lost;
    std::vector<std::string> events;
    std::function<void(SampleBlock)> onBlock;
};

struct OpenCase {
    const char* name;
    bool succeeds;
    int code;
    std::vector<std::int32_t> expectedErrors;
};

TEST_F(CaptureRecorderTest, OpenReportsEveryFailureWithItsCode) {
    const std::vector<OpenCase> cases = {
        {"success", true, -9985, {}},
        {"failure with a code", false, -9985, {-9985}},
        // No server or no input at all must still be told, even without a code.
        {"failure without a code", false, 0, {0}},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        fake.openResult = c.succeeds;
        fake.errorCode = c.code;
        recorder->open();
        // The library is opened on the control thread; its answer comes through the event loop.
        EXPECT_TRUE(errors.empty());
        ASSERT_NO_FATAL_FAILURE(settle());
        EXPECT_EQ(errors, c.expectedErrors);
    }
}

struct StartCase {
    const char* name;
    std::int32_t rate;
    int input;
    std::int64_t expectedRate;
};

TEST_F(CaptureRecorderTest, StartChoosesTheInputThenStartsAtTheRate) {
    const std::vector<StartCase> cases = {
        {"48000, default input", 48000, -1, 48000},
        {"96000, second input", 96000, 1, 96000},
        {"an empty rate field, third input", 0, 2, 0},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake.calls.clear();
        recorder->start(c.rate, c.input);
        ASSERT_NO_FATAL_FAILURE(settle());
        EXPECT_EQ(fake.calls, (std::vector<Call>{{"selectInput", {c.input}}, {"start", {c.expectedRate}}}));
        EXPECT_TRUE(recorder->isRunning());
        recorder->stop();
        ASSERT_NO_FATAL_FAILURE(settle());
    }
    EXPECT_TRUE(startFailures.empty());
}

TEST_F(CaptureRecorderTest, AFailedStartIsReportedWithItsCodeAndCaptureIsNotRunning) {
    for (const int code : {-9997, 0}) {
        SCOPED_TRACE(code);
        startFailures.clear();
        fake.startResult = false;
        fake.errorCode = code;
        ASSERT_NO_FATAL_FAILURE(start());
        EXPECT_EQ(startFailures, (std::vector<std::int32_t>{code}));
        EXPECT_FALSE(recorder->isRunning());
        // Nothing is left to stop.
        fake.calls.clear();
        recorder->stop();
        ASSERT_NO_FATAL_FAILURE(settle());
        EXPECT_TRUE(fake.calls.empty());
    }
}

TEST_F(CaptureRecorderTest, StartReturnsBeforeTheLibraryHasStarted) {
    // A library held in a stop keeps the next start waiting behind it; the GUI thread does not.
    startRunning();
    fake.hold();
    recorder->stop();
    ASSERT_TRUE(fake.waitStopEntered(5000));
    recorder->start(48000, -1);
    // Returned while the library still holds its stop: a start that waited would never return.
    EXPECT_TRUE(fake.stopHeld());
    EXPECT_TRUE(recorder->isRunning());
    fake.release();
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(fake.callNames(), (std::vector<std::string>{"stop", "selectInput", "start"}));
    const std::vector<std::uint8_t> stream = countingBytes(8);
    ASSERT_TRUE(fake.deliver(stream.data(), stream.size()));
    EXPECT_TRUE(waitUntil([&] { return received == stream; }));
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
        ASSERT_NO_FATAL_FAILURE(startRunning());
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
        EXPECT_EQ(received, std::vector<std::uint8_t>(stream.begin(), stream.begin() + c.expectedPairs * 4));
        recorder->stop();
        ASSERT_NO_FATAL_FAILURE(settle());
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

TEST_F(CaptureRecorderTest, WaitingDataWakesTheGuiThreadWithoutACall) {
    startRunning();
    const std::vector<std::uint8_t> stream = countingBytes(64);
    ASSERT_TRUE(fake.deliver(stream.data(), 32));
    // The block goes out from the event loop, not from inside the audio callback.
    EXPECT_TRUE(blockSizes.empty());
    EXPECT_TRUE(waitUntil([&] { return received.size() == 32; }));
    ASSERT_TRUE(fake.deliver(stream.data() + 32, 32));
    EXPECT_TRUE(waitUntil([&] { return received == stream; }));
}

TEST_F(CaptureRecorderTest, SmallBlocksInQuickSuccessionAreGatheredIntoFewDrains) {
    // A library that hands over a block every millisecond must not wake the GUI thread, and make
    // the window redraw, a thousand times a second.
    startRunning();
    const std::vector<std::uint8_t> stream = countingBytes(4 * 48 * 1000);
    std::atomic<bool> producing{true};
    std::thread producer([&] {
        for (std::size_t offset = 0; offset < stream.size(); offset += 4 * 48) {
            fake.deliver(stream.data() + offset, 4 * 48);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        producing = false;
    });
    const bool complete = waitUntil([&] { return !producing && received.size() == stream.size(); }, 20000);
    producer.join();
    ASSERT_TRUE(complete);
    EXPECT_EQ(received, stream);
    // A drain gives out what waits in one block here, and drains rest about 33 ms apart, so the
    // thousand handovers arrive in far fewer blocks. (How many wakeups a second the window takes
    // is measured by bench_live_window.)
    EXPECT_LT(blockSizes.size(), 1000u / 4) << blockSizes.size() << " blocks";
}

TEST_F(CaptureRecorderTest, StopFromInsideADeliveryIsSafeAndEndsTheDeliveries) {
    startRunning();
    // More than one block's worth, so that the drain has more to deliver after the stop.
    const std::vector<std::uint8_t> stream = countingBytes(4 * 40000);
    ASSERT_TRUE(fake.deliver(stream.data(), stream.size()));
    std::vector<std::uint8_t> afterStop;
    onBlock = [&](SampleBlock block) {
        recorder->stop();
        // The block being delivered must stay valid until the delivery returns.
        afterStop = test::bytesOf(block);
    };
    recorder->deliverPending();
    ASSERT_EQ(blockSizes.size(), 1u);
    EXPECT_EQ(afterStop, std::vector<std::uint8_t>(stream.begin(), stream.begin() + blockSizes[0]));
    EXPECT_FALSE(recorder->isRunning());
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(fake.callNames(), (std::vector<std::string>{"stop"}));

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
    onBlock = [&](SampleBlock) {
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
    // What the nested drain left waits for the next wake.
    EXPECT_TRUE(waitUntil([&] { return received == joined(first, second); }));
}

TEST_F(CaptureRecorderTest, PairsLeftAtAStopAreDiscardedAndAStartBeginsAfresh) {
    startRunning();
    const std::vector<std::uint8_t> old = countingBytes(10, 1);
    ASSERT_TRUE(fake.deliver(old.data(), old.size()));
    recorder->stop();
    recorder->deliverPending();
    EXPECT_TRUE(received.empty());

    ASSERT_NO_FATAL_FAILURE(start());
    const std::vector<std::uint8_t> fresh = countingBytes(8, 50);
    ASSERT_TRUE(fake.deliver(fresh.data(), fresh.size()));
    recorder->deliverPending();
    // Neither the old whole pairs nor the old split pair come back.
    EXPECT_EQ(received, fresh);
}

TEST_F(CaptureRecorderTest, PairsBeforeALossGoOutFirstThenTheReportThenTheRest) {
    startRunning();
    const std::vector<std::uint8_t> before = countingBytes(16, 1);
    const std::vector<std::uint8_t> after = countingBytes(8, 90);
    ASSERT_TRUE(fake.deliver(before.data(), before.size()));
    ASSERT_TRUE(fake.deliver(after.data(), after.size(), BlockInfo{.lostPairs = 300}));
    recorder->deliverPending();
    EXPECT_EQ(events, (std::vector<std::string>{"block", "lost", "block"}));
    EXPECT_EQ(lost, (std::vector<std::int64_t>{300}));
    EXPECT_EQ(received, joined(before, after));
    // Reported once only.
    ASSERT_TRUE(fake.deliver(after.data(), 4));
    recorder->deliverPending();
    EXPECT_EQ(lost.size(), 1u);
}

TEST_F(CaptureRecorderTest, TheLibrarysOverflowFlagIsALossOfAtLeastOnePair) {
    startRunning();
    const std::vector<std::uint8_t> stream = countingBytes(8);
    ASSERT_TRUE(fake.deliver(stream.data(), 4, BlockInfo{.overflowed = true}));
    ASSERT_TRUE(fake.deliver(stream.data() + 4, 4, BlockInfo{.overflowed = true}));
    recorder->deliverPending();
    // Both flags come before any pair read, so they are one gap at the start.
    EXPECT_EQ(lost, (std::vector<std::int64_t>{2}));
    EXPECT_EQ(events, (std::vector<std::string>{"lost", "block"}));
    EXPECT_EQ(received, stream);
}

TEST_F(CaptureRecorderTest, AShortfallAgainstTheStreamClockIsALoss) {
    constexpr std::int32_t rate = 48000;
    startRunning(rate);
    const std::vector<std::uint8_t> stream = countingBytes(3 * 480 * 4);
    const std::size_t block = 480 * 4;
    ASSERT_TRUE(fake.deliver(stream.data(), block, BlockInfo{.streamTime = 10.0}));
    ASSERT_TRUE(fake.deliver(stream.data() + block, block, BlockInfo{.streamTime = 10.01}));
    // Half a second on the stream clock went by with no pair delivered.
    ASSERT_TRUE(fake.deliver(stream.data() + 2 * block, block, BlockInfo{.streamTime = 10.52}));
    recorder->deliverPending();
    EXPECT_EQ(lost, (std::vector<std::int64_t>{rate / 2}));
    EXPECT_EQ(events.back(), "block");
    EXPECT_EQ(received, stream);
}

TEST_F(CaptureRecorderTest, AStopOnALossReportDeliversNothingAfterTheGap) {
    startRunning();
    // This receiver takes the place of the fixture's.
    QObject::disconnect(recorder.get(), &CaptureRecorder::pairsLost, nullptr, nullptr);
    QObject::connect(recorder.get(), &CaptureRecorder::pairsLost, [this](const PairLoss& loss) {
        lost.push_back(static_cast<std::int64_t>(loss.pairs));
        recorder->stop();
    });
    const std::vector<std::uint8_t> before = countingBytes(16, 1);
    const std::vector<std::uint8_t> after = countingBytes(16, 70);
    ASSERT_TRUE(fake.deliver(before.data(), before.size()));
    ASSERT_TRUE(fake.deliver(after.data(), after.size(), BlockInfo{.overflowed = true}));
    recorder->deliverPending();
    EXPECT_EQ(lost, (std::vector<std::int64_t>{1}));
    EXPECT_EQ(received, before);
    EXPECT_FALSE(recorder->isRunning());
}

TEST_F(CaptureRecorderTest, AFullRingDeliversEverythingBeforeTheGapThenTheLoss) {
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
    // A receiver that stops on the loss, as a recording does, still gets every pair before it.
    QObject::disconnect(recorder.get(), &CaptureRecorder::pairsLost, nullptr, nullptr);
    QObject::connect(recorder.get(), &CaptureRecorder::pairsLost, [this](const PairLoss& loss) {
        lost.push_back(static_cast<std::int64_t>(loss.pairs));
        events.push_back("lost");
        recorder->stop();
    });
    recorder->deliverPending();
    EXPECT_EQ(lost, (std::vector<std::int64_t>{10}));
    EXPECT_EQ(events.back(), "lost");
    ASSERT_EQ(received.size(), ringPairs * 4);
    EXPECT_TRUE(std::equal(received.begin(), received.end(), stream.begin()));
}

TEST_F(CaptureRecorderTest, AfterAFullRingThePairsGoOnAligned) {
    startRunning();
    constexpr std::size_t ringPairs = std::size_t{1} << 21;
    const std::vector<std::uint8_t> stream = countingBytes((ringPairs + 10) * 4 + 2);
    for (std::size_t offset = 0; offset < stream.size();) {
        const std::size_t size = std::min<std::size_t>(40001, stream.size() - offset);
        ASSERT_TRUE(fake.deliver(stream.data() + offset, size));
        offset += size;
    }
    recorder->deliverPending();
    received.clear();
    // With room again, the split pair is completed by the next block.
    const std::vector<std::uint8_t> tail = countingBytes(6, 9);
    ASSERT_TRUE(fake.deliver(tail.data(), tail.size()));
    recorder->deliverPending();
    EXPECT_EQ(received, joined({stream[stream.size() - 2], stream[stream.size() - 1]}, tail));
}

TEST_F(CaptureRecorderTest, AnEndedStreamDeliversWhatArrivedThenReportsTheEnd) {
    startRunning();
    const std::vector<std::uint8_t> stream = countingBytes(4 * 30000);
    ASSERT_TRUE(fake.deliver(stream.data(), stream.size()));
    ASSERT_TRUE(fake.endStream(-9999));
    ASSERT_TRUE(waitUntil([&] { return !ends.empty(); }));
    EXPECT_EQ(ends, (std::vector<std::int32_t>{-9999}));
    EXPECT_EQ(received, stream);
    EXPECT_EQ(events.back(), "ended");
    EXPECT_FALSE(recorder->isRunning());
    // The library is still told to stop, so that it lets go of the stream; a later start works.
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(fake.callNames(), (std::vector<std::string>{"stop"}));
    ASSERT_NO_FATAL_FAILURE(startRunning());
    ASSERT_TRUE(fake.deliver(stream.data(), 8));
    EXPECT_TRUE(waitUntil([&] { return received.size() == stream.size() + 8; }));
}

TEST_F(CaptureRecorderTest, AStopAfterTheStreamEndedByItselfStopsEverything) {
    startRunning();
    const std::vector<std::uint8_t> stream = countingBytes(16);
    ASSERT_TRUE(fake.deliver(stream.data(), stream.size()));
    ASSERT_TRUE(fake.endStream(-1));
    // The user's stop comes before the GUI thread has seen the end.
    recorder->stop();
    EXPECT_FALSE(recorder->isRunning());
    ASSERT_NO_FATAL_FAILURE(settle());
    recorder->deliverPending();
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(recorder->isRunning());
    EXPECT_EQ(fake.count("stop"), 1u);
}

TEST_F(CaptureRecorderTest, AStopThatHangsIsAbandonedAfterASecondAndItsDataNeverArrives) {
    startRunning();
    fake.hold();
    recorder->stop();
    EXPECT_FALSE(recorder->isRunning());
    ASSERT_TRUE(fake.waitStopEntered(5000));
    // The stop returned while the library holds it: one that waited would never have returned.
    EXPECT_TRUE(fake.stopHeld());
    // The stream of the capture being stopped still delivers; none of it may arrive.
    const std::vector<std::uint8_t> stale = countingBytes(16);
    ASSERT_TRUE(fake.deliver(stale.data(), stale.size()));
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"abandoned"}));
    EXPECT_TRUE(received.empty());

    // Once the library answers again, a start works.
    fake.release();
    ASSERT_NO_FATAL_FAILURE(startRunning());
    const std::vector<std::uint8_t> fresh = countingBytes(8, 40);
    ASSERT_TRUE(fake.deliver(fresh.data(), fresh.size()));
    EXPECT_TRUE(waitUntil([&] { return received == fresh; }));
}

TEST_F(CaptureRecorderTest, TheDestructorDoesNotWaitForeverOnAHungLibrary) {
    startRunning();
    fake.hold();
    recorder.reset();
    // Gone while the library still holds its stop: a destructor that waited would never return.
    EXPECT_TRUE(fake.waitStopEntered(0));
    EXPECT_TRUE(fake.stopHeld());
}

TEST_F(CaptureRecorderTest, TheDestructorStopsARunningCapture) {
    startRunning();
    recorder.reset();
    EXPECT_EQ(fake.calls, (std::vector<Call>{{"stop", {}}}));
    const std::uint8_t pair[4] = {1, 2, 3, 4};
    EXPECT_FALSE(fake.deliver(pair, sizeof pair));
}

TEST_F(CaptureRecorderTest, TheDestructorOfAnIdleRecorderStopsNothing) {
    recorder.reset();
    EXPECT_EQ(fake.count("stop"), 0u);
}

TEST_F(CaptureRecorderTest, ASecondStartStopsTheFirstCapture) {
    startRunning();
    ASSERT_NO_FATAL_FAILURE(start(48000));
    EXPECT_EQ(fake.callNames(), (std::vector<std::string>{"stop", "selectInput", "start"}));
    EXPECT_TRUE(recorder->isRunning());
}

} // namespace
} // namespace scope
