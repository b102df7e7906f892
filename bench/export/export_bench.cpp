#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "export/export_file_writer.h"
#include "export/status_dispatch.h"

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

std::vector<std::int32_t> randomChannel(std::mt19937& generator) {
    std::uniform_int_distribution<std::int32_t> sample(-32768, 32767);
    std::vector<std::int32_t> values(FullChannel);
    for (auto& v : values)
        v = sample(generator);
    return values;
}

// One whole export of a full recording as the engine drives it: every left value, statuses 2 and
// 4, every right value, statuses 3 and 4, with both files written to disk. The files go to a
// folder under the working directory so that they reach a real file system rather than memory.
void BM_FullExport(benchmark::State& state) {
    std::mt19937 generator(12345);
    const std::vector<std::int32_t> left = randomChannel(generator);
    const std::vector<std::int32_t> right = randomChannel(generator);
    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("bench_export-XXXXXX")));
    if (!dir.isValid()) {
        state.SkipWithError("no folder for the export files");
        return;
    }
    scope::StatusDispatch dispatch(dir.path());
    bool failed = false;
    dispatch.fileWriteFailed.connect([&failed](QString, QString) { failed = true; });

    std::size_t peakCapacity = 0;
    const long long residentBefore = peakResidentBytes();
    for (auto _ : state) {
        for (std::int32_t v : left)
            dispatch.exportValue(v);
        peakCapacity = std::max(peakCapacity, dispatch.exportList().capacityBytes());
        dispatch.statusDispatch(scope::EngineStatus::code(scope::EngineStatus::LeftExported));
        dispatch.statusDispatch(scope::EngineStatus::code(scope::EngineStatus::ChannelExported));
        for (std::int32_t v : right)
            dispatch.exportValue(v);
        peakCapacity = std::max(peakCapacity, dispatch.exportList().capacityBytes());
        dispatch.statusDispatch(scope::EngineStatus::code(scope::EngineStatus::RightExported));
        dispatch.statusDispatch(scope::EngineStatus::code(scope::EngineStatus::ChannelExported));
    }
    const long long residentAfter = peakResidentBytes();
    if (failed) {
        state.SkipWithError("an export file could not be written");
        return;
    }

    const auto leftBytes = QFileInfo(dispatch.exportPathJoin(scope::StatusDispatch::leftFileName)).size();
    const auto rightBytes = QFileInfo(dispatch.exportPathJoin(scope::StatusDispatch::rightFileName)).size();
    const double largerFile = static_cast<double>(std::max(leftBytes, rightBytes));
    state.counters["largerFileMB"] = largerFile / 1e6;
    state.counters["listCapacityMB"] = static_cast<double>(peakCapacity) / 1e6;
    state.counters["peakRssGrowthMB"] = static_cast<double>(residentAfter - residentBefore) / 1e6;
    state.counters["capacityPerFile"] = static_cast<double>(peakCapacity) / largerFile;
    state.counters["rssGrowthPerFile"] = static_cast<double>(residentAfter - residentBefore) / largerFile;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(2 * FullChannel));
    state.SetBytesProcessed(state.iterations() * (leftBytes + rightBytes));
}
BENCHMARK(BM_FullExport)->Unit(benchmark::kMillisecond)->Iterations(5);

// The list alone, without the files, to tell the cost of forming the text from the cost of I/O.
void BM_ExportListAppend(benchmark::State& state) {
    std::mt19937 generator(12345);
    const std::vector<std::int32_t> values = randomChannel(generator);
    scope::ExportList list;
    for (auto _ : state) {
        for (std::int32_t v : values)
            list.append(v);
        benchmark::DoNotOptimize(list.text().data());
        list.clear();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(FullChannel));
}
BENCHMARK(BM_ExportListAppend)->Unit(benchmark::kMillisecond);

// One full channel's file alone, written and synced to disk, to tell the I/O from the rest.
void BM_WriteFullChannelFile(benchmark::State& state) {
    std::mt19937 generator(12345);
    scope::ExportList list;
    for (std::int32_t v : randomChannel(generator))
        list.append(v);
    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("bench_export-XXXXXX")));
    if (!dir.isValid()) {
        state.SkipWithError("no folder for the export file");
        return;
    }
    const QString path = dir.filePath(scope::StatusDispatch::leftFileName);
    for (auto _ : state) {
        if (!scope::writeExportFile(path, list.text()).ok) {
            state.SkipWithError("the export file could not be written");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(list.text().size()));
}
BENCHMARK(BM_WriteFullChannelFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
