// The generator's CPU: computing one second of both channels at 192 kHz for each waveform, and
// playing the generator through each sound library, measured as the whole program's processor
// time (every thread: the GUI thread that computes, the library's audio thread) per second of wall
// time while it plays. The playback needs a sound server with a null sink at
// 192000 Hz, e.g. the tests' private one:
//
//   sh tests/capture/sound_server_start.sh pulseaudio /tmp/scope-pulse   (or pipewire)
//   PULSE_SERVER=unix:/tmp/scope-pulse/native build/release/bench/generator/bench_generator
//
// The computation's counter cpu_percent is its processor time over the sound's time, in percent of
// one core; the playback's cpu_cores is the process's processor time over the wall time.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "capture/playback_player.h"
#include "capture/portaudio_sound_library.h"
#include "capture/pulse_sound_library.h"
#include "generator/signal_generator.h"

namespace {

constexpr std::int32_t Rate = 192000;

double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

scope::GeneratorSettings bothChannels(scope::Waveform waveform) {
    scope::GeneratorSettings settings;
    settings.left.waveform = waveform;
    settings.left.frequencyMilliHz = 997000;
    settings.left.sweepFromMilliHz = 20000;
    settings.left.sweepToMilliHz = 20000000;
    settings.left.level = -6.0;
    settings.right = settings.left;
    settings.right.frequencyMilliHz = 1500000;
    settings.rightPhaseDegrees = 90.0;
    return settings;
}

// One second of both channels at 192 kHz, computed in the player's blocks of 200 ms.
void generateOneSecond(benchmark::State& state) {
    const auto waveform = static_cast<scope::Waveform>(state.range(0));
    scope::SignalGenerator generator(Rate);
    generator.setSettings(bothChannels(waveform));
    generator.start();
    std::vector<std::int16_t> block(static_cast<std::size_t>(Rate / 5) * 2);
    for (auto _ : state) {
        for (int part = 0; part < 5; ++part)
            generator.generate(block.data(), block.size() / 2);
        benchmark::DoNotOptimize(block.data());
    }
    // Each iteration is one second of sound: its CPU time in percent of that second.
    state.counters["cpu_percent"] =
        benchmark::Counter(0.01 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(generateOneSecond)
    ->ArgName("waveform")
    ->Arg(static_cast<int>(scope::Waveform::Sine))
    ->Arg(static_cast<int>(scope::Waveform::Square))
    ->Arg(static_cast<int>(scope::Waveform::PinkNoise))
    ->Arg(static_cast<int>(scope::Waveform::Sweep))
    ->Unit(benchmark::kMillisecond);

// Runs the event loop as the program's own does, sleeping between events, until `done` or the
// deadline.
template <typename Done> bool runEventLoopUntil(Done done, int milliseconds) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(50);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

// A sine on the left and a sweep on the right played at 192 kHz on the server's scope_192000 sink
// (PortAudio: ALSA's pulse device, which PULSE_SINK points there) for MeasuredSeconds after the
// sound system has taken its first buffer, with the event loop sleeping between events as the
// program's does. cpu_cores is the whole process's processor time over that wall time.
void playThrough(benchmark::State& state, scope::SoundLibrary& library, const std::string& output) {
    constexpr int SettleMs = 1000;
    constexpr int MeasuredMs = 3000;
    std::vector<std::string> outputs = library.outputs();
    const auto found = std::find(outputs.begin(), outputs.end(), output);
    if (found == outputs.end()) {
        state.SkipWithError("no output for the benchmark: is a test server running?");
        return;
    }
    const int index = static_cast<int>(found - outputs.begin());
    scope::GeneratorSettings settings = bothChannels(scope::Waveform::Sine);
    settings.right.waveform = scope::Waveform::Sweep;
    double cpu = 0;
    double wall = 0;
    double sound = 0;
    std::int64_t underruns = 0;
    for (auto _ : state) {
        scope::SignalGenerator generator(Rate);
        generator.setSettings(settings);
        generator.start();
        scope::PlaybackPlayer player(library);
        bool started = false;
        bool failed = false;
        QObject::connect(&player, &scope::PlaybackPlayer::started, [&] { started = true; });
        QObject::connect(&player, &scope::PlaybackPlayer::startFailed, [&] { failed = true; });
        QObject::connect(&player, &scope::PlaybackPlayer::underrun,
                         [&](const scope::PlaybackUnderrun& underrun) { underruns += underrun.count; });
        player.start(Rate, index, [&](std::int16_t* samples, std::size_t pairs) {
            return generator.generate(samples, pairs);
        });
        if (!runEventLoopUntil([&] { return started || failed; }, 5000) || !started) {
            state.SkipWithError("the playback did not start");
            return;
        }
        // The sound system fills its own buffer at once; the steady state comes after.
        runEventLoopUntil([] { return false; }, SettleMs);
        const std::int64_t fromPairs = player.playedPairs();
        const double fromCpu = processSeconds();
        QElapsedTimer clock;
        clock.start();
        runEventLoopUntil([] { return false; }, MeasuredMs);
        cpu += processSeconds() - fromCpu;
        wall += static_cast<double>(clock.nsecsElapsed()) / 1e9;
        sound += static_cast<double>(player.playedPairs() - fromPairs) / Rate;
        player.stop();
        runEventLoopUntil([&] { return player.isLibraryIdle(); }, 5000);
    }
    state.counters["cpu_cores"] = wall > 0 ? cpu / wall : 0.0;
    // The pairs the sound system took per second of wall time: the rate when it keeps up.
    state.counters["pairs_per_s"] = wall > 0 ? sound * Rate / wall : 0.0;
    state.counters["underruns"] = static_cast<double>(underruns);
}

void pulsePlayback(benchmark::State& state) {
    scope::PulseSoundLibrary library;
    playThrough(state, library, "Scope-192000");
}
BENCHMARK(pulsePlayback)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void portAudioPlayback(benchmark::State& state) {
    setenv("PULSE_SINK", "scope_192000", 1);
    scope::PortAudioSoundLibrary library;
    playThrough(state, library, "pulse");
}
BENCHMARK(portAudioPlayback)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
