#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "screen/scope_screen.h"
#include "screen/trace_points.h"

namespace {

constexpr int ScreenWidth = 518;
constexpr int ScreenHeight = 243;

// The drawing alone, as the engine would drive it at sweep 444 on a 518-pixel screen: every pair
// lands in a new column, so each pair gives a right and a left point at random rows, and every
// 444 pairs a new sweep clears the screen. Events are handled once per 4410 pairs, as between
// captured blocks.
void drawingAtShortestSweep(benchmark::State& state) {
    scope::ScopeScreen screen;
    screen.resize(ScreenWidth, ScreenHeight);
    screen.show();
    QApplication::processEvents();
    scope::TracePoints points(screen);

    constexpr int SweepPairs = 444;
    constexpr int BlockPairs = 4410;
    std::mt19937 generator(1234);
    std::uniform_int_distribution<int> row(0, ScreenHeight);
    std::vector<scope::ScreenPoint> rightRows(SweepPairs * 10);
    std::vector<scope::ScreenPoint> leftRows(SweepPairs * 10);
    for (std::size_t i = 0; i < rightRows.size(); ++i) {
        const auto column = static_cast<std::int32_t>(
            (static_cast<std::int64_t>(i % SweepPairs) * ScreenWidth + SweepPairs / 2) / SweepPairs);
        rightRows[i] = {column, row(generator)};
        leftRows[i] = {column, row(generator)};
    }

    std::int64_t pairs = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        for (int i = 0; i < BlockPairs; ++i) {
            if (next % SweepPairs == 0 && next != 0)
                points.newSweep();
            points.rightPoint(rightRows[next % rightRows.size()]);
            points.leftPoint(leftRows[next % leftRows.size()]);
            ++next;
        }
        QApplication::processEvents();
        pairs += BlockPairs;
    }
    state.counters["pairs_per_second"] =
        benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate);
}
BENCHMARK(drawingAtShortestSweep)->Unit(benchmark::kMillisecond)->UseRealTime();

// One clear of the whole screen, with the repaint it asks for.
void clearAndRepaint(benchmark::State& state) {
    scope::ScopeScreen screen;
    screen.resize(ScreenWidth, ScreenHeight);
    screen.show();
    QApplication::processEvents();
    for (auto _ : state) {
        screen.clear();
        QApplication::processEvents();
    }
}
BENCHMARK(clearAndRepaint)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One clear alone; the repaint is handled once per 100 clears, as at sweep 444 with 4410-pair
// blocks it is handled once per 10.
void clearOnly(benchmark::State& state) {
    scope::ScopeScreen screen;
    screen.resize(ScreenWidth, ScreenHeight);
    screen.show();
    QApplication::processEvents();
    int count = 0;
    for (auto _ : state) {
        screen.clear();
        if (++count % 100 == 0)
            QApplication::processEvents();
    }
}
BENCHMARK(clearOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
