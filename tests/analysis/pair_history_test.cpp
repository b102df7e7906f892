/*
 * Checks that a PairHistory hands back its newest stereo pairs in order and decodes the bytes it
 * is fed. Pairs are numbered by value, with the right channel the negative of the left, so a lost,
 * repeated or swapped pair shows up as a wrong number. Each copy case appends its blocks to a new
 * ring, carrying the numbering on from block to block, and then compares one copy with the
 * expected run. The other tests cover extreme values, an incomplete last pair and clearing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "analysis/pair_history.h"

namespace scope {
namespace {

// Pair i carries i on the left and -i on the right, as 16-bit little-endian bytes.
std::vector<std::uint8_t> countingBlock(int first, int pairs) {
    std::vector<std::uint8_t> bytes;
    for (int i = first; i < first + pairs; ++i) {
        for (const int value : {i, -i}) {
            // Going through int16_t first gives the two's complement pattern: -1 becomes 0xFFFF,
            // sent as FF FF.
            const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
            bytes.push_back(static_cast<std::uint8_t>(bits & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
        }
    }
    return bytes;
}

struct CopyCase {
    const char* name;
    std::vector<int> blocks; // pairs per appended block
    std::int32_t asked;
    int firstExpected; // the pair value the copy starts with
    int expectedCount;
};

class PairHistoryCopy : public ::testing::TestWithParam<CopyCase> {};

// A ring of 10 pairs, filled by blocks of several sizes: the copy is always the last pairs in
// order, across the wrap and never more than is held.
TEST_P(PairHistoryCopy, GivesTheLastPairsInOrder) {
    const CopyCase& c = GetParam();
    PairHistory history(10);
    int next = 0;
    for (const int pairs : c.blocks) {
        history.append(countingBlock(next, pairs));
        next += pairs;
    }
    // The count covers all pairs ever appended, not those still held: 25 for a ring of 10 in
    // MoreThanTheRing.
    EXPECT_EQ(history.appended(), next);
    // The stale 99 shows that copyLast replaces what the vector held; in the Empty case it must be
    // gone.
    std::vector<std::int16_t> left{99};
    std::vector<std::int16_t> right;
    history.copyLast(c.asked, left, right);
    ASSERT_EQ(static_cast<int>(left.size()), c.expectedCount);
    ASSERT_EQ(static_cast<int>(right.size()), c.expectedCount);
    for (int i = 0; i < c.expectedCount; ++i) {
        EXPECT_EQ(left[static_cast<std::size_t>(i)], c.firstExpected + i) << i;
        EXPECT_EQ(right[static_cast<std::size_t>(i)], -(c.firstExpected + i)) << i;
    }
}

// AcrossTheWrap appends pairs 0 to 12, of which the ring keeps 3 to 12; the last 8 of those start
// at 5.
INSTANTIATE_TEST_SUITE_P(Blocks, PairHistoryCopy,
                         ::testing::Values(CopyCase{"Empty", {}, 5, 0, 0},
                                           CopyCase{"FewerThanAsked", {3}, 5, 0, 3},
                                           CopyCase{"Part", {7}, 4, 3, 4}, CopyCase{"Full", {10}, 10, 0, 10},
                                           CopyCase{"AcrossTheWrap", {6, 7}, 8, 5, 8},
                                           CopyCase{"MoreThanTheRing", {25}, 20, 15, 10},
                                           CopyCase{"ManySmallBlocks", {3, 3, 3, 3, 3}, 10, 5, 10}),
                         [](const ::testing::TestParamInfo<CopyCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PairHistory, FullScaleValuesKeepTheirSignAndAHalfPairIsLeftOut) {
    PairHistory history(4);
    // 00 80 is 0x8000, or -32768, and FF 7F is 32767; the final 01 00 is a left sample with no
    // right one, so only one pair may come out.
    history.append(std::vector<std::uint8_t>{0x00, 0x80, 0xFF, 0x7F, 0x01, 0x00});
    std::vector<std::int16_t> left;
    std::vector<std::int16_t> right;
    history.copyLast(4, left, right);
    EXPECT_EQ(left, std::vector<std::int16_t>{-32768});
    EXPECT_EQ(right, std::vector<std::int16_t>{32767});
}

TEST(PairHistory, ClearForgetsEverything) {
    PairHistory history(4);
    history.append(countingBlock(1, 3));
    history.clear();
    EXPECT_EQ(history.size(), 0);
    EXPECT_EQ(history.appended(), 0);
    // One pair after the clear, with four asked for: any of the old 1 to 3 still held would come
    // out beside the 7.
    history.append(countingBlock(7, 1));
    std::vector<std::int16_t> left;
    std::vector<std::int16_t> right;
    history.copyLast(4, left, right);
    EXPECT_EQ(left, std::vector<std::int16_t>{7});
}

} // namespace
} // namespace scope
