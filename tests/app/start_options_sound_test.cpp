/*
 * Checks the command-line options in two ways: by running the built program and reading what it
 * prints, and by parsing options in the test itself and applying them to an oscilloscope over
 * PortAudio. The second way depends on the sound server's default source, which is set through
 * pactl before the library is made and changed again at the end. Messages the oscilloscope would
 * show are gathered and reported as failures once it is gone.
 */
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/command_line.h"
#include "app/oscilloscope.h"
#include "app/start_options.h"
#include "capture/portaudio_sound_library.h"
#include "panel/control_panel.h"
#include "support/wait_until.h"

// The command-line options against a real sound input: the private PulseAudio daemon of the
// `pulse` test fixture, whose null sinks' monitors are recording inputs.

namespace {

TEST(ListInputsOption, PrintsEveryInputWithItsIndexAndEnds) {
    QProcess program;
    program.start(QStringLiteral(SCOPE_PROGRAM_PATH), {QStringLiteral("--list-inputs")});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromLocal8Bit(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty()) << "the test sound server offers inputs, but none was printed";
    // An index, a tab and a name that is not empty. Line i must carry index i, so the third line
    // has to begin with 2 and a gap or a repeated index fails.
    const QRegularExpression line(QStringLiteral("^(\\d+)\\t(.+)$"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = line.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(match.captured(1).toInt(), i) << lines[i].toStdString();
    }
}

// The line `--start --rate 192000 --sweep 444` captures the default input, the monitor of the
// 192 kHz null sink, at that rate: the processed-rate label reaches it.
TEST(StartOption, CapturesAtTheRateGiven) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-default-source"),
                                                          QStringLiteral("scope_192000.monitor")}),
              0)
        << "the pulse test fixture is not running";
    const scope::CommandLine line = scope::parseCommandLine(
        {QStringLiteral("oscilloscope"), QStringLiteral("--start"), QStringLiteral("--rate"),
         QStringLiteral("192000"), QStringLiteral("--sweep"), QStringLiteral("444")});
    ASSERT_EQ(line.action, scope::CommandLine::Action::Run);

    scope::PortAudioSoundLibrary library;
    QTemporaryDir folder;
    // Declared outside the block because the callback below holds a reference to it: the
    // oscilloscope goes first, and the messages can still be read afterwards.
    std::vector<QString> messages;
    {
        scope::Oscilloscope oscilloscope(library, folder.path());
        // Set before startUp(), so that messages from starting up are gathered too.
        oscilloscope.showMessage = [&](const QString& title, const QString& text) {
            messages.push_back(title + QStringLiteral(": ") + text);
        };
        oscilloscope.startUp();
        ASSERT_EQ(scope::applyStartOptions(oscilloscope, line.options), std::nullopt);
        auto* label = oscilloscope.controlPanel()->findChild<QLabel*>(QStringLiteral("processedRateLabel"));
        ASSERT_NE(label, nullptr);

        // The label is polled, so the highest reading is kept and a later, lower one cannot undo
        // it. The result of the wait is not used: after a timeout the check below fails and prints
        // the best value seen.
        int best = 0;
        scope::test::waitUntil(
            [&] {
                best = std::max(best, label->text().toInt());
                return best >= 180000;
            },
            std::chrono::seconds(15));
        EXPECT_GE(best, 180000) << "the label showed at most " << best;
        // At most 5 % over the nominal rate: 192000 + 9600 = 201600.
        EXPECT_LE(best, 192000 + 192000 / 20);
    }
    for (const QString& message : messages)
        ADD_FAILURE() << message.toStdString();
    // The fixture's own default source again, for the tests that come after.
    QProcess::execute(QStringLiteral("pactl"),
                      {QStringLiteral("set-default-source"), QStringLiteral("scope_44100.monitor")});
}

} // namespace
