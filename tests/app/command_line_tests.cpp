/*
 * Runs scope::isInfoSwitch over a table of whole argument lists, program name included, and
 * compares each answer with the flag stored beside the list.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

struct Case {
    QStringList arguments;
    bool info;
};

// Leaves out the program name, so a failing case prints as "/ih more".
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.arguments.mid(1).join(QLatin1Char(' ')).toStdString();
}

class InfoSwitch : public ::testing::TestWithParam<Case> {};

TEST_P(InfoSwitch, OnlyTheExactFirstArgumentCounts) {
    EXPECT_EQ(scope::isInfoSwitch(GetParam().arguments), GetParam().info);
}

// Quotes count only as a pair: "/ih" inside two passes, behind one it fails.
INSTANTIATE_TEST_SUITE_P(
    Arguments, InfoSwitch,
    ::testing::Values(Case{{"oscilloscope", "/ih"}, true}, Case{{"oscilloscope", "\"/ih\""}, true},
                      Case{{"oscilloscope", "/ih", "more"}, true}, Case{{"oscilloscope"}, false},
                      Case{{"oscilloscope", "/IH"}, false}, Case{{"oscilloscope", "/ihx"}, false},
                      Case{{"oscilloscope", "x", "/ih"}, false}, Case{{"oscilloscope", "\"/ih"}, false},
                      Case{{"oscilloscope", ""}, false}));

} // namespace
