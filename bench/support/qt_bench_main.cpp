#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The main of the benchmarks that need widgets: one QApplication for the whole run, on the
// offscreen platform unless the environment names another one, so that they run without a
// display.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own names, as its main gives them: settings without an organization are
    // refused by Qt, and the window would tell a loss of settings that a user never meets. They
    // go to a folder of this run's own, never to the user's.
    QCoreApplication::setOrganizationName(QStringLiteral("oscilloscope"));
    QCoreApplication::setApplicationName(QStringLiteral("oscilloscope"));
    QApplication application(argc, argv);
    const QTemporaryDir settingsFolder;
    if (settingsFolder.isValid()) {
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, settingsFolder.path());
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
