#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/byte_stream.h"
#include "core/data_value.h"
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
    engine.onRightPoint.connect([&points](double packed) { points.rightPoint(packed); });
    engine.onLeftPoint.connect([&points](double packed) { points.leftPoint(packed); });
    engine.onNewSweep.connect([&points](std::int32_t) { points.newSweep(); });
    engine.setSweepLength(scope::DataValue(static_cast<std::int32_t>(state.range(0))));
    engine.setScreenHeight(scope::DataValue(std::int32_t{screen.pictureHeight()}));
    engine.setScreenWidth(scope::DataValue(std::int32_t{screen.pictureWidth()}));
    engine.setChannelMode(scope::DataValue(3.0));

    std::mt19937 generator(4321);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::vector<scope::ByteStream> blocks(BlockCount);
    for (scope::ByteStream& block : blocks) {
        for (int i = 0; i < BlockPairs * 2; ++i) {
            const auto value = static_cast<std::uint16_t>(sample(generator));
            const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value & 0xFF),
                                           static_cast<std::uint8_t>(value >> 8)};
            block.append(bytes, sizeof bytes);
        }
    }

    std::int64_t pairs = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        scope::ByteStream& block = blocks[next++ % blocks.size()];
        block.setPosition(0);
        engine.feedSamples(scope::DataValue(block));
        QApplication::processEvents();
        pairs += BlockPairs;
    }
    state.counters["pairs_per_second"] =
        benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate);
}
BENCHMARK(liveSweep)->Arg(444)->Arg(44100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
