#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "analysis/readings.h"
#include "analysis/spectrum.h"
#include "analysis_view/analysis_window.h"
#include "engine/pair_history.h"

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
    scope::PairHistory livePairs;
    scope::AnalysisWindow window(nullptr, livePairs);
    window.rateSource = [] { return 192000; };
    window.sweepLengthSource = [] { return 1920; };
    window.show();
    // 1920 new pairs before each refresh, as a sweep's worth of blocks would bring.
    std::vector<scope::StereoPair> block(1920);
    std::mt19937 random(2);
    for (auto& pair : block)
        pair = {static_cast<std::int16_t>(random()), static_cast<std::int16_t>(random())};
    for (int i = 0; i < 10; ++i)
        livePairs.append(block);
    const double cpu0 = threadCpuSeconds();
    for (auto _ : state) {
        livePairs.append(block);
        window.refreshLive();
    }
    const double perRefresh = (threadCpuSeconds() - cpu0) / static_cast<double>(state.iterations());
    state.counters["cores"] = perRefresh * 1000.0 / scope::AnalysisWindow::RefreshIntervalMs;
}
BENCHMARK(liveRefreshAt192kHz)->Unit(benchmark::kMicrosecond);

// How close the readings and the spectrum peak come on generated signals of 16-bit samples at
// 44.1 kHz, one second each (the spectrum: its last 8192 pairs, Hann): the counters are the
// relative frequency errors of the readings and of the peak, in %, and the peak level's error in dB.
// (20 Hz has under four periods in 8192 pairs: the spectrum needs more points for it.)
void accuracy(benchmark::State& state, double hz, double fundamental,
              const std::function<double(double)>& signal) {
    constexpr double rate = 44100;
    std::vector<std::int16_t> samples(44100);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(
            std::clamp(std::nearbyint(signal(static_cast<double>(i) / rate)), -32768.0, 32767.0));
    scope::ChannelReadings readings;
    std::optional<scope::SpectrumPeak> peak;
    for (auto _ : state) {
        readings = scope::measureChannel(samples, rate);
        scope::Spectrum spectrum(8192, scope::SpectrumWindow::Hann);
        spectrum.add(samples);
        peak = spectrum.highestPeak(rate);
    }
    const auto percent = [hz](std::optional<double> found) {
        return found ? 100 * std::abs(*found - hz) / hz : -1.0;
    };
    state.counters["readings_hz_error_pct"] = percent(readings.frequencyHz);
    state.counters["peak_hz_error_pct"] = percent(peak ? std::optional(peak->frequencyHz) : std::nullopt);
    state.counters["peak_level_error_db"] =
        peak ? std::abs(peak->levelDbfs - 20 * std::log10(fundamental / 32768.0)) : -1.0;
}

std::mt19937 noiseSource(9);
std::normal_distribution<double> unitNoise(0.0, 1.0);

BENCHMARK_CAPTURE(accuracy, sine1kHz, 1000.0, 16000,
                  [](double t) { return 16000 * std::sin(2 * std::numbers::pi * 1000.0 * t + 0.2); });
BENCHMARK_CAPTURE(accuracy, sine1234_567Hz, 1234.567, 3000,
                  [](double t) { return 3000 * std::sin(2 * std::numbers::pi * 1234.567 * t + 0.2); });
BENCHMARK_CAPTURE(accuracy, sine20Hz, 20.0, 16000,
                  [](double t) { return 16000 * std::sin(2 * std::numbers::pi * 20.0 * t + 0.2); });
BENCHMARK_CAPTURE(accuracy, square450Hz, 450.0, 4 * 10000 / std::numbers::pi, [](double t) {
    return std::sin(2 * std::numbers::pi * 450.0 * t + 0.2) >= 0 ? 10000 : -10000;
});
BENCHMARK_CAPTURE(accuracy, sineWith1PctNoise700Hz, 700.0, 10000, [](double t) {
    return 10000 * std::sin(2 * std::numbers::pi * 700.0 * t + 0.2) + 100 * unitNoise(noiseSource);
});
} // namespace
