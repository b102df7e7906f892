#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "export/export_list.h"

namespace scope {
namespace {

struct ListCase {
    const char* name;
    std::vector<std::int32_t> values;
    std::string text;
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportListText : public ::testing::TestWithParam<ListCase> {};

TEST_P(ExportListText, HoldsOneCrLfLinePerValueInOrder) {
    ExportList list;
    for (std::int32_t value : GetParam().values)
        list.append(value);
    EXPECT_EQ(list.text(), GetParam().text);
    EXPECT_EQ(list.lineCount(), GetParam().values.size());
    EXPECT_EQ(list.isEmpty(), GetParam().values.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Values, ExportListText,
    ::testing::Values(
        ListCase{"Empty", {}, ""}, ListCase{"Zero", {0}, "0\r\n"}, ListCase{"Lowest", {-32768}, "-32768\r\n"},
        ListCase{"Mixed", {32767, -1, 1, 10, -10, 100, 0}, "32767\r\n-1\r\n1\r\n10\r\n-10\r\n100\r\n0\r\n"},
        // The widest values of the type must fit the line buffer whole.
        ListCase{"Int32Extremes",
                 {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()},
                 "-2147483648\r\n2147483647\r\n"}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(ExportList, ClearAndReleaseEmptyTheListAndAppendingStartsAfresh) {
    for (const bool release : {false, true}) {
        SCOPED_TRACE(release ? "release" : "clear");
        ExportList list;
        for (int i = 0; i < 300'000; ++i)
            list.append(-32768);
        ASSERT_EQ(list.lineCount(), 300'000u);
        ASSERT_EQ(list.text().size(), 300'000u * 8);
        const std::size_t reserved = list.capacityBytes();
        ASSERT_GE(reserved, list.text().size());

        if (release)
            list.release();
        else
            list.clear();
        EXPECT_TRUE(list.isEmpty());
        EXPECT_EQ(list.lineCount(), 0u);
        EXPECT_TRUE(list.text().empty());
        // Clearing keeps the reserve for the next channel; releasing gives it back, so that what
        // one export held does not stay until the next one.
        EXPECT_EQ(list.capacityBytes(), release ? 0u : reserved);

        list.append(5);
        EXPECT_EQ(list.text(), "5\r\n");
        EXPECT_EQ(list.lineCount(), 1u);
    }
}

TEST(ExportList, FullChannelOfLongestLinesNeverMovesItsText) {
    // 100 seconds at 44,100 pairs per second, every line as long as a sample line can be.
    constexpr std::size_t fullChannel = 4'410'000;
    ExportList list;
    list.append(-32768);
    const char* const start = list.text().data();
    for (std::size_t i = 1; i < fullChannel; ++i)
        list.append(-32768);
    EXPECT_EQ(list.text().data(), start);
    EXPECT_EQ(list.lineCount(), fullChannel);
    ASSERT_EQ(list.text().size(), fullChannel * 8);
    EXPECT_EQ(list.text().substr(list.text().size() - 16), "-32768\r\n-32768\r\n");

    // Beyond that the list still grows, keeping every line.
    list.append(12);
    EXPECT_EQ(list.lineCount(), fullChannel + 1);
    EXPECT_EQ(list.text().substr(list.text().size() - 12), "-32768\r\n12\r\n");
}

} // namespace
} // namespace scope
