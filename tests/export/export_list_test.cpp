#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "export/export_list.h"

namespace scope {
namespace {

struct ListCase {
    const char* name;
    std::vector<std::int16_t> samples;
    std::string text;
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class ExportListText : public ::testing::TestWithParam<ListCase> {};

TEST_P(ExportListText, HoldsOneCrLfLinePerSampleInOrder) {
    ExportList list;
    list.format(GetParam().samples);
    EXPECT_EQ(list.text(), GetParam().text);
    EXPECT_EQ(list.lineCount(), GetParam().samples.size());
    EXPECT_EQ(list.isEmpty(), GetParam().samples.empty());
}

INSTANTIATE_TEST_SUITE_P(Values, ExportListText,
                         ::testing::Values(ListCase{"Empty", {}, ""}, ListCase{"Zero", {0}, "0\r\n"},
                                           ListCase{"Extremes", {-32768, 32767}, "-32768\r\n32767\r\n"},
                                           ListCase{"Mixed",
                                                    {32767, -1, 1, 10, -10, 100, 0},
                                                    "32767\r\n-1\r\n1\r\n10\r\n-10\r\n100\r\n0\r\n"}),
                         [](const ::testing::TestParamInfo<ListCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ExportList, EverySampleValueHasItsDecimalLine) {
    std::vector<std::int16_t> samples;
    std::string expected;
    for (std::int32_t v = -32768; v <= 32767; ++v) {
        samples.push_back(static_cast<std::int16_t>(v));
        expected += std::to_string(v) + "\r\n";
    }
    ExportList list;
    list.format(samples);
    EXPECT_EQ(list.text(), expected);
}

TEST(ExportList, EachChannelReplacesTheTextAndReleaseGivesTheMemoryBack) {
    ExportList list;
    const std::vector<std::int16_t> longest(300'000, -32768);
    list.format(longest);
    ASSERT_EQ(list.lineCount(), 300'000u);
    ASSERT_EQ(list.text().size(), 300'000u * 8);
    const std::size_t reserved = list.capacityBytes();
    ASSERT_GE(reserved, list.text().size());

    // The second channel of an export, shorter here, takes the first one's place whole and keeps
    // its reserve, so that it reuses the pages the first one brought in.
    const std::vector<std::int16_t> right = {5, -6};
    list.format(right);
    EXPECT_EQ(list.text(), "5\r\n-6\r\n");
    EXPECT_EQ(list.lineCount(), 2u);
    EXPECT_EQ(list.capacityBytes(), reserved);

    // Releasing gives it back, so that what one export held does not stay until the next one.
    list.release();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(list.text().empty());
    EXPECT_EQ(list.capacityBytes(), 0u);
    list.format(right);
    EXPECT_EQ(list.text(), "5\r\n-6\r\n");
}

TEST(ExportList, FullChannelOfLongestLinesFitsItsBufferExactly) {
    // 100 seconds at 44,100 pairs per second, every line as long as a sample line can be.
    constexpr std::size_t fullChannel = 4'410'000;
    std::vector<std::int16_t> samples(fullChannel, -32768);
    samples.back() = 12;
    ExportList list;
    list.format(samples);
    EXPECT_EQ(list.lineCount(), fullChannel);
    ASSERT_EQ(list.text().size(), (fullChannel - 1) * 8 + 4);
    EXPECT_EQ(list.capacityBytes(), fullChannel * 8);
    EXPECT_EQ(list.text().substr(0, 16), "-32768\r\n-32768\r\n");
    EXPECT_EQ(list.text().substr(list.text().size() - 12), "-32768\r\n12\r\n");
}

} // namespace
} // namespace scope
