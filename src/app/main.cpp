#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <memory>

#include "app/about_box.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/start_options.h"
#include "capture/sound_system.h"

namespace {

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Prints the recording inputs as the input list shows them, one per line: index, tab, name.
int listInputs(scope::SoundLibrary& library) {
    if (!library.open()) {
        const int code = library.lastErrorCode();
        print(stderr, QStringLiteral("oscilloscope: no recording input: %1 %2\n")
                          .arg(code)
                          .arg(QString::fromStdString(library.errorText(code))));
        return 1;
    }
    const std::vector<std::string> names = library.inputs();
    QString text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += QStringLiteral("%1\t%2\n").arg(i).arg(QString::fromStdString(names[i]));
    print(stdout, text);
    return 0;
}

int runMainWindow(QApplication& application, scope::SoundLibrary& library,
                  const scope::StartOptions& options) {
    int exitCode = 0;
    {
        scope::MainWindow mainWindow(library, QCoreApplication::applicationDirPath());
        mainWindow.startUp();
        if (auto error = scope::applyStartOptions(mainWindow, options)) {
            print(stderr, QStringLiteral("oscilloscope: %1\n").arg(*error));
            return scope::BadCommandLineExitCode;
        }
        exitCode = application.exec();
    }
    return exitCode;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("oscilloscope"));
    QCoreApplication::setApplicationVersion(scope::programVersion());
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // Help, the version and a refused command line need no window system.
    const scope::CommandLine commandLine = scope::parseCommandLine(arguments);
    switch (commandLine.action) {
    case scope::CommandLine::Action::PrintHelp:
    case scope::CommandLine::Action::PrintVersion:
        print(stdout, commandLine.text);
        return 0;
    case scope::CommandLine::Action::Refuse:
        print(stderr, QStringLiteral("oscilloscope: %1\n").arg(commandLine.text));
        return scope::BadCommandLineExitCode;
    case scope::CommandLine::Action::ListInputs: {
        QCoreApplication application(argc, argv);
        const auto library = scope::makeSoundLibrary(commandLine.options.soundSystem);
        return listInputs(*library);
    }
    case scope::CommandLine::Action::ShowInfo: {
        QApplication application(argc, argv);
        QMessageBox box(QMessageBox::NoIcon, scope::aboutTitle(), scope::aboutText(), QMessageBox::Ok);
        box.exec();
        return 0;
    }
    case scope::CommandLine::Action::Run:
        break;
    }

    QApplication application(argc, argv);
    const auto library = scope::makeSoundLibrary(commandLine.options.soundSystem);
    return runMainWindow(application, *library, commandLine.options);
}
