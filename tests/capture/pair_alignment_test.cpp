#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "capture/pair_alignment.h"

namespace scope {
namespace {

// One step of a stream: data or a hole, of some bytes.
struct Piece {
    bool hole;
    std::size_t bytes;
};

// A stream in pieces, and what should come of it: the pairs lost in all and the bytes skipped
// after holes.
struct AlignmentCase {
    std::string name;
    std::vector<Piece> pieces;
    std::int64_t lostPairs;
    std::size_t skippedBytes;
};

constexpr Piece data(std::size_t bytes) {
    return {false, bytes};
}
constexpr Piece hole(std::size_t bytes) {
    return {true, bytes};
}

TEST(PairAlignment, AHoleLosesEveryPairItCutsThroughAndTheDataAfterItStartsOnAPair) {
    const std::vector<AlignmentCase> cases = {
        {"whole pairs", {data(8), hole(8), data(8)}, 2, 0},
        {"a hole inside the first pair", {hole(1), data(7)}, 1, 3},
        {"a hole from the middle of a pair to its end", {data(6), hole(2), data(8)}, 1, 0},
        {"a hole from the middle of a pair into the next", {data(6), hole(5), data(9)}, 2, 1},
        {"a hole that ends inside a pair", {data(8), hole(6), data(10)}, 2, 2},
        {"two holes in one pair", {data(5), hole(1), hole(1), data(5)}, 1, 1},
        {"two holes with a byte of data between them", {data(4), hole(1), data(1), hole(1), data(5)}, 1, 2},
        {"data too short to reach the next pair", {data(4), hole(1), data(2), data(9)}, 1, 3},
        {"holes of odd lengths back to back", {data(3), hole(3), hole(3), hole(3), data(7)}, 3, 0},
    };
    for (const AlignmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        PairAlignment alignment;
        alignment.reset();
        std::int64_t lost = 0;
        std::size_t skipped = 0;
        std::uint64_t position = 0;
        for (const Piece& piece : c.pieces) {
            if (piece.hole) {
                lost += alignment.hole(piece.bytes);
            } else {
                const std::size_t skip = alignment.skipBefore(piece.bytes);
                skipped += skip;
                // What is kept of data that reaches past the skip starts on a pair's first byte.
                if (skip < piece.bytes) {
                    EXPECT_EQ((position + skip) % PairAlignment::PairBytes, 0u);
                }
            }
            position += piece.bytes;
        }
        EXPECT_EQ(lost, c.lostPairs);
        EXPECT_EQ(skipped, c.skippedBytes);
    }
}

TEST(PairAlignment, AResetStartsAtAPairAgain) {
    PairAlignment alignment;
    alignment.reset();
    EXPECT_EQ(alignment.skipBefore(3), 0u);
    EXPECT_EQ(alignment.hole(2), 2);
    alignment.reset();
    EXPECT_EQ(alignment.skipBefore(4), 0u);
    EXPECT_EQ(alignment.hole(4), 1);
}

} // namespace
} // namespace scope
