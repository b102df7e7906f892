#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

#include "app/main_window.h"
#include "app/oscilloscope.h"
#include "app/screen_extras.h"
#include "capture/capture_session.h"
#include "capture/sound_system.h"
#include "panel/control_panel.h"

// The live window as a user runs it at the heaviest setting: 192 kHz, sweep 1920, both channels,
// capturing a PulseAudio null sink's monitor while pacat plays noise into the sink. It reports
// what the whole program costs while it runs: CPU cores used (all threads), and voluntary context
// switches per second, of the whole process and of the GUI thread alone (each is a wakeup), and
// the pairs per second that reached the program. The second argument opens the analysis window
// (spectrum of 8192 points, the default) for the run; the third shows the divisions and the
// cursors (their choices are kept in a settings folder of the run's own).
//
// Needs a PulseAudio server with a sink named scope_192000 at 192 kHz, e.g. the test fixture's:
//   sh tests/capture/sound_server_start.sh pulseaudio /tmp/scope-pulse   (or pipewire)
//   PULSE_SERVER=unix:/tmp/scope-pulse/native bench_live_window
// and OSCILLOSCOPE_SOUND_SYSTEM=portaudio to measure the PortAudio path.
namespace {

struct Usage {
    double cpuSeconds = 0;
    long switches = 0;
};

Usage usage(int who) {
    rusage r{};
    getrusage(who, &r);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {seconds(r.ru_utime) + seconds(r.ru_stime), r.ru_nvcsw};
}

// Runs the event loop as the program's own does, sleeping between events.
void pump(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void liveWindowAt192kHz(benchmark::State& state) {
    QTemporaryDir folder;
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, folder.path());
    // The library the program itself would take; OSCILLOSCOPE_SOUND_SYSTEM picks one.
    const std::unique_ptr<scope::SoundLibrary> library = scope::makeSoundLibrary();
    auto oscilloscope = std::make_unique<scope::Oscilloscope>(*library, folder.path() + QLatin1Char('/'));
    oscilloscope->showMessage = [&](const QString&, const QString& text) {
        state.SkipWithError(text.toStdString().c_str());
    };
    oscilloscope->startUp();
    QProcess::execute(QStringLiteral("pactl"),
                      {QStringLiteral("set-default-source"), QStringLiteral("scope_192000.monitor")});
    scope::ControlPanel* panel = oscilloscope->controlPanel();
    // The input list comes once the library has opened, off the GUI thread.
    for (int waited = 0; !panel->inputsListed() && waited < 10000; waited += 10)
        pump(10);
    auto* inputs = panel->findChild<QComboBox*>(QStringLiteral("inputCombo"));
    // PortAudio reaches the server through ALSA's `pulse` device; PulseAudio's default input is
    // the default source set above.
    inputs->setCurrentIndex(inputs->findText(QStringLiteral("pulse")));
    panel->findChild<QLineEdit*>(QStringLiteral("rateEdit"))->setText(QStringLiteral("192000"));
    auto* length = panel->findChild<QLineEdit*>(QStringLiteral("lengthEdit"));
    length->setText(QStringLiteral("1920"));
    QTest::keyClick(length, Qt::Key_Return);
    auto* left = panel->findChild<QAbstractButton*>(QStringLiteral("leftCheck"));
    if (!left->isChecked())
        left->click();
    oscilloscope->window()->show();
    const bool analysisOpen = state.range(1) != 0;
    oscilloscope->analysisAction()->setChecked(analysisOpen);
    const bool screenMarks = state.range(2) != 0;
    oscilloscope->screenExtras()->gridAction()->setChecked(screenMarks);
    oscilloscope->screenExtras()->cursorsAction()->setChecked(screenMarks);
    state.SetLabel(library->name() + (analysisOpen ? ", analysis open" : ", analysis closed") +
                   (screenMarks ? ", divisions and cursors" : ""));
    std::int64_t pairs = 0;
    QObject::connect(
        oscilloscope->captureSession(), &scope::CaptureSession::blockArrived,
        [&pairs](scope::SampleBlock block) { pairs += static_cast<std::int64_t>(block.size()); });

    QProcess player;
    player.start(QStringLiteral("pacat"),
                 {QStringLiteral("--playback"), QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                  QStringLiteral("--rate=192000"), QStringLiteral("--channels=2"),
                  QStringLiteral("--device=scope_192000"), QStringLiteral("/dev/urandom")});
    player.waitForStarted(5000);
    panel->findChild<QAbstractButton*>(QStringLiteral("startButton"))->click();
    pump(2000);

    const int seconds = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const Usage process0 = usage(RUSAGE_SELF);
        const Usage gui0 = usage(RUSAGE_THREAD);
        const std::int64_t pairs0 = pairs;
        QElapsedTimer clock;
        clock.start();
        pump(seconds * 1000);
        const double elapsed = static_cast<double>(clock.elapsed()) / 1000.0;
        const Usage process1 = usage(RUSAGE_SELF);
        const Usage gui1 = usage(RUSAGE_THREAD);
        state.counters["cpu_cores"] = (process1.cpuSeconds - process0.cpuSeconds) / elapsed;
        state.counters["gui_cpu_cores"] = (gui1.cpuSeconds - gui0.cpuSeconds) / elapsed;
        state.counters["wakeups_per_s"] =
            static_cast<double>(process1.switches - process0.switches) / elapsed;
        state.counters["gui_wakeups_per_s"] = static_cast<double>(gui1.switches - gui0.switches) / elapsed;
        state.counters["pairs_per_s"] = static_cast<double>(pairs - pairs0) / elapsed;
    }
    panel->findChild<QAbstractButton*>(QStringLiteral("stopButton"))->click();
    player.kill();
    player.waitForFinished(5000);
    oscilloscope.reset();
}

BENCHMARK(liveWindowAt192kHz)
    ->Args({10, 0, 0})
    ->Args({10, 1, 0})
    ->Args({10, 0, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
