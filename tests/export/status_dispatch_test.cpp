/*
 * Checks what an engine status makes the dispatcher do: which events it raises, which channel file
 * it writes, and whether the list of exported values survives. A table drives one parameterised
 * test that starts from the same two values for each row, so rows differ only in the status and
 * its effects. The plain tests then send several statuses to one dispatcher, where order matters
 * because the list is shared: the file codes write it out and a later code empties it. Files are
 * compared as bytes, so the line ends count too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "export_test_support.h"

namespace scope {
namespace {

using test::DispatchFixture;
using test::readFileBytes;

// Kept means the text stays after the action, which is how codes 2 and 3 can write the same values
// one after the other; in the table, code 4 alone expects Emptied.
enum class ListAfter { Kept, Emptied };

struct DispatchCase {
    const char* name;
    EngineStatus status;
    std::vector<std::string> events;
    // False demands that the file cannot be opened at all: a file created but left empty would
    // read as an empty string, not as nullopt, and fail the row.
    bool leftWritten;
    bool rightWritten;
    ListAfter list;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DispatchCase.
void PrintTo(const DispatchCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class StatusDispatchByValue : public DispatchFixture, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(StatusDispatchByValue, RunsTheActionOfTheValueOnly) {
    const DispatchCase& c = GetParam();
    exportValues({7, -1});
    dispatch->statusDispatch(c.status);

    EXPECT_EQ(events, c.events);
    EXPECT_EQ(readFileBytes(pathOf(StatusDispatch::leftFileName)),
              c.leftWritten ? std::optional<std::string>("7\r\n-1\r\n") : std::nullopt);
    EXPECT_EQ(readFileBytes(pathOf(StatusDispatch::rightFileName)),
              c.rightWritten ? std::optional<std::string>("7\r\n-1\r\n") : std::nullopt);
    if (c.list == ListAfter::Emptied) {
        EXPECT_TRUE(dispatch->exportList().isEmpty());
    } else {
        EXPECT_EQ(dispatch->exportList().text(), "7\r\n-1\r\n");
        EXPECT_EQ(dispatch->exportList().lineCount(), 2u);
    }
}

using S = EngineStatus;
constexpr auto K = ListAfter::Kept;
constexpr auto E = ListAfter::Emptied;

// Codes 0 to 4 have actions of their own, while 5 and -3 are passed on as a rate. A count with the
// same number must not be taken for a code: count 2 gives the event "count 2" and writes no file.
// Row names become test names, so they must be unique and free of signs, hence CodeMinus3.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusDispatchByValue,
    ::testing::Values(DispatchCase{"Code0", S::code(0), {"stop"}, false, false, K},
                      // The capture stop has returned before the buffer-full box is asked for.
                      DispatchCase{"Code1", S::code(1), {"stop", "message"}, false, false, K},
                      DispatchCase{"Code2", S::code(2), {}, true, false, K},
                      DispatchCase{"Code3", S::code(3), {}, false, true, K},
                      DispatchCase{"Code4", S::code(4), {}, false, false, E},
                      DispatchCase{"Code5", S::code(5), {"rate 5"}, false, false, K},
                      DispatchCase{"CodeMinus3", S::code(-3), {"rate -3"}, false, false, K},
                      DispatchCase{"Count0", S::count(0), {"count 0"}, false, false, K},
                      DispatchCase{"Count1", S::count(1), {"count 1"}, false, false, K},
                      DispatchCase{"Count2", S::count(2), {"count 2"}, false, false, K},
                      DispatchCase{"Count3", S::count(3), {"count 3"}, false, false, K},
                      DispatchCase{"Count4", S::count(4), {"count 4"}, false, false, K},
                      DispatchCase{"Count5", S::count(5), {"count 5"}, false, false, K},
                      DispatchCase{"Count44100", S::count(44100), {"count 44100"}, false, false, K},
                      DispatchCase{"CountMinus3", S::count(-3), {"count -3"}, false, false, K},
                      DispatchCase{"CountLowest",
                                   S::count(std::numeric_limits<std::int32_t>::min()),
                                   {"count -2147483648"},
                                   false,
                                   false,
                                   K}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) { return std::string(info.param.name); });

class ExportDispatch : public DispatchFixture {};

TEST_F(ExportDispatch, EveryValueIsSafeWithNoOutputJoined) {
    StatusDispatch bare(folder());
    bare.exportValue(3);
    // Code 4 has to follow 2 and 3 here, or the files would be written from an empty list.
    for (std::int32_t v : {0, 1, 2, 3, 4, 5, -3})
        bare.statusDispatch(EngineStatus::code(v));
    for (std::int32_t v : {0, 1, 44100})
        bare.statusDispatch(EngineStatus::count(v));
    // The list was written by codes 2 and 3 before code 4 emptied it.
    EXPECT_EQ(readFileBytes(pathOf(StatusDispatch::leftFileName)), "3\r\n");
    EXPECT_EQ(readFileBytes(pathOf(StatusDispatch::rightFileName)), "3\r\n");
    EXPECT_TRUE(bare.exportList().isEmpty());
}

std::string expectedText(const std::vector<std::int32_t>& values) {
    std::string text;
    for (std::int32_t v : values)
        text += std::to_string(v) + "\r\n";
    return text;
}

// Both ends of the 16-bit range can be drawn. The engine is taken by reference, so the second call
// continues its sequence and the two channels get different values.
std::vector<std::int32_t> randomSamples(std::mt19937& generator, std::size_t count) {
    std::uniform_int_distribution<std::int32_t> sample(-32768, 32767);
    std::vector<std::int32_t> values(count);
    for (auto& v : values)
        v = sample(generator);
    return values;
}

TEST_F(ExportDispatch, OneWholeExportWritesEachChannelToItsOwnFile) {
    std::mt19937 generator(20240611);
    std::vector<std::int32_t> left = randomSamples(generator, 5000);
    std::vector<std::int32_t> right = randomSamples(generator, 5000);
    left.insert(left.end(), {-32768, 0, 32767});
    right.insert(right.begin(), {32767, -32768});

    exportValues(left);
    code(EngineStatus::LeftExported);
    // The list must be emptied between the channels, or the right file would begin with the left
    // channel's values.
    code(EngineStatus::ChannelExported);
    EXPECT_TRUE(dispatch->exportList().isEmpty());
    exportValues(right);
    code(EngineStatus::RightExported);
    code(EngineStatus::ChannelExported);

    EXPECT_EQ(readFileBytes(pathOf(StatusDispatch::leftFileName)), expectedText(left));
    EXPECT_EQ(readFileBytes(pathOf(StatusDispatch::rightFileName)), expectedText(right));
    EXPECT_TRUE(dispatch->exportList().isEmpty());
    EXPECT_EQ(dispatch->exportList().lineCount(), 0u);
    // The memory of the text is given back once the export is over.
    EXPECT_EQ(dispatch->exportList().capacityBytes(), 0u);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(failures.empty());
}

} // namespace
} // namespace scope
