/*
 * Pins down how a DataValue of each kind turns into a 32-bit integer, and how a ByteStream moves
 * its read position. A DataValue made from a stream points to the caller's object, so that stream
 * has to outlive the value. The conversions run from one table, whose failures don't stop the rows
 * after them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_stream.h"
#include "core/data_value.h"

namespace scope {
namespace {

// Fills a stream from a byte table.
void appendBytes(ByteStream& stream, const std::vector<std::uint8_t>& bytes) {
    stream.append(bytes.data(), bytes.size());
}

struct IntCase {
    DataValue value;
    std::int32_t expected;
    const char* label;
};

TEST(DataValueToInt, ReadsEveryKindAsAnInteger) {
    // Four non-zero bytes, so the 0 expected for a stream can't come from its being empty.
    ByteStream stream;
    appendBytes(stream, {1, 2, 3, 4});
    // Reals round halves to the even neighbour (1.5 and 2.5 both give 2) and clamp at the range's
    // ends, whereas text wraps modulo 2^32: 4294967297 is 2^32 + 1 and gives 1. Text takes one
    // optional sign, then digits up to the first other character, and a leading blank already ends
    // it.
    const std::vector<IntCase> cases = {
        {DataValue{}, 0, "empty"},
        {DataValue{std::int32_t{0}}, 0, "int 0"},
        {DataValue{std::int32_t{-123456}}, -123456, "int negative"},
        {DataValue{std::int32_t{2147483647}}, 2147483647, "int max"},
        {DataValue{0.5}, 0, "real 0.5"},
        {DataValue{1.5}, 2, "real 1.5"},
        {DataValue{2.5}, 2, "real 2.5"},
        {DataValue{-2.5}, -2, "real -2.5"},
        {DataValue{-3.5}, -4, "real -3.5"},
        {DataValue{2.4999}, 2, "real below a half"},
        {DataValue{-0.6}, -1, "real -0.6"},
        {DataValue{44100.0}, 44100, "real integral"},
        {DataValue{5e9}, 2147483647, "real above the range"},
        {DataValue{-5e9}, -2147483647 - 1, "real below the range"},
        {DataValue{"+12x"}, 12, "plus sign then junk"},
        {DataValue{"-7"}, -7, "minus"},
        {DataValue{"44100"}, 44100, "digits"},
        {DataValue{" 5"}, 0, "leading blank"},
        {DataValue{""}, 0, "empty text"},
        {DataValue{"-"}, 0, "sign alone"},
        {DataValue{"+-3"}, 0, "two signs"},
        {DataValue{"x12"}, 0, "letter first"},
        {DataValue{"12 34"}, 12, "stops at the blank"},
        {DataValue{"2147483647"}, 2147483647, "largest"},
        {DataValue{"2147483648"}, -2147483647 - 1, "wraps past the largest"},
        {DataValue{"4294967297"}, 1, "wraps around 32 bits"},
        {DataValue{"-2147483648"}, -2147483647 - 1, "smallest"},
        {DataValue{"-4294967295"}, 1, "negative wrap"},
        {DataValue{stream}, 0, "stream"},
    };
    for (const IntCase& c : cases)
        EXPECT_EQ(c.value.toInt(), c.expected) << c.label;
}

TEST(DataValue, StreamIsCarriedByReference) {
    ByteStream stream;
    const DataValue value{stream};
    ASSERT_TRUE(value.isStream());
    EXPECT_EQ(value.stream(), &stream);
    // Appended after the value was made: the size of 4 seen through it rules out a copy.
    appendBytes(stream, {0x61, 0x62, 0x63, 0x64});
    EXPECT_EQ(value.stream()->size(), 4u);
    EXPECT_EQ(DataValue{std::int32_t{3}}.stream(), nullptr);
    EXPECT_EQ(DataValue{"text"}.stream(), nullptr);
}

TEST(ByteStream, ReadsFromItsPositionAndKeepsNothingAfterClear) {
    ByteStream stream;
    appendBytes(stream, {0x10, 0x20, 0x30});
    stream.skip(2);
    EXPECT_EQ(stream.remaining(), 1u);
    EXPECT_EQ(*stream.current(), 0x30);
    // Only one byte is left, so a skip of 5 must stop at the end.
    stream.skip(5);
    EXPECT_EQ(stream.remaining(), 0u);
    stream.clear();
    EXPECT_EQ(stream.size(), 0u);
    EXPECT_EQ(stream.position(), 0u);
}

} // namespace
} // namespace scope
