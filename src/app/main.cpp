#include <QApplication>
#include <QMessageBox>

#include "app/command_line.h"
#include "app/main_window.h"
#include "capture/sound_system.h"

#include <memory>

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QApplication application(argc, argv);
    if (scope::isInfoSwitch(arguments)) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Zubra Info"), QStringLiteral("Сделано в Zubra."),
                        QMessageBox::Ok);
        box.exec();
        return 0;
    }

    // PulseAudio when its server answers, PortAudio otherwise, unless the environment says.
    const std::unique_ptr<scope::SoundLibrary> library = scope::makeSoundLibrary();
    int exitCode = 0;
    {
        scope::MainWindow scheme(*library, QCoreApplication::applicationDirPath());
        scheme.startUp();
        exitCode = application.exec();
    }
    return exitCode;
}
