#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "capture/capture_ring.h"

namespace {

constexpr std::size_t RingPairs = std::size_t{1} << 21;
constexpr int Rate = 192000;

enum class Stamps { None, StreamClock };
enum class Reader { Asleep, WokenEveryBlock };

// The audio callback's whole work for one block: the clock check, copying the block into the
// ring, and the wakeup. The ring is drained, untimed, whenever the next block would not fit, so
// every timed block is copied whole and the drain's cost is spread over hundreds of blocks.
// `backlogPairs` pairs wait in the ring at the start, as when the GUI thread falls behind; the
// copy must not get slower because of them. With Stamps::StreamClock each block carries a stream
// time, as PulseAudio and PortAudio give one, and the clock check compares it with the pairs
// counted. With Reader::WokenEveryBlock the reader takes every wake, so each block pays for the
// eventfd write (and the reader's read): the worst case, when the GUI thread drains after every
// block; an asleep reader costs the callback one atomic exchange.
void copyBlocks(benchmark::State& state, std::size_t backlogPairs, Stamps stamps, Reader reader) {
    const auto frames = static_cast<std::size_t>(state.range(0));
    const std::size_t bytes = frames * scope::CaptureRing::PairBytes;
    std::mt19937 random(1);
    std::vector<std::uint8_t> block(bytes);
    for (auto& byte : block)
        byte = static_cast<std::uint8_t>(random());
    std::vector<scope::StereoPair> drained(RingPairs);
    scope::CaptureRing ring(RingPairs);
    ring.reset(Rate);
    std::int64_t lost = 0;
    double streamTime = 0.0;
    const double blockSeconds = static_cast<double>(frames) / Rate;
    const auto refill = [&] {
        ring.readPairs(drained.data(), RingPairs);
        lost += ring.takeGap().pairs;
        ring.audioBlock(drained.data(), backlogPairs * scope::CaptureRing::PairBytes, {});
    };
    refill();
    scope::BlockInfo info;
    for (auto _ : state) {
        if (ring.availablePairs() + frames > RingPairs) {
            state.PauseTiming();
            refill();
            state.ResumeTiming();
        }
        if (stamps == Stamps::StreamClock) {
            info.streamTime = streamTime;
            streamTime += blockSeconds;
        }
        ring.audioBlock(block.data(), block.size(), info);
        if (reader == Reader::WokenEveryBlock)
            ring.acknowledgeWake();
    }
    ring.readPairs(drained.data(), RingPairs);
    lost += ring.takeGap().pairs;
    if (lost != 0)
        state.SkipWithError("pairs were lost");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
    state.counters["frames"] = static_cast<double>(frames);
}

void audioBlockIntoRing(benchmark::State& state) {
    copyBlocks(state, 0, Stamps::None, Reader::Asleep);
}

void audioBlockIntoBackloggedRing(benchmark::State& state) {
    copyBlocks(state, RingPairs / 2, Stamps::None, Reader::Asleep);
}

void audioBlockWithStreamClockCheck(benchmark::State& state) {
    copyBlocks(state, 0, Stamps::StreamClock, Reader::Asleep);
}

void audioBlockWakingTheReaderEveryBlock(benchmark::State& state) {
    copyBlocks(state, 0, Stamps::StreamClock, Reader::WokenEveryBlock);
}

BENCHMARK(audioBlockIntoRing)->RangeMultiplier(2)->Range(256, 8192);
BENCHMARK(audioBlockIntoBackloggedRing)->RangeMultiplier(2)->Range(256, 8192);
BENCHMARK(audioBlockWithStreamClockCheck)->RangeMultiplier(2)->Range(256, 8192);
BENCHMARK(audioBlockWakingTheReaderEveryBlock)->RangeMultiplier(2)->Range(256, 8192);

} // namespace
