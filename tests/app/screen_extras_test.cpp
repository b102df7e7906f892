/*
 * Drives the grid, cursors, hold and calibration of the screen through the whole program, with a
 * fake sound library in place of a sound card. The fixture builds an Oscilloscope over cleared
 * settings, and play() feeds it a numbered signal whose position it keeps in a running count. A
 * test can therefore work out which pair belongs under a cursor and compare it with the readout.
 * Tests switch extras by their actions, shortcuts, dialog or command line, then check the
 * overlay's texts, the readout and the painted picture. Calling open() again stands for a new run
 * of the program over the same settings.
 */
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "analysis_view/analysis_window.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/oscilloscope.h"
#include "app/screen_extras.h"
#include "app/start_options.h"
#include "engine/signal_engine.h"
#include "fake_sound_library.h"
#include "panel/control_panel.h"
#include "screen/scope_screen.h"
#include "screen/screen_overlay.h"
#include "support/wait_until.h"

namespace scope {
namespace {

using Cursor = ScreenOverlay::Cursor;

// Pair i of a test signal: on the left a sine of 37 pairs a period at a quarter of full scale, on
// the right the low 15 bits of i, so that a pair read off the screen tells where it came from.
std::int16_t leftAt(std::int64_t i) {
    return static_cast<std::int16_t>(
        std::lround(8192 * std::sin(2 * std::numbers::pi * static_cast<double>(i) / 37)));
}
std::int16_t rightAt(std::int64_t i) {
    // The mask keeps the value from going negative. It repeats after 32768 pairs (pair 33000 gives
    // 232), so it is unique within a sweep of 444 pairs but not within a recording of 44100.
    return static_cast<std::int16_t>(i & 0x7FFF);
}

// Each test gets a fixture of its own, so the signal starts again at pair 0. The library and the
// folder are declared before the oscilloscope that uses them and so outlive it.
class ScreenExtrasTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().remove(QStringLiteral("screen"));
        ASSERT_TRUE(folder.isValid());
        open();
    }
    void TearDown() override {
        oscilloscope.reset();
        // The choices remembered here must not reach the next test.
        QSettings().remove(QStringLiteral("screen"));
    }
    void open() {
        // The old window goes before the new one is built, so that two never share the sound
        // library and the settings, and the new one reads what the old one left.
        oscilloscope.reset();
        oscilloscope = std::make_unique<Oscilloscope>(library, folder.path() + QLatin1Char('/'));
        // Replaced before startUp(), so that a message given while starting cannot open a box and
        // stop the test.
        oscilloscope->showMessage = [](const QString&, const QString&) {};
        oscilloscope->startUp();
        QCoreApplication::processEvents();
    }
    ScreenExtras& extras() const { return *oscilloscope->screenExtras(); }
    ScreenOverlay& overlay() const { return *extras().overlay(); }
    ScopeScreen& screen() const { return *oscilloscope->scopeScreen(); }
    template <typename T = QAbstractButton> T* control(const char* name) const {
        // Finds a control by its object name; the result is null when no child has both that name
        // and the type T.
        return oscilloscope->controlPanel()->findChild<T*>(QString::fromLatin1(name));
    }
    void click(const char* name) {
        control(name)->click();
        // The session may still be busy with the library after a click on start or stop. Waiting
        // here lets a play() that follows find it ready.
        ASSERT_TRUE(test::waitUntil([this] { return oscilloscope->captureSession()->isLibraryIdle(); }));
        QCoreApplication::processEvents();
    }
    void setSweep(int pairs) {
        auto* length = control<QLineEdit>("lengthEdit");
        length->setText(QString::number(pairs));
        // setText() alone does not count as finished editing; the Return key does, and the new
        // length is taken then.
        QTest::keyClick(length, Qt::Key_Return);
    }
    // The next `pairs` pairs of the test signal, in blocks of `block` pairs, through the fake
    // sound card; each has reached the engine and the extras when this returns.
    void play(std::int64_t pairs, std::int64_t block = 1000) {
        for (std::int64_t done = 0; done < pairs; done += block) {
            std::vector<std::int16_t> values;
            // The last block is cut to what is left: play(666, 97) sends six blocks of 97 pairs
            // and one of 84. The signal goes on from the previous call, as played moves only after
            // a block is built.
            for (std::int64_t i = played; i < played + std::min(block, pairs - done); ++i) {
                values.push_back(leftAt(i));
                values.push_back(rightAt(i));
            }
            played += static_cast<std::int64_t>(values.size() / 2);
            ASSERT_TRUE(library.deliver(values.data(), values.size() * sizeof(std::int16_t)));
            oscilloscope->captureSession()->deliverPending();
        }
    }
    QImage shown() {
        QCoreApplication::processEvents();
        // Images of different formats never compare equal, so the grab is brought to one fixed
        // format before it is compared.
        return screen().grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    FakeSoundLibrary library;
    QTemporaryDir folder;
    std::unique_ptr<Oscilloscope> oscilloscope;
    std::int64_t played = 0;
};

TEST_F(ScreenExtrasTest, EachIsInTheExtrasMenuWithItsShortcutAndOffAtFirst) {
    const struct {
        QAction* action;
        const char* text;
        QKeySequence shortcut;
    } entries[] = {
        {extras().gridAction(), "Сетка", QKeySequence(Qt::CTRL | Qt::Key_G)},
        {extras().cursorsAction(), "Курсоры", QKeySequence(Qt::CTRL | Qt::Key_K)},
        {extras().holdAction(), "Стоп-кадр", QKeySequence(Qt::CTRL | Qt::Key_H)},
        {extras().calibrationAction(), "Калибровка…", QKeySequence(Qt::CTRL | Qt::Key_L)},
    };
    // The entries are compared by visible text and key as well as by action, so a renamed entry or
    // a changed shortcut has to be changed here too.
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.action->text().toStdString(), entry.text);
        EXPECT_EQ(entry.action->shortcut(), entry.shortcut) << entry.text;
        EXPECT_TRUE(oscilloscope->extrasMenu()->actions().contains(entry.action)) << entry.text;
        EXPECT_FALSE(entry.action->isChecked()) << entry.text;
    }
    // With nothing on, the screen paints exactly its surface.
    EXPECT_EQ(screen().overlay(), nullptr);
    EXPECT_EQ(shown(), screen().surface());
}

TEST_F(ScreenExtrasTest, TheShortcutsSwitchTheDivisionsAndTheCursors) {
    oscilloscope->window()->activateWindow();
    // Qt gives a window's shortcuts their keys only while that window is active, and activation
    // may come later than the request.
    ASSERT_TRUE(test::waitUntil([this] { return oscilloscope->window()->isActiveWindow(); }));
    QTest::keyClick(oscilloscope->window(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(extras().gridAction()->isChecked());
    EXPECT_EQ(screen().overlay(), &overlay());
    QTest::keyClick(oscilloscope->window(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(overlay().cursorsShown());
    QTest::keyClick(oscilloscope->window(), Qt::Key_G, Qt::ControlModifier);
    QTest::keyClick(oscilloscope->window(), Qt::Key_K, Qt::ControlModifier);
    // The overlay leaves the screen only when the last extra goes off; one extra still on would
    // keep it there.
    EXPECT_FALSE(overlay().shown());
    EXPECT_EQ(screen().overlay(), nullptr);
}

TEST_F(ScreenExtrasTest, TheChoicesAndTheCalibrationAreRememberedBetweenRuns) {
    extras().gridAction()->setChecked(true);
    extras().cursorsAction()->setChecked(true);
    overlay().setPixel(Cursor::Time2, 400);
    extras().setVoltsPerFullScale(ScreenExtras::Channel::Right, 2.5);
    extras().holdAction()->setChecked(true);
    // The place is compared as the overlay's own position value, taken before the window closes,
    // not as a pixel column.
    const double place = overlay().position(Cursor::Time2);

    open();
    EXPECT_TRUE(extras().gridAction()->isChecked());
    EXPECT_TRUE(extras().cursorsAction()->isChecked());
    // The hold was on when the first window closed, but it is not among the remembered choices.
    EXPECT_FALSE(extras().holdAction()->isChecked());
    EXPECT_DOUBLE_EQ(overlay().position(Cursor::Time2), place);
    EXPECT_FALSE(extras().voltsPerFullScale(ScreenExtras::Channel::Left));
    EXPECT_EQ(extras().voltsPerFullScale(ScreenExtras::Channel::Right), 2.5);
    // The specified controls still start as they always do.
    EXPECT_EQ(control<QLineEdit>("lengthEdit")->text(), QStringLiteral("44100"));

    // The second round checks that taking a choice back is remembered too: an emptied calibration
    // must not return as the old 2.5.
    extras().gridAction()->setChecked(false);
    extras().setVoltsPerFullScale(ScreenExtras::Channel::Right, std::nullopt);
    open();
    EXPECT_FALSE(extras().gridAction()->isChecked());
    EXPECT_FALSE(extras().voltsPerFullScale(ScreenExtras::Channel::Right));
}

TEST_F(ScreenExtrasTest, LiveTheLabelsGiveTheTimeAndLevelPerDivisionAndTheCursorsReadTheSweep) {
    extras().gridAction()->setChecked(true);
    extras().cursorsAction()->setChecked(true);
    click("startButton");
    setSweep(444);
    click("leftCheck");
    // The width has ten divisions: 444 pairs at 44100 a second last 10.07 ms, which gives 1.007 ms
    // each, shown as 1,01. The height has eight for the range from minus to plus full scale, so
    // each is 25 %.
    EXPECT_EQ(overlay().timeText(), QStringLiteral("1,01 мс/дел"));
    EXPECT_EQ(overlay().levelText(), QStringLiteral("25 %/дел"));
    EXPECT_TRUE(overlay().spanText().isEmpty());

    // One sweep and a half, in blocks that do not fit the sweeps.
    play(666, 97);
    const int width = screen().pictureWidth();
    overlay().setPixel(Cursor::Time1, 100);
    overlay().setPixel(Cursor::Time2, width - 1);
    // Kept as a reference on purpose: it follows the cursors, and the level checks at the end read
    // through it after the level cursors have moved.
    const auto& readout = extras().readout();
    // A column stands for the nearest pair of the sweep. Were the picture 600 columns wide, column
    // 100 would be pair 74 and the last column pair 443.
    const std::int64_t p1 = std::llround(100.0 * 444 / width);
    const std::int64_t p2 = std::llround((width - 1.0) * 444 / width);
    EXPECT_EQ(readout.pairs[0], p1);
    EXPECT_EQ(readout.pairs[1], p2);
    EXPECT_DOUBLE_EQ(readout.seconds[1] - readout.seconds[0], static_cast<double>(p2 - p1) / 44100);
    // The second sweep has drawn 222 pairs: t1 reads it, t2 reads the first sweep, which ended there.
    ASSERT_TRUE(readout.values[0]);
    ASSERT_TRUE(readout.values[1]);
    EXPECT_EQ(readout.values[0]->right, rightAt(444 + p1));
    EXPECT_EQ(readout.values[0]->left, leftAt(444 + p1));
    EXPECT_EQ(readout.values[1]->right, rightAt(p2));
    const QStringList lines = overlay().readout();
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Δt = "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Л: "))) << lines[2].toStdString();

    // The level cursors read the screen's rows: the top is full scale, the middle 0.
    overlay().setPixel(Cursor::Level1, 0);
    overlay().setPixel(Cursor::Level2, screen().pictureHeight() / 2);
    EXPECT_DOUBLE_EQ(readout.levels[0], 32767);
    // One row covers 65536 / height sample units, so the middle row may miss 0 by up to that much.
    EXPECT_NEAR(readout.levels[1], 0, 65536.0 / screen().pictureHeight());
}

TEST_F(ScreenExtrasTest, InAReviewTheLabelsFollowItsSpanAndTheCursorsReadTheRecording) {
    extras().gridAction()->setChecked(true);
    extras().cursorsAction()->setChecked(true);
    click("startButton");
    click("recordStartRadio");
    // Exactly one second is recorded from pair 0 of the signal, so an index into the recording is
    // also the index that leftAt() takes.
    play(44100);
    click("recordStopRadio");
    click("leftCheck");
    click("allButton");
    // The review is drawn in steps by a timer; its labels and readings are checked only when the
    // timer has stopped.
    ASSERT_TRUE(test::waitUntil([this] { return !oscilloscope->reviewTimer()->isActive(); }));
    QCoreApplication::processEvents();
    const std::int32_t start = oscilloscope->engine()->reviewStart();
    const std::int32_t length = oscilloscope->engine()->reviewLength();
    ASSERT_EQ(start, 0);
    ASSERT_EQ(length, 44100);
    EXPECT_EQ(overlay().timeText(), QStringLiteral("0,1 с/дел"));
    // The gain bar starts at a gain of 1, which draws the review at the live scale.
    EXPECT_EQ(overlay().levelText(), QStringLiteral("25 %/дел"));
    // The span ends at the last pair, not after it: 44099 / 44100 = 0,999977 s.
    EXPECT_EQ(overlay().spanText(), QStringLiteral("0,000000 … 0,999977 с"));

    overlay().setPixel(Cursor::Time1, 10);
    const auto& readout = extras().readout();
    EXPECT_TRUE(readout.review);
    const std::int64_t index = std::llround(10.0 * length / screen().pictureWidth());
    EXPECT_EQ(readout.pairs[0], index);
    ASSERT_TRUE(readout.values[0]);
    EXPECT_EQ(readout.values[0]->right, oscilloscope->engine()->heldRight(static_cast<std::int32_t>(index)));
    EXPECT_EQ(readout.values[0]->left, leftAt(index));
}

TEST_F(ScreenExtrasTest, AHoldWaitsForTheSweepToEndThenKeepsItWhileCaptureGoesOn) {
    extras().cursorsAction()->setChecked(true);
    click("startButton");
    setSweep(444);
    click("leftCheck");
    play(300);
    extras().holdAction()->setChecked(true);
    EXPECT_FALSE(screen().held());
    // The sweep ends: the picture of the whole sweep is held.
    play(200, 50);
    ASSERT_TRUE(screen().held());
    const QImage held = shown();
    play(5000);
    // The overlay's own refresh (five times a second) changes nothing on a held picture: its
    // readout was read from the held sweep when the hold took it.
    extras().refresh();
    EXPECT_EQ(shown(), held);
    EXPECT_TRUE(oscilloscope->captureSession()->isRunning());
    // The cursors read the held sweep: pairs 0 to 443.
    overlay().setPixel(Cursor::Time1, 0);
    ASSERT_TRUE(extras().readout().values[0]);
    // The right channel carries the pair number, so 0 proves that the first sweep was held; a
    // later one would start at 444 or more.
    EXPECT_EQ(extras().readout().values[0]->right, rightAt(0));

    extras().holdAction()->setChecked(false);
    EXPECT_FALSE(screen().held());
    extras().cursorsAction()->setChecked(false);
    // With the hold and the cursors both off, nothing is painted over the surface any more.
    EXPECT_EQ(shown(), screen().surface());
}

TEST_F(ScreenExtrasTest, ACalibratedChannelReadsInVoltsOnTheDivisionsTheCursorsAndTheAnalysis) {
    extras().gridAction()->setChecked(true);
    extras().cursorsAction()->setChecked(true);
    click("startButton");
    setSweep(444);
    click("leftCheck");
    play(1000);
    // The left sine rises to a quarter of full scale: told that it is 1 V peak to peak, the
    // channel takes 2 V at full scale.
    const auto volts = extras().calibrateFromScreen(ScreenExtras::Channel::Left, KnownLevel::PeakToPeak, 1.0);
    ASSERT_TRUE(volts);
    // A tolerance is needed because 37 pairs a period miss the very crest: the highest sample is
    // 8185, not 8192.
    EXPECT_NEAR(*volts, 2.0, 0.01);
    EXPECT_EQ(extras().voltsPerFullScale(ScreenExtras::Channel::Left), volts);
    // A quarter of 2 V is 0.5 V a division. The right channel has no calibration yet and stays in
    // percent, which is why the label splits in two.
    EXPECT_TRUE(overlay().levelText().startsWith(QStringLiteral("Л 0,5 В/дел · П 25 %/дел")))
        << overlay().levelText().toStdString();
    bool voltsRead = false;
    for (const QString& line : overlay().readout())
        voltsRead =
            voltsRead || (line.startsWith(QStringLiteral("Л: ")) && line.contains(QStringLiteral(" В")));
    EXPECT_TRUE(voltsRead) << overlay().readout().join(u'\n').toStdString();

    // The dialog: typed volts for the right channel, and the left one found again from the screen.
    extras().calibrationAction()->trigger();
    auto* dialog = oscilloscope->window()->findChild<QDialog*>(QStringLiteral("calibrationDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("rightVoltsEdit"))->setText(QStringLiteral("0,5"));
    // Entry 1 takes the known volts as RMS. Read as peak to peak, the same 2 V would give 4 V at
    // full scale instead of 11.31.
    dialog->findChild<QComboBox*>(QStringLiteral("knownKindCombo"))->setCurrentIndex(1);
    dialog->findChild<QLineEdit*>(QStringLiteral("knownVoltsEdit"))->setText(QStringLiteral("2"));
    dialog->findChild<QPushButton*>(QStringLiteral("findButton"))->click();
    // 8192 / sqrt 2 sample units RMS read 2 V: 8 sqrt 2 V at full scale.
    EXPECT_NEAR(
        dialog->findChild<QLineEdit*>(QStringLiteral("leftVoltsEdit"))->text().replace(u',', u'.').toDouble(),
        8 * std::numbers::sqrt2, 0.01);
    dialog->accept();
    // After accept() the extras hold both fields, the found value and the typed one, and the label
    // follows: 11.31 / 4 = 2,83 and 0.5 / 4 = 0,125.
    EXPECT_NEAR(*extras().voltsPerFullScale(ScreenExtras::Channel::Left), 8 * std::numbers::sqrt2, 0.01);
    EXPECT_EQ(extras().voltsPerFullScale(ScreenExtras::Channel::Right), 0.5);
    EXPECT_EQ(overlay().levelText(), QStringLiteral("Л 2,83 В/дел · П 0,125 В/дел"));
}

TEST_F(ScreenExtrasTest, ThePressesNotOnACursorStillPickASpan) {
    extras().cursorsAction()->setChecked(true);
    const int x = overlay().pixel(Cursor::Time1);
    // One column beside the cursor is still close enough to take it. The cursor then goes to the
    // mouse's own column, x + 40, without keeping that offset of one.
    QTest::mousePress(&screen(), Qt::LeftButton, {}, QPoint(x + 1, 5));
    QTest::mouseMove(&screen(), QPoint(x + 40, 5));
    QTest::mouseRelease(&screen(), Qt::LeftButton, {}, QPoint(x + 40, 5));
    EXPECT_EQ(overlay().pixel(Cursor::Time1), x + 40);
    EXPECT_FALSE(oscilloscope->reviewTimer()->isActive());
    // A press that picks a span marks its column in the surface, so an unchanged background here
    // shows that the cursor alone took the drag.
    EXPECT_EQ(screen().surface().pixel(x + 1, 0), ScopeScreen::BackgroundColour);

    // Far from the cursors: the marker and the review, as ever.
    QTest::mousePress(&screen(), Qt::LeftButton, {}, QPoint(5, 20));
    EXPECT_EQ(screen().surface().pixel(5, 0), qRgb(255, 0, 0));
    QTest::mouseRelease(&screen(), Qt::LeftButton, {}, QPoint(5, 20));
    // The review starts with the release, after the press has drawn the red marker.
    EXPECT_TRUE(oscilloscope->reviewTimer()->isActive());
}

TEST_F(ScreenExtrasTest, TheCommandLineSwitchesEachOn) {
    // Covers both ways to give a value, as the next argument or after an equals sign, and both
    // decimal signs, comma and point.
    const CommandLine line = parseCommandLine({QStringLiteral("oscilloscope"), QStringLiteral("--grid"),
                                               QStringLiteral("--cursors"), QStringLiteral("--left-volts"),
                                               QStringLiteral("2,5"), QStringLiteral("--right-volts=0.1")});
    ASSERT_EQ(line.action, CommandLine::Action::Run) << line.text.toStdString();
    ASSERT_FALSE(applyStartOptions(*oscilloscope, line.options));
    EXPECT_TRUE(extras().gridAction()->isChecked());
    EXPECT_TRUE(extras().cursorsAction()->isChecked());
    EXPECT_EQ(extras().voltsPerFullScale(ScreenExtras::Channel::Left), 2.5);
    EXPECT_EQ(extras().voltsPerFullScale(ScreenExtras::Channel::Right), 0.1);
    EXPECT_TRUE(parseCommandLine({QStringLiteral("oscilloscope"), QStringLiteral("--hold")}).options.hold);
    // Zero and negative volts are refused like text that is no number. The case "nan" matters by
    // itself: it can be read as a number, and a plain test for <= 0 would let it through.
    for (const char* bad : {"0", "-1", "x", "nan"}) {
        const CommandLine refused = parseCommandLine(
            {QStringLiteral("oscilloscope"), QStringLiteral("--left-volts"), QString::fromLatin1(bad)});
        EXPECT_EQ(refused.action, CommandLine::Action::Refuse) << bad;
    }
}

} // namespace
} // namespace scope
