// How long a capture takes from start() to its first block, through each sound library, against
// whatever sound server PULSE_SERVER names (or the user's own). Run it with a PulseAudio server,
// e.g. the tests' private one:
//
//   sh tests/capture/sound_server_start.sh pulseaudio /tmp/scope-pulse   (or pipewire)
//   PULSE_SERVER=unix:/tmp/scope-pulse/native build/release/bench/capture/bench_sound_start
//
// The monitor of an idle null sink sends silence only as fast as the server's clock allows, so
// the time measured is the library's and the server's latency to the first fragment.

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>

#include "capture/portaudio_sound_library.h"
#include "capture/pulse_sound_library.h"

namespace {

// Counts blocks; the benchmark thread spins on the count.
class CountingSink : public scope::CaptureSink {
public:
    void audioBlock(const void*, std::size_t, const scope::BlockInfo&) override {
        blocks.fetch_add(1, std::memory_order_release);
    }
    void streamEnded(int) override { ended.store(true, std::memory_order_release); }

    std::atomic<int> blocks{0};
    std::atomic<bool> ended{false};
};

void startToFirstBlock(benchmark::State& state, scope::SoundLibrary& library, int rate) {
    if (!library.open()) {
        state.SkipWithError("the sound library did not open: no server?");
        return;
    }
    for (auto _ : state) {
        CountingSink sink;
        if (!library.start(rate, sink)) {
            state.SkipWithError("the capture did not start");
            return;
        }
        while (sink.blocks.load(std::memory_order_acquire) == 0 &&
               !sink.ended.load(std::memory_order_acquire))
            std::this_thread::yield();
        state.PauseTiming();
        library.stop();
        state.ResumeTiming();
    }
}

void pulseStartToFirstBlock(benchmark::State& state) {
    scope::PulseSoundLibrary library;
    startToFirstBlock(state, library, static_cast<int>(state.range(0)));
}

void portAudioStartToFirstBlock(benchmark::State& state) {
    scope::PortAudioSoundLibrary library;
    startToFirstBlock(state, library, static_cast<int>(state.range(0)));
}

BENCHMARK(pulseStartToFirstBlock)->Arg(44100)->Arg(192000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(portAudioStartToFirstBlock)->Arg(44100)->Arg(192000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
