#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "export/export_file_writer.h"
#include "export/export_list.h"
#include "export/recording_export.h"

namespace {

// A full recording: 100 seconds at 44,100 pairs per second.
constexpr std::size_t FullChannel = 4'410'000;

// The peak resident set of this process so far, in bytes, from the kernel's own record.
long long peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    }
    return -1;
}

std::vector<std::int16_t> randomChannel(std::mt19937& generator) {
    std::uniform_int_distribution<std::int32_t> sample(-32768, 32767);
    std::vector<std::int16_t> values(FullChannel);
    for (auto& v : values)
        v = static_cast<std::int16_t>(sample(generator));
    return values;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// "Сохранить" on a full recording: both channels formatted from the held samples and written to
// disk, each file synced, as RecordingExport does it. Beside it, in the same iteration, the floor:
// writing and syncing the same bytes, already formatted, through the same writer. The iteration
// time is the save's; floorMs is the floor's and saveOverFloor their ratio, so that a busy disk
// or machine moves both. The files go to a folder under the working directory so that they reach
// a real file system rather than memory.
void BM_FullExport(benchmark::State& state) {
    std::mt19937 generator(12345);
    const std::vector<std::int16_t> left = randomChannel(generator);
    const std::vector<std::int16_t> right = randomChannel(generator);
    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("bench_export-XXXXXX")));
    QTemporaryDir floorDir(QDir::current().filePath(QStringLiteral("bench_export-XXXXXX")));
    if (!dir.isValid() || !floorDir.isValid()) {
        state.SkipWithError("no folder for the export files");
        return;
    }
    scope::RecordingExport recordingExport(dir.path(), dir.path());
    bool failed = false;
    QObject::connect(&recordingExport, &scope::RecordingExport::fileWriteFailed,
                     [&failed](const QString&, const QString&) { failed = true; });
    scope::ExportList leftText;
    scope::ExportList rightText;
    leftText.format(left);
    rightText.format(right);
    const QString floorLeft = floorDir.filePath(scope::RecordingExport::leftFileName);
    const QString floorRight = floorDir.filePath(scope::RecordingExport::rightFileName);

    double saveMs = 0;
    double floorMs = 0;
    const long long residentBefore = peakResidentBytes();
    for (auto _ : state) {
        const auto saveStart = std::chrono::steady_clock::now();
        recordingExport.writeLeft(left);
        recordingExport.writeRight(right);
        const double save = millisecondsSince(saveStart);
        const auto floorStart = std::chrono::steady_clock::now();
        failed = !scope::writeExportFile(floorLeft, leftText.text()).ok || failed;
        failed = !scope::writeExportFile(floorRight, rightText.text()).ok || failed;
        floorMs += millisecondsSince(floorStart);
        saveMs += save;
        state.SetIterationTime(save / 1000.0);
    }
    const long long residentAfter = peakResidentBytes();
    if (failed) {
        state.SkipWithError("an export file could not be written");
        return;
    }

    const auto leftBytes = QFileInfo(dir.filePath(scope::RecordingExport::leftFileName)).size();
    const auto rightBytes = QFileInfo(dir.filePath(scope::RecordingExport::rightFileName)).size();
    if (leftBytes != static_cast<qint64>(leftText.text().size()) ||
        rightBytes != static_cast<qint64>(rightText.text().size())) {
        state.SkipWithError("the saved files differ in size from the floor's");
        return;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["floorMs"] = floorMs / iterations;
    state.counters["saveOverFloor"] = saveMs / floorMs;
    state.counters["largerFileMB"] = static_cast<double>(std::max(leftBytes, rightBytes)) / 1e6;
    state.counters["peakRssGrowthMB"] = static_cast<double>(residentAfter - residentBefore) / 1e6;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(2 * FullChannel));
    state.SetBytesProcessed(state.iterations() * (leftBytes + rightBytes));
}
BENCHMARK(BM_FullExport)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// Both channels of a full recording formatted into memory, without the files: the cost of forming
// the text apart from the cost of I/O.
void BM_FormatBothChannels(benchmark::State& state) {
    std::mt19937 generator(12345);
    const std::vector<std::int16_t> left = randomChannel(generator);
    const std::vector<std::int16_t> right = randomChannel(generator);
    scope::ExportList list;
    for (auto _ : state) {
        list.format(left);
        benchmark::DoNotOptimize(list.text().data());
        list.format(right);
        benchmark::DoNotOptimize(list.text().data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(2 * FullChannel));
}
BENCHMARK(BM_FormatBothChannels)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
