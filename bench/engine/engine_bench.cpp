#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/byte_stream.h"
#include "core/data_value.h"
#include "engine/signal_engine.h"

namespace scope {
namespace {

constexpr std::int32_t Capacity = SignalEngine::HeldCapacity;

// A captured block of random pairs, as the capture component hands it over.
ByteStream randomBlock(std::size_t pairs, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(pairs * 4);
    for (std::uint8_t& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    ByteStream stream;
    stream.append(bytes.data(), bytes.size());
    return stream;
}

// Live sweep in mode 3 without sync, width 518, points going to empty slots. The argument is
// the sweep length; each iteration feeds one block of 4410 pairs (a tenth of a second).
void liveFeed(benchmark::State& state) {
    auto engine = std::make_unique<SignalEngine>();
    engine->setSweepLength(DataValue{static_cast<std::int32_t>(state.range(0))});
    engine->setScreenHeight(DataValue{std::int32_t{400}});
    engine->setScreenWidth(DataValue{std::int32_t{518}});
    engine->setChannelMode(DataValue{3.0});
    constexpr std::size_t pairs = 4410;
    ByteStream block = randomBlock(pairs, 1);
    for (auto _ : state) {
        block.setPosition(0);
        engine->feedSamples(DataValue{block});
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pairs));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(pairs * 4));
}
BENCHMARK(liveFeed)->Arg(44100)->Arg(444);

// The floor for liveFeed: a plain copy of the same bytes.
void copySameBytes(benchmark::State& state) {
    constexpr std::size_t pairs = 4410;
    ByteStream block = randomBlock(pairs, 1);
    std::vector<std::uint8_t> target(pairs * 4);
    for (auto _ : state) {
        std::memcpy(target.data(), block.data(), block.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pairs));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(pairs * 4));
}
BENCHMARK(copySameBytes);

// Live sweep in recording mode 7 (mode 3 drawing plus recording), sweep 44100, width 518.
void liveFeedRecording(benchmark::State& state) {
    auto engine = std::make_unique<SignalEngine>();
    engine->setSweepLength(DataValue{std::int32_t{44100}});
    engine->setScreenHeight(DataValue{std::int32_t{400}});
    engine->setScreenWidth(DataValue{std::int32_t{518}});
    constexpr std::size_t pairs = 4410;
    ByteStream block = randomBlock(pairs, 2);
    std::int64_t fed = 0;
    engine->setChannelMode(DataValue{7.0});
    for (auto _ : state) {
        // Start a new recording before the arrays fill, outside the timing.
        if (fed + static_cast<std::int64_t>(pairs) >= Capacity) {
            state.PauseTiming();
            engine->setChannelMode(DataValue{3.0});
            engine->setChannelMode(DataValue{7.0});
            fed = 0;
            state.ResumeTiming();
        }
        block.setPosition(0);
        engine->feedSamples(DataValue{block});
        fed += static_cast<std::int64_t>(pairs);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pairs));
}
BENCHMARK(liveFeedRecording);

std::unique_ptr<SignalEngine> fullEngine() {
    auto engine = std::make_unique<SignalEngine>();
    engine->setChannelMode(DataValue{4.0});
    ByteStream block = randomBlock(441'000, 3);
    for (int i = 0; i < 10; ++i) {
        block.setPosition(0);
        engine->feedSamples(DataValue{block});
    }
    engine->setChannelMode(DataValue{3.0});
    engine->setScreenHeight(DataValue{std::int32_t{400}});
    engine->setScreenWidth(DataValue{std::int32_t{518}});
    return engine;
}

// "All" on a full recording at width 518, mode 3; the points go to slots that keep a sum.
void reviewFullRecording(benchmark::State& state) {
    auto engine = fullEngine();
    double sum = 0;
    engine->onLeftPoint.connect([&sum](double v) { sum += v; });
    engine->onRightPoint.connect([&sum](double v) { sum += v; });
    for (auto _ : state) {
        engine->selectSpan(DataValue{std::int32_t{0}});
        engine->showReview(DataValue{std::int32_t{0}});
    }
    benchmark::DoNotOptimize(sum);
    state.counters["pairs"] = engine->reviewLength() + 1;
}
BENCHMARK(reviewFullRecording)->Unit(benchmark::kMicrosecond);

// Export of a full recording into a slot that only adds the values up.
void exportFullRecording(benchmark::State& state) {
    auto engine = fullEngine();
    std::int64_t sum = 0;
    engine->onExportValue.connect([&sum](std::int32_t v) { sum += v; });
    for (auto _ : state)
        engine->exportRecording();
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 2 * static_cast<std::int64_t>(Capacity));
}
BENCHMARK(exportFullRecording)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace scope

BENCHMARK_MAIN();
