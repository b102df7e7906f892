#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtGlobal>

#include <gtest/gtest.h>

#include "language/program_translation.h"

// Every test program runs inside one application object on the main thread, as the program
// does: widgets need it, and the capture recorder drains its ring from the event loop. Without
// a display the tests run on the offscreen platform; test discovery during the build runs this
// program the same way.
//
// The program's settings (remembered choices, dialog folders) go to a folder of this run's own,
// under the program's names, so that no test reads or changes the user's real settings and each
// test program starts from none. The program's own Russian translation is installed, as the
// program installs it when it speaks Russian: it gives the plural forms of counts ("4 канала").
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("oscilloscope"));
    QCoreApplication::setApplicationName(QStringLiteral("oscilloscope"));
    QApplication application(argc, argv);
    const QTemporaryDir settingsFolder;
    if (settingsFolder.isValid()) {
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, settingsFolder.path());
    }
    QTranslator russian;
    scope::installProgramTranslation(russian, scope::Language::Russian);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
