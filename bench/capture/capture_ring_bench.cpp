#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "capture/capture_ring.h"

namespace {

constexpr std::size_t RingPairs = std::size_t{1} << 21;

// The audio callback's whole work for one block: copying it into the ring. The ring is drained,
// untimed, whenever the next block would not fit, so every timed block is copied whole and the
// drain's cost is spread over hundreds of blocks. `backlogPairs` pairs wait in the ring at the
// start, as when the GUI thread falls behind; the copy must not get slower because of them.
void copyBlocks(benchmark::State& state, std::size_t backlogPairs) {
    const auto frames = static_cast<std::size_t>(state.range(0));
    const std::size_t bytes = frames * scope::CaptureRing::PairBytes;
    std::mt19937 random(1);
    std::vector<std::uint8_t> block(bytes);
    for (auto& byte : block)
        byte = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> drained(RingPairs * scope::CaptureRing::PairBytes);
    scope::CaptureRing ring(RingPairs);
    const auto refill = [&] {
        ring.readPairs(drained.data(), RingPairs);
        ring.audioBlock(drained.data(), backlogPairs * scope::CaptureRing::PairBytes, {});
    };
    refill();
    for (auto _ : state) {
        if (ring.availablePairs() + frames > RingPairs) {
            state.PauseTiming();
            refill();
            state.ResumeTiming();
        }
        ring.audioBlock(block.data(), block.size(), {});
    }
    if (ring.takeLostPairs() != 0)
        state.SkipWithError("pairs were lost");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
    state.counters["frames"] = static_cast<double>(frames);
}

void audioBlockIntoRing(benchmark::State& state) {
    copyBlocks(state, 0);
}

void audioBlockIntoBackloggedRing(benchmark::State& state) {
    copyBlocks(state, RingPairs / 2);
}

BENCHMARK(audioBlockIntoRing)->RangeMultiplier(2)->Range(256, 8192);
BENCHMARK(audioBlockIntoBackloggedRing)->RangeMultiplier(2)->Range(256, 8192);

} // namespace
