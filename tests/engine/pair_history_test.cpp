/*
 * Checks a ring that keeps the newest stereo pairs and finds them by a running number. Appending
 * gives each kept pair the next number and overwrites the oldest once the ring is full; reading,
 * by single number or by range, gives only what is still held. A reader must have joined before an
 * append, or the block is dropped, so the tests add one first. The counting blocks make a pair's
 * value equal its number, which lets wrong positions show up directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/pair_history.h"

namespace scope {
namespace {

// Pair i carries i on the left and -i on the right.
std::vector<StereoPair> countingBlock(int first, int pairs) {
    std::vector<StereoPair> block;
    for (int i = first; i < first + pairs; ++i)
        block.push_back({static_cast<std::int16_t>(i), static_cast<std::int16_t>(-i)});
    return block;
}

// The range asked for is half open, so 3 up to 7 means four pairs. When the expected count is 0,
// the first expected value is not looked at.
struct CopyCase {
    const char* name;
    std::vector<int> blocks; // pairs per appended block
    std::uint64_t first;     // the numbers asked for: first up to end
    std::uint64_t end;
    int firstExpected; // the pair value the copy starts with
    int expectedCount;
};

class PairHistoryCopy : public ::testing::TestWithParam<CopyCase> {};

// A ring of 10 pairs, filled by blocks of several sizes: the copy is the pairs asked for that the
// ring holds, in order, across the wrap.
TEST_P(PairHistoryCopy, GivesTheHeldPairsAskedForInOrder) {
    const CopyCase& c = GetParam();
    PairHistory history(10);
    history.addReader();
    int next = 0;
    for (const int pairs : c.blocks) {
        history.append(countingBlock(next, pairs));
        next += pairs;
    }
    EXPECT_EQ(history.appended(), static_cast<std::uint64_t>(next));
    // The stale value must be gone afterwards: the copy replaces what the vectors held instead of
    // adding to it.
    std::vector<std::int16_t> left{99};
    std::vector<std::int16_t> right;
    history.copyChannels(c.first, c.end, left, right);
    ASSERT_EQ(static_cast<int>(left.size()), c.expectedCount);
    ASSERT_EQ(static_cast<int>(right.size()), c.expectedCount);
    for (int i = 0; i < c.expectedCount; ++i) {
        EXPECT_EQ(left[static_cast<std::size_t>(i)], c.firstExpected + i) << i;
        EXPECT_EQ(right[static_cast<std::size_t>(i)], -(c.firstExpected + i)) << i;
    }
}

// After 6 + 7 = 13 pairs the ring of 10 holds numbers 3 to 12, so asking for 5 up to 13 gives
// eight pairs across the wrap. After 25 it holds 15 to 24, so a request from 5 starts at 15. A
// reversed range, or one beyond the newest pair, gives empty channels.
INSTANTIATE_TEST_SUITE_P(
    Blocks, PairHistoryCopy,
    ::testing::Values(CopyCase{"Empty", {}, 0, 5, 0, 0}, CopyCase{"FewerThanAsked", {3}, 0, 5, 0, 3},
                      CopyCase{"Part", {7}, 3, 7, 3, 4}, CopyCase{"Full", {10}, 0, 10, 0, 10},
                      CopyCase{"AcrossTheWrap", {6, 7}, 5, 13, 5, 8},
                      CopyCase{"MoreThanTheRing", {25}, 5, 25, 15, 10},
                      CopyCase{"ManySmallBlocks", {3, 3, 3, 3, 3}, 0, 15, 5, 10},
                      CopyCase{"EndBeforeFirst", {8}, 6, 2, 0, 0},
                      CopyCase{"NotYetAppended", {4}, 6, 9, 0, 0}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

TEST(PairHistory, EachPairIsFoundByItsNumberWhileTheRingHoldsIt) {
    PairHistory history(4);
    history.addReader();
    history.append(countingBlock(0, 3));
    history.append(countingBlock(3, 3));
    // Six pairs went through a ring of four, so 0 and 1 are overwritten and 2 to 5 remain.
    EXPECT_EQ(history.oldestHeld(), 2u);
    EXPECT_FALSE(history.at(1));
    for (std::uint64_t number = 2; number < 6; ++number) {
        const auto pair = history.at(number);
        ASSERT_TRUE(pair) << number;
        EXPECT_EQ(pair->left, static_cast<std::int16_t>(number));
        EXPECT_EQ(pair->right, -static_cast<std::int16_t>(number));
    }
    EXPECT_FALSE(history.at(6));
}

TEST(PairHistory, PairsAreKeptOnlyWhileAReaderIsJoined) {
    PairHistory history(8);
    history.append(countingBlock(0, 3));
    // Pairs offered without a reader get no number either: the first pair kept later, with value
    // 10, becomes number 0.
    EXPECT_EQ(history.appended(), 0u);
    EXPECT_FALSE(history.at(0));

    history.addReader();
    history.addReader();
    history.append(countingBlock(10, 2));
    history.removeReader();
    // One reader is still joined.
    history.append(countingBlock(12, 2));
    EXPECT_EQ(history.appended(), 4u);
    EXPECT_EQ(history.at(0)->left, 10);
    EXPECT_EQ(history.at(3)->left, 13);

    history.removeReader();
    EXPECT_FALSE(history.hasReaders());
    history.append(countingBlock(20, 2));
    // When the last reader leaves, new pairs are dropped, but those already held keep their
    // numbers and can still be read.
    EXPECT_EQ(history.appended(), 4u);
    EXPECT_EQ(history.at(3)->left, 13);
}

} // namespace
} // namespace scope
