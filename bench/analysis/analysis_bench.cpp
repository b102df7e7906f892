#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <random>
#include <vector>

#include "analysis/spectrum.h"
#include "analysis_view/analysis_window.h"

namespace {

std::vector<std::int16_t> noise(std::size_t count) {
    std::mt19937 random(1);
    std::uniform_int_distribution<int> value(-20000, 20000);
    std::vector<std::int16_t> samples(count);
    for (auto& s : samples)
        s = static_cast<std::int16_t>(value(random));
    return samples;
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// One channel's spectrum of one run, with the levels in dBFS and the peak, as a refresh takes it.
void spectrumRun(benchmark::State& state) {
    const auto size = static_cast<std::int32_t>(state.range(0));
    scope::Spectrum spectrum(size, scope::SpectrumWindow::Hann);
    const std::vector<std::int16_t> samples = noise(static_cast<std::size_t>(size));
    for (auto _ : state) {
        spectrum.add(samples);
        benchmark::DoNotOptimize(spectrum.levelsDbfs());
        benchmark::DoNotOptimize(spectrum.highestPeak(192000));
    }
    state.SetItemsProcessed(state.iterations() * size);
}
BENCHMARK(spectrumRun)->RangeMultiplier(8)->Range(1024, 65536)->Unit(benchmark::kMicrosecond);

// One live refresh of the shown analysis window at 192 kHz, sweep 1920, spectrum 8192: both
// channels' readings, spectra, peaks, the table, the plots' data. `cores` is what the window's
// refreshes cost in a second.
void liveRefreshAt192kHz(benchmark::State& state) {
    scope::AnalysisWindow window(nullptr);
    window.rateSource = [] { return 192000; };
    window.sweepLengthSource = [] { return 1920; };
    window.show();
    // 1920 new pairs before each refresh, as a sweep's worth of blocks would bring.
    std::vector<std::uint8_t> block(1920 * 4);
    std::mt19937 random(2);
    for (auto& byte : block)
        byte = static_cast<std::uint8_t>(random());
    for (int i = 0; i < 10; ++i)
        window.takeBlock(block);
    const double cpu0 = threadCpuSeconds();
    for (auto _ : state) {
        window.takeBlock(block);
        window.refreshLive();
    }
    const double perRefresh = (threadCpuSeconds() - cpu0) / static_cast<double>(state.iterations());
    state.counters["cores"] = perRefresh * 1000.0 / scope::AnalysisWindow::RefreshIntervalMs;
}
BENCHMARK(liveRefreshAt192kHz)->Unit(benchmark::kMicrosecond);

} // namespace
