#include <QApplication>

#include <benchmark/benchmark.h>

#include "recorded_window.h"

// The main window needs a QApplication; the benchmarks run without a display on the offscreen
// platform unless the environment names another one.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window and its widgets go before the QApplication does.
    scope::RecordedWindow::release();
    return 0;
}
