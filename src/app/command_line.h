#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "capture/sound_system.h"
#include "engine/engine_types.h"
#include "generator/generator_settings.h"
#include "language/language.h"

namespace scope {

// The exit code of a command line the program refuses: an unknown option or a bad value.
inline constexpr int BadCommandLineExitCode = 2;

// The settings a command line gives for the main window, kept as the user wrote them so that
// they reach the fields as if typed there.
struct StartOptions {
    // An index in the input list (decimal digits) or an input's name; nothing keeps the default.
    std::optional<QString> input;
    // The texts for the rate and sweep length fields; each has a value by the number rule.
    std::optional<QString> rate;
    std::optional<QString> sweep;
    // Press "Пуск" once start-up is done.
    bool start = false;
    // Open the analysis window once the main window is up.
    bool analysis = false;
    // An audio file to open for review once the main window is up.
    std::optional<QString> open;
    // Which sound library captures; Auto lets the program choose.
    SoundSystem soundSystem = SoundSystem::Auto;
    // Show the divisions, show the cursors, hold the first complete sweep.
    bool grid = false;
    bool cursors = false;
    bool hold = false;
    // How sweeps start, and the sync level's marker; what is not given keeps the remembered choice.
    std::optional<TriggerSource> triggerSource{};
    std::optional<TriggerMode> triggerMode{};
    std::optional<std::int32_t> triggerPosition{};
    bool levelMarker = false;
    // Volts at full scale of each channel: its calibration.
    std::optional<double> leftVolts{};
    std::optional<double> rightVolts{};
    // Show the generator window; play these settings at start; play on the output of this name.
    bool generator = false;
    std::optional<GeneratorSettings> generate{};
    std::optional<QString> output{};
    // The language of --language; nothing lets the user's locale choose.
    std::optional<Language> language{};
    // Open the frequency and phase response window once the main window is up.
    bool response = false;
};

// What the command line asks the program to do.
struct CommandLine {
    enum class Action {
        Run,          // the main window, with the options
        ShowInfo,     // the information box, nothing else
        ListInputs,   // print the inputs and end
        PrintHelp,    // print text on standard output and end
        PrintVersion, // print text on standard output and end
        Refuse,       // print text on standard error and end with BadCommandLineExitCode
    };
    Action action = Action::Run;
    StartOptions options;
    // What to print: the help or the version; the reason for a refusal; for Run, a note for
    // standard error, or nothing.
    QString text;
};

// True when the first argument after the program name is the information switch "/ih": exactly,
// same case and length; an argument wholly enclosed in double quotes counts without them.
bool isInfoSwitch(const QStringList& arguments);

// Reads the whole command line, program name first. The information switch wins over anything
// after it. Options take the GNU forms (--rate 192000, --rate=192000); Qt's own window options
// (-platform, -style, ...) are let through for the application object. An argument that is not
// an option names an audio file to open, as --open does; the program opens one, --open's or else
// the first, and for Run `text` then names the others, which are not opened. Needs no
// application object.
CommandLine parseCommandLine(const QStringList& arguments);

} // namespace scope
