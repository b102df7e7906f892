#include <gtest/gtest.h>

#include <poll.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "capture/capture_ring.h"
#include "support/pair_bytes.h"

namespace scope {
namespace {

std::vector<std::uint8_t> pairsFrom(std::uint8_t first, std::size_t pairs) {
    std::vector<std::uint8_t> bytes(pairs * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& bytes, std::size_t firstPair,
                                std::size_t pairs) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(firstPair * 4),
            bytes.begin() + static_cast<std::ptrdiff_t>((firstPair + pairs) * 4)};
}

// The block information of a block that came with the library's overflow flag.
const BlockInfo overflowed{.overflowed = true};

// Reads what can be read before the next gap, as the bytes the library gave.
std::vector<std::uint8_t> readToGap(CaptureRing& ring) {
    std::vector<StereoPair> pairs(ring.availablePairs());
    pairs.resize(ring.readPairs(pairs.data(), pairs.size()));
    return test::bytesOf(pairs);
}

bool wakeWaits(const CaptureRing& ring) {
    pollfd watched{ring.wakeFd(), POLLIN, 0};
    return ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN) != 0;
}

TEST(CaptureRing, PairsThatFindTheRingFullAreAGapAfterThePairsBeforeThem) {
    CaptureRing ring(4);
    ring.reset(44100);
    const std::vector<std::uint8_t> six = pairsFrom(10, 6);
    ring.audioBlock(six.data(), six.size(), {});
    EXPECT_EQ(ring.pairsBeforeGap(), 4u);
    // The loss is told only once the pairs before it have been read.
    EXPECT_EQ(ring.takeGap().pairs, 0);
    EXPECT_EQ(readToGap(ring), slice(six, 0, 4));
    EXPECT_EQ(ring.takeGap().pairs, 2);
    EXPECT_EQ(ring.takeGap().pairs, 0);
}

TEST(CaptureRing, ASplitPairThatFindsTheRingFullIsDroppedWhole) {
    CaptureRing ring(2);
    ring.reset(44100);
    const std::vector<std::uint8_t> bytes = pairsFrom(1, 4);
    // Two pairs and half of the third fill the ring; the third pair, completed by the next
    // block, finds no room and is lost whole; the fourth finds room after a read.
    ring.audioBlock(bytes.data(), 10, {});
    ring.audioBlock(bytes.data() + 10, 2, {});
    EXPECT_EQ(readToGap(ring), slice(bytes, 0, 2));
    EXPECT_EQ(ring.takeGap().pairs, 1);
    ring.audioBlock(bytes.data() + 12, 4, {});
    EXPECT_EQ(readToGap(ring), slice(bytes, 3, 1));
    EXPECT_EQ(ring.takeGap().pairs, 0);
}

TEST(CaptureRing, PairsAfterAReportedLossWaitBehindItsGap) {
    CaptureRing ring(16);
    ring.reset(44100);
    const std::vector<std::uint8_t> bytes = pairsFrom(1, 5);
    ring.audioBlock(bytes.data(), 8, {});
    ring.audioBlock(bytes.data() + 8, 8, BlockInfo{.lostPairs = 5});
    EXPECT_EQ(ring.availablePairs(), 4u);
    EXPECT_EQ(ring.pairsBeforeGap(), 2u);
    // A read never crosses the gap, however much it asks for.
    std::vector<StereoPair> out(16);
    EXPECT_EQ(ring.readPairs(out.data(), 16), 2u);
    EXPECT_EQ(ring.readPairs(out.data(), 16), 0u);
    EXPECT_EQ(ring.takeGap().pairs, 5);
    // A bare overflow flag is a loss of one pair at least, at its own place.
    ring.audioBlock(bytes.data() + 16, 4, overflowed);
    EXPECT_EQ(readToGap(ring), slice(bytes, 2, 2));
    EXPECT_EQ(ring.takeGap().pairs, 1);
    EXPECT_EQ(readToGap(ring), slice(bytes, 4, 1));
    EXPECT_EQ(ring.takeGap().pairs, 0);
}

TEST(CaptureRing, LossesBeforeTheReaderReachesAGapAddUpThere) {
    CaptureRing ring(8);
    ring.reset(44100);
    const std::vector<std::uint8_t> bytes = pairsFrom(1, 2);
    ring.audioBlock(bytes.data(), 4, overflowed);
    ring.audioBlock(bytes.data(), 0, overflowed);
    ring.audioBlock(bytes.data() + 4, 4, BlockInfo{.lostPairs = 3});
    EXPECT_EQ(ring.pairsBeforeGap(), 0u);
    EXPECT_EQ(ring.takeGap().pairs, 5);
    EXPECT_EQ(readToGap(ring), bytes);
}

TEST(CaptureRing, AShortfallAgainstTheStreamClockIsAGap) {
    constexpr int rate = 1000;
    CaptureRing ring(4096);
    ring.reset(rate);
    const std::vector<std::uint8_t> bytes = pairsFrom(1, 30);
    ring.audioBlock(bytes.data(), 40, BlockInfo{.streamTime = 5.0});
    ring.audioBlock(bytes.data() + 40, 40, BlockInfo{.streamTime = 5.010});
    // The clock moved on two seconds while ten pairs arrived.
    ring.audioBlock(bytes.data() + 80, 40, BlockInfo{.streamTime = 7.020});
    EXPECT_EQ(readToGap(ring), slice(bytes, 0, 20));
    EXPECT_EQ(ring.takeGap().pairs, 2 * rate);
    EXPECT_EQ(readToGap(ring), slice(bytes, 20, 10));
}

TEST(CaptureRing, AShortfallAgainstTheStreamClockWithoutAWaitForDataIsNoGap) {
    // Blocks that keep coming 10 ms apart while their stamps step a second: the stamps are wrong,
    // not the stream.
    constexpr int rate = 1000;
    CaptureRing ring(4096);
    ring.reset(rate);
    const std::vector<std::uint8_t> bytes = pairsFrom(1, 30);
    ring.audioBlock(bytes.data(), 40, BlockInfo{.streamTime = 5.0, .arrivalGap = 0.01});
    ring.audioBlock(bytes.data() + 40, 40, BlockInfo{.streamTime = 6.010, .arrivalGap = 0.01});
    ring.audioBlock(bytes.data() + 80, 40, BlockInfo{.streamTime = 6.020, .arrivalGap = 0.01});
    EXPECT_EQ(readToGap(ring), bytes);
    EXPECT_EQ(ring.takeGap().pairs, 0);
}

TEST(CaptureRing, ALossTheLibraryCannotCountIsTheLeastThatWasLost) {
    struct BoundCase {
        const char* name;
        BlockInfo info;
        PairLoss expected;
    };
    const BoundCase cases[] = {
        {"a hole", {.lostPairs = 40}, {40, LossCause::SoundSystem, false}},
        {"a bare overflow flag", overflowed, {1, LossCause::SoundSystem, true}},
        {"an overflow with a hole",
         {.lostPairs = 40, .overflowed = true},
         {40, LossCause::SoundSystem, false}},
        {"pairs read too late", {.missedPairs = 300}, {300, LossCause::ProgramBehind, true}},
        // The clock counted more than the bound after a wait: its count less its tolerance (a
        // quarter of a second) stands, still as the least, since its stamps swing.
        {"pairs read too late, more by the clock",
         {.streamTime = 8.0, .missedPairs = 300, .arrivalGap = 3.0},
         {2740, LossCause::ProgramBehind, true}},
        {"an overflow flag, more by the clock",
         {.streamTime = 8.0, .overflowed = true, .arrivalGap = 3.0},
         {2990, LossCause::SoundSystem, false}},
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureRing ring(4096);
        ring.reset(1000);
        const std::vector<std::uint8_t> bytes = pairsFrom(1, 20);
        ring.audioBlock(bytes.data(), 40, BlockInfo{.streamTime = 5.0});
        ring.audioBlock(bytes.data() + 40, 40, c.info);
        EXPECT_EQ(readToGap(ring), slice(bytes, 0, 10));
        const PairLoss loss = ring.takeGap();
        EXPECT_EQ(loss.pairs, c.expected.pairs);
        EXPECT_EQ(loss.cause, c.expected.cause);
        EXPECT_EQ(loss.atLeast, c.expected.atLeast);
        EXPECT_EQ(readToGap(ring), slice(bytes, 10, 10));
        EXPECT_FALSE(ring.takeGap().atLeast);
    }
}

TEST(CaptureRing, ResetEmptiesTheRingTheGapsTheEndAndTheSplitPair) {
    CaptureRing ring(2);
    ring.reset(44100);
    const std::vector<std::uint8_t> bytes = pairsFrom(1, 4);
    ring.audioBlock(bytes.data(), 14, overflowed);
    ring.streamEnded(-3);
    ring.reset(44100);
    EXPECT_EQ(ring.availablePairs(), 0u);
    EXPECT_EQ(ring.takeGap().pairs, 0);
    EXPECT_FALSE(ring.hasEnded());
    ring.audioBlock(bytes.data(), 4, {});
    EXPECT_EQ(readToGap(ring), slice(bytes, 0, 1));
    EXPECT_EQ(ring.takeGap().pairs, 0);
}

TEST(CaptureRing, TheEndIsKeptWithItsCode) {
    CaptureRing ring(8);
    ring.reset(44100);
    const std::vector<std::uint8_t> bytes = pairsFrom(1, 2);
    ring.audioBlock(bytes.data(), bytes.size(), {});
    EXPECT_FALSE(ring.hasEnded());
    ring.streamEnded(-9999);
    EXPECT_TRUE(ring.hasEnded());
    EXPECT_EQ(ring.endCode(), -9999);
    // What came before the end is still there to be read.
    EXPECT_EQ(readToGap(ring), bytes);
}

TEST(CaptureRing, TheReaderIsWokenOncePerAcknowledgedWake) {
    CaptureRing ring(8);
    ring.reset(44100);
    ASSERT_GE(ring.wakeFd(), 0);
    EXPECT_FALSE(wakeWaits(ring));
    const std::vector<std::uint8_t> bytes = pairsFrom(1, 1);
    ring.audioBlock(bytes.data(), 4, {});
    ring.audioBlock(bytes.data(), 4, {});
    EXPECT_TRUE(wakeWaits(ring));
    ring.acknowledgeWake();
    EXPECT_FALSE(wakeWaits(ring));
    ring.audioBlock(bytes.data(), 4, {});
    EXPECT_TRUE(wakeWaits(ring));
    ring.acknowledgeWake();
    ring.streamEnded(0);
    EXPECT_TRUE(wakeWaits(ring));
}

TEST(CaptureRing, TheTimerWakeupIsUsedWhenAskedFor) {
    ::setenv("OSCILLOSCOPE_CAPTURE_WAKEUP", "timer", 1);
    const CaptureRing timed(8);
    ::unsetenv("OSCILLOSCOPE_CAPTURE_WAKEUP");
    EXPECT_EQ(timed.wakeFd(), -1);
    const CaptureRing woken(8);
    EXPECT_GE(woken.wakeFd(), 0);
}

TEST(CaptureRing, ReadsNoMoreThanAsked) {
    CaptureRing ring(8);
    ring.reset(44100);
    const std::vector<std::uint8_t> bytes = pairsFrom(1, 5);
    ring.audioBlock(bytes.data(), bytes.size(), {});
    std::vector<StereoPair> out(2);
    EXPECT_EQ(ring.readPairs(out.data(), 2), 2u);
    EXPECT_EQ(test::bytesOf(out), slice(bytes, 0, 2));
    EXPECT_EQ(ring.availablePairs(), 3u);
}

// Pair i of a counting stream: i on the left, its complement on the right, so that a pair out of
// place, a shifted byte or a channel swapped or zeroed shows.
std::vector<std::uint8_t> countingPairs(std::size_t first, std::size_t pairs) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = first; i < first + pairs; ++i) {
        const auto left = static_cast<std::uint16_t>(i);
        const auto right = static_cast<std::uint16_t>(~i);
        for (const std::uint16_t sample : {left, right}) {
            bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(sample >> 8));
        }
    }
    return bytes;
}

TEST(CaptureRing, PairsSplitAtAnyByteAndAcrossTheRingsEndArriveWholeAndInOrder) {
    // Blocks of 1 to 13 bytes, so that pairs split at every offset, through a ring of 7 pairs
    // that wraps around every few blocks, its end inside a pair; the reader takes a varying part
    // of what waits. Every pair comes out as it went in, with no gap.
    CaptureRing ring(7);
    ring.reset(48000);
    const std::vector<std::uint8_t> stream = countingPairs(0, 2000);
    std::mt19937 random(27);
    std::uniform_int_distribution<std::size_t> blockBytes(1, 13);
    std::vector<std::uint8_t> out;
    std::size_t sent = 0;
    while (sent < stream.size()) {
        const std::size_t size = std::min(blockBytes(random), stream.size() - sent);
        ring.audioBlock(stream.data() + sent, size, {});
        sent += size;
        // At most 4 pairs stay behind, so that the next block always finds room.
        const std::size_t waiting = ring.availablePairs();
        const std::size_t keep =
            std::uniform_int_distribution<std::size_t>(0, std::min<std::size_t>(waiting, 3))(random);
        std::vector<StereoPair> read(waiting - keep);
        ASSERT_EQ(ring.readPairs(read.data(), waiting - keep), waiting - keep);
        test::appendBytes(out, read);
        ASSERT_EQ(ring.takeGap().pairs, 0);
    }
    const std::vector<std::uint8_t> rest = readToGap(ring);
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_EQ(out, stream);
}

TEST(CaptureRing, APairALossCutsIsDroppedAndNeverJoinsSamplesFromBothSidesOfTheGap) {
    // The first block ends 1 to 3 bytes into pair 2; the next comes after a loss and starts on a
    // pair's first byte, as every library hands it over. The bytes of pair 2 are dropped with
    // the loss, which counts pair 2 among the lost, and the pairs after the gap are whole.
    struct LossCase {
        const char* name;
        BlockInfo after;
        std::size_t firstAfter;
        std::int64_t lost;
        bool atLeast;
    };
    const std::vector<LossCase> cases = {
        {"a hole the library reports, pair 2 among it", BlockInfo{.lostPairs = 8}, 10, 8, false},
        {"the library's bare overflow flag", overflowed, 10, 1, true},
        {"a shortfall against the stream clock after a wait", BlockInfo{.streamTime = 1.0, .arrivalGap = 1.0},
         100, 98, false},
    };
    for (const LossCase& c : cases) {
        for (std::size_t splitBytes = 1; splitBytes < 4; ++splitBytes) {
            SCOPED_TRACE(std::string(c.name) + ", split after byte " + std::to_string(splitBytes));
            CaptureRing ring(64);
            ring.reset(100);
            const std::vector<std::uint8_t> before = countingPairs(0, 3);
            ring.audioBlock(before.data(), 8 + splitBytes, BlockInfo{.streamTime = 0.0});
            const std::vector<std::uint8_t> after = countingPairs(c.firstAfter, 3);
            ring.audioBlock(after.data(), after.size(), c.after);
            EXPECT_EQ(readToGap(ring), slice(before, 0, 2));
            const PairLoss loss = ring.takeGap();
            EXPECT_EQ(loss.pairs, c.lost);
            EXPECT_EQ(loss.atLeast, c.atLeast);
            EXPECT_EQ(readToGap(ring), after);
            EXPECT_EQ(ring.takeGap().pairs, 0);
        }
    }
}

} // namespace
} // namespace scope
