/*
 * Runs decodePairs over a table of byte sequences, each as its own test with a chosen output size,
 * and checks both the returned count and the pairs written.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine_types.h"

namespace scope {
namespace {

struct DecodeCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::size_t room; // pairs that fit in the output
    std::vector<StereoPair> expected;
};

class StereoPairDecoding : public ::testing::TestWithParam<DecodeCase> {};

// Little-endian 16-bit samples, left first; only whole pairs, and no more than fit.
TEST_P(StereoPairDecoding, GivesTheWholePairsThatFit) {
    const DecodeCase& c = GetParam();
    // The filler 111 matches no expected sample, so a pair that is counted but not written fails
    // the comparison.
    std::vector<StereoPair> out(c.room, StereoPair{111, 111});
    const std::size_t count = decodePairs(c.bytes, out);
    ASSERT_EQ(count, c.expected.size());
    // Cuts off the filler beyond the count: with room for 4 and one pair decoded, three go.
    out.resize(count);
    EXPECT_EQ(out, c.expected);
}

// Names become test name suffixes, so they must be unique and alphanumeric. In Several, FE FF
// reads as 0xFFFE, which is -2.
INSTANTIATE_TEST_SUITE_P(
    Bytes, StereoPairDecoding,
    ::testing::Values(
        DecodeCase{"Nothing", {}, 4, {}},
        DecodeCase{"FullScaleKeepsItsSign", {0x00, 0x80, 0xFF, 0x7F}, 4, {{-32768, 32767}}},
        DecodeCase{"LowByteFirst", {0x34, 0x12, 0xFF, 0xFF}, 4, {{0x1234, -1}}},
        DecodeCase{"AHalfPairIsLeftOut", {0x01, 0x00, 0x02, 0x00, 0x03, 0x00}, 4, {{1, 2}}},
        DecodeCase{"ThreeBytesHoldNoPair", {0x01, 0x00, 0x02}, 4, {}},
        DecodeCase{"NoMoreThanFit", {0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00}, 1, {{1, 2}}},
        DecodeCase{"Several", {0x01, 0x00, 0xFE, 0xFF, 0x00, 0x01, 0x00, 0xFF}, 4, {{1, -2}, {256, -256}}}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace scope
