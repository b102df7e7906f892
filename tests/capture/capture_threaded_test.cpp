/*
 * Sends a fixed pseudo-random byte stream through a recorder from a second thread and checks that
 * the receiving side gets exactly the same bytes. The stream and its cuts into blocks are prepared
 * first, then the recorder is started and only after that the producer thread. The main thread
 * drains the recorder and handles events until everything has arrived or time runs out.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "capture/capture_recorder.h"
#include "fake_sound_library.h"
#include "support/pair_bytes.h"

namespace scope {
namespace {

// Waits until the recorder's start has reached the library.
bool waitForLibrary(const CaptureRecorder& recorder) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!recorder.isLibraryIdle()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // The events have to be handled here, since this loop is what keeps the recorder's thread
        // going while it waits.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A producer thread stands in for the audio thread and feeds a known stream in blocks of random
// sizes while the GUI thread drains; every byte must arrive once, in order, as whole pairs.
TEST(CaptureThreaded, AStreamFromAnotherThreadArrivesBitExact) {
    constexpr std::size_t pairs = 600000;
    // A fixed seed gives the same bytes and block sizes on every run.
    std::mt19937 random(20240611);
    std::vector<std::uint8_t> stream(pairs * 4);
    for (auto& byte : stream)
        byte = static_cast<std::uint8_t>(random());
    std::vector<std::size_t> blockSizes;
    for (std::size_t total = 0; total < stream.size();) {
        // Sizes run from 1 to 4099 bytes, so blocks often end inside a pair; the cap makes the
        // last one end exactly at the stream's end.
        const std::size_t size = std::min<std::size_t>(1 + random() % 4099, stream.size() - total);
        blockSizes.push_back(size);
        total += size;
    }

    FakeSoundLibrary fake;
    CaptureRecorder recorder(fake);
    std::vector<std::uint8_t> received;
    received.reserve(stream.size());
    QObject::connect(&recorder, &CaptureRecorder::blockReady,
                     [&](SampleBlock block) { test::appendBytes(received, block); });
    std::int64_t lost = 0;
    QObject::connect(&recorder, &CaptureRecorder::pairsLost,
                     [&](const PairLoss& loss) { lost += loss.pairs; });
    recorder.start(192000, -1);
    // The library must have taken the start before the producer delivers its first block.
    ASSERT_TRUE(waitForLibrary(recorder));
    ASSERT_TRUE(recorder.isRunning());

    std::atomic<bool> producerDone{false};
    std::thread producer([&] {
        std::size_t offset = 0;
        for (std::size_t i = 0; i < blockSizes.size(); ++i) {
            fake.deliver(stream.data() + offset, blockSizes[i]);
            offset += blockSizes[i];
            if (i % 64 == 0)
                std::this_thread::yield();
        }
        producerDone.store(true);
    });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Goes on until the producer is done and all bytes are in; if bytes were lost, the deadline
    // ends it.
    while ((!producerDone.load() || received.size() < stream.size()) &&
           std::chrono::steady_clock::now() < deadline) {
        recorder.deliverPending();
        QCoreApplication::processEvents();
    }
    // The thread uses locals of this test by reference, so it is joined before the recorder stops
    // and they go.
    producer.join();
    recorder.stop();

    EXPECT_EQ(lost, 0);
    // Fatal, so the contents are compared only when the lengths agree.
    ASSERT_EQ(received.size(), stream.size());
    EXPECT_TRUE(received == stream);
}

} // namespace
} // namespace scope
