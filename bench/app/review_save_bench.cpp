#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "app/oscilloscope.h"
#include "engine/signal_engine.h"
#include "paint_counter.h"
#include "recorded_window.h"
#include "screen/scope_screen.h"

namespace {

using scope::RecordedWindow;
using scope::SignalEngine;

constexpr QRgb LeftColour = qRgb(0, 0, 255);
constexpr QRgb RightColour = qRgb(255, 0, 0);

// Returns the window, or marks the benchmark as failed when the recording could not be made.
RecordedWindow* recordedWindow(benchmark::State& state) {
    RecordedWindow& window = RecordedWindow::instance();
    if (!window.failure().isEmpty()) {
        state.SkipWithError(window.failure().toUtf8().constData());
        return nullptr;
    }
    return &window;
}

bool surfaceHolds(const QImage& surface, QRgb colour) {
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if (surface.pixel(x, y) == colour)
                return true;
    return false;
}

// "Всё" on the full recording, from the review timer's tick to the last segment on the window.
// The click (span 0, the clearing of the screen, the stored step, the timer started) and the
// repaint of the cleared screen happen outside the timed region; the timer is then stopped and
// its tick is done by hand, as the timer would: showReview with the stored step 0, then the
// events up to the repaint of the drawn segments.
void reviewAll(benchmark::State& state, bool left, bool right) {
    RecordedWindow* window = recordedWindow(state);
    if (!window)
        return;
    window->showChannels(left, right);
    SignalEngine& engine = *window->oscilloscope().engine();
    QTimer& timer = *window->oscilloscope().reviewTimer();
    QAbstractButton& allButton = *window->button("allButton");
    if (engine.channelMode() != scope::ChannelMode{left, right, false}) {
        state.SkipWithError("the channel check boxes did not set the mode");
        return;
    }

    scope::PaintCounter paints(*window->oscilloscope().scopeScreen());
    std::int64_t timedPaints = 0;
    for (auto _ : state) {
        allButton.click();
        timer.stop();
        paints.handleEventsUntilPainted();
        const std::int64_t paintsBefore = paints.count();
        const auto start = std::chrono::steady_clock::now();
        engine.showReview(0);
        paints.handleEventsUntilPainted();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        timedPaints += paints.count() - paintsBefore;
    }

    // The figure counts only if the review was the whole recording and drew what was asked.
    const QImage& surface = window->oscilloscope().scopeScreen()->surface();
    if (engine.reviewStart() != 0 || engine.reviewLength() != SignalEngine::HeldCapacity - 1)
        state.SkipWithError("the review did not span the whole recording");
    else if (surface.width() != 518 || surface.height() != 243)
        state.SkipWithError("the screen is not 518 x 243");
    else if (timedPaints < state.iterations())
        state.SkipWithError("a review was not repainted inside the timed region");
    else if (surfaceHolds(surface, LeftColour) != left || surfaceHolds(surface, RightColour) != right)
        state.SkipWithError("the screen does not show the channels asked for");
    state.counters["pairs_per_review"] = engine.reviewLength() + 1.0;
    state.counters["paints_per_review"] =
        static_cast<double>(timedPaints) /
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK_CAPTURE(reviewAll, bothChannels, true, true)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(reviewAll, rightChannelOnly, false, true)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(reviewAll, leftChannelOnly, true, false)->Unit(benchmark::kMillisecond)->UseManualTime();

// One line of an export file: the value's decimal text and CR LF.
QByteArray line(std::int16_t value) {
    return QByteArray::number(value) + "\r\n";
}

// Whether `path` holds one line per held value of one channel, checked by count and by the
// first and last lines against the recorded signal.
bool exportFileHolds(const QString& path, const RecordedWindow& window, int channel) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    const auto& values = window.signal();
    const std::size_t pairs = values.size() / 2;
    return text.count("\r\n") == static_cast<qsizetype>(pairs) && text.startsWith(line(values[channel])) &&
           text.endsWith(line(values[2 * (pairs - 1) + channel]));
}

// "Сохранить" on the full recording: the click, the 2 × 4,410,000 values streamed into the
// export list, and both files written whole.
void saveFullRecording(benchmark::State& state) {
    RecordedWindow* window = recordedWindow(state);
    if (!window)
        return;
    QAbstractButton& saveButton = *window->button("saveButton");
    const std::size_t boxesBefore = window->messages().size();

    for (auto _ : state)
        saveButton.click();

    if (window->messages().size() != boxesBefore)
        state.SkipWithError(window->messages().back().toUtf8().constData());
    else if (!exportFileHolds(window->programFolder() + QStringLiteral("SoundL.txt"), *window, 0) ||
             !exportFileHolds(window->programFolder() + QStringLiteral("SoundR.txt"), *window, 1))
        state.SkipWithError("the export files do not hold the recording");
    state.counters["values_per_second"] =
        benchmark::Counter(2.0 * SignalEngine::HeldCapacity * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(saveFullRecording)->Unit(benchmark::kSecond)->UseRealTime()->MinTime(3.0);

// The floor for saveFullRecording: the very bytes of both saved files written to two other files
// with plain write() calls and made durable with fsync(), with none of the program's own code.
void writeAndSyncSameBytes(benchmark::State& state) {
    RecordedWindow* window = recordedWindow(state);
    if (!window)
        return;
    const QString folder = window->programFolder();
    if (!QFile::exists(folder + QStringLiteral("SoundR.txt")))
        window->button("saveButton")->click();
    std::vector<QByteArray> contents;
    for (const char* name : {"SoundL.txt", "SoundR.txt"}) {
        QFile file(folder + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the saved files cannot be read");
            return;
        }
        contents.push_back(file.readAll());
    }
    const auto writeWhole = [](const QString& path, const QByteArray& bytes) {
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t written =
                ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
            if (written <= 0)
                break;
            done += written;
        }
        const bool synced = ::fsync(fd) == 0;
        return ::close(fd) == 0 && synced && done == bytes.size();
    };
    for (auto _ : state) {
        if (!writeWhole(folder + QStringLiteral("FloorL.txt"), contents[0]) ||
            !writeWhole(folder + QStringLiteral("FloorR.txt"), contents[1]))
            state.SkipWithError("the floor's files could not be written");
    }
    state.counters["bytes"] = static_cast<double>(contents[0].size() + contents[1].size());
}
BENCHMARK(writeAndSyncSameBytes)->Unit(benchmark::kSecond)->UseRealTime()->MinTime(3.0);

QString wavPath(const RecordedWindow& window) {
    return window.programFolder() + QStringLiteral("recording.wav");
}

// Saving the full recording (100 s at 44.1 kHz) as a 16-bit stereo WAV file through the window.
void saveFullRecordingAsWav(benchmark::State& state) {
    RecordedWindow* window = recordedWindow(state);
    if (!window)
        return;
    const QString path = wavPath(*window);
    window->oscilloscope().chooseWavPath = [path](const QString&) { return path; };
    const std::size_t boxesBefore = window->messages().size();
    for (auto _ : state)
        window->oscilloscope().saveWavAction()->trigger();
    if (window->messages().size() != boxesBefore)
        state.SkipWithError(window->messages().back().toUtf8().constData());
    else if (QFile(path).size() != 44 + 4 * static_cast<qint64>(SignalEngine::HeldCapacity))
        state.SkipWithError("the WAV file does not hold the recording");
}
BENCHMARK(saveFullRecordingAsWav)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Opening that WAV file as the recording and showing it whole: the file read into the held
// pairs, then the review drawn and painted. The review timer's deliberate 100 ms, the same as
// after a click on "Всё", is left out: its tick is done by hand, as in reviewAll.
void openWavAndShowAll(benchmark::State& state) {
    RecordedWindow* window = recordedWindow(state);
    if (!window)
        return;
    scope::Oscilloscope& oscilloscope = window->oscilloscope();
    const QString path = wavPath(*window);
    oscilloscope.chooseWavPath = [path](const QString&) { return path; };
    if (!QFile::exists(path))
        oscilloscope.saveWavAction()->trigger();
    window->showChannels(true, true);
    SignalEngine& engine = *oscilloscope.engine();
    scope::PaintCounter paints(*oscilloscope.scopeScreen());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool opened = oscilloscope.openRecording(path);
        // The file is read on a thread of its own and taken through the event loop.
        while (oscilloscope.fileBeingRead())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        oscilloscope.reviewTimer()->stop();
        engine.showReview(0);
        paints.handleEventsUntilPainted();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (!opened) {
            state.SkipWithError("the WAV file did not open");
            return;
        }
    }
    if (engine.heldCount() != SignalEngine::HeldCapacity || engine.reviewStart() != 0 ||
        engine.reviewLength() != SignalEngine::HeldCapacity - 1)
        state.SkipWithError("the opened file was not shown whole");
    else if (engine.heldLeftSamples().back() != window->signal()[2 * (SignalEngine::HeldCapacity - 1)])
        state.SkipWithError("the opened file does not hold the recording");
}
BENCHMARK(openWavAndShowAll)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

} // namespace
