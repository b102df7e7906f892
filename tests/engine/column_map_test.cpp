#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "engine/column_map.h"
#include "engine_probe.h"
#include "rounding_cases.h"

namespace scope::test {
namespace {

// Walks the runs of `map` over positions 0..last and checks each position against the plain
// formula, and that each run ends exactly where the column changes.
void expectRunsMatchFormula(const ColumnMap& map, std::int64_t last) {
    std::int64_t position = 0;
    while (position <= last) {
        const ColumnMap::Run run = map.runAt(position);
        ASSERT_GT(run.end, position);
        ASSERT_EQ(run.column, plainColumn(position, map.scale()))
            << "scale " << map.scale() << " at " << position;
        const std::int64_t end = std::min(run.end, last + 1);
        for (std::int64_t p = position + 1; p < end; ++p)
            ASSERT_EQ(plainColumn(p, map.scale()), run.column) << "scale " << map.scale() << " at " << p;
        if (run.end <= last) {
            ASSERT_NE(plainColumn(run.end, map.scale()), run.column)
                << "scale " << map.scale() << " at " << run.end;
        }
        // A run may be asked for from any position inside it.
        if (end - position > 2) {
            const ColumnMap::Run inner = map.runAt(position + (end - position) / 2);
            ASSERT_EQ(inner.column, run.column);
            ASSERT_EQ(inner.end, run.end);
        }
        position = run.end;
    }
}

TEST(ColumnMap, RunsGiveExactlyThePlainColumnsForRandomWidthsAndLengths) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::int32_t> width(1, 4000);
    std::uniform_int_distribution<std::int32_t> length(1, 60000);
    for (int trial = 0; trial < 300; ++trial) {
        const std::int32_t w = width(random);
        const std::int32_t l = length(random);
        expectRunsMatchFormula(ColumnMap(static_cast<double>(w) / static_cast<double>(l)), l);
        if (HasFatalFailure())
            return;
    }
}

TEST(ColumnMap, RunsMatchOnTheScalesThatDecideTies) {
    struct Case {
        std::int32_t width;
        std::int32_t length;
    };
    const Case cases[] = {{518, 444}, {518, 44100}, {500, 1000}, {441, 4410},     {600, 4409999},
                          {430, 430}, {1, 2},       {3, 2},      {1920, 4410000}, {1, 1}};
    for (const Case& c : cases)
        expectRunsMatchFormula(ColumnMap(static_cast<double>(c.width) / static_cast<double>(c.length)),
                               c.length);
    // The tie of width 518 over 444 pairs: position 9 lands on column 11.
    EXPECT_EQ(ColumnMap(518.0 / 444.0).runAt(9).column, 11);
}

TEST(ColumnMap, SharedColumnCasesLandOnTheirColumnsEverywhere) {
    for (const rounding_cases::Product& c : rounding_cases::columns) {
        const ColumnMap map(c.real);
        EXPECT_EQ(map.columnAt(c.integer), c.rounded) << c.integer << " * " << c.real;
        // The run asked for from the position itself.
        const ColumnMap::Run run = map.runAt(c.integer);
        EXPECT_GT(run.end, c.integer) << c.integer << " * " << c.real;
        // Walked run by run from the start of the sweep, as the live sweep walks.
        std::int64_t position = 0;
        while (map.runAt(position).end <= c.integer)
            position = map.runAt(position).end;
        EXPECT_EQ(map.runAt(position).column, c.rounded) << c.integer << " * " << c.real;
        EXPECT_EQ(run.column, c.rounded) << c.integer << " * " << c.real;
    }
}

TEST(ColumnMap, NegativeZeroAndHugeScales) {
    const double scales[] = {-518.0 / 444.0,     -0.001,        -3.0, 0.0, -0.0,
                             2147483647.0 / 3.0, -2147483648.0, 1e-9};
    for (double scale : scales)
        expectRunsMatchFormula(ColumnMap(scale), 5000);
    EXPECT_EQ(ColumnMap(0.0).runAt(12).end, ColumnMap::PositionLimit);
    // A position near the limit stays within it.
    const ColumnMap tiny(1e-9);
    const ColumnMap::Run run = tiny.runAt(ColumnMap::PositionLimit - 10);
    EXPECT_EQ(run.column, plainColumn(ColumnMap::PositionLimit - 10, 1e-9));
    EXPECT_LE(run.end, ColumnMap::PositionLimit);
}

} // namespace
} // namespace scope::test
