#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "engine/signal_engine.h"

namespace scope {
namespace {

constexpr std::int32_t Capacity = SignalEngine::HeldCapacity;

// A captured block of random pairs, as the capture session hands it over.
std::vector<StereoPair> randomBlock(std::size_t pairs, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<StereoPair> block(pairs);
    for (StereoPair& pair : block)
        pair = {static_cast<std::int16_t>(random()), static_cast<std::int16_t>(random())};
    return block;
}

constexpr ChannelMode BothChannels{true, true, false};
constexpr ChannelMode BothChannelsRecording{true, true, true};

// Live sweep in mode 3 without sync, width 518, points going to empty slots. The argument is
// the sweep length; each iteration feeds one block of 4410 pairs (a tenth of a second).
void liveFeed(benchmark::State& state) {
    auto engine = std::make_unique<SignalEngine>();
    engine->setSweepLength(static_cast<std::int32_t>(state.range(0)));
    engine->setScreenHeight(400);
    engine->setScreenWidth(518);
    engine->setChannelMode(BothChannels);
    constexpr std::size_t pairs = 4410;
    const std::vector<StereoPair> block = randomBlock(pairs, 1);
    for (auto _ : state) {
        engine->feedSamples(block);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pairs));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(pairs * 4));
}
BENCHMARK(liveFeed)->Arg(44100)->Arg(444);

// The floor for liveFeed: a plain copy of the same bytes.
void copySameBytes(benchmark::State& state) {
    constexpr std::size_t pairs = 4410;
    const std::vector<StereoPair> block = randomBlock(pairs, 1);
    std::vector<StereoPair> target(pairs);
    for (auto _ : state) {
        std::memcpy(target.data(), block.data(), block.size() * sizeof(StereoPair));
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
    engine->setSweepLength(44100);
    engine->setScreenHeight(400);
    engine->setScreenWidth(518);
    constexpr std::size_t pairs = 4410;
    const std::vector<StereoPair> block = randomBlock(pairs, 2);
    std::int64_t fed = 0;
    engine->setChannelMode(BothChannelsRecording);
    for (auto _ : state) {
        // Start a new recording before the arrays fill, outside the timing.
        if (fed + static_cast<std::int64_t>(pairs) >= Capacity) {
            state.PauseTiming();
            engine->setChannelMode(BothChannels);
            engine->setChannelMode(BothChannelsRecording);
            fed = 0;
            state.ResumeTiming();
        }
        engine->feedSamples(block);
        fed += static_cast<std::int64_t>(pairs);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pairs));
}
BENCHMARK(liveFeedRecording);

std::unique_ptr<SignalEngine> fullEngine() {
    auto engine = std::make_unique<SignalEngine>();
    engine->setChannelMode({false, false, true});
    const std::vector<StereoPair> block = randomBlock(441'000, 3);
    for (int i = 0; i < 10; ++i)
        engine->feedSamples(block);
    engine->setChannelMode(BothChannels);
    engine->setScreenHeight(400);
    engine->setScreenWidth(518);
    return engine;
}

// "All" on a full recording at width 518, mode 3; the points go to slots that keep a sum.
void reviewFullRecording(benchmark::State& state) {
    auto engine = fullEngine();
    std::int64_t sum = 0;
    engine->onLeftPoint = [&sum](ScreenPoint p) { sum += p.y; };
    engine->onRightPoint = [&sum](ScreenPoint p) { sum += p.y; };
    for (auto _ : state) {
        engine->selectSpan(0);
        engine->showReview(0);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["pairs"] = engine->reviewLength() + 1;
}
BENCHMARK(reviewFullRecording)->Unit(benchmark::kMicrosecond);

// Export of a full recording into a callback that only adds the values up.
void exportFullRecording(benchmark::State& state) {
    auto engine = fullEngine();
    std::int64_t sum = 0;
    engine->onChannelExported = [&sum](SignalEngine::Channel, std::span<const std::int16_t> samples) {
        for (const std::int16_t v : samples)
            sum += v;
    };
    for (auto _ : state)
        engine->exportRecording();
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 2 * static_cast<std::int64_t>(Capacity));
}
BENCHMARK(exportFullRecording)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace scope

BENCHMARK_MAIN();
