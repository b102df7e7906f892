#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/signal_engine.h"
#include "screen/scope_screen.h"
#include "screen/trace_points.h"

namespace {

constexpr int ScreenWidth = 518;
constexpr int ScreenHeight = 243;
constexpr int BlockPairs = 4410; // 0.1 s at 44,100 pairs per second
constexpr int BlockCount = 16;

// The live path as the program runs it: the engine fed captured blocks of a pseudo-random signal
// with both channels shown, its points joined into traces on a real screen widget and every new
// sweep clearing it, with the events (the repaints) handled between blocks.
void liveSweep(benchmark::State& state) {
    scope::ScopeScreen screen;
    screen.resize(ScreenWidth, ScreenHeight);
    screen.show();
    QApplication::processEvents();
    scope::TracePoints points(screen);

    scope::SignalEngine engine;
    engine.onRightPoint = [&points](scope::ScreenPoint point) { points.rightPoint(point); };
    engine.onLeftPoint = [&points](scope::ScreenPoint point) { points.leftPoint(point); };
    engine.onNewSweep = [&points] { points.newSweep(); };
    engine.setSweepLength(static_cast<std::int32_t>(state.range(0)));
    engine.setScreenHeight(screen.pictureHeight());
    engine.setScreenWidth(screen.pictureWidth());
    engine.setChannelMode({true, true, false});

    std::mt19937 generator(4321);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::vector<std::vector<scope::StereoPair>> blocks(BlockCount);
    for (std::vector<scope::StereoPair>& block : blocks) {
        for (int i = 0; i < BlockPairs; ++i) {
            const auto left = static_cast<std::int16_t>(sample(generator));
            block.push_back({left, static_cast<std::int16_t>(sample(generator))});
        }
    }

    std::int64_t pairs = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        engine.feedSamples(blocks[next++ % blocks.size()]);
        QApplication::processEvents();
        pairs += BlockPairs;
    }
    state.counters["pairs_per_second"] =
        benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate);
}
BENCHMARK(liveSweep)->Arg(444)->Arg(44100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
