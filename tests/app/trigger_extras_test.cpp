/*
 * Drives the trigger choices, level marker, cursors, hold and command-line options on a whole
 * oscilloscope fed by a fake sound library. play() delivers numbered pairs block by block through
 * the capture session, and the tests then look at the engine's state, the overlay's values and
 * pictures grabbed from the screen. The pair counter runs on through stops and starts, so the
 * place of each rise can be worked out from what was played before. Choices persist in QSettings:
 * the fixture clears them around each test, while open() alone keeps them.
 */
#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/oscilloscope.h"
#include "app/screen_extras.h"
#include "app/start_options.h"
#include "app/trigger_extras.h"
#include "engine/signal_engine.h"
#include "fake_sound_library.h"
#include "panel/control_panel.h"
#include "panel/track_bar.h"
#include "screen/scope_screen.h"
#include "screen/screen_overlay.h"
#include "support/wait_until.h"

namespace scope {
namespace {

// Pair i of a test signal: a square wave of 40 pairs on the left (low, then high), so that it
// rises through 0 at pairs 20, 60, 100, ...; the low 15 bits of i on the right.
std::int16_t leftAt(std::int64_t i) {
    return static_cast<std::int16_t>(i % 40 < 20 ? -8000 : 8000);
}
std::int16_t rightAt(std::int64_t i) {
    // The mask keeps the value within 0 to 32767, so for the first 32768 pairs the right sample is
    // the pair's own number: a reading of 463 means pair 463.
    return static_cast<std::int16_t>(i & 0x7FFF);
}

class TriggerExtrasTest : public ::testing::Test {
protected:
    // The settings are cleared before the window is opened, because a new window takes up the
    // remembered choices and the tests count on the defaults.
    void SetUp() override {
        forget();
        ASSERT_TRUE(folder.isValid());
        open();
    }
    // The window goes first, so that whatever it stored up to its end is cleared as well.
    void TearDown() override {
        oscilloscope.reset();
        forget();
    }
    static void forget() {
        QSettings().remove(QStringLiteral("trigger"));
        QSettings().remove(QStringLiteral("screen"));
    }
    // Stands for a new run of the program when called again: the old oscilloscope is destroyed
    // before the next one is built over the same library, and the settings stay as they were.
    // Messages are discarded from before startUp() on.
    void open() {
        oscilloscope.reset();
        oscilloscope = std::make_unique<Oscilloscope>(library, folder.path() + QLatin1Char('/'));
        oscilloscope->showMessage = [](const QString&, const QString&) {};
        oscilloscope->startUp();
        QCoreApplication::processEvents();
    }
    TriggerExtras& trigger() const { return *oscilloscope->triggerExtras(); }
    ScreenExtras& extras() const { return *oscilloscope->screenExtras(); }
    ScopeScreen& screen() const { return *oscilloscope->scopeScreen(); }
    SignalEngine& engine() const { return *oscilloscope->engine(); }
    template <typename T = QAbstractButton> T* control(const char* name) const {
        return oscilloscope->controlPanel()->findChild<T*>(QString::fromLatin1(name));
    }
    // The named control must exist, since the pointer is not checked. A click may leave the
    // library with work to do, so this waits until it is idle and then handles the events queued
    // meanwhile. A failed wait ends only this helper, not the test that called it.
    void click(const char* name) {
        control(name)->click();
        ASSERT_TRUE(test::waitUntil([this] { return oscilloscope->captureSession()->isLibraryIdle(); }));
        QCoreApplication::processEvents();
    }
    // Setting the text alone does not count as the user's entry in Qt; the Return key is what
    // submits it.
    void setSweep(int pairs) {
        auto* length = control<QLineEdit>("lengthEdit");
        length->setText(QString::number(pairs));
        QTest::keyClick(length, Qt::Key_Return);
    }
    // Moves the sync level bar as a drag would, which reports the position.
    void setLevelBar(int position) {
        oscilloscope->syncLevelBar()->setSliderPosition(position);
        oscilloscope->syncLevelBar()->triggerAction(QAbstractSlider::SliderMove);
    }
    // Continues the signal from the pair where the last call ended. The last block is cut to what
    // remains: play(250) delivers 100, 100 and 50 pairs. Each block is handed on before the next
    // is made, so the screen is drawn in steps as with live input.
    void play(std::int64_t pairs, std::int64_t block = 100) {
        for (std::int64_t done = 0; done < pairs; done += block) {
            std::vector<std::int16_t> values;
            for (std::int64_t i = played; i < played + std::min(block, pairs - done); ++i) {
                values.push_back(leftAt(i));
                values.push_back(rightAt(i));
            }
            played += static_cast<std::int64_t>(values.size() / 2);
            ASSERT_TRUE(library.deliver(values.data(), values.size() * sizeof(std::int16_t)));
            oscilloscope->captureSession()->deliverPending();
        }
    }
    // Grabs the widget with what is painted over the surface, such as the level marker, which
    // screen().surface() does not contain. Pending events are handled first so that the picture is
    // current, and the fixed format gives the pixel checks a known alpha.
    QImage shown() {
        QCoreApplication::processEvents();
        return screen().grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Members are destroyed in reverse order, so the oscilloscope goes before the folder and the
    // library it was given.
    FakeSoundLibrary library;
    QTemporaryDir folder;
    std::unique_ptr<Oscilloscope> oscilloscope;
    std::int64_t played = 0;
};

TEST_F(TriggerExtrasTest, EachChoiceIsInTheSynchronisationSubmenuWithItsShortcut) {
    QMenu* menu = trigger().menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("Синхронизация"));
    const auto* extrasMenu = oscilloscope->window()->findChild<QMenu*>(QStringLiteral("extrasMenu"));
    ASSERT_NE(extrasMenu, nullptr);
    EXPECT_TRUE(extrasMenu->actions().contains(menu->menuAction()));
    struct Entry {
        QAction* action;
        const char* text;
        QKeySequence shortcut;
        bool checkedAtFirst;
    } const entries[] = {
        {trigger().sourceAction(TriggerSource::Left), "По левому каналу",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), true},
        {trigger().sourceAction(TriggerSource::Right), "По правому каналу",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), false},
        {trigger().modeAction(TriggerMode::Wait), "Ждущий", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W),
         true},
        {trigger().modeAction(TriggerMode::Auto), "Авто", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
         false},
        {trigger().modeAction(TriggerMode::Single), "Однократный",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), false},
        {trigger().rearmAction(), "Взвести снова", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), false},
        {trigger().positionAction(0), "Начало у левого края", QKeySequence(), true},
        {trigger().positionAction(25), "Начало на четверти экрана", QKeySequence(), false},
        {trigger().positionAction(50), "Начало в середине экрана", QKeySequence(), false},
        {trigger().nextPositionAction(), "Сдвинуть начало", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
         false},
        {trigger().markerAction(), "Метка уровня", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), false},
    };
    for (const Entry& e : entries) {
        ASSERT_NE(e.action, nullptr) << e.text;
        EXPECT_EQ(e.action->text(), QString::fromUtf8(e.text));
        EXPECT_EQ(e.action->shortcut(), e.shortcut) << e.text;
        EXPECT_EQ(e.action->isChecked(), e.checkedAtFirst) << e.text;
        EXPECT_TRUE(menu->actions().contains(e.action)) << e.text;
    }
    // With the defaults the engine starts sweeps as ever.
    EXPECT_EQ(engine().trigger(), TriggerOptions{});
    // With the marker and the cursors off there is no overlay, so a test must turn one of them on
    // before it uses extras().overlay().
    EXPECT_EQ(screen().overlay(), nullptr);
}

TEST_F(TriggerExtrasTest, TheShortcutsSetTheEngineAndTheChoicesAreRememberedBetweenRuns) {
    QWidget* window = oscilloscope->window();
    // Qt matches these shortcuts only in the active window, so the keys must not be sent before it
    // has become active.
    window->activateWindow();
    ASSERT_TRUE(test::waitUntil([window] { return window->isActiveWindow(); }));
    struct Step {
        QKeySequence keys;
        TriggerOptions expected;
    } const steps[] = {
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), {TriggerSource::Right, TriggerMode::Wait, 0}},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), {TriggerSource::Right, TriggerMode::Auto, 0}},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), {TriggerSource::Right, TriggerMode::Auto, 25}},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), {TriggerSource::Right, TriggerMode::Auto, 50}},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), {TriggerSource::Right, TriggerMode::Single, 50}},
    };
    // The steps build on one another: each key changes one field and the others keep what earlier
    // keys set. The position key is sent twice, to go from 0 to 25 and then to 50.
    for (const Step& step : steps) {
        QTest::keyClick(window, static_cast<Qt::Key>(step.keys[0].key()),
                        Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(engine().trigger(), step.expected) << step.keys.toString().toStdString();
    }
    EXPECT_TRUE(trigger().positionAction(50)->isChecked());
    EXPECT_TRUE(trigger().rearmAction()->isEnabled());
    QTest::keyClick(window, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(trigger().markerAction()->isChecked());

    // Opened again without forget(), so the new window has only the settings to learn the choices
    // from.
    open();
    const TriggerOptions remembered{TriggerSource::Right, TriggerMode::Single, 50};
    EXPECT_EQ(engine().trigger(), remembered);
    EXPECT_EQ(trigger().options(), remembered);
    EXPECT_TRUE(trigger().sourceAction(TriggerSource::Right)->isChecked());
    EXPECT_TRUE(trigger().modeAction(TriggerMode::Single)->isChecked());
    EXPECT_TRUE(trigger().markerAction()->isChecked());
}

TEST_F(TriggerExtrasTest, TheMarkerIsPaintedOverTheSurfaceAtTheLevelWithItsText) {
    const int height = screen().pictureHeight();
    // Taken with the marker off and nothing playing, so it serves as the reference both for the
    // bare surface and for the screen after the marker is gone.
    const QImage before = shown();
    trigger().markerAction()->setChecked(true);
    struct Case {
        int barPosition; // the level is the position with its sign turned
        TriggerSource source;
        std::optional<double> rightVolts;
        const char* text;
    } const cases[] = {
        {0, TriggerSource::Left, std::nullopt, "Л 0,00 %"},
        {-8192, TriggerSource::Left, std::nullopt, "Л 25,00 %"},
        {16384, TriggerSource::Right, std::nullopt, "П -50,00 %"},
        {-8192, TriggerSource::Right, 2.0, "П 0,5000 В"},
    };
    // Bar position -8192 gives level 8192, which is 8192 / 32768 = 25 % of full scale; with 2 V at
    // full scale that reads 0,5000 В. In a picture 512 rows high its row would be (32767 - 8192) *
    // 512 / 65536 = 191.99, rounded to 192.
    for (const Case& c : cases) {
        extras().setVoltsPerFullScale(ScreenExtras::Channel::Right, c.rightVolts);
        trigger().setOptions({c.source, TriggerMode::Wait, 0});
        setLevelBar(c.barPosition);
        ASSERT_EQ(engine().syncLevel(), -c.barPosition);
        const auto& marker = extras().overlay()->levelMarker();
        ASSERT_TRUE(marker) << c.text;
        EXPECT_EQ(marker->text, QString::fromUtf8(c.text));
        // The marker's tip lies on the row a live sample of the level is drawn on.
        const int row = extras().overlay()->levelMarkerRow();
        EXPECT_EQ(row, static_cast<int>(std::lround((32767.0 + c.barPosition) * height / 65536.0))) << c.text;
        const QImage picture = shown();
        // pixel() on an RGB32 image returns an alpha of 0xFF, so the background colour needs the
        // same alpha; without it the two would differ even where no marker is painted.
        EXPECT_NE(picture.pixel(2, row), ScopeScreen::BackgroundColour | 0xFF000000u) << c.text;
        EXPECT_EQ(screen().surface(), before) << "the marker was drawn into the surface";
    }
    // The marker goes with its entry, and the screen is as it was.
    trigger().markerAction()->setChecked(false);
    EXPECT_EQ(shown(), before);
}

TEST_F(TriggerExtrasTest, StartAndTheRearmEntryGiveAnotherSingleSweep) {
    setSweep(444);
    click("leftCheck");
    click("syncPlusRadio");
    trigger().setOptions({TriggerSource::Left, TriggerMode::Single, 0});
    click("startButton");
    play(2000);
    // The first rise is at pair 20, so the sweep takes pairs 20 to 463 and is complete long before
    // the 2000 pairs end. The next 2000 must leave the picture alone.
    ASSERT_TRUE(engine().singleSweepHeld());
    const QImage kept = shown();
    play(2000);
    EXPECT_EQ(shown(), kept);
    // The entry arms it: the next rise starts a sweep, and it is kept once complete.
    trigger().rearmAction()->trigger();
    // 4000 pairs have gone by, so the next rise is at pair 4020 and its sweep ends at 4463. After
    // 100 more pairs it is still being drawn; the 1000 after that complete it.
    play(100);
    EXPECT_FALSE(engine().singleSweepHeld());
    play(1000);
    EXPECT_TRUE(engine().singleSweepHeld());
    click("stopButton");
    click("startButton");
    // 100 pairs cannot complete a sweep of 444, so a sweep still held here would be the old one,
    // not released by the start.
    play(100);
    EXPECT_FALSE(engine().singleSweepHeld());
}

TEST_F(TriggerExtrasTest, AStopWhileAHoldWaitsHoldsTheLastCompleteSweep) {
    setSweep(444);
    click("leftCheck");
    click("startButton");
    // A whole sweep, then part of the next.
    play(444, 37);
    const QImage complete = screen().surface().copy();
    play(300, 50);
    // Without a visible difference between the partial and the complete sweep, the comparison at
    // the end would prove nothing.
    ASSERT_NE(screen().surface(), complete);
    extras().holdAction()->setChecked(true);
    // Asked for 300 pairs into a sweep of 444, the hold has to wait for the sweep's end. The stop
    // means that end will not come, so the hold falls back on the last whole sweep.
    EXPECT_FALSE(screen().held());
    click("stopButton");
    ASSERT_TRUE(screen().held());
    const QImage held = shown();
    EXPECT_EQ(held, complete) << "the partial sweep is held: " << (held == screen().surface());
}

TEST_F(TriggerExtrasTest, TheCursorsAndAHoldTakeAKeptSingleSweepAtOnce) {
    setSweep(444);
    click("leftCheck");
    click("syncPlusRadio");
    extras().cursorsAction()->setChecked(true);
    trigger().setOptions({TriggerSource::Left, TriggerMode::Single, 0});
    click("startButton");
    play(1500);
    ASSERT_TRUE(engine().singleSweepHeld());
    // The kept sweep is pairs 20 to 463, read by the cursors however far the signal goes on.
    const auto readsPairs = [this](std::int64_t first, std::int64_t last) {
        extras().overlay()->setPixel(ScreenOverlay::Cursor::Time1, 0);
        extras().overlay()->setPixel(ScreenOverlay::Cursor::Time2, screen().pictureWidth() - 1);
        const auto& values = extras().readout().values;
        return values[0] && values[1] && values[0]->right == rightAt(first) &&
               values[1]->right == rightAt(last);
    };
    EXPECT_TRUE(readsPairs(20, 463));
    const QImage kept = shown();
    extras().holdAction()->setChecked(true);
    EXPECT_TRUE(screen().held());
    EXPECT_EQ(shown(), kept);
    // Takes the signal to pair 4499, so cursors that followed the live input would now read other
    // numbers.
    play(3000);
    EXPECT_TRUE(readsPairs(20, 463));
}

TEST_F(TriggerExtrasTest, TheCommandLineSetsEachChoice) {
    // Covers both spellings, a value after a space and one after an equals sign. Position 30 is
    // accepted although the menu offers only 0, 25 and 50.
    const CommandLine line = parseCommandLine(
        {QStringLiteral("oscilloscope"), QStringLiteral("--trigger-source"), QStringLiteral("right"),
         QStringLiteral("--trigger-mode=auto"), QStringLiteral("--trigger-position"), QStringLiteral("30"),
         QStringLiteral("--level-marker")});
    ASSERT_EQ(line.action, CommandLine::Action::Run) << line.text.toStdString();
    ASSERT_FALSE(applyStartOptions(*oscilloscope, line.options));
    EXPECT_EQ(engine().trigger(), (TriggerOptions{TriggerSource::Right, TriggerMode::Auto, 30}));
    EXPECT_TRUE(trigger().markerAction()->isChecked());
    // A position outside the menu's leaves none of its entries checked.
    for (const std::int32_t percent : TriggerExtras::MenuPositions)
        EXPECT_FALSE(trigger().positionAction(percent)->isChecked()) << percent;

    // An unknown word for each of the two named choices, then positions one step past either end
    // of 0 to 50 and one that is no number.
    const char* const refused[][2] = {{"--trigger-source", "middle"},
                                      {"--trigger-mode", "normal"},
                                      {"--trigger-position", "51"},
                                      {"--trigger-position", "-1"},
                                      {"--trigger-position", "x"}};
    for (const auto& [option, value] : refused) {
        const CommandLine bad = parseCommandLine(
            {QStringLiteral("oscilloscope"), QString::fromLatin1(option), QString::fromLatin1(value)});
        EXPECT_EQ(bad.action, CommandLine::Action::Refuse) << option << ' ' << value;
    }
}

} // namespace
} // namespace scope
