/*
 * Follows the generator from command-line text to playback: first the parse result alone, then the
 * built program's exit code and error output, then the main window over a fake sound library. The
 * window tests hand the options from parseCommandLine to applyStartOptions and read the outcome
 * from the generator window, the library's recorded calls and the collected message titles.
 * Playback and messages may come after applyStartOptions has returned, so those tests wait before
 * they assert.
 */
#include <QAction>
#include <QMenu>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/generator_extras.h"
#include "app/main_window.h"
#include "app/oscilloscope.h"
#include "app/start_options.h"
#include "fake_sound_library.h"
#include "generator/generator_line.h"
#include "generator_view/generator_window.h"
#include "support/wait_until.h"

namespace scope {
namespace {

using Action = CommandLine::Action;

// Puts a program name in front because parseCommandLine takes the whole argument list, while the
// cases here hold only the options.
CommandLine parse(const QStringList& options) {
    return parseCommandLine(QStringList{QStringLiteral("oscilloscope")} + options);
}

TEST(GeneratorCommandLine, GoodOptionsGiveTheirSettingsAndBadLinesAreRefusedSayingWhy) {
    struct Case {
        QStringList options;
        bool refused;
        // For a refusal, what the message names.
        const char* mentions;
    };
    // The two good lines cover both spellings, "--generate X" and "--generate=X", and the second
    // defines right from left before left itself is given. Values that miss a limit are refused,
    // not clamped or rounded: 96000.001 is just over 96000, and duty=33.33 has two decimals where
    // one is kept.
    const Case cases[] = {
        {{"--generate", "left=sine:1000:-6,right=square:450:-12"}, false, ""},
        {{"--generate=right=left:phase=90,left=sweep:20:20000:10:once", "--output", "Line out",
          "--generator"},
         false,
         ""},
        {{"--generate", "left=sine:1000:-6,right=square:450:-12:duty=125"}, true, "duty=125"},
        {{"--generate", "left=sine"}, true, "sine"},
        {{"--generate", "centre=sine:1000"}, true, "centre=sine:1000"},
        {{"--generate", "left=saw:100"}, true, "saw"},
        {{"--generate", "left=sine:1000:+6"}, true, "+6"},
        {{"--generate", "left=sine:96000.001"},
         true,
         "\"96000.001\" is out of range: it lies from 0.01 to 96000"},
        {{"--generate", "left=sine:1234567890"}, true, "\"1234567890\" is out of range"},
        {{"--generate", "left=sine:1000:-130"}, true, "\"-130\" is out of range: it lies from -120 to 0"},
        {{"--generate", "left=square:100:-6:duty=33.33"},
         true,
         "\"duty=33.33\" has more decimals than the generator keeps: at most 1"},
        {{"--generate", "left=sine:1000,"}, true, "has an empty part"},
        {{"--generate", ""}, true, "empty"},
        {{"--output", ""}, true, "--output"},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.options);
        const std::string joined = c.options.join(QLatin1Char(' ')).toStdString();
        if (c.refused) {
            ASSERT_EQ(line.action, Action::Refuse) << joined;
            // A refusal opens with an option's name, so the user sees which option is meant.
            EXPECT_TRUE(line.text.startsWith(QStringLiteral("--"))) << line.text.toStdString();
            EXPECT_TRUE(line.text.contains(QString::fromUtf8(c.mentions))) << line.text.toStdString();
            continue;
        }
        ASSERT_EQ(line.action, Action::Run) << joined << ": " << line.text.toStdString();
        // indexOf finds only the two-word spelling. For the joined one it gives -1, and mid(11)
        // cuts the 11 characters of "--generate=", which leaves
        // "right=left:phase=90,left=sweep:20:20000:10:once". A joined --generate must therefore be
        // the first option of its case.
        const int at = static_cast<int>(c.options.indexOf(QStringLiteral("--generate")));
        const QString text = at >= 0 ? c.options.at(at + 1) : c.options.at(0).mid(11);
        // The expected settings come from parseGeneratorLine itself, so this shows that the
        // command line hands its text over intact, not that the grammar is read correctly.
        EXPECT_EQ(line.options.generate, parseGeneratorLine(text.toStdString()).settings) << joined;
        EXPECT_EQ(line.options.generator, c.options.contains(QStringLiteral("--generator"))) << joined;
        // Only the presence of an output is compared, not its name. contains() matches whole
        // words, so a good case written as "--output=X" would need another check here.
        EXPECT_EQ(line.options.output.has_value(), c.options.contains(QStringLiteral("--output"))) << joined;
    }
}

TEST(GeneratorCommandLine, TheHelpSaysTheGrammar) {
    const CommandLine line = parse({"--help"});
    for (const char* part : {"--generator", "--generate <SIGNALS>", "--output <NAME>", "left=sine:1000:-6",
                             "sweep:FROM_HZ:TO_HZ:SECONDS", ":duty=PERCENT%", ":phase=DEGREES"})
        EXPECT_TRUE(line.text.contains(QString::fromUtf8(part))) << part;
}

TEST(GeneratorProgram, ABadLineEndsTheProgramWithCode2AndAMessage) {
    QProcess program;
    // Starts the real executable, since an exit code and a standard error stream exist only for a
    // separate process.
    program.start(QStringLiteral(SCOPE_PROGRAM_PATH),
                  {QStringLiteral("--generate"), QStringLiteral("left=sine:1000:-6,right=square:450:loud")});
    // Gives the program 20 seconds; the wait also fails if it could not be started.
    ASSERT_TRUE(program.waitForFinished(20000));
    // Checked before the exit code, which has no meaning after a crash.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 2);
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("--generate: \"loud\" is not a number"))) << err.toStdString();
}

// The generator in the real main window, over the scripted sound library.
class GeneratorInWindow : public ::testing::Test {
protected:
    // The device names and the message handler are set before startUp, so they already hold for
    // whatever it lists or reports.
    void SetUp() override {
        library.inputNames = {"Line In"};
        library.outputNames = {"Speakers", "Line out"};
        oscilloscope = std::make_unique<Oscilloscope>(library, QStringLiteral("/nonexistent/"));
        oscilloscope->showMessage = [this](const QString& title, const QString&) { titles.push_back(title); };
        oscilloscope->startUp();
    }
    // Destroys the window while titles still exists. Members die in reverse order, so titles would
    // otherwise go before oscilloscope, whose message handler writes to it.
    void TearDown() override { oscilloscope.reset(); }

    FakeSoundLibrary library;
    std::unique_ptr<Oscilloscope> oscilloscope;
    std::vector<QString> titles;
};

TEST_F(GeneratorInWindow, CtrlTInTheExtrasMenuShowsAndHidesTheGeneratorWindow) {
    GeneratorExtras& extras = *oscilloscope->generatorExtras();
    QAction* action = extras.generatorAction();
    EXPECT_EQ(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    EXPECT_EQ(action->text(), QStringLiteral("Генератор"));
    const auto menu = oscilloscope->window()->findChild<QMenu*>(QStringLiteral("extrasMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().contains(action));
    EXPECT_FALSE(extras.generatorWindow()->isVisible());
    action->trigger();
    EXPECT_TRUE(extras.generatorWindow()->isVisible());
    EXPECT_EQ(extras.generatorWindow()->windowTitle(), QStringLiteral("Генератор"));
    // Closes the window directly, not through the action, and the check mark must still clear. If
    // it stayed set, the next Ctrl+T would only uncheck the action instead of showing the window.
    extras.generatorWindow()->close();
    EXPECT_FALSE(action->isChecked());
}

TEST_F(GeneratorInWindow, TheCommandLinesSignalsPlaysOnTheNamedOutput) {
    const CommandLine line = parse(
        {"--generate", "left=sine:1000:-6,right=square:450:-12", "--output", "Line out", "--generator"});
    ASSERT_EQ(line.action, Action::Run);
    ASSERT_EQ(applyStartOptions(*oscilloscope, line.options), std::nullopt);
    GeneratorWindow& window = *oscilloscope->generatorExtras()->generatorWindow();
    ASSERT_TRUE(test::waitUntil([&] { return library.isPlaying(); }));
    EXPECT_TRUE(window.isVisible());
    // The index into outputNames from SetUp: "Speakers" is 0 and "Line out" is 1.
    EXPECT_EQ(library.selectedOutput(), 1);
    EXPECT_EQ(window.settings(), *line.options.generate);
    // Without a capture, the generator's own rate, 48000 Hz until another is chosen.
    const auto start =
        std::find_if(library.calls.begin(), library.calls.end(),
                     [](const FakeSoundLibrary::Call& call) { return call.name == "startPlayback"; });
    // Must stop the test on failure, because the next check dereferences start.
    ASSERT_NE(start, library.calls.end());
    EXPECT_EQ(start->args, std::vector<std::int64_t>{48000});
    EXPECT_TRUE(titles.empty());
}

TEST_F(GeneratorInWindow, AnOutputNotInTheListIsToldAndNothingPlays) {
    const CommandLine line = parse({"--generate", "left=sine:1000", "--output", "Headphones"});
    ASSERT_EQ(line.action, Action::Run);
    // An unknown output is not reported through the return value, which is empty here as for a
    // good line; it arrives through showMessage.
    ASSERT_EQ(applyStartOptions(*oscilloscope, line.options), std::nullopt);
    // Waiting for the message first means the checks below look at the state after the output was
    // turned down, not before it was tried.
    ASSERT_TRUE(test::waitUntil([&] { return !titles.empty(); }));
    EXPECT_FALSE(oscilloscope->generatorExtras()->generatorWindow()->isPlaying());
    EXPECT_EQ(library.count("startPlayback"), 0U);
}

} // namespace
} // namespace scope
