#include <QApplication>
#include <QMessageBox>
#include <QTranslator>

#include <cstdio>
#include <memory>
#include <optional>

#include "app/about_box.h"
#include "app/command_line.h"
#include "app/oscilloscope.h"
#include "app/qt_translation.h"
#include "app/response_command.h"
#include "app/start_options.h"
#include "capture/pulse_sound_library.h"
#include "capture/sound_system.h"
#include "language/program_translation.h"
#include "settings/program_settings.h"

namespace {

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Why no input can be listed, in plain words: the library tried and its own code and words, and,
// when no PulseAudio or PipeWire server answered, what to start.
QString noInputText(scope::SoundLibrary& library) {
    const int code = library.lastErrorCode();
    QString text = QStringLiteral("oscilloscope: no recording input through %1: %2 %3\n")
                       .arg(QString::fromStdString(library.name()))
                       .arg(code)
                       .arg(QString::fromStdString(library.errorText(code)));
    if (library.errorKind(code) == scope::SoundErrorKind::ServerNotRunning ||
        !scope::PulseSoundLibrary::serverAnswers(scope::PulseProbeDeadline)) {
        const QString server = qEnvironmentVariable("PULSE_SERVER");
        text +=
            QStringLiteral("No PulseAudio or PipeWire server answered%1. Start one, for example with "
                           "\"systemctl --user start pipewire pipewire-pulse\" or \"pulseaudio --start\", "
                           "or capture from a sound card that ALSA lists with --sound-system portaudio.\n")
                .arg(server.isEmpty() ? QString() : QStringLiteral(" at %1").arg(server));
    }
    return text;
}

// Prints the recording inputs as the input list shows them, one per line: index, tab, name.
int listInputs(scope::SoundLibrary& library) {
    if (!library.open()) {
        print(stderr, noInputText(library));
        return 1;
    }
    const std::vector<std::string> names = library.inputs();
    QString text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += QStringLiteral("%1\t%2\n").arg(i).arg(QString::fromStdString(names[i]));
    print(stdout, text);
    return 0;
}

// Looks the input of --input up in the sound system's list before any window exists, so that a
// bad choice ends the program with its message and code even where no window can open. An input
// list that cannot be read (no sound server) has no input to choose.
std::optional<QString> checkInputChoice(int& argc, char* argv[], const scope::CommandLine& commandLine) {
    if (!commandLine.options.input)
        return std::nullopt;
    const QCoreApplication application(argc, argv);
    const auto library = scope::makeSoundLibrary(commandLine.options.soundSystem);
    QStringList names;
    if (library->open()) {
        for (const std::string& name : library->inputs())
            names << QString::fromStdString(name);
    }
    if (scope::findInput(*commandLine.options.input, names))
        return std::nullopt;
    return scope::unknownInputMessage(*commandLine.options.input);
}

// The program's texts and Qt's own in the language chosen, for as long as it lives.
struct Translations {
    explicit Translations(scope::Language language) {
        scope::installProgramTranslation(program, language);
        scope::installQtTranslation(qt, language);
    }
    QTranslator program;
    QTranslator qt;
};

int runMainWindow(QApplication& application, const std::shared_ptr<scope::SoundLibrary>& library,
                  const scope::StartOptions& options) {
    int exitCode = 0;
    {
        scope::Oscilloscope oscilloscope(library, QCoreApplication::applicationDirPath());
        const scope::SoundSystem system = options.soundSystem;
        oscilloscope.makeMeasurementLibrary = [system] { return scope::makeSoundLibrary(system); };
        oscilloscope.startUp();
        if (auto error = scope::applyStartOptions(oscilloscope, options)) {
            print(stderr, QStringLiteral("oscilloscope: %1\n").arg(*error));
            return scope::BadCommandLineExitCode;
        }
        exitCode = application.exec();
    }
    // Settings written as the windows closed, when the file cannot take them, are told here.
    if (const auto lost = scope::untoldSettingsLoss())
        print(stderr, QStringLiteral("oscilloscope: %1\n").arg(*lost));
    return exitCode;
}

// Lets go of the program's sound library once the window has gone. The window shares it with the
// control threads of the capture and the playback; one that a hung server holds up in a call
// was left behind when the window went, and still holds it. The library is then kept to the
// process's end: destroying it here would free what that call is using, and letting that thread
// destroy it later could run its teardown while the process exits.
void letGoOfLibrary(std::shared_ptr<scope::SoundLibrary> library) {
    if (library.use_count() > 1) {
        static auto* const kept = new std::shared_ptr<scope::SoundLibrary>();
        *kept = std::move(library);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    // The program's settings (the choices it remembers between runs) go to
    // oscilloscope/oscilloscope.conf in the user's configuration folder.
    QCoreApplication::setOrganizationName(QStringLiteral("oscilloscope"));
    QCoreApplication::setApplicationName(QStringLiteral("oscilloscope"));
    QCoreApplication::setApplicationVersion(scope::programVersion());
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // A response measured from the command line needs no window at all.
    if (const auto exitCode = scope::runResponseCommand(arguments))
        return *exitCode;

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
        const Translations translations(scope::programLanguage(std::nullopt));
        QMessageBox box(QMessageBox::NoIcon, scope::aboutTitle(), scope::aboutText(), QMessageBox::Ok);
        box.exec();
        return 0;
    }
    case scope::CommandLine::Action::Run:
        if (!commandLine.text.isEmpty())
            print(stderr, QStringLiteral("oscilloscope: %1\n").arg(commandLine.text));
        break;
    }

    if (const auto error = checkInputChoice(argc, argv, commandLine)) {
        print(stderr, QStringLiteral("oscilloscope: %1\n").arg(*error));
        return scope::BadCommandLineExitCode;
    }
    QApplication application(argc, argv);
    const Translations translations(scope::programLanguage(commandLine.options.language));
    std::shared_ptr<scope::SoundLibrary> library = scope::makeSoundLibrary(commandLine.options.soundSystem);
    const int exitCode = runMainWindow(application, library, commandLine.options);
    letGoOfLibrary(std::move(library));
    return exitCode;
}
