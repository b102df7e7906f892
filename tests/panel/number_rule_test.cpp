/*
 * Checks the conversion of a text to a 32-bit integer against a table, one test per row. The rows
 * cover signs, both hexadecimal prefixes, wrap-around and texts that give no value at all.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "panel/number_rule.h"

namespace scope {
namespace {

struct NumberCase {
    const char16_t* text;
    // An empty optional differs from zero: "0" and "-0" must give 0, while "" and "-" must give
    // nothing.
    std::optional<std::int32_t> value;
};

constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();

// The wrapped results are the true numbers modulo 2^32, read as signed: 4294967295 is 2^32 - 1 and
// gives -1, "$100000001" is 2^32 + 1 and gives 1, and -4294967297 is -(2^32 + 1) and gives -1.
const NumberCase numberCases[] = {
    {u"0", 0},
    {u"44100", 44100},
    {u"007", 7},
    {u"+600", 600},
    {u"-5", -5},
    {u"-0", 0},
    {u"$200", 512},
    {u"$ff", 255},
    {u"$FF", 255},
    {u"0x1F4", 500},
    {u"0X1f4", 500},
    {u"0x0", 0},
    // Decimal and hexadecimal digits wrap around in 32 bits instead of failing.
    {u"4294967295", -1},
    {u"4294967296", 0},
    {u"2147483648", int32Min},
    {u"-2147483648", int32Min},
    {u"-4294967297", -1},
    {u"$FFFFFFFF", -1},
    {u"$100000001", 1},
    {u"0x80000000", int32Min},
    // No value: empty, lone prefixes, misplaced signs, blanks, foreign characters.
    {u"", std::nullopt},
    {u"-", std::nullopt},
    {u"+", std::nullopt},
    {u"$", std::nullopt},
    {u"0x", std::nullopt},
    {u"0X", std::nullopt},
    {u"12a", std::nullopt},
    {u"1-2", std::nullopt},
    {u"12-", std::nullopt},
    {u"--1", std::nullopt},
    {u"+-1", std::nullopt},
    {u" 1", std::nullopt},
    {u"1 ", std::nullopt},
    {u"$g", std::nullopt},
    {u"-$1", std::nullopt},
    {u"$-1", std::nullopt},
    {u"0x-1", std::nullopt},
    {u"00x1", std::nullopt},
    {u"x1", std::nullopt},
    {u"1f", std::nullopt},
    {u"\u0663", std::nullopt},
    {u"\uFF11", std::nullopt},
};

class NumberRuleTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberRuleTest, GivesTheValueOrNothing) {
    const NumberCase& testCase = GetParam();
    const QString text = QString::fromUtf16(testCase.text);
    // Comparing optionals checks presence and value at once, and the text is printed to identify a
    // failing row.
    EXPECT_EQ(integerValue(text), testCase.value) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Texts, NumberRuleTest, ::testing::ValuesIn(numberCases));

} // namespace
} // namespace scope
