/*
 * Runs a frequency response measurement from the command line and writes the result as a CSV file.
 * The arguments are parsed and turned into a checked request, the destination is tested, and only
 * then is a sound library made and the sweep measured. Complaints go to the error stream and the
 * measured delay to standard output. The result is an exit code, or nothing when the arguments do
 * not ask for a measurement, so that the caller can carry on.
 */
#include "app/response_command.h"

#include <QCommandLineParser>
#include <QFile>

#include <atomic>
#include <cmath>
#include <cstdio>

#include "capture/sound_system.h"
#include "export/export_file_writer.h"
#include "response_view/response_measurement.h"

namespace scope {

namespace {

// Exit codes: BadOptions is for a command line that has to be changed, Failed for a destination,
// measurement or write that did not work out.
constexpr int BadOptions = 2;
constexpr int Failed = 1;

void complain(const QString& text) {
    // The text is converted to the locale's 8-bit encoding; the temporary bytes live until fputs
    // returns.
    std::fputs(QStringLiteral("oscilloscope: %1\n").arg(text).toLocal8Bit().constData(), stderr);
}

// `text` as a number, or nothing with a complaint naming `option`.
std::optional<double> numberOption(const QCommandLineParser& parser, const QString& option, double fallback) {
    // The fallback stands in only for an absent option. One given with an empty or unreadable
    // value is refused, not replaced by the default.
    if (!parser.isSet(option))
        return fallback;
    bool ok = false;
    const double value = parser.value(option).toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        complain(QStringLiteral("--%1 takes a number, not \"%2\"").arg(option, parser.value(option)));
        return std::nullopt;
    }
    return value;
}

// The ranges are written out in these texts rather than taken from logSweepProblem(), so a changed
// limit has to be changed here too.
QString problemText(LogSweepProblem problem) {
    switch (problem) {
    case LogSweepProblem::Rate:
        return QStringLiteral("--rate lies from 8000 to 768000 Hz");
    case LogSweepProblem::Range:
        return QStringLiteral("--from and --to rise from above 0 Hz to below half the rate");
    case LogSweepProblem::Duration:
        return QStringLiteral("--seconds lies from 0.1 to 60");
    case LogSweepProblem::Level:
        return QStringLiteral("--level lies from -60 to 0 dBFS");
    // These have no option to blame and take the general text after the switch.
    case LogSweepProblem::Silence:
    case LogSweepProblem::None:
        break;
    }
    return QStringLiteral("the sweep cannot be made");
}

QString failureText(const ResponseOutcome& outcome, const ResponseRequest& request) {
    // The sound library's own code and text, as a suffix for the failures that append it; a zero
    // code gives an empty suffix.
    const QString library =
        outcome.code != 0
            ? QStringLiteral(" (%1 %2)").arg(outcome.code).arg(QString::fromStdString(outcome.libraryText))
            : QString();
    switch (outcome.failure) {
    case ResponseFailure::Open:
        return QStringLiteral("the sound system does not answer") + library;
    case ResponseFailure::NoSuchInput:
        return QStringLiteral("no input, or more than one, is called \"%1\"")
            .arg(QString::fromStdString(request.input));
    case ResponseFailure::NoSuchOutput:
        return QStringLiteral("no output, or more than one, is called \"%1\"")
            .arg(QString::fromStdString(request.output));
    case ResponseFailure::CaptureStart:
        return QStringLiteral("the input did not start") + library;
    case ResponseFailure::PlaybackStart:
        return QStringLiteral("the output did not start") + library;
    case ResponseFailure::NoSignal:
        return QStringLiteral("the input gave nothing");
    case ResponseFailure::Lost:
        return QStringLiteral("pairs were lost while the sweep played; measure again");
    case ResponseFailure::StreamEnded:
        return QStringLiteral("the sound system ended the input or the output") + library;
    case ResponseFailure::NoStimulus: {
        // The reference is the input channel that the device does not use: with the device on
        // channel 0 the reference is the right one.
        const QString channel = request.deviceChannel == 0 ? QStringLiteral("right") : QStringLiteral("left");
        // A range of some width means that only part of the sweep was missing, so its limits are
        // named in whole Hz; otherwise the text speaks of the whole sweep.
        if (outcome.unfollowed.octaves() > 0)
            return QStringLiteral("the reference input channel (%1) did not take the sweep from %2 to %3 Hz: "
                                  "the output went away during the sweep, or is not looped back to it")
                .arg(channel, QString::number(outcome.unfollowed.fromHz, 'f', 0),
                     QString::number(outcome.unfollowed.toHz, 'f', 0));
        return QStringLiteral(
                   "the reference input channel (%1) did not take the sweep: loop the output back to it")
            .arg(channel);
    }
    case ResponseFailure::NotFollowed:
        return QStringLiteral("the device's input channel did not follow the reference from %1 to %2 Hz: "
                              "check that the device is on and its output connected")
            .arg(QString::number(outcome.unfollowed.fromHz, 'f', 0),
                 QString::number(outcome.unfollowed.toHz, 'f', 0));
    case ResponseFailure::Cancelled:
    case ResponseFailure::None:
        break;
    }
    return QStringLiteral("the measurement failed");
}

// The measurement the options ask for, or nothing after a complaint about them.
std::optional<ResponseRequest> requestFrom(const QCommandLineParser& parser) {
    ResponseRequest request;
    request.input = parser.value(QStringLiteral("input")).toStdString();
    request.output = parser.value(QStringLiteral("output")).toStdString();
    // All five numbers are read before any is tested, so one run complains about each bad one.
    const auto rate = numberOption(parser, QStringLiteral("rate"), 48000);
    const auto from = numberOption(parser, QStringLiteral("from"), 20);
    const auto to = numberOption(parser, QStringLiteral("to"), 20000);
    const auto level = numberOption(parser, QStringLiteral("level"), -6);
    const auto seconds = numberOption(parser, QStringLiteral("seconds"), 3);
    if (!rate || !from || !to || !level || !seconds)
        return std::nullopt;
    // A rate such as 44100.5 is a valid number for numberOption() and has to be refused here.
    if (*rate != std::floor(*rate)) {
        complain(QStringLiteral("--rate takes a whole number of Hz"));
        return std::nullopt;
    }
    request.sweep.rate = *rate;
    request.sweep.fromHz = *from;
    request.sweep.toHz = *to;
    request.sweep.levelDbfs = *level;
    request.sweep.seconds = *seconds;
    // The values are judged together, defaults included: --rate 32000 alone leaves --to at 20000,
    // above half the rate (16000), and is answered with the range text.
    if (const LogSweepProblem problem = logSweepProblem(request.sweep); problem != LogSweepProblem::None) {
        complain(problemText(problem));
        return std::nullopt;
    }
    return request;
}

// The sound library the options choose, or nothing after a complaint.
std::optional<SoundSystem> systemFrom(const QCommandLineParser& parser) {
    // Auto stands both when the option is absent and when it says "auto"; the names are compared
    // case-sensitively.
    SoundSystem system = SoundSystem::Auto;
    if (parser.isSet(QStringLiteral("sound-system"))) {
        const QString name = parser.value(QStringLiteral("sound-system"));
        if (name == QStringLiteral("pulse"))
            system = SoundSystem::Pulse;
        else if (name == QStringLiteral("portaudio"))
            system = SoundSystem::PortAudio;
        else if (name != QStringLiteral("auto")) {
            complain(QStringLiteral("--sound-system is auto, pulse or portaudio, not \"%1\"").arg(name));
            return std::nullopt;
        }
    }
    return system;
}

} // namespace

std::optional<int> runResponseCommand(const QStringList& arguments) {
    const QString wanted = QStringLiteral("measure-response");
    // The raw arguments are searched before any parsing, so a command line meant for another mode
    // gets no complaint from this parser. Both "--measure-response file" and
    // "--measure-response=file" match, while a longer option name that merely begins the same way
    // does not.
    const bool asked = std::any_of(arguments.begin(), arguments.end(), [&](const QString& argument) {
        return argument == QStringLiteral("--") + wanted ||
               argument.startsWith(QStringLiteral("--") + wanted + u'=');
    });
    if (!asked)
        return std::nullopt;

    QCommandLineParser parser;
    // Makes "-rate" mean the option rate instead of the single letters r, a, t and e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QString value = QStringLiteral("value");
    for (const char* name :
         {"measure-response", "input", "output", "rate", "from", "to", "level", "seconds", "sound-system"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), value));
    // parse() reports an unknown option or a missing value by returning false, where process()
    // would end the program itself. It takes the first argument for the program's name and skips
    // it.
    if (!parser.parse(arguments)) {
        complain(parser.errorText());
        return BadOptions;
    }
    if (!parser.positionalArguments().isEmpty()) {
        complain(QStringLiteral("a measurement takes no file to open: \"%1\"")
                     .arg(parser.positionalArguments().first()));
        return BadOptions;
    }
    const auto request = requestFrom(parser);
    if (!request)
        return BadOptions;
    const QString file = parser.value(wanted);
    // The parser lets an empty value through, as in "--measure-response=".
    if (file.isEmpty()) {
        complain(QStringLiteral("--measure-response takes the CSV file to write"));
        return BadOptions;
    }

    // A sweep can take a minute: a destination that cannot take the file is told before it.
    if (const QString problem = destinationProblem(file); !problem.isEmpty()) {
        complain(QStringLiteral("%1: %2").arg(file, problem));
        return Failed;
    }

    const auto system = systemFrom(parser);
    if (!system)
        return BadOptions;
    // Made only after the options and the destination have passed, so a mistake in them is told
    // without touching the sound system.
    const auto library = makeSoundLibrary(*system);
    // Nothing here sets this flag, so a measurement started from the command line is never
    // cancelled through it.
    const std::atomic<bool> cancel{false};
    const ResponseOutcome outcome = measureResponse(*library, *request, cancel);
    // Testing the response as well keeps the dereferences below valid; an outcome with neither
    // failure nor response gets the general failure text.
    if (outcome.failure != ResponseFailure::None || !outcome.response) {
        complain(failureText(outcome, *request));
        // A name that matches no input or output is a wrong command line, as it is in every mode.
        const bool unknownName = outcome.failure == ResponseFailure::NoSuchInput ||
                                 outcome.failure == ResponseFailure::NoSuchOutput;
        return unknownName ? BadOptions : Failed;
    }
    // Reached only with a response in hand. The earlier check of the destination does not replace
    // the test of this result, since the folder or disk can change while the sweep plays.
    const ExportWriteResult written = writeExportFile(file, frequencyResponseCsv(*outcome.response));
    if (!written.ok) {
        complain(QStringLiteral("%1: %2").arg(file, written.reason));
        return Failed;
    }
    // The cast matches the argument to %lld whatever integer type the delay has.
    std::fprintf(stdout, "delay %lld pairs (%.6f s)\n", static_cast<long long>(outcome.response->delayPairs),
                 outcome.response->delaySeconds);
    return 0;
}

} // namespace scope
