#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "capture/capture_ring.h"

namespace scope {
namespace {

std::vector<std::uint8_t> pairsFrom(std::uint8_t first, std::size_t pairs) {
    std::vector<std::uint8_t> bytes(pairs * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

// The block information of a block that came with the library's overflow flag.
const BlockInfo overflowed{.overflowed = true};

std::vector<std::uint8_t> readAll(CaptureRing& ring) {
    std::vector<std::uint8_t> bytes(ring.availablePairs() * 4);
    const std::size_t pairs = ring.readPairs(bytes.data(), ring.availablePairs());
    bytes.resize(pairs * 4);
    return bytes;
}

TEST(CaptureRing, DropsWholePairsWhenFullAndCountsThem) {
    CaptureRing ring(4);
    const std::vector<std::uint8_t> six = pairsFrom(10, 6);
    ring.audioBlock(six.data(), six.size(), {});
    EXPECT_EQ(ring.availablePairs(), 4u);
    EXPECT_EQ(ring.takeLostPairs(), 2);
    EXPECT_EQ(ring.takeLostPairs(), 0);
    EXPECT_EQ(readAll(ring), std::vector<std::uint8_t>(six.begin(), six.begin() + 16));
}

TEST(CaptureRing, ASplitPairThatFindsTheRingFullIsDroppedWhole) {
    CaptureRing ring(2);
    const std::vector<std::uint8_t> bytes = pairsFrom(1, 4);
    // Two pairs and half of the third fill the ring; the third pair, completed by the next
    // block, finds no room and is lost whole; the fourth finds room after a read.
    ring.audioBlock(bytes.data(), 10, {});
    ring.audioBlock(bytes.data() + 10, 2, {});
    EXPECT_EQ(ring.takeLostPairs(), 1);
    EXPECT_EQ(readAll(ring), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8));
    ring.audioBlock(bytes.data() + 12, 4, {});
    EXPECT_EQ(readAll(ring), std::vector<std::uint8_t>(bytes.begin() + 12, bytes.end()));
    EXPECT_EQ(ring.takeLostPairs(), 0);
}

TEST(CaptureRing, EachFlaggedBlockCountsAsALostPair) {
    CaptureRing ring(8);
    const std::vector<std::uint8_t> bytes = pairsFrom(1, 1);
    ring.audioBlock(bytes.data(), 4, overflowed);
    ring.audioBlock(bytes.data(), 0, overflowed);
    ring.audioBlock(bytes.data(), 4, {});
    EXPECT_EQ(ring.takeLostPairs(), 2);
    EXPECT_EQ(ring.availablePairs(), 2u);
}

TEST(CaptureRing, ResetEmptiesTheRingTheCountsAndTheSplitPair) {
    CaptureRing ring(2);
    const std::vector<std::uint8_t> bytes = pairsFrom(1, 4);
    ring.audioBlock(bytes.data(), 14, overflowed);
    ring.reset();
    EXPECT_EQ(ring.availablePairs(), 0u);
    EXPECT_EQ(ring.takeLostPairs(), 0);
    ring.audioBlock(bytes.data(), 4, {});
    EXPECT_EQ(readAll(ring), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4));
}

TEST(CaptureRing, ReadsNoMoreThanAsked) {
    CaptureRing ring(8);
    const std::vector<std::uint8_t> bytes = pairsFrom(1, 5);
    ring.audioBlock(bytes.data(), bytes.size(), {});
    std::vector<std::uint8_t> out(8);
    EXPECT_EQ(ring.readPairs(out.data(), 2), 2u);
    EXPECT_EQ(out, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8));
    EXPECT_EQ(ring.availablePairs(), 3u);
}

} // namespace
} // namespace scope
