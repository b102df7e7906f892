/*
 * Checks how command-line options become a parsed action with options, and how those options then
 * act on the real main window and on the built program. Tables of cases drive the parser and the
 * input lookup with no window at all. The window tests parse a line, apply its options and read
 * the result back from the panel's fields and from the calls recorded by a scripted sound library.
 * They depend on the event loop: the input list and a requested start arrive only while it turns,
 * so the order of applying, waiting and checking matters. The last tests start the program as a
 * separate process and judge its output and exit code.
 */
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>

#include "app/about_box.h"
#include "app/command_line.h"
#include "app/oscilloscope.h"
#include "app/start_options.h"
#include "capture/capture_session.h"
#include "fake_sound_library.h"
#include "panel/control_panel.h"
#include "support/wait_until.h"

namespace {

using scope::CommandLine;
using scope::SoundSystem;
using Action = CommandLine::Action;

// Puts a program name in front of the options, because the parser takes the whole argument list
// and skips its first element. The tables can then hold just what a user would type after the
// name.
QStringList commandLine(const QStringList& options) {
    return QStringList{QStringLiteral("oscilloscope")} + options;
}

struct InfoCase {
    // Holds the program name at index 0, unlike the options in the other tables, because the
    // switch is recognised by its position right after that name.
    QStringList arguments;
    bool info;
};

// googletest calls this to name the parameter in a failure. mid(1) drops the program name, so
// {"oscilloscope", "/ih", "more"} prints as "/ih more", and a line without arguments prints as
// nothing.
void PrintTo(const InfoCase& c, std::ostream* out) {
    *out << c.arguments.mid(1).join(QLatin1Char(' ')).toStdString();
}

class InfoSwitch : public ::testing::TestWithParam<InfoCase> {};

TEST_P(InfoSwitch, OnlyTheExactFirstArgumentCounts) {
    EXPECT_EQ(scope::isInfoSwitch(GetParam().arguments), GetParam().info);
    // The switch wins over any option after it; without it the line is read as options.
    const Action action = scope::parseCommandLine(GetParam().arguments).action;
    // The case "/ih --rate x" shows the order of the two readings: its rate alone would be
    // refused, yet the action must be ShowInfo. The other branch asks only that the action is
    // something else, since a stray word there may be taken as a file and give a run.
    if (GetParam().info)
        EXPECT_EQ(action, Action::ShowInfo);
    else
        EXPECT_NE(action, Action::ShowInfo);
}

// Quotes count as part of the switch only as a pair: "/ih" inside two quotes is accepted, while an
// opening quote alone is not. Case, length and position matter too, so /IH, /ihx and an /ih in
// second place all give false.
INSTANTIATE_TEST_SUITE_P(
    Arguments, InfoSwitch,
    ::testing::Values(InfoCase{{"oscilloscope", "/ih"}, true}, InfoCase{{"oscilloscope", "\"/ih\""}, true},
                      InfoCase{{"oscilloscope", "/ih", "more"}, true},
                      InfoCase{{"oscilloscope", "/ih", "--rate", "x"}, true},
                      InfoCase{{"oscilloscope"}, false}, InfoCase{{"oscilloscope", "/IH"}, false},
                      InfoCase{{"oscilloscope", "/ihx"}, false},
                      InfoCase{{"oscilloscope", "x", "/ih"}, false},
                      InfoCase{{"oscilloscope", "\"/ih"}, false}, InfoCase{{"oscilloscope", ""}, false}));

// One command line and what it must give: the action, and for a run the options read.
struct ParseCase {
    const char* name;
    // What follows the program name; the test adds the name through commandLine().
    QStringList options;
    Action action;
    // Left at its defaults, this still takes part in the comparison for help, version and listing,
    // which must therefore leave the options untouched. A refusal is the one action for which it
    // is not read.
    scope::StartOptions expected{};
    // What the refusal says; for a run, what the note on standard error says (none when empty).
    const char* textMentions = "";
};

void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.name;
}

class ParseCommandLine : public ::testing::TestWithParam<ParseCase> {};

// A wrong action stops the test at once, because comparing options would then add only noise; the
// parser's text goes into the failure message to show why it decided so.
TEST_P(ParseCommandLine, ReadsGoodValuesAndRefusesBadOnes) {
    const ParseCase& c = GetParam();
    const CommandLine result = scope::parseCommandLine(commandLine(c.options));
    ASSERT_EQ(result.action, c.action) << result.text.toStdString();
    // A refused line promises no particular options, so the test checks the reason and leaves
    // before the comparisons.
    if (c.action == Action::Refuse) {
        EXPECT_TRUE(result.text.contains(QString::fromUtf8(c.textMentions))) << result.text.toStdString();
        return;
    }
    if (c.action == Action::Run) {
        const QString mentions = QString::fromUtf8(c.textMentions);
        // An expected note that is empty demands empty text. contains() alone would not do,
        // because it is true of an empty string in any text, and an unwanted note would pass
        // unseen.
        EXPECT_TRUE(mentions.isEmpty() ? result.text.isEmpty() : result.text.contains(mentions))
            << result.text.toStdString();
    }
    EXPECT_EQ(result.options.input, c.expected.input);
    EXPECT_EQ(result.options.rate, c.expected.rate);
    EXPECT_EQ(result.options.sweep, c.expected.sweep);
    EXPECT_EQ(result.options.start, c.expected.start);
    EXPECT_EQ(result.options.analysis, c.expected.analysis);
    EXPECT_EQ(result.options.open, c.expected.open);
    EXPECT_EQ(result.options.soundSystem, c.expected.soundSystem);
}

// Builds the expected options in one expression. The argument order is not the order of the
// fields: system comes before analysis here, so that the commoner cases can leave out the tail,
// but goes last in the braces. The braces fill StartOptions by position, and several neighbouring
// members share a type, so a reordering there could swap values without a compile error.
scope::StartOptions with(std::optional<QString> input, std::optional<QString> rate,
                         std::optional<QString> sweep, bool start = false,
                         SoundSystem system = SoundSystem::Auto, bool analysis = false,
                         std::optional<QString> open = {}) {
    return {std::move(input), std::move(rate), std::move(sweep), start, analysis, std::move(open), system};
}

// Accepted numbers are expected back exactly as typed: "$1F4" and "0x2EE00" stay text, though they
// mean 500 and 192000. The limits are tested on both sides: 2147483647 runs, while 2147483648 and
// its hexadecimal form 0x80000000 are refused. A value such as -5 after --sweep is read as that
// option's value and refused for its sign, not taken for another option, and -99999999999 is
// likewise refused as not positive rather than as too large. With several files the first one
// opens, unless --open names another; the rest appear in the note.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseCommandLine,
    ::testing::Values(
        ParseCase{"Nothing", {}, Action::Run, with({}, {}, {})},
        ParseCase{"EverySetting",
                  {"--input", "2", "--rate", "192000", "--sweep", "444", "--start", "--analysis",
                   "--sound-system", "pulse"},
                  Action::Run,
                  with(QStringLiteral("2"), QStringLiteral("192000"), QStringLiteral("444"), true,
                       SoundSystem::Pulse, true)},
        ParseCase{"OpenAFile",
                  {"--open", "/tmp/a b.wav", "--analysis"},
                  Action::Run,
                  with({}, {}, {}, false, SoundSystem::Auto, true, QStringLiteral("/tmp/a b.wav"))},
        ParseCase{"OpenNothing", {"--open", ""}, Action::Refuse, {}, "--open"},
        ParseCase{"EqualsForm",
                  {"--rate=48000", "--sweep=$1F4"},
                  Action::Run,
                  with({}, QStringLiteral("48000"), QStringLiteral("$1F4"))},
        ParseCase{"InputByName",
                  {"--input", "Monitor of Built-in Audio"},
                  Action::Run,
                  with(QStringLiteral("Monitor of Built-in Audio"), {}, {})},
        ParseCase{
            "HexadecimalRate", {"--rate", "0x2EE00"}, Action::Run, with({}, QStringLiteral("0x2EE00"), {})},
        ParseCase{"PlusSignedSweep", {"--sweep", "+500"}, Action::Run, with({}, {}, QStringLiteral("+500"))},
        ParseCase{
            "LargestRate", {"--rate", "2147483647"}, Action::Run, with({}, QStringLiteral("2147483647"), {})},
        ParseCase{"SignedSweep", {"--sweep", "-5"}, Action::Refuse, {}, "positive"},
        ParseCase{"SweepZero", {"--sweep", "0"}, Action::Refuse, {}, "positive"},
        ParseCase{"PortAudio",
                  {"--sound-system", "portaudio"},
                  Action::Run,
                  with({}, {}, {}, false, SoundSystem::PortAudio)},
        ParseCase{"QtWindowOptionsPassThrough",
                  {"-platform", "offscreen", "--rate", "8000"},
                  Action::Run,
                  with({}, QStringLiteral("8000"), {})},
        ParseCase{"AFileArgumentOpensAsWithOpen",
                  {"x", "--start"},
                  Action::Run,
                  with({}, {}, {}, true, SoundSystem::Auto, false, QStringLiteral("x"))},
        ParseCase{"AFileArgumentAfterTheOptions",
                  {"--analysis", "/tmp/a b.wav"},
                  Action::Run,
                  with({}, {}, {}, false, SoundSystem::Auto, true, QStringLiteral("/tmp/a b.wav"))},
        ParseCase{"SeveralFilesOpenTheFirstAndNameTheOthers",
                  {"a.wav", "b.flac", "c.ogg"},
                  Action::Run,
                  with({}, {}, {}, false, SoundSystem::Auto, false, QStringLiteral("a.wav")),
                  "not opened: b.flac, c.ogg"},
        ParseCase{"OpenWinsOverAFileArgument",
                  {"b.wav", "--open", "a.wav"},
                  Action::Run,
                  with({}, {}, {}, false, SoundSystem::Auto, false, QStringLiteral("a.wav")),
                  "not opened: b.wav"},
        ParseCase{"AnUpperCaseInformationSwitchIsAFile",
                  {"/IH"},
                  Action::Run,
                  with({}, {}, {}, false, SoundSystem::Auto, false, QStringLiteral("/IH"))},
        ParseCase{"ListInputs", {"--list-inputs"}, Action::ListInputs, with({}, {}, {})},
        ParseCase{"Help", {"--help"}, Action::PrintHelp}, ParseCase{"ShortHelp", {"-h"}, Action::PrintHelp},
        ParseCase{"Version", {"--version"}, Action::PrintVersion},
        ParseCase{"RateNotANumber", {"--rate", "fast"}, Action::Refuse, {}, "--rate"},
        ParseCase{"RateWithUnit", {"--rate", "44100Hz"}, Action::Refuse, {}, "44100Hz"},
        ParseCase{"RateZero", {"--rate", "0"}, Action::Refuse, {}, "positive"},
        // A number a field cannot hold would wrap around in it: 99999999999 would become 1215752191.
        ParseCase{"RateTooLarge", {"--rate", "99999999999"}, Action::Refuse, {}, "larger than 2147483647"},
        ParseCase{"RateJustTooLarge", {"--rate", "2147483648"}, Action::Refuse, {}, "larger than 2147483647"},
        ParseCase{"RateHexTooLarge", {"--rate", "$100000000"}, Action::Refuse, {}, "larger than 2147483647"},
        ParseCase{"SweepTooLarge", {"--sweep", "0x80000000"}, Action::Refuse, {}, "larger than 2147483647"},
        ParseCase{"RateFarBelowZero", {"--rate", "-99999999999"}, Action::Refuse, {}, "positive"},
        ParseCase{"RateNegative", {"--rate", "-44100"}, Action::Refuse, {}, "positive"},
        ParseCase{"RateLonePrefix", {"--rate", "0x"}, Action::Refuse, {}, "--rate"},
        ParseCase{"RateMissing", {"--rate"}, Action::Refuse, {}, "rate"},
        ParseCase{"SweepEmpty", {"--sweep="}, Action::Refuse, {}, "--sweep"},
        ParseCase{"SweepDecimalPoint", {"--sweep", "444.5"}, Action::Refuse, {}, "444.5"},
        ParseCase{"InputEmpty", {"--input="}, Action::Refuse, {}, "--input"},
        ParseCase{"SoundSystemUnknown", {"--sound-system", "alsa"}, Action::Refuse, {}, "alsa"},
        ParseCase{"UnknownOption", {"--rat", "44100"}, Action::Refuse, {}, "rat"}));

TEST(CommandLineText, HelpListsEveryOptionAndVersionGivesTheBuildsVersion) {
    const CommandLine help = scope::parseCommandLine(commandLine({QStringLiteral("--help")}));
    for (const char* option : {"--list-inputs", "--input", "--rate", "--sweep", "--start", "--analysis",
                               "--open", "--sound-system", "--version", "[FILE]", "/ih"})
        EXPECT_TRUE(help.text.contains(QLatin1String(option))) << option;
    // Qt's own window options are accepted on the line, as the table's -platform case shows, but
    // the help leaves them out.
    EXPECT_FALSE(help.text.contains(QLatin1String("--platform")));
    const CommandLine version = scope::parseCommandLine(commandLine({QStringLiteral("--version")}));
    EXPECT_TRUE(version.text.contains(scope::programVersion())) << version.text.toStdString();
}

TEST(AboutBox, NamesTheProgramItsVersionAndItsLibraries) {
    const QString text = scope::aboutText();
    // Needed for the loop below: an empty version would leave just the program's name to look for,
    // and the check would pass without any version in the text.
    EXPECT_FALSE(scope::programVersion().isEmpty());
    // qVersion() gives the version of the Qt library loaded at run time, so the box must name that
    // one and not the version the program was compiled against.
    for (const QString& part :
         {QStringLiteral("Осцилограф ") + scope::programVersion(),
          QStringLiteral("Qt ") + QString::fromLatin1(qVersion()), QStringLiteral("PortAudio"),
          QStringLiteral("libpulse "), QStringLiteral("libsndfile"), QStringLiteral("kissfft"),
          QStringLiteral("Boost")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in " << text.toStdString();
}

TEST(AboutBox, GivesEveryLibrarysLicenceOnItsLineAndTheProgramsOwn) {
    const QStringList lines = scope::aboutText().split(u'\n');
    // Finds the first line that starts with the library's name. A library that is absent gives an
    // empty string, in which no licence can be found, so the check fails instead of matching a
    // licence from another library's line.
    const auto lineOf = [&lines](const char* library) {
        for (const QString& line : lines)
            if (line.startsWith(QString::fromUtf8(library)))
                return line;
        return QString();
    };
    const std::pair<const char*, const char*> licences[] = {
        {"Qt ", "LGPL 3.0"},        {"PortAudio", "MIT"}, {"libpulse", "LGPL 2.1"},
        {"libsndfile", "LGPL 2.1"}, {"kissfft", "BSD"},   {"Boost.Lockfree", "Boost Software License 1.0"}};
    for (const auto& [library, licence] : licences)
        EXPECT_TRUE(lineOf(library).contains(QString::fromUtf8(licence)))
            << library << ": " << lineOf(library).toStdString();
    // Here contains() is the list's own and compares whole elements, so the program's licence must
    // stand alone on a line; "MIT" on the PortAudio line does not satisfy it.
    EXPECT_TRUE(lines.contains(QStringLiteral("Лицензия MIT.")));
}

// What the user gave for the input and the index it must lead to; nullopt means that no input
// matches.
struct InputCase {
    const char* choice;
    std::optional<int> index;
};

void PrintTo(const InputCase& c, std::ostream* out) {
    *out << '"' << c.choice << '"';
}

class FindInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(FindInput, ByIndexOrByWholeName) {
    // The list is made to be awkward: the name at index 2 is itself a number, and the name at
    // index 0 comes again at index 3.
    const QStringList names{QStringLiteral("Line In"), QStringLiteral("Monitor of Speakers"),
                            QStringLiteral("7"), QStringLiteral("Line In")};
    EXPECT_EQ(scope::findInput(QString::fromUtf8(GetParam().choice), names), GetParam().index);
}

// Digits are read as an index before any name is tried: "7" finds nothing among four inputs,
// although one of them is called 7. A repeated name gives its first place, so "Line In" is 0 and
// the second one is reached by "3". Names must match whole and in the same case, and 99999999999,
// which no int can hold, finds nothing instead of wrapping round to some index.
INSTANTIATE_TEST_SUITE_P(Table, FindInput,
                         ::testing::Values(InputCase{"0", 0}, InputCase{"3", 3}, InputCase{"4", std::nullopt},
                                           InputCase{"7", std::nullopt}, InputCase{"Line In", 0},
                                           InputCase{"Monitor of Speakers", 1},
                                           InputCase{"monitor of speakers", std::nullopt},
                                           InputCase{"Monitor", std::nullopt}, InputCase{"-1", std::nullopt},
                                           InputCase{"99999999999", std::nullopt}));

// The options reach the real main window, over the scripted sound library, as if typed.
class StartOptionsInWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the window starts, since start-up is what asks the library for its inputs.
        library.inputNames = {"Line In", "Monitor of Speakers"};
        // These tests neither save nor open a recording, so the window's folder need not exist.
        oscilloscope = std::make_unique<scope::Oscilloscope>(library, QStringLiteral("/nonexistent/"));
        oscilloscope->showMessage = [](const QString&, const QString&) {};
        // No events are processed here, so each test begins before the input list has arrived. The
        // tests about a late list depend on that; the others call waitForTheInputList() first.
        oscilloscope->startUp();
    }
    // The input list comes from the library through the event loop.
    void waitForTheInputList() {
        // Two conditions: the panel must have its list, and the session must have no library work
        // left. With both met, a test can clear the recorded calls and treat what follows as its
        // own. Callers wrap this in ASSERT_NO_FATAL_FAILURE, because an ASSERT in a helper returns
        // from the helper alone.
        ASSERT_TRUE(scope::test::waitUntil([this] {
            return oscilloscope->controlPanel()->inputsListed() &&
                   oscilloscope->captureSession()->isLibraryIdle();
        }));
    }

    // Looks a widget up by its object name and type. A wrong name or type gives a null pointer,
    // which the tests dereference directly, so renaming a control in the panel means changing it
    // here as well.
    template <typename T> T* control(const char* name) const {
        return oscilloscope->controlPanel()->findChild<T*>(QString::fromLatin1(name));
    }

    // Gives the arguments of the earliest recorded call with this name. nullopt means the call was
    // never made, which differs from an empty vector, a call made without arguments. The tests use
    // it both to wait for a call and to show that none happened.
    std::optional<std::vector<std::int64_t>> argsOfFirst(const std::string& name) const {
        const auto found = std::find_if(library.calls.begin(), library.calls.end(),
                                        [&](const auto& call) { return call.name == name; });
        if (found == library.calls.end())
            return std::nullopt;
        return found->args;
    }

    // Declared before the window that is built on it: members are destroyed in reverse order, so
    // the library outlives the window.
    scope::FakeSoundLibrary library;
    std::unique_ptr<scope::Oscilloscope> oscilloscope;
};

TEST_F(StartOptionsInWindow, FieldsAreSetAndStartIsPressedOnceTheLoopRuns) {
    ASSERT_NO_FATAL_FAILURE(waitForTheInputList());
    // Drops the calls made during start-up, so that the first "selectInput" and "start" found
    // later come from the options.
    library.calls.clear();
    const CommandLine line = scope::parseCommandLine(
        commandLine({"--input", "Monitor of Speakers", "--rate", "0x2EE00", "--sweep", "100", "--start"}));
    ASSERT_EQ(line.action, Action::Run);
    // nullopt means success here; a value would be the error text.
    ASSERT_EQ(scope::applyStartOptions(*oscilloscope, line.options), std::nullopt);

    EXPECT_EQ(control<QComboBox>("inputCombo")->currentIndex(), 1);
    // The field keeps the text as typed, and the conversion shows only in the start call below,
    // which carries 192000 for 0x2EE00.
    EXPECT_EQ(control<QLineEdit>("rateEdit")->text(), QStringLiteral("0x2EE00"));
    // Enter in the sweep field takes the length, and below 444 becomes 444.
    EXPECT_EQ(control<QLineEdit>("lengthEdit")->text(), QStringLiteral("444"));
    // Applying the options must only queue the press of the start button. Nothing has turned the
    // event loop since, so a recorded start would mean that it was pressed directly.
    EXPECT_EQ(argsOfFirst("start"), std::nullopt) << "started before the event loop ran";

    EXPECT_TRUE(scope::test::waitUntil([this] { return argsOfFirst("start").has_value(); }));
    EXPECT_EQ(argsOfFirst("selectInput"), (std::vector<std::int64_t>{1}));
    // The wait above reports a failure but lets the test go on, so this stops it before an empty
    // optional is dereferenced.
    ASSERT_TRUE(argsOfFirst("start").has_value());
    EXPECT_EQ(argsOfFirst("start")->at(0), 192000);
}

TEST_F(StartOptionsInWindow, AnInputGivenBeforeTheListComesIsChosenFromItAndThenStarted) {
    const CommandLine line = scope::parseCommandLine(
        commandLine({"--input", "Monitor of Speakers", "--rate", "48000", "--start"}));
    ASSERT_EQ(line.action, Action::Run);
    // The precondition of this test: if the list were already there, the name would be resolved at
    // once and the late path would not run.
    ASSERT_FALSE(oscilloscope->controlPanel()->inputsListed());
    // A name that cannot be looked up yet is not an error. The choice is kept until the list
    // comes, and the start waits with it, which is why the combo box still has no selection on the
    // next line.
    ASSERT_EQ(scope::applyStartOptions(*oscilloscope, line.options), std::nullopt);
    EXPECT_EQ(control<QComboBox>("inputCombo")->currentIndex(), -1);

    // Turning the loop delivers the list, then the selection, then the start. The checks that
    // follow confirm that the capture used input 1 and not whatever was selected before.
    EXPECT_TRUE(scope::test::waitUntil([this] { return argsOfFirst("start").has_value(); }));
    EXPECT_EQ(control<QComboBox>("inputCombo")->currentIndex(), 1);
    EXPECT_EQ(argsOfFirst("selectInput"), (std::vector<std::int64_t>{1}));
    ASSERT_TRUE(argsOfFirst("start").has_value());
    EXPECT_EQ(argsOfFirst("start")->at(0), 48000);
}

TEST_F(StartOptionsInWindow, AnInputTheLateListLacksStartsNothing) {
    const CommandLine line =
        scope::parseCommandLine(commandLine({"--input", "Headphones", "--rate", "48000", "--start"}));
    ASSERT_EQ(line.action, Action::Run);
    // Succeeds although no such input exists, because that cannot be known before the list
    // arrives.
    ASSERT_EQ(scope::applyStartOptions(*oscilloscope, line.options), std::nullopt);
    ASSERT_NO_FATAL_FAILURE(waitForTheInputList());
    // Gives a start queued by the list's arrival the chance to run; without this turn the checks
    // below could pass merely because they came too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(control<QComboBox>("inputCombo")->currentIndex(), -1);
    EXPECT_EQ(argsOfFirst("start"), std::nullopt);
    // The button is still enabled, so the user can choose another input and start by hand.
    EXPECT_TRUE(control<QPushButton>("startButton")->isEnabled());
}

// Two inputs have the indexes 0 and 1, so "2" names none. With the list already present the error
// comes back at once, and it must come before any field is touched: the valid rate of 8000 and
// sweep of 1000 are not applied either, and both fields keep 44100.
TEST_F(StartOptionsInWindow, UnknownInputChangesAndStartsNothing) {
    ASSERT_NO_FATAL_FAILURE(waitForTheInputList());
    const CommandLine line = scope::parseCommandLine(
        commandLine({"--input", "2", "--rate", "8000", "--sweep", "1000", "--start"}));
    ASSERT_EQ(line.action, Action::Run);
    const std::optional<QString> error = scope::applyStartOptions(*oscilloscope, line.options);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(QStringLiteral("\"2\""))) << error->toStdString();
    EXPECT_EQ(control<QComboBox>("inputCombo")->currentIndex(), -1);
    EXPECT_EQ(control<QLineEdit>("rateEdit")->text(), QStringLiteral("44100"));
    EXPECT_EQ(control<QLineEdit>("lengthEdit")->text(), QStringLiteral("44100"));
    // Whatever start-up left queued runs now; none of it may start a capture.
    QCoreApplication::processEvents();
    // A second pass takes up events that handlers in the first one may have posted.
    QCoreApplication::processEvents();
    EXPECT_EQ(argsOfFirst("start"), std::nullopt);
}

// The built program, run as a user runs it: what it prints and how it ends.
struct ProgramCase {
    const char* name;
    QStringList options;
    int exitCode;
    // For either stream an empty string accepts any output, since contains() is true of it; such a
    // case says nothing about that stream.
    const char* stdoutMentions;
    const char* stderrMentions;
};

void PrintTo(const ProgramCase& c, std::ostream* out) {
    *out << c.name;
}

TEST(ProgramWithoutADisplay, RefusesABadInputBeforeAnyWindowWithCodeTwo) {
    // No display and no sound server: the input is looked up, and refused, before the program
    // asks for a window it could not have.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The xcb platform needs an X display, and the variables removed next take away the way to
    // one. A program that made its window first would fail there and not reach the refusal
    // expected below.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A socket path that does not exist keeps the test from reaching a sound server that happens
    // to run on the machine.
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/pulse/native"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(SCOPE_PROGRAM_PATH),
                  {QStringLiteral("--input"), QStringLiteral("No such input"), QStringLiteral("--start")});
    // False both when the program could not be started and when it is still running after 20
    // seconds, so a hang fails the test instead of blocking the run.
    ASSERT_TRUE(program.waitForFinished(20000));
    // Checked before the code because exitCode() means nothing after a crash.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 2);
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("--input: no input \"No such input\""))) << err.toStdString();
}

TEST(ProgramWithoutASoundServer, ListInputsSaysInPlainWordsWhatToStart) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/pulse/native"));
    // Removed so that a value inherited from the surrounding environment cannot influence the
    // outcome.
    environment.remove(QStringLiteral("OSCILLOSCOPE_SOUND_SYSTEM"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(SCOPE_PROGRAM_PATH), {QStringLiteral("--list-inputs")});
    ASSERT_TRUE(program.waitForFinished(20000));
    // A missing server gives 1, which keeps it apart from the 2 used for a command line that is
    // refused.
    EXPECT_EQ(program.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    // The message must repeat the address that was tried and offer two ways on: starting a server
    // or choosing the other sound system.
    for (const char* part : {"no recording input through ",
                             "No PulseAudio or PipeWire server answered at "
                             "unix:/nonexistent/pulse/native",
                             "pulseaudio --start", "--sound-system portaudio"})
        EXPECT_TRUE(err.contains(QString::fromUtf8(part))) << part << " in " << err.toStdString();
}

class Program : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(Program, PrintsAndEndsWithTheRightCode) {
    const ProgramCase& c = GetParam();
    QProcess program;
    // The program inherits the environment unchanged. The cases must therefore end by themselves,
    // by printing or by refusing, because a window left open would run into the time limit below.
    program.start(QStringLiteral(SCOPE_PROGRAM_PATH), c.options);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), c.exitCode);
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(out.contains(QString::fromUtf8(c.stdoutMentions))) << out.toStdString();
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.stderrMentions))) << err.toStdString();
}

// Answers go to standard output with code 0, refusals to standard error with code 2. The BadRate
// case also passes --start, which must not keep the program from ending. SCOPE_VERSION is a string
// literal joined at compile time, so the printed version is compared with the one this build was
// given.
INSTANTIATE_TEST_SUITE_P(
    Table, Program,
    ::testing::Values(ProgramCase{"Version", {"--version"}, 0, "oscilloscope " SCOPE_VERSION, ""},
                      ProgramCase{"Help", {"--help"}, 0, "--sweep <PAIRS>", ""},
                      ProgramCase{"BadRate", {"--rate", "fast", "--start"}, 2, "", "--rate: \"fast\""},
                      ProgramCase{"RateTooLarge", {"--rate", "99999999999"}, 2, "", "larger than 2147483647"},
                      ProgramCase{"BadSoundSystem", {"--sound-system", "oss"}, 2, "", "oss"},
                      ProgramCase{"UnknownOption", {"--bogus"}, 2, "", "bogus"}));

} // namespace
