/*
 * Turns the argument list into an action for the caller, the options for the start and a text to
 * show. parseCommandLine() deals with "/ih", help and version first, then lets readOptions() and
 * its helpers check the values and fill StartOptions. Those readers return an error text, or
 * nothing when all is well, and the first error ends the reading and becomes a refusal. All this
 * runs before the application object exists, so nothing here may depend on it.
 */
#include "app/command_line.h"

#include <QCommandLineParser>

#include <cmath>

#include "app/about_box.h"
#include "generator/generator_line.h"
#include "panel/number_rule.h"

namespace scope {

namespace {

// Qt's own command-line options that take a value, read later by the application object. They
// are known to the parser so that it neither refuses them nor takes their values for ours.
const QStringList qtValueOptions{QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
                                 QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
                                 QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
                                 QStringLiteral("qwindowtitle"),    QStringLiteral("style"),
                                 QStringLiteral("stylesheet"),      QStringLiteral("display"),
                                 QStringLiteral("geometry"),        QStringLiteral("session")};
// These take no value and are kept apart for that reason: declared with one, they would swallow
// the argument that follows them.
const QStringList qtFlagOptions{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                QStringLiteral("nograb"), QStringLiteral("dograb"), QStringLiteral("sync")};

// The same objects declare the options to the parser and later ask it for them, so each name is
// spelt once for both. An option with a third text takes a value, and that text names the value in
// the help; one without is a plain switch. A new option needs a member here, a place in the lists
// of parseCommandLine() and a line in one of the readers.
struct Options {
    QCommandLineOption listInputs{
        QStringLiteral("list-inputs"),
        QStringLiteral("Print the recording inputs, one per line as INDEX<tab>NAME, "
                       "and exit.")};
    QCommandLineOption input{
        QStringLiteral("input"),
        QStringLiteral("Pick the recording input by its index in the list or by its name."),
        QStringLiteral("N|NAME")};
    QCommandLineOption rate{QStringLiteral("rate"), QStringLiteral("Type HZ into the sampling rate field."),
                            QStringLiteral("HZ")};
    QCommandLineOption sweep{QStringLiteral("sweep"),
                             QStringLiteral("Type PAIRS into the sweep length field and press Enter "
                                            "(below 444 becomes 444)."),
                             QStringLiteral("PAIRS")};
    QCommandLineOption start{QStringLiteral("start"),
                             QStringLiteral("Press \"Пуск\" once the window is up.")};
    QCommandLineOption analysis{
        QStringLiteral("analysis"),
        QStringLiteral("Open the analysis window (readings, spectrum, XY) with the main "
                       "window.")};
    QCommandLineOption response{
        QStringLiteral("response"),
        QStringLiteral("Open the frequency and phase response window (\"АЧХ и ФЧХ\") with the main "
                       "window.")};
    QCommandLineOption open{
        QStringLiteral("open"),
        QStringLiteral("Open an audio file (WAV, FLAC, ...) for review once the window is up."),
        QStringLiteral("FILE")};
    QCommandLineOption grid{
        QStringLiteral("grid"),
        QStringLiteral("Show the divisions (10 x 8) with the time and level per division.")};
    QCommandLineOption cursors{QStringLiteral("cursors"),
                               QStringLiteral("Show two time and two level cursors with their readout.")};
    QCommandLineOption hold{QStringLiteral("hold"),
                            QStringLiteral("Hold the first complete sweep on the screen (\"Стоп-кадр\").")};
    QCommandLineOption leftVolts{QStringLiteral("left-volts"),
                                 QStringLiteral("Calibrate the left channel: VOLTS at full scale."),
                                 QStringLiteral("VOLTS")};
    QCommandLineOption rightVolts{QStringLiteral("right-volts"),
                                  QStringLiteral("Calibrate the right channel: VOLTS at full scale."),
                                  QStringLiteral("VOLTS")};
    QCommandLineOption triggerSource{
        QStringLiteral("trigger-source"),
        QStringLiteral("Start sweeps on crossings of the left or the right channel."),
        QStringLiteral("left|right")};
    QCommandLineOption triggerMode{
        QStringLiteral("trigger-mode"),
        QStringLiteral("Wait for a crossing (\"Ждущий\"), start anyway after a sweep's "
                       "time (\"Авто\") or draw one sweep and keep it (\"Однократный\")."),
        QStringLiteral("wait|auto|single")};
    // The limits 0 to 50 are plain words here, while readTriggerOptions() checks against
    // TriggerOptions::MaximumPositionPercent; a change of that constant has to be carried over to
    // this text.
    QCommandLineOption triggerPosition{
        QStringLiteral("trigger-position"),
        QStringLiteral("Start sweeps PERCENT of the screen from its left edge (0 to 50); the pairs "
                       "before the crossing are drawn left of it."),
        QStringLiteral("PERCENT")};
    QCommandLineOption levelMarker{
        QStringLiteral("level-marker"),
        QStringLiteral("Mark the sync level at the screen's edge, with its value.")};
    QCommandLineOption generator{
        QStringLiteral("generator"),
        QStringLiteral("Open the generator window (\"Генератор\") with the main window.")};
    // This only describes the signal line. parseGeneratorLine() reads it and lineProblem() words
    // its errors, so a change of the notation touches all three.
    QCommandLineOption generate{
        QStringLiteral("generate"),
        QStringLiteral("Play SIGNALS on the sound card's outputs at start, e.g. "
                       "left=sine:1000:-6,right=square:450:-12. SIGNALS is one or both of "
                       "left=SIGNAL and right=SIGNAL, joined by a comma; SIGNAL is off, "
                       "sine|square|triangle|sawtooth:HZ[:LEVEL], white|pink[:LEVEL], dc:LEVEL, "
                       "sweep:FROM_HZ:TO_HZ:SECONDS[:LEVEL], or for the right channel left (as the "
                       "left), each followed by any of :offset=PERCENT%, :duty=PERCENT% (square), "
                       ":phase=DEGREES (right channel: its lead over the left, 0 to 360) and "
                       ":once or :repeat (sweep). HZ is 0.01 up to half the rate, with at most three "
                       "decimals; LEVEL is dBFS (0 or below, -6 when none is given) or PERCENT% of "
                       "full scale."),
        QStringLiteral("SIGNALS")};
    QCommandLineOption output{QStringLiteral("output"),
                              QStringLiteral("Play the generator on the output of this name."),
                              QStringLiteral("NAME")};
    QCommandLineOption soundSystem{QStringLiteral("sound-system"),
                                   QStringLiteral("Capture through PulseAudio or PortAudio instead of the "
                                                  "one chosen at start."),
                                   QStringLiteral("pulse|portaudio")};
    QCommandLineOption language{QStringLiteral("language"),
                                QStringLiteral("Speak Russian (ru) or English (en). Without it the locale "
                                               "chooses: Russian for a Russian locale or none (C, POSIX), "
                                               "English for any other."),
                                QStringLiteral("ru|en")};
};

void addQtOptions(QCommandLineParser& parser) {
    for (const QString& name : qtValueOptions) {
        // The value's name makes the parser take the next argument along: in "-style fusion" the
        // second word would otherwise count as a file to open.
        QCommandLineOption option(name, QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const QString& name : qtFlagOptions) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

CommandLine refuse(const QString& text) {
    // A fresh result, so that options read before the error do not reach the caller with the
    // refusal.
    CommandLine result;
    result.action = CommandLine::Action::Refuse;
    result.text = text;
    return result;
}

// How the number a field's text spells compares with what a field can hold, read exactly: the
// fields' own rule wraps an over-long number around in 32 bits, which a command line must not
// pass on silently. The text has a value by that rule already.
enum class Magnitude { NotPositive, Fits, TooLarge };

// Relies on checkNumber() having passed the text through integerValue() first: what is left after
// the prefix or sign is taken for digits without a further test.
Magnitude exactMagnitude(const QString& text) {
    // In lower case, "0X1F" and "0x1f" need only one prefix test and one range of letters.
    QString digits = text.toLower();
    int base = 10;
    bool negative = false;
    if (digits.startsWith(u'$')) {
        base = 16;
        digits.remove(0, 1);
    } else if (digits.startsWith(QLatin1String("0x"))) {
        base = 16;
        digits.remove(0, 2);
    } else if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        negative = digits.startsWith(u'-');
        digits.remove(0, 1);
    }
    // The largest value of a signed 32-bit number.
    constexpr std::uint64_t largest = 2147483647;
    std::uint64_t value = 0;
    for (const QChar c : digits) {
        // Letters count on from 10: "a" gives 10 and "f" gives 15.
        const int digit = c.isDigit() ? c.digitValue() : c.unicode() - u'a' + 10;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so the value is at most 2147483647 before the next
        // multiplication and the 64 bits cannot overflow, however long the text. "$80000000" is
        // 2147483648 and stops here; a long number with a minus is reported as not positive, not
        // as too large.
        if (value > largest)
            return negative ? Magnitude::NotPositive : Magnitude::TooLarge;
    }
    // "0" and "-0" both end here as not positive.
    return negative || value == 0 ? Magnitude::NotPositive : Magnitude::Fits;
}

// A field's text from the command line: it must have a value by the number rule of the edit
// boxes, and that value, read exactly, must be a positive number a field holds (1..2147483647).
std::optional<QString> checkNumber(const QString& option, const QString& text) {
    // Has to come before exactMagnitude(), which counts on a text that follows the number rule.
    if (!integerValue(text))
        return QStringLiteral(
                   "--%1: \"%2\" is not a number (decimal digits, or hexadecimal after \"$\" or \"0x\")")
            .arg(option, text);
    switch (exactMagnitude(text)) {
    case Magnitude::NotPositive:
        return QStringLiteral("--%1: %2 is not a positive number").arg(option, text);
    case Magnitude::TooLarge:
        return QStringLiteral("--%1: %2 is larger than 2147483647").arg(option, text);
    case Magnitude::Fits:
        break;
    }
    return std::nullopt;
}

// Volts from the command line: a positive number, with a decimal point or comma.
std::optional<QString> readVolts(const QString& option, const QString& text, std::optional<double>& volts) {
    bool ok = false;
    const double value = QString(text).replace(u',', u'.').toDouble(&ok);
    // Written as a negation so that a NaN, for which each comparison is false, is refused as well;
    // isfinite() stops an infinity. `volts` is set only after this test and is left alone by a
    // refusal.
    if (!ok || !(value > 0) || !std::isfinite(value))
        return QStringLiteral("--%1: \"%2\" is not a positive number of volts").arg(option, text);
    volts = value;
    return std::nullopt;
}

// The three settings with values are written only when their option is given, so without it the
// defaults of StartOptions stand. The words are compared exactly, capitals included.
std::optional<QString> readTriggerOptions(const QCommandLineParser& parser, const Options& known,
                                          StartOptions& options) {
    options.levelMarker = parser.isSet(known.levelMarker);
    if (parser.isSet(known.triggerSource)) {
        const QString source = parser.value(known.triggerSource);
        if (source == QLatin1String("left"))
            options.triggerSource = TriggerSource::Left;
        else if (source == QLatin1String("right"))
            options.triggerSource = TriggerSource::Right;
        else
            return QStringLiteral("--trigger-source: \"%1\" is neither left nor right").arg(source);
    }
    if (parser.isSet(known.triggerMode)) {
        const QString mode = parser.value(known.triggerMode);
        if (mode == QLatin1String("wait"))
            options.triggerMode = TriggerMode::Wait;
        else if (mode == QLatin1String("auto"))
            options.triggerMode = TriggerMode::Auto;
        else if (mode == QLatin1String("single"))
            options.triggerMode = TriggerMode::Single;
        else
            return QStringLiteral("--trigger-mode: \"%1\" is none of wait, auto and single").arg(mode);
    }
    if (parser.isSet(known.triggerPosition)) {
        const QString text = parser.value(known.triggerPosition);
        bool ok = false;
        // toInt() wants the whole text to be a number, so "10%" and "12.5" fail here and not at
        // the range test.
        const int percent = text.toInt(&ok);
        if (!ok || percent < 0 || percent > TriggerOptions::MaximumPositionPercent)
            return QStringLiteral("--trigger-position: \"%1\" is not a whole percent from 0 to %2")
                .arg(text)
                .arg(TriggerOptions::MaximumPositionPercent);
        options.triggerPosition = percent;
    }
    return std::nullopt;
}

std::optional<QString> readScreenOptions(const QCommandLineParser& parser, const Options& known,
                                         StartOptions& options) {
    options.grid = parser.isSet(known.grid);
    options.cursors = parser.isSet(known.cursors);
    options.hold = parser.isSet(known.hold);
    if (parser.isSet(known.leftVolts)) {
        // The optional holds a text only when something is wrong, so this branch is the error
        // path; the volts themselves come back through the last argument.
        if (auto error =
                readVolts(QStringLiteral("left-volts"), parser.value(known.leftVolts), options.leftVolts))
            return error;
    }
    if (parser.isSet(known.rightVolts)) {
        if (auto error =
                readVolts(QStringLiteral("right-volts"), parser.value(known.rightVolts), options.rightVolts))
            return error;
    }
    // The trigger's result is passed on as it is: an error text or nothing.
    return readTriggerOptions(parser, known, options);
}

// Why a signal line was refused, in words.
QString lineProblem(const LineError& error) {
    // The piece of the line that is at fault; most of the messages quote it so that the user can
    // find it in a long line.
    QString part = QString::fromStdString(error.part);
    switch (error.kind) {
    case LineErrorKind::Empty:
        return QStringLiteral("the signal line is empty");
    case LineErrorKind::BadChannel:
        return QStringLiteral("\"%1\" does not start with left= or right=").arg(part);
    case LineErrorKind::RepeatedChannel:
        return QStringLiteral("\"%1\" names a channel twice").arg(part);
    case LineErrorKind::UnknownWaveform:
        return QStringLiteral(
                   "\"%1\" is none of off, sine, square, triangle, sawtooth, white, pink, dc, sweep "
                   "and left")
            .arg(part);
    case LineErrorKind::MissingValue:
        return QStringLiteral("\"%1\" lacks a value (a frequency, a sweep's frequencies and seconds, or dc's "
                              "level)")
            .arg(part);
    case LineErrorKind::BadNumber:
        return QStringLiteral("\"%1\" is not a number of the kind wanted there (a frequency has no sign, a "
                              "level may end in dB or %, no exponents)")
            .arg(part);
    case LineErrorKind::OutOfRange:
        // Ten significant digits without trailing zeros: 0.01 reads as 0.01 and 96000 as 96000.
        return QStringLiteral("\"%1\" is out of range: it lies from %2 to %3")
            .arg(part, QString::number(error.limits.lowest, 'g', 10),
                 QString::number(error.limits.highest, 'g', 10));
    case LineErrorKind::TooPrecise:
        return QStringLiteral("\"%1\" has more decimals than the generator keeps: at most %2")
            .arg(part)
            .arg(error.limits.decimals);
    case LineErrorKind::EmptyPart:
        return QStringLiteral("\"%1\" has an empty part: a comma at an end, or two side by side").arg(part);
    case LineErrorKind::UnknownOption:
        return QStringLiteral("\"%1\" is none of offset=, duty=, phase=, once and repeat").arg(part);
    case LineErrorKind::NotApplicable:
        return QStringLiteral("\"%1\" does not apply there").arg(part);
    // Not an error, so it has no words of its own. With no default in this switch, a compiler can
    // warn when a new kind is not handled.
    case LineErrorKind::None:
        break;
    }
    return part;
}

// The highest rate a sound card offers: a frequency above half of it cannot be played at all.
constexpr std::int32_t HighestRate = 192000;

std::optional<QString> readGeneratorOptions(const QCommandLineParser& parser, const Options& known,
                                            StartOptions& options) {
    options.generator = parser.isSet(known.generator);
    if (parser.isSet(known.output)) {
        options.output = parser.value(known.output);
        // Only an empty name is refused at this point; whether such an output exists is not looked
        // up here.
        if (options.output->isEmpty())
            return QStringLiteral("--output: give an output's name");
    }
    // --generator and --output stand on their own, so a missing signal line is no error.
    if (!parser.isSet(known.generate))
        return std::nullopt;
    const LineResult result = parseGeneratorLine(parser.value(known.generate).toStdString());
    // The parser leaves the settings empty when it fails, and the error then says why.
    if (!result.settings)
        return QStringLiteral("--generate: %1").arg(lineProblem(result.error));
    // The rate the card will run at is not known yet, so the highest one is used: this turns away
    // what could not be played at any rate. A frequency of 30000 Hz passes here even if the
    // program later runs at 44100.
    switch (settingsProblem(*result.settings, HighestRate)) {
    case SettingsProblem::None:
        break;
    case SettingsProblem::FrequencyOutOfRange:
        return QStringLiteral("--generate: a frequency is above %1 Hz, half the highest rate")
            .arg(HighestRate / 2);
    default:
        // The line's own checks hold every other value within what can be played.
        return QStringLiteral("--generate: a value is out of its range");
    }
    // Stored last, so that settings which failed a check are not handed on.
    options.generate = result.settings;
    return std::nullopt;
}

// The order of the steps decides which error is reported when there are several. Options read
// before an error stay written in `options`, which does no harm because the caller then drops the
// whole result. An option given twice counts with its last value.
std::optional<QString> readOptions(const QCommandLineParser& parser, const Options& known,
                                   StartOptions& options) {
    if (parser.isSet(known.input)) {
        options.input = parser.value(known.input);
        // An index and a name are not told apart here; the text is passed on as typed.
        if (options.input->isEmpty())
            return QStringLiteral("--input: give an index from --list-inputs or an input's name");
    }
    if (parser.isSet(known.rate)) {
        // Kept as text, because it is to be typed into the rate field as it stands; checkNumber()
        // tests it without converting it.
        options.rate = parser.value(known.rate);
        if (auto error = checkNumber(QStringLiteral("rate"), *options.rate))
            return error;
    }
    if (parser.isSet(known.sweep)) {
        options.sweep = parser.value(known.sweep);
        // A length of 100 passes, as it is a positive number; raising it to 444 is not done here.
        if (auto error = checkNumber(QStringLiteral("sweep"), *options.sweep))
            return error;
    }
    options.start = parser.isSet(known.start);
    options.analysis = parser.isSet(known.analysis);
    options.response = parser.isSet(known.response);
    if (auto error = readScreenOptions(parser, known, options))
        return error;
    if (auto error = readGeneratorOptions(parser, known, options))
        return error;
    // Read before the files named on their own, so that --open wins when both are given;
    // notOpenedText() then reports the other file.
    if (parser.isSet(known.open)) {
        options.open = parser.value(known.open);
        if (options.open->isEmpty())
            return QStringLiteral("--open: give the path of an audio file");
    }
    // A file named on its own opens as with --open, as a file manager's "Open with" names it.
    if (!options.open && !parser.positionalArguments().isEmpty())
        options.open = parser.positionalArguments().front();
    // Left unset without the option, which lets the choice made at start stand.
    if (parser.isSet(known.soundSystem)) {
        const QString system = parser.value(known.soundSystem);
        if (system == QLatin1String("pulse"))
            options.soundSystem = SoundSystem::Pulse;
        else if (system == QLatin1String("portaudio"))
            options.soundSystem = SoundSystem::PortAudio;
        else
            return QStringLiteral("--sound-system: \"%1\" is neither pulse nor portaudio").arg(system);
    }
    if (parser.isSet(known.language)) {
        const QString name = parser.value(known.language);
        // An unknown name gives no language. That is told apart from a missing option, which never
        // gets this far and leaves the choice to the locale.
        options.language = languageNamed(name);
        if (!options.language)
            return QStringLiteral("--language: \"%1\" is neither ru nor en").arg(name);
    }
    return std::nullopt;
}

// The files a command line names beyond the one the program opens: it holds one recording at a
// time, so the others are only told about.
QString notOpenedText(const QStringList& files, const std::optional<QString>& opened) {
    QStringList others = files;
    // Takes out a single entry, so a file named twice is opened once and reported once. When the
    // opened file came from --open and is not in the list, nothing is taken out and the whole list
    // is reported.
    if (opened)
        others.removeOne(*opened);
    if (others.isEmpty())
        return {};
    return QStringLiteral("one audio file is opened at a time; not opened: %1")
        .arg(others.join(QStringLiteral(", ")));
}

} // namespace

// Looks only at the argument right after the program's name, and with exact case; "/ih" further
// along counts as a file name like any other.
bool isInfoSwitch(const QStringList& arguments) {
    if (arguments.size() < 2)
        return false;
    QString first = arguments.at(1);
    // A launcher may pass the quotes along: five characters with quotes around them become "/ih".
    // The test of the length keeps a lone quote from counting as both the opening and the closing
    // one.
    if (first.size() >= 2 && first.startsWith(QLatin1Char('"')) && first.endsWith(QLatin1Char('"')))
        first = first.mid(1, first.size() - 2);
    return first == QLatin1String("/ih");
}

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine result;
    // Has to come before the parser, for which "/ih" is no option but the name of a file to open.
    if (isInfoSwitch(arguments)) {
        result.action = CommandLine::Action::ShowInfo;
        return result;
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Осцилограф: a two-channel oscilloscope for a sound card."));
    // Qt's own options are commonly written with one dash. Without this mode "-platform" would be
    // split into the single letters p, l, a and so on, and refused.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const Options known;
    // An option missing from these lists is unknown to the parser, which then refuses a command
    // line that uses it.
    parser.addOptions({known.listInputs, known.input, known.rate, known.sweep, known.start, known.analysis,
                       known.response, known.open, known.grid, known.cursors, known.hold, known.leftVolts,
                       known.rightVolts, known.soundSystem, known.language});
    parser.addOptions({known.triggerSource, known.triggerMode, known.triggerPosition, known.levelMarker});
    parser.addOptions({known.generator, known.generate, known.output});
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("An audio file to open for review, as with --open."),
                                 QStringLiteral("[FILE]"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    addQtOptions(parser);

    // parse() reports an error and returns, where process() would print it and end the program
    // itself; here the caller decides what to do. The first argument is skipped as the program's
    // name.
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    // Qt's list of its own options needs the application object, which does not exist yet, so
    // --help-all prints the same text as --help.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        // Help is answered before the values are checked, so "--rate abc --help" still prints it;
        // an unknown option has already been refused above.
        result.action = CommandLine::Action::PrintHelp;
        result.text = parser.helpText();
        // The parser names the program from the application object, which comes later.
        result.text.replace(QLatin1String("<executable_name>"), QLatin1String("oscilloscope"));
        // Neither "/ih" nor the measuring without a window is declared to this parser, so its help
        // text cannot list them and they are written out by hand, spaced to match its columns.
        result.text += QStringLiteral(
            "\nInformation:\n"
            "  /ih                               As the first argument: show the program's\n"
            "                                    name, version, libraries and licences, and\n"
            "                                    exit. Nothing else is read.\n"
            "\nA response measured with no window:\n"
            "  --measure-response FILE.csv [--input NAME] [--output NAME] [--rate HZ]\n"
            "      [--from HZ] [--to HZ] [--level DBFS] [--seconds S] [--sound-system NAME]\n"
            "                                    Play a logarithmic sweep on both channels of\n"
            "                                    the output; the input's left channel takes\n"
            "                                    the device's output, its right channel the\n"
            "                                    sweep looped back. Writes the trusted points\n"
            "                                    as frequency_hz,magnitude_db,phase_deg and\n"
            "                                    exits 0; 1 when the measurement or the file\n"
            "                                    failed, 2 on bad options.\n");
        return result;
    }
    // Comes after help, so help wins when both are asked for.
    if (parser.isSet(version)) {
        result.action = CommandLine::Action::PrintVersion;
        result.text = QStringLiteral("oscilloscope %1\n").arg(programVersion());
        return result;
    }
    // Whatever readOptions() wrote before an error is left behind, because refuse() starts from an
    // empty result.
    if (auto error = readOptions(parser, known, result.options))
        return refuse(*error);
    // Not a refusal: the text only tells of files left aside, is empty when there are none, and
    // goes along with the normal start.
    result.text = notOpenedText(parser.positionalArguments(), result.options.open);
    // Decided last, so a wrong value elsewhere on the line is refused even when only the list of
    // inputs is wanted. Without this option the action keeps the default of CommandLine.
    if (parser.isSet(known.listInputs))
        result.action = CommandLine::Action::ListInputs;
    return result;
}

} // namespace scope
