/*
 * Drives a whole oscilloscope window through GoogleTest, with a scripted sound library in place of
 * a real card. A test starts the window, clicks controls found by object name, pushes interleaved
 * 16-bit left/right pairs through the library, then checks the engine, the screen's pixels, the
 * panel, the recorded messages or files in a temporary folder. Library calls finish on another
 * thread, and reviews, file reads and some boxes arrive through the event loop, so the fixture's
 * helpers wait for them first. Order matters: capture must run before the recording switch
 * responds, and must stop before a recording is reviewed or saved.
 */
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analysis/readings.h"
#include "analysis_view/analysis_window.h"
#include "analysis_view/elided_label.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/oscilloscope.h"
#include "app/start_options.h"
#include "engine/signal_engine.h"
#include "export/audio_file.h"
#include "fake_sound_library.h"
#include "help/help_guide.h"
#include "panel/control_panel.h"
#include "panel/track_bar.h"
#include "response_view/response_window.h"
#include "screen/scope_screen.h"
#include "support/wait_until.h"

namespace {

using scope::ChannelMode;
using scope::Oscilloscope;
using scope::SyncSlope;

// Compared directly with QImage::pixel(), which returns an opaque QRgb. qRgb() sets alpha to 255,
// so both sides match only if the colour is exact, with no smoothing at the edges.
constexpr QRgb Red = qRgb(255, 0, 0);
constexpr QRgb Background = qRgb(0, 128, 0);

// One call of the window's showMessage hook, kept in the order of the calls.
struct Message {
    QString title;
    QString text;
};

// Shared fixture: each test gets a fresh library, folder and window. Tests reach the window's
// parts through its accessors and script the card through the library member.
class OscilloscopeTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so tests may take the folder and
    // the window as given. The slash is added because QTemporaryDir::path() has none at its end,
    // and the saved files are expected inside the folder. Replacing showMessage keeps boxes off
    // the screen and lets tests count them.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        oscilloscope = std::make_unique<Oscilloscope>(library, folder.path() + QLatin1Char('/'));
        oscilloscope->showMessage = [this](const QString& title, const QString& text) {
            messages.push_back({title, text});
        };
    }
    // The window goes first. Members are destroyed in reverse order, so without this the message
    // list would be gone while the window, whose showMessage hook writes to it, was still being
    // taken down.
    void TearDown() override { oscilloscope.reset(); }

    // Starts the window up and waits until the library has opened and its input list has come.
    void start() {
        // The ASSERT below leaves only this helper when it fails, not the calling test, which runs
        // on with a failure already recorded.
        oscilloscope->startUp();
        ASSERT_TRUE(scope::test::waitUntil([this] { return oscilloscope->controlPanel()->inputsListed(); }));
        settle();
    }
    // Finds a panel child by its object name and type; plain buttons need no template argument. A
    // missing name is logged by a non-fatal check and null is returned, so the log names the
    // control before a caller dereferences the result.
    template <typename T = QAbstractButton> T* control(const char* name) const {
        auto* found = oscilloscope->controlPanel()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Clicks, then waits until what the click asked of the sound library (a start or a stop, on
    // the capture session's control thread) is done and its answer has arrived.
    void click(const char* name) {
        // A disabled button ignores click(), so a test that clicks in the wrong order sees no
        // effect rather than an error here.
        control(name)->click();
        settle();
    }
    // Two steps, in this order: first the library's work must be finished, then the event loop
    // runs so that answers queued for this thread take effect. The other way round, an answer
    // could still be waiting when a test looks. It is also used before startUp(), so the capture
    // session must exist from construction on.
    void settle() {
        const auto& session = *oscilloscope->captureSession();
        ASSERT_TRUE(scope::test::waitUntil([&] { return session.isLibraryIdle(); }));
        QCoreApplication::processEvents();
    }
    // Waits until the pending review, if any, has been drawn.
    void waitForReview() {
        // An inactive timer counts as done, so this returns at once when no review was asked for.
        // Call it after the click or mouse release that starts the timer.
        ASSERT_TRUE(scope::test::waitUntil([this] { return !oscilloscope->reviewTimer()->isActive(); }));
    }
    // Waits until the main window has shown `count` message boxes in all.
    void waitForMessages(std::size_t count) {
        // At least `count` is enough to go on; tests that care about surplus boxes compare
        // messages.size() afterwards. The count covers the whole test unless the list is cleared.
        ASSERT_TRUE(scope::test::waitUntil([this, count] { return messages.size() >= count; }));
    }
    // The text as the user sees it, without digit grouping: 4,410,000 pairs read "4410000".
    QString rateLabel() const { return control<QLabel>("processedRateLabel")->text(); }

    // Pairs (left, right) through the fake sound card, in blocks that fit the capture ring. The
    // fake hands each block to the capture ring on this thread, and the capture session is
    // asked to drain it at once, so every pair has reached the engine when this returns; only
    // what the window defers to the event loop (the buffer-full box) is still to come.
    void play(const std::vector<std::int16_t>& interleaved) {
        // The unit is values, not pairs: 800,000 values are 400,000 pairs. The number must stay
        // even, or a chunk would end between a left value and its right one and swap the channels
        // of everything after it.
        constexpr std::size_t chunkValues = 2 * 400'000;
        for (std::size_t first = 0; first < interleaved.size(); first += chunkValues) {
            // The last chunk takes what is left. For 4,411,000 pairs, which are 8,822,000 values,
            // eleven full chunks carry 8,800,000 and the twelfth carries 22,000.
            const std::size_t count = std::min(chunkValues, interleaved.size() - first);
            // A refusal means the library is no longer capturing, so the rest of the signal is
            // dropped and settle() is skipped. The tests that overfill the buffer reach the limit
            // inside their last chunk, after 4,400,000 pairs, so they still settle.
            if (!library.deliver(interleaved.data() + first, count * sizeof(std::int16_t)))
                return;
            // Drained after every chunk, since the ring would otherwise have to hold the whole
            // signal at once.
            oscilloscope->captureSession()->deliverPending();
        }
        settle();
    }
    // Noise over the full 16-bit range. The same seed gives the same values again, and a shorter
    // signal is the beginning of a longer one with that seed; tests use another seed where new
    // data must be told from old.
    static std::vector<std::int16_t> signal(std::size_t pairs, unsigned seed = 7) {
        std::mt19937 random(seed);
        // The distribution works on int and its bounds are those of int16_t, so the narrowing cast
        // below loses nothing.
        std::uniform_int_distribution<int> value(-32768, 32767);
        std::vector<std::int16_t> values(2 * pairs);
        for (auto& v : values)
            v = static_cast<std::int16_t>(value(random));
        return values;
    }
    // Leaves the capture running with the recording switch on; the caller stops it. The start must
    // come first, because the switch is disabled while the capture is stopped and a click on it
    // would do nothing.
    void recordPairs(std::size_t pairs) {
        click("startButton");
        click("recordStartRadio");
        play(signal(pairs));
    }

    // Declared before the window, which keeps using this same object: tests change startResult or
    // inputNames after construction and the window sees the change. It must therefore outlive the
    // window.
    scope::FakeSoundLibrary library;
    QTemporaryDir folder;
    // A pointer, so that a test can destroy the window early or put another in its place.
    std::unique_ptr<Oscilloscope> oscilloscope;
    std::vector<Message> messages;
};

// A client size and the rectangles expected for the three docked children, all in window
// coordinates.
struct LayoutCase {
    QSize client;
    QRect panel, bar, screen;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayoutCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << "client " << c.client.width() << "x" << c.client.height();
}

class MainWindowLayout : public OscilloscopeTest, public ::testing::WithParamInterface<LayoutCase> {};

// Checks the geometry and also what the engine derived from it, since a screen resized without
// telling the engine would draw at the old scale.
TEST_P(MainWindowLayout, DockedChildrenNeverTakeNegativeSizes) {
    start();
    const LayoutCase& c = GetParam();
    oscilloscope->window()->resize(c.client);
    QCoreApplication::processEvents();
    EXPECT_EQ(oscilloscope->controlPanel()->geometry(), c.panel);
    EXPECT_EQ(oscilloscope->syncLevelBar()->geometry(), c.bar);
    EXPECT_EQ(oscilloscope->scopeScreen()->geometry(), c.screen);
    // The engine is given the screen's size on every resize.
    EXPECT_EQ(oscilloscope->engine()->screenWidth(), c.screen.width());
    // The full 16-bit range of 65536 values is spread over the screen's height, so a height of 0
    // gives a scale of 0 and no division by the height is involved.
    EXPECT_DOUBLE_EQ(oscilloscope->engine()->yScale(), c.screen.height() / 65536.0);
}

// The panel keeps its height of 101 and the bar its width of 30 as long as there is room. At
// 548x344 the screen gets 548 - 30 = 518 by 344 - 101 = 243. At 300x80 the remaining height would
// be -21 and becomes 0. At 20x150 the bar shrinks to 20 and the screen starts there with width 0.
INSTANTIATE_TEST_SUITE_P(
    Sizes, MainWindowLayout,
    ::testing::Values(LayoutCase{{548, 344}, {0, 0, 548, 101}, {0, 101, 30, 243}, {30, 101, 518, 243}},
                      LayoutCase{{800, 600}, {0, 0, 800, 101}, {0, 101, 30, 499}, {30, 101, 770, 499}},
                      LayoutCase{{300, 80}, {0, 0, 300, 101}, {0, 101, 30, 0}, {30, 101, 270, 0}},
                      LayoutCase{{20, 150}, {0, 0, 20, 101}, {0, 101, 20, 49}, {20, 101, 0, 49}}));

// Pins the state other tests build on: a sweep of 44100 pairs and a screen of 518x243, from which
// their columns and rows are worked out.
TEST_F(OscilloscopeTest, StartUpShowsTheWindowAndGivesTheEngineItsFirstValues) {
    EXPECT_FALSE(oscilloscope->linksEnabled());
    start();
    auto* window = oscilloscope->window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Осцилограф"));
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(oscilloscope->linksEnabled());

    auto* engine = oscilloscope->engine();
    EXPECT_EQ(engine->sweepLength(), 44100);
    EXPECT_EQ(engine->channelMode(), (ChannelMode{false, true, false}));
    EXPECT_EQ(engine->screenWidth(), 518);
    // Columns per pair: 518 / 44100 is about 0.0117, so at the first sweep length some 85 pairs
    // share one column.
    EXPECT_DOUBLE_EQ(engine->xScale(), 518.0 / 44100.0);
    EXPECT_DOUBLE_EQ(engine->yScale(), 243.0 / 65536.0);
    // Opening the library twice would show here as a count of 2.
    EXPECT_EQ(library.count("open"), 1u);
}

TEST_F(OscilloscopeTest, EveryWindowFlagIsSetBeforeTheWindowIsFirstShown) {
    // A shown window whose flags change is hidden and shown again; under a window manager it may
    // then never be mapped. So the flags are final before the first show and stay so.
    auto* window = oscilloscope->window();
    // Taken before startUp(), so the comparison at the end covers everything that start-up does to
    // the window.
    const Qt::WindowFlags built = window->windowFlags();
    EXPECT_FALSE(built & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(built & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(built & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(built & Qt::WindowTitleHint);
    int hides = 0;
    // Counts hide events passing through the window. The filter returns false so that the window
    // still handles every event as usual.
    struct HideCounter : QObject {
        int* count;
        explicit HideCounter(int* c)
            : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Hide)
                ++*count;
            return false;
        }
    } counter(&hides);
    // Installed before start(), or a hide during the first show would be missed.
    window->installEventFilter(&counter);
    start();
    EXPECT_EQ(hides, 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowFlags(), built);
    // The counter is a local and the window lives on until TearDown, so the filter is taken off
    // before the counter goes.
    window->removeEventFilter(&counter);
}

TEST_F(OscilloscopeTest, AMaximizeRequestIsTurnedBack) {
    start();
    oscilloscope->window()->showMaximized();
    // The state is read after the event loop has run, because the request and the answer to it may
    // both arrive as events.
    QCoreApplication::processEvents();
    EXPECT_FALSE(oscilloscope->window()->windowState() & Qt::WindowMaximized);
}

// The first click falls before start-up and must leave no trace: if it were remembered, the click
// after start() would hide the help instead of showing it.
TEST_F(OscilloscopeTest, LinksAreInertUntilStartUp) {
    click("helpButton");
    EXPECT_FALSE(oscilloscope->help()->isShownByToggle());
    start();
    click("helpButton");
    EXPECT_TRUE(oscilloscope->help()->isShownByToggle());
    click("helpButton");
    EXPECT_FALSE(oscilloscope->help()->isShownByToggle());
}

TEST_F(OscilloscopeTest, CapturedPairsAppearAsTracesAndANewSweepClearsThem) {
    start();
    click("startButton");
    ASSERT_EQ(library.count("start"), 1u);
    // Sweep 444: every pair gets a column of its own on a 518-pixel screen. A right value of 0
    // lands on row round(32767 * 243 / 65536) = 121.
    QLineEdit* length = control<QLineEdit>("lengthEdit");
    length->setText(QStringLiteral("444"));
    // Setting the text alone does not change the sweep; Return commits it, as it does for a user.
    QTest::keyClick(length, Qt::Key_Return);
    ASSERT_EQ(oscilloscope->engine()->sweepLength(), 444);
    // 300 pairs in a sweep of 444 on 518 columns put pair i near column i * 518 / 444. Column 200
    // belongs to about pair 171, so it is drawn, and the sweep is not yet full.
    std::vector<std::int16_t> pairs(2 * 300, 0);
    play(pairs);
    const QImage& surface = oscilloscope->scopeScreen()->surface();
    // 32767 * 243 / 65536 is about 121.496, which rounds to 121.
    const int row = static_cast<int>(std::nearbyint(32767.0 * 243.0 / 65536.0));
    EXPECT_EQ(surface.pixel(200, row), Red);
    // Ten rows from the trace must be untouched, so a surface filled with red would not pass.
    EXPECT_EQ(surface.pixel(200, row - 10), Background);

    // The rest of the sweep and one pair more start a new sweep, which clears the screen.
    play(std::vector<std::int16_t>(2 * 145, 0));
    // 300 + 145 = 445 pairs is one more than the sweep. The extra pair lies at the left edge of
    // the new sweep, so column 200 must be blank again.
    EXPECT_EQ(oscilloscope->scopeScreen()->surface().pixel(200, row), Background);
}

TEST_F(OscilloscopeTest, AMousePressDrawsTheMarkerAndReachesThePanel) {
    start();
    QTest::mousePress(oscilloscope->scopeScreen(), Qt::LeftButton, {}, QPoint(100, 50));
    const QImage& surface = oscilloscope->scopeScreen()->surface();
    // The marker is a vertical line, so the top and the bottom row are checked; the press was at
    // row 50.
    EXPECT_EQ(surface.pixel(100, 0), Red);
    EXPECT_EQ(surface.pixel(100, surface.height() - 1), Red);
    // A release at the same place asks for a review of span 0 starting at column 100.
    QTest::mouseRelease(oscilloscope->scopeScreen(), Qt::LeftButton, {}, QPoint(100, 50));
    // The release only starts the timer. The engine already holds the selection, but the review is
    // not drawn until the timer fires.
    EXPECT_TRUE(oscilloscope->reviewTimer()->isActive());
    EXPECT_EQ(oscilloscope->engine()->selectionSpan(), 0);
    EXPECT_TRUE(oscilloscope->engine()->selectionPending());
}

// Slope and level are independent: moving the bar leaves the slope alone, even when it is off, and
// choosing a slope leaves the level alone.
TEST_F(OscilloscopeTest, SyncControlsSetTheSlopeAndTheLevel) {
    start();
    oscilloscope->syncLevelBar()->setSliderPosition(1000);
    oscilloscope->syncLevelBar()->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(oscilloscope->engine()->syncSlope(), SyncSlope::Off);
    // Position 1000 gives level -1000, because the bar's values grow downwards while levels grow
    // upwards.
    EXPECT_EQ(oscilloscope->engine()->syncLevel(), -1000);
    click("syncMinusRadio");
    EXPECT_EQ(oscilloscope->engine()->syncSlope(), SyncSlope::Falling);
    EXPECT_EQ(oscilloscope->engine()->syncLevel(), -1000);
    click("syncPlusRadio");
    EXPECT_EQ(oscilloscope->engine()->syncSlope(), SyncSlope::Rising);
    EXPECT_EQ(oscilloscope->engine()->syncLevel(), -1000);
    // The bar's ends: the level is the position with its sign turned, both read when it moves.
    oscilloscope->syncLevelBar()->setSliderPosition(-32768);
    oscilloscope->syncLevelBar()->triggerAction(QAbstractSlider::SliderMove);
    // Turning the sign of -32768 gives 32768, one more than int16_t can hold, so the level has to
    // be kept in a wider type than the samples.
    EXPECT_EQ(oscilloscope->engine()->syncLevel(), 32768);
    EXPECT_EQ(oscilloscope->engine()->syncSlope(), SyncSlope::Rising);
    click("syncOffRadio");
    EXPECT_EQ(oscilloscope->engine()->syncSlope(), SyncSlope::Off);
    EXPECT_EQ(oscilloscope->engine()->syncLevel(), 32768);
}

// How a user ends the program, and what the help window shows meanwhile.
struct ExitCase {
    enum class Help { Hidden, Shown, Minimised };
    // Becomes the last part of the test's name.
    const char* name;
    Help help;
    // True closes the window itself; false clicks the panel's exit button.
    bool closeBox;
};

class ProgramExit : public OscilloscopeTest, public ::testing::WithParamInterface<ExitCase> {};

// An open or minimised help window is still a top-level window, and it must not keep the program
// running after the main window has been told to end.
TEST_P(ProgramExit, EndsTheMessageLoopWithCodeZeroWhateverTheHelpWindowShows) {
    const ExitCase& c = GetParam();
    start();
    if (c.help != ExitCase::Help::Hidden) {
        click("helpButton");
        ASSERT_TRUE(oscilloscope->help()->helpWindow()->isVisible());
    }
    // The help was opened by the click above, so this case minimises a window that has really been
    // shown.
    if (c.help == ExitCase::Help::Minimised)
        oscilloscope->help()->helpWindow()->showMinimized();
    // Queued, so that it runs inside exec(). A request to quit made before the loop starts has no
    // effect, and the loop would then run until the deadline.
    QTimer::singleShot(0, [this, closeBox = c.closeBox] {
        if (closeBox)
            oscilloscope->window()->close();
        else
            click("exitButton");
    });
    // A loop that does not end would hang the test: after a deadline it is ended with code 1.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    deadline.start(10000);
    // 0 is the program's own ending; 1 can come from the deadline, so a hang shows up as a wrong
    // code.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    if (c.closeBox) {
        EXPECT_FALSE(oscilloscope->linksEnabled());
    }
}

// The trailing function names each case after its `name` field. GoogleTest accepts only letters,
// digits and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(
    HelpAndWay, ProgramExit,
    ::testing::Values(ExitCase{"ExitButtonHelpHidden", ExitCase::Help::Hidden, false},
                      ExitCase{"ExitButtonHelpShown", ExitCase::Help::Shown, false},
                      ExitCase{"ExitButtonHelpMinimised", ExitCase::Help::Minimised, false},
                      ExitCase{"CloseBoxHelpHidden", ExitCase::Help::Hidden, true},
                      ExitCase{"CloseBoxHelpShown", ExitCase::Help::Shown, true},
                      ExitCase{"CloseBoxHelpMinimised", ExitCase::Help::Minimised, true}),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

// The library belongs to the fixture, so its call counts can still be read after the window has
// gone. TearDown then resets an already empty pointer, which does nothing.
TEST_F(OscilloscopeTest, ReleasingTheWindowStopsARunningCaptureFirst) {
    start();
    click("startButton");
    ASSERT_TRUE(library.isCapturing());
    oscilloscope.reset();
    EXPECT_EQ(library.count("stop"), 1u);
    const std::int16_t pair[2] = {1, 2};
    // A refused delivery shows that the library no longer holds a running stream that could call
    // into the destroyed window.
    EXPECT_FALSE(library.deliver(pair, sizeof pair));
}

// The review and save buttons work only on a finished recording: they are disabled while it runs
// and enabled by the stop. The recording switch goes the other way and is disabled once the
// capture has stopped.
TEST_F(OscilloscopeTest, SwitchingRecordingOffStopsCaptureAndEnablesReview) {
    start();
    click("startButton");
    click("recordStartRadio");
    EXPECT_TRUE(oscilloscope->engine()->channelMode().recording);
    EXPECT_FALSE(control("allButton")->isEnabled());
    click("recordStopRadio");
    EXPECT_EQ(library.count("stop"), 1u);
    EXPECT_TRUE(control("startButton")->isEnabled());
    EXPECT_FALSE(control("recordStartRadio")->isEnabled());
    for (const char* name :
         {"fastBackButton", "backButton", "allButton", "forwardButton", "fastForwardButton", "saveButton"})
        EXPECT_TRUE(control(name)->isEnabled()) << name;
}

TEST_F(OscilloscopeTest, AFailedStartShowsTheCodeAndReturnsToTheStoppedState) {
    start();
    // Set after start(), so that opening the library succeeds and it is the start of the capture
    // that fails.
    library.startResult = false;
    library.errorCode = -9985;
    click("startButton");
    // No waitForMessages() is needed: click() settles, so the failure has already come back to
    // this thread and been shown.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("-9985")));
    EXPECT_TRUE(control("startButton")->isEnabled());
    EXPECT_FALSE(control("recordStartRadio")->isEnabled());
}

// A count of 0 must not be taken for a dead input. Some inputs deliver their first block late, and
// stopping on 0 would cut them off.
TEST_F(OscilloscopeTest, ARateReportOfZeroLeavesARunningCaptureRunning) {
    start();
    click("startButton");
    // What the rate timer's tick does while the input has delivered nothing yet.
    oscilloscope->engine()->reportRate();
    EXPECT_EQ(rateLabel(), QStringLiteral("0"));
    EXPECT_FALSE(control("startButton")->isEnabled());
    EXPECT_TRUE(oscilloscope->captureSession()->isRunning());
    EXPECT_EQ(library.count("stop"), 0u);
    // The input's first block comes late, and is shown all the same.
    play(std::vector<std::int16_t>(2 * 3, 0));
    // reportRate() is called by hand here, so the test does not depend on when the timer ticks.
    oscilloscope->engine()->reportRate();
    EXPECT_EQ(rateLabel(), QStringLiteral("3"));
}

// Unlike the test above, the first report is already above zero. A small count such as 3 must be
// shown as it is and must not be treated as a failure either.
TEST_F(OscilloscopeTest, RateCountsOfOneToFourReachTheLabelAndStopNothing) {
    start();
    click("startButton");
    play(std::vector<std::int16_t>(2 * 3, 0));
    oscilloscope->engine()->reportRate();
    EXPECT_EQ(rateLabel(), QStringLiteral("3"));
    EXPECT_FALSE(control("startButton")->isEnabled());
    EXPECT_EQ(library.count("stop"), 0u);
}

TEST_F(OscilloscopeTest, AFullBufferStopsCaptureAndShowsTheBoxOncePerBlock) {
    start();
    click("startButton");
    click("recordStartRadio");
    const std::size_t capacity = scope::SignalEngine::HeldCapacity;
    // 1,000 pairs more than fit, 4,411,000 in all, so the limit is crossed in the middle of a
    // block and the surplus has to be cut off.
    auto values = signal(capacity + 1000);
    play(values);
    EXPECT_EQ(library.count("stop"), 1u);
    // The box is deferred to the event loop, so it may come after play() has returned.
    waitForMessages(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, QStringLiteral("Буфер заполнен"));
    EXPECT_EQ(messages[0].text, QStringLiteral("Записано 2 х 4 410 000 значений!"));
    EXPECT_TRUE(control("startButton")->isEnabled());
    EXPECT_TRUE(control("allButton")->isEnabled());
    // A full buffer stops the capture but leaves the switch on, which is why the restart below
    // runs into the full buffer again.
    EXPECT_TRUE(control<QRadioButton>("recordStartRadio")->isChecked());
    // The last held pair is the 4,410,000th captured, not a later one.
    EXPECT_EQ(oscilloscope->engine()->heldLeft(capacity - 1), values[2 * (capacity - 1)]);
    // Pair k lies at values 2k and 2k + 1. The last held pair is number 4,409,999, at values
    // 8,819,998 and 8,819,999.
    EXPECT_EQ(oscilloscope->engine()->heldRight(capacity - 1), values[2 * (capacity - 1) + 1]);

    // A restart with the switch still on "Пуск" stops again at once, with the box again.
    click("startButton");
    // A different seed, so that any of these ten pairs written over the held data would show in
    // the check of the last pair.
    play(signal(10, 9));
    EXPECT_EQ(library.count("stop"), 2u);
    waitForMessages(2);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(oscilloscope->engine()->heldLeft(capacity - 1), values[2 * (capacity - 1)]);
}

TEST_F(OscilloscopeTest, ADeliveryThatEndsInABoxReturnsBeforeTheBoxIsAnswered) {
    // The window's own boxes, as the user gets them.
    oscilloscope = std::make_unique<Oscilloscope>(library, folder.path() + QLatin1Char('/'));
    start();
    click("startButton");
    click("recordStartRadio");
    // Collects the visible message boxes among all top-level widgets, afresh on each call. The
    // result is a copy, so boxes may be closed while it is walked through.
    const auto openBoxes = [] {
        std::vector<QMessageBox*> boxes;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible())
                boxes.push_back(box);
        return boxes;
    };
    // Should a box wait for its answer inside the delivery, this answers it, and the test fails.
    bool answeredByTimer = false;
    // The timer's function refers to locals of this test. Tying it to an object that dies with the
    // test cancels the call if the test ends before the 5 seconds are up.
    QObject timerOwner;
    QTimer::singleShot(5000, &timerOwner, [&] {
        for (QMessageBox* box : openBoxes()) {
            answeredByTimer = true;
            box->accept();
        }
    });
    // play() must come back with the box still open. A box that ran its own event loop here would
    // hold up the delivery until the timer above answered it.
    play(signal(scope::SignalEngine::HeldCapacity + 10));
    EXPECT_FALSE(answeredByTimer);
    EXPECT_EQ(library.count("stop"), 1u);
    const std::vector<QMessageBox*> boxes = openBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->windowTitle(), QStringLiteral("Буфер заполнен"));
    // A second box asked for meanwhile waits until the first is answered.
    oscilloscope->showMessage(QStringLiteral("Второе"), QStringLiteral("после первого"));
    // Still one: the second request is queued behind the first box and not put on top of it.
    EXPECT_EQ(openBoxes().size(), 1u);
    boxes[0]->accept();
    // Closing the first box leads to the second through the event loop, so the loop has to run
    // before looking again.
    QCoreApplication::processEvents();
    ASSERT_EQ(openBoxes().size(), 1u);
    EXPECT_EQ(openBoxes()[0]->windowTitle(), QStringLiteral("Второе"));
}

// The label has two uses: pairs per report while capturing, and pairs on the screen during a
// review. The test takes it from the first to the second and back, and checks it against the
// analysis window's own count.
TEST_F(OscilloscopeTest, TheRateLabelShowsThePairsOnTheScreenUntilCaptureStartsAgain) {
    start();
    click("startButton");
    click("recordStartRadio");
    // Exactly the capacity, with no surplus: the buffer counts as full with its last pair, and the
    // box comes without another pair being needed.
    play(signal(scope::SignalEngine::HeldCapacity));
    waitForMessages(1);
    oscilloscope->analysisAction()->setChecked(true);
    const scope::AnalysisWindow& analysis = *oscilloscope->analysis();

    // The whole of a full recording: every held pair.
    click("allButton");
    waitForReview();
    EXPECT_EQ(rateLabel(), QStringLiteral("4410000"));
    EXPECT_EQ(analysis.result().measuredPairs, 4'410'000);

    // A span: both ends of the window are on the screen.
    QTest::mousePress(oscilloscope->scopeScreen(), Qt::LeftButton, {}, QPoint(100, 40));
    // One column to the right of the press. With the whole recording on 518 columns, a column
    // stands for about 8,500 pairs.
    QTest::mouseRelease(oscilloscope->scopeScreen(), Qt::LeftButton, {}, QPoint(101, 40));
    waitForReview();
    // reviewLength() is the distance from the first to the closing index, and both ends are shown.
    // A length of 430 therefore means 431 pairs.
    const std::int32_t shown = oscilloscope->engine()->reviewLength() + 1;
    EXPECT_EQ(rateLabel(), QString::number(shown));
    EXPECT_EQ(analysis.result().measuredPairs, shown);

    // The rate timer's readings of the stopped capture leave it there.
    auto* rateTimer = oscilloscope->controlPanel()->findChild<QTimer*>(QStringLiteral("rateTimer"));
    ASSERT_NE(rateTimer, nullptr);
    QSignalSpy ticks(rateTimer, &QTimer::timeout);
    // Waits for a real tick of the running timer; calling reportRate() by hand would not show that
    // the timer leaves the label alone.
    ASSERT_TRUE(ticks.wait(3000));
    QCoreApplication::processEvents();
    EXPECT_EQ(rateLabel(), QString::number(shown));

    // A start gives the label back to the rate.
    click("recordStopRadio");
    click("startButton");
    play(signal(700, 3));
    oscilloscope->engine()->reportRate();
    EXPECT_EQ(rateLabel(), QStringLiteral("700"));
}

// A recording is one unbroken piece of signal. Once pairs are lost or the input goes, the
// recording ends, and later pairs may be drawn but must not be appended, as the gap would be
// invisible in the held data.
TEST_F(OscilloscopeTest, ARecordingEndedByALossOrALostInputIsNeverContinued) {
    struct EndCase {
        const char* name;
        std::function<void(scope::FakeSoundLibrary&)> end;
    };
    const std::vector<std::int16_t> after = signal(100, 11);
    const EndCase cases[] = {
        {"pairs lost",
         [&](scope::FakeSoundLibrary& fake) {
             // The block arrives together with the report that 441 pairs before it were lost. Its
             // 100 pairs lie beyond the gap, so the held count must stay at 5000 and not become
             // 5100.
             fake.deliver(after.data(), after.size() * sizeof(std::int16_t), {.lostPairs = 441});
         }},
        {"the input gone", [](scope::FakeSoundLibrary& fake) { fake.endStream(0); }},
    };
    start();
    for (const EndCase& c : cases) {
        // Adds the case's name to each failure in the loop, which would otherwise look the same
        // for both rounds.
        SCOPED_TRACE(c.name);
        // waitForMessages() counts the whole list, so without clearing it the second round would
        // be satisfied by the first round's box.
        messages.clear();
        const std::vector<std::int16_t> recorded = signal(5000, 3);
        click("startButton");
        click("recordStartRadio");
        play(recorded);
        c.end(library);
        // The session learns of the ending when it drains what the library has handed over. play()
        // did that for its own blocks, but the ending came outside it.
        oscilloscope->captureSession()->deliverPending();
        settle();
        waitForMessages(1);
        ASSERT_EQ(oscilloscope->engine()->heldCount(), 5000);
        EXPECT_TRUE(control<QRadioButton>("recordStopRadio")->isChecked());
        EXPECT_TRUE(control("allButton")->isEnabled());

        // "Пуск" again: the traces are drawn, the held recording stays as it was.
        click("startButton");
        ASSERT_TRUE(oscilloscope->captureSession()->isRunning());
        // Compared as a difference, so the check does not depend on what was processed earlier in
        // the round.
        const std::int32_t processed = oscilloscope->engine()->processedCount();
        play(signal(3000, 5));
        EXPECT_EQ(oscilloscope->engine()->processedCount(), processed + 3000);
        EXPECT_EQ(oscilloscope->engine()->heldCount(), 5000);
        // The first and the last held pair: enough to notice both a recording restarted from the
        // front and one extended or shifted at its end.
        for (const std::int32_t index : {0, 4999}) {
            EXPECT_EQ(oscilloscope->engine()->heldLeft(index), recorded[2 * static_cast<std::size_t>(index)]);
            EXPECT_EQ(oscilloscope->engine()->heldRight(index),
                      recorded[2 * static_cast<std::size_t>(index) + 1]);
        }
        // A new recording starts afresh with "Пуск" on the switch.
        click("recordStartRadio");
        play(signal(10, 9));
        // 10, not 5010: switching recording on during a capture empties the held recording first.
        EXPECT_EQ(oscilloscope->engine()->heldCount(), 10);
        // Stops the capture as well, so the next round's click on the start button begins from the
        // stopped state.
        click("recordStopRadio");
    }
}

// Each step button restarts the wait for one delayed review, and the later step replaces the
// earlier one; the steps are not added up.
TEST_F(OscilloscopeTest, TwoQuickStepsGiveOneReviewWithTheLastValue) {
    start();
    recordPairs(10000);
    click("stopButton");
    click("allButton");
    waitForReview();
    EXPECT_EQ(oscilloscope->engine()->reviewStart(), 0);
    // The whole recording: its 10000 pairs, the window's closing index lying past them.
    EXPECT_EQ(rateLabel(), QStringLiteral("10000"));
    // Taken from the engine and not assumed to be 10000, because the closing index of the whole
    // recording lies past its last pair.
    const std::int32_t length = oscilloscope->engine()->reviewLength();

    click("forwardButton");
    click("fastForwardButton");
    EXPECT_EQ(oscilloscope->engine()->reviewStart(), 0); // nothing yet: the timer waits
    EXPECT_TRUE(oscilloscope->reviewTimer()->isActive());
    waitForReview();
    // One review with step 100 after "Всё": a selection of span 0 moved by 100 columns.
    const auto moved = static_cast<std::int32_t>(std::nearbyint(100.0L * length / 518.0L));
    EXPECT_EQ(oscilloscope->engine()->reviewStart(), moved);
    // A selection with a span of 0 columns still opens a window, with a length of 430.
    EXPECT_EQ(oscilloscope->engine()->reviewLength(), 430);
}

TEST_F(OscilloscopeTest, ADragRightToLeftEqualsTheSameDragLeftToRight) {
    start();
    recordPairs(20000);
    click("stopButton");
    // Goes back to the whole recording before each drag. Columns are read against the review on
    // the screen, so a second drag inside the first one's window would select other pairs.
    auto reviewAfterDrag = [this](int from, int to) {
        click("allButton");
        waitForReview();
        QTest::mousePress(oscilloscope->scopeScreen(), Qt::LeftButton, {}, QPoint(from, 40));
        QTest::mouseMove(oscilloscope->scopeScreen(), QPoint(to, 40));
        QTest::mouseRelease(oscilloscope->scopeScreen(), Qt::LeftButton, {}, QPoint(to, 40));
        waitForReview();
        return std::pair(oscilloscope->engine()->reviewStart(), oscilloscope->engine()->reviewLength());
    };
    const auto leftToRight = reviewAfterDrag(100, 300);
    const auto rightToLeft = reviewAfterDrag(300, 100);
    EXPECT_EQ(leftToRight, rightToLeft);
    // Two drags that were both ignored would also be equal. A start above 0 and a length above
    // 430, the length of an empty span, show that the drags were really used.
    EXPECT_GT(leftToRight.first, 0);
    EXPECT_GT(leftToRight.second, 430);
}

TEST_F(OscilloscopeTest, SaveWritesBothFilesBesideTheProgram) {
    start();
    auto values = signal(2000, 3);
    click("startButton");
    click("recordStartRadio");
    play(values);
    click("recordStopRadio");
    // The save button is enabled only after the stop above, so the order of these two clicks
    // matters.
    click("saveButton");

    QFile left(folder.filePath(QStringLiteral("SoundL.txt")));
    QFile right(folder.filePath(QStringLiteral("SoundR.txt")));
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    ASSERT_TRUE(right.open(QIODevice::ReadOnly));
    QByteArray expectedLeft, expectedRight;
    // One decimal number per line with CR LF, the left channel in one file and the right in the
    // other. The files are read without QIODevice::Text, so the line ends are compared byte for
    // byte.
    for (std::size_t i = 0; i < 2000; ++i) {
        expectedLeft += QByteArray::number(values[2 * i]) + "\r\n";
        expectedRight += QByteArray::number(values[2 * i + 1]) + "\r\n";
    }
    EXPECT_EQ(left.readAll(), expectedLeft);
    EXPECT_EQ(right.readAll(), expectedRight);
    EXPECT_TRUE(messages.empty());
}

TEST_F(OscilloscopeTest, AnUnwritableFileIsReportedAndTheOtherStillWritten) {
    // A folder standing where the left file should go cannot be replaced by a file.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("SoundL.txt")));
    start();
    recordPairs(500);
    click("stopButton");
    click("saveButton");
    // The report comes from within the click, so there is no wait. One message and not two: the
    // right file must have been written without trouble.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("SoundL.txt")));
    // The folder must still be there: a failed save must not remove what stands in its way.
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("SoundL.txt"))).isDir());
    QFile right(folder.filePath(QStringLiteral("SoundR.txt")));
    ASSERT_TRUE(right.open(QIODevice::ReadOnly));
    EXPECT_EQ(right.readAll().count("\r\n"), 500);
}

} // namespace

// The analysis window and the extras menu that opens it.
namespace analysis {

using scope::AnalysisWindow;

// A known stereo signal, interleaved: a sine of `hz` on the left, a quieter one of 2·hz on the right.
std::vector<std::int16_t> tones(std::size_t pairs, double hz, double rate = 44100.0) {
    // The right channel's 4 * pi * hz is 2 * pi times 2 * hz. At 441 Hz and 44100 pairs a second
    // the left period is 100 pairs and the right one 50. The peaks of 20000 and 5000 stay well
    // inside 16 bits.
    std::vector<std::int16_t> values(2 * pairs);
    for (std::size_t i = 0; i < pairs; ++i) {
        const double t = static_cast<double>(i) / rate;
        values[2 * i] =
            static_cast<std::int16_t>(std::lround(20000 * std::sin(2 * std::numbers::pi * hz * t + 0.3)));
        values[2 * i + 1] =
            static_cast<std::int16_t>(std::lround(5000 * std::sin(4 * std::numbers::pi * hz * t)));
    }
    return values;
}

// Takes one channel out of a stretch of pairs: `which` is 0 for left and 1 for right, while `from`
// and `count` are in pairs, not values. The stretch must lie inside the signal, as the indices are
// not checked.
std::vector<std::int16_t> channel(const std::vector<std::int16_t>& interleaved, std::size_t which,
                                  std::size_t from, std::size_t count) {
    std::vector<std::int16_t> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = interleaved[2 * (from + i) + which];
    return values;
}

// A point of the control panel with no control under it.
std::optional<QPoint> freePoint(QWidget& panel) {
    // Tries a grid with steps of 3 pixels, row by row from the top. A gap narrower than that may
    // be missed, so a caller checks for an empty result.
    for (int y = 2; y < panel.height(); y += 3)
        for (int x = 2; x < panel.width(); x += 3)
            if (panel.childAt(x, y) == nullptr)
                return QPoint(x, y);
    return std::nullopt;
}

// Sends the event straight to the widget and returns after it has been handled, which is why it
// can live on the stack.
void rightClick(QWidget* widget, QPoint at) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &event);
}

TEST_F(OscilloscopeTest, TheExtrasMenuOpensOnThePanelsFreeAreaOnlyAndOpensTheAnalysis) {
    start();
    QMenu* menu = oscilloscope->extrasMenu();
    QAction* action = oscilloscope->analysisAction();
    ASSERT_TRUE(menu->actions().contains(action));
    EXPECT_EQ(action->text(), QStringLiteral("Анализ"));
    EXPECT_EQ(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));

    // A control keeps its right click to itself.
    rightClick(control("saveButton"), QPoint(3, 3));
    EXPECT_FALSE(menu->isVisible());
    const auto free = freePoint(*oscilloscope->controlPanel());
    ASSERT_TRUE(free.has_value());
    rightClick(oscilloscope->controlPanel(), *free);
    ASSERT_TRUE(scope::test::waitUntil([menu] { return menu->isVisible(); }));
    action->trigger();
    // The action is triggered directly and not by a click in the menu, so the popup has to be
    // closed by hand.
    menu->hide();
    EXPECT_TRUE(oscilloscope->analysis()->isVisible());
    EXPECT_EQ(oscilloscope->analysis()->windowTitle(), QStringLiteral("Анализ"));
    // The window's close box hides it and the entry follows.
    oscilloscope->analysis()->close();
    EXPECT_FALSE(oscilloscope->analysis()->isVisible());
    // The action is checkable and mirrors the window. If it stayed checked after the close, the
    // next use of it would uncheck it and open nothing.
    EXPECT_FALSE(action->isChecked());
}

TEST_F(OscilloscopeTest,
       TheExtrasMenuOpensTheResponseWindowWhichMeasuresWithALibraryOfItsOwnOffTheGuiThread) {
    // Set before start(), because the list of inputs is fetched during start-up.
    library.inputNames = {"Card A", "Monitor of Card B"};
    std::vector<std::thread::id> madeOn;
    std::atomic<int> made{0};
    // The factory runs on the measuring thread. It writes the thread's id first and raises the
    // atomic counter after, so once this thread has read a count of 1, it can read the vector
    // without a race.
    oscilloscope->makeMeasurementLibrary = [&] {
        madeOn.push_back(std::this_thread::get_id());
        ++made;
        return std::make_unique<scope::FakeSoundLibrary>();
    };
    start();
    QAction* action = oscilloscope->responseAction();
    ASSERT_TRUE(oscilloscope->extrasMenu()->actions().contains(action));
    EXPECT_EQ(action->text(), QStringLiteral("АЧХ и ФЧХ"));
    EXPECT_EQ(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    scope::ResponseWindow* response = oscilloscope->response();
    EXPECT_FALSE(response->isVisible());
    action->trigger();
    EXPECT_TRUE(response->isVisible());
    EXPECT_EQ(response->windowTitle(), QStringLiteral("АЧХ и ФЧХ"));
    // The capture's inputs are offered; none is chosen for the user.
    ASSERT_EQ(response->inputChoice()->count(), 2);
    EXPECT_EQ(response->inputChoice()->itemText(1), QStringLiteral("Monitor of Card B"));
    // Two entries but no current text: the user has to make the choice.
    EXPECT_TRUE(response->inputChoice()->currentText().isEmpty());

    QSignalSpy measured(response, &scope::ResponseWindow::measured);
    response->measure();
    // Also makes sure that the factory, which refers to locals of this test, has finished with
    // them before they go.
    ASSERT_TRUE(scope::test::waitUntil([&] { return measured.count() == 1; }));
    ASSERT_EQ(made.load(), 1);
    EXPECT_NE(madeOn.front(), std::this_thread::get_id());
    // The main window's own library was never asked to play.
    EXPECT_FALSE(library.isPlaying());
}

TEST_F(OscilloscopeTest, TheResponseOptionOpensTheResponseWindowAtStart) {
    const scope::CommandLine line =
        scope::parseCommandLine({QStringLiteral("oscilloscope"), QStringLiteral("--response")});
    ASSERT_EQ(line.action, scope::CommandLine::Action::Run);
    ASSERT_TRUE(line.options.response);
    start();
    // An empty result means that the options were applied; a value would carry a problem.
    ASSERT_EQ(scope::applyStartOptions(*oscilloscope, line.options), std::nullopt);
    EXPECT_TRUE(oscilloscope->response()->isVisible());
    // The same command line without the option, so the window above was opened by the option and
    // not by default.
    EXPECT_FALSE(scope::parseCommandLine({QStringLiteral("oscilloscope")}).options.response);
}

TEST_F(OscilloscopeTest, TheShortcutOpensAndClosesTheAnalysis) {
    start();
    oscilloscope->window()->activateWindow();
    // Window shortcuts work only in the active window, and activation may take the window system a
    // moment.
    ASSERT_TRUE(scope::test::waitUntil([this] { return oscilloscope->window()->isActiveWindow(); }));
    QTest::keyClick(oscilloscope->window(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(oscilloscope->analysis()->isVisible());
    QTest::keyClick(oscilloscope->window(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_FALSE(oscilloscope->analysis()->isVisible());
}

TEST_F(OscilloscopeTest, TheStartOptionOpensTheAnalysis) {
    start();
    scope::StartOptions options;
    options.analysis = true;
    EXPECT_FALSE(scope::applyStartOptions(*oscilloscope, options).has_value());
    EXPECT_TRUE(oscilloscope->analysis()->isVisible());
}

// The analysis keeps no signal while closed. Blocks played before it is opened, or after it is
// closed, leave its source at None.
TEST_F(OscilloscopeTest, TheAnalysisTakesCapturedBlocksOnlyWhileItIsOpen) {
    start();
    AnalysisWindow& analysis = *oscilloscope->analysis();
    click("startButton");
    play(tones(20000, 441.0));
    analysis.refreshLive();
    EXPECT_EQ(analysis.result().source, AnalysisWindow::Source::None);

    oscilloscope->analysisAction()->setChecked(true);
    // Longer than one sweep on purpose: of 50,000 pairs only the last 44,100 are measured,
    // beginning at pair 5,900.
    const auto signal = tones(50000, 441.0);
    play(signal);
    analysis.refreshLive();
    ASSERT_EQ(analysis.result().source, AnalysisWindow::Source::Live);
    // The last sweep: 44100 pairs, 441 periods.
    EXPECT_EQ(analysis.result().measuredPairs, 44100);
    EXPECT_EQ(analysis.result().rate, 44100);
    ASSERT_TRUE(analysis.result().left.frequencyHz.has_value());
    // One part in ten thousand, here 0.0441 Hz. A sweep of 44100 pairs has frequency steps of 1
    // Hz, so simply taking the nearest step would not be enough for a tone between two of them.
    EXPECT_NEAR(*analysis.result().left.frequencyHz, 441.0, 441.0 * 1e-4);
    ASSERT_TRUE(analysis.result().rightPeak.has_value());
    EXPECT_NEAR(analysis.result().rightPeak->frequencyHz, 882.0, 882.0 * 1e-4);
    const auto right = channel(signal, 1, 50000 - 44100, 44100);
    // Compared exactly, as a maximum is one of the samples. It is found again in the same last
    // 44,100 pairs.
    EXPECT_EQ(analysis.result().right.maximum, *std::max_element(right.begin(), right.end()));

    oscilloscope->analysisAction()->setChecked(false);
    play(tones(1000, 441.0));
    analysis.refreshLive();
    EXPECT_EQ(analysis.result().source, AnalysisWindow::Source::None);
}

TEST_F(OscilloscopeTest, AfterStopTheAnalysisSaysItShowsTheLastLivePicture) {
    start();
    AnalysisWindow& analysis = *oscilloscope->analysis();
    oscilloscope->analysisAction()->setChecked(true);
    click("startButton");
    play(tones(50000, 441.0));
    analysis.refreshLive();
    ASSERT_TRUE(analysis.header()->text().startsWith(QStringLiteral("Живой сигнал")));
    // Kept to check that the longer or shorter text after the stop does not change the header's
    // height and so shift what lies below it.
    const int height = analysis.header()->height();

    click("stopButton");
    // The results stay after the stop; only the header says that they are no longer live.
    EXPECT_EQ(analysis.result().source, AnalysisWindow::Source::Live);
    EXPECT_TRUE(analysis.header()->text().startsWith(QStringLiteral("Захват остановлен")))
        << analysis.header()->text().toStdString();
    EXPECT_EQ(analysis.header()->height(), height);
    // The next start is measured afresh.
    click("startButton");
    play(tones(3000, 441.0));
    analysis.refreshLive();
    // 3000, although the sweep has room for far more: pairs from before the restart must not be
    // joined to the new ones.
    EXPECT_EQ(analysis.result().measuredPairs, 3000);
    EXPECT_TRUE(analysis.header()->text().startsWith(QStringLiteral("Живой сигнал")));
}

// What the main window shows after the same blocks, with the analysis open or not.
struct Shown {
    QImage screen;
    // Pairs the engine has taken in since it started, and below it the place within the current
    // sweep.
    std::int32_t processed = 0;
    std::int32_t sweepPosition = 0;
    QRect geometry;
};

// Builds a window of its own outside the fixture, so that both runs begin from the same untouched
// state. The library is declared first and so outlives the window.
Shown showAfterPlaying(bool analysisOpen) {
    scope::FakeSoundLibrary library;
    QTemporaryDir folder;
    Oscilloscope window(library, folder.path() + QLatin1Char('/'));
    window.startUp();
    window.analysisAction()->setChecked(analysisOpen);
    auto* length = window.controlPanel()->findChild<QLineEdit*>(QStringLiteral("lengthEdit"));
    length->setText(QStringLiteral("2000"));
    QTest::keyClick(length, Qt::Key_Return);
    window.controlPanel()->findChild<QAbstractButton*>(QStringLiteral("startButton"))->click();
    // Both conditions are needed: an idle library alone could also mean that the start had failed,
    // and then the delivery below would be refused.
    EXPECT_TRUE(scope::test::waitUntil(
        [&] { return window.captureSession()->isLibraryIdle() && window.captureSession()->isRunning(); }));
    // With a sweep of 2000 pairs, 7000 make three full sweeps and half of a fourth, so the screen
    // has been cleared several times and still shows traces.
    const auto signal = tones(7000, 300.0);
    EXPECT_TRUE(library.deliver(signal.data(), signal.size() * sizeof(std::int16_t)));
    window.captureSession()->deliverPending();
    window.analysis()->refreshLive();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.analysis()->result().source,
              analysisOpen ? AnalysisWindow::Source::Live : AnalysisWindow::Source::None);
    // The window is destroyed on return, so the picture is handed out as a deep copy of its
    // pixels.
    return {window.scopeScreen()->surface().copy(), window.engine()->processedCount(),
            window.engine()->sweepPosition(), window.window()->geometry()};
}

TEST(OscilloscopeWithAnalysis, TheMainWindowShowsTheSamePixelsWithTheAnalysisOpen) {
    const Shown closed = showAfterPlaying(false);
    const Shown open = showAfterPlaying(true);
    EXPECT_EQ(open.processed, 7000);
    EXPECT_EQ(open.processed, closed.processed);
    EXPECT_EQ(open.sweepPosition, closed.sweepPosition);
    EXPECT_EQ(open.geometry, closed.geometry);
    // QImage compares size and pixel content, so a single differing pixel is enough to fail.
    EXPECT_EQ(open.screen, closed.screen);
    // The screen shows the traces, so the comparison means something.
    bool traced = false;
    for (int y = 0; y < open.screen.height() && !traced; ++y)
        for (int x = 0; x < open.screen.width() && !traced; ++x)
            traced = open.screen.pixel(x, y) == Red;
    EXPECT_TRUE(traced);
}

TEST_F(OscilloscopeTest, AReviewIsMeasuredOverThePairsItShows) {
    start();
    click("startButton");
    click("recordStartRadio");
    const auto signal = tones(44100, 1000.0);
    play(signal);
    click("stopButton");
    click("allButton");
    waitForReview();
    // Opened after the review: it measures what the screen shows.
    oscilloscope->analysisAction()->setChecked(true);
    AnalysisWindow& analysis = *oscilloscope->analysis();
    ASSERT_EQ(analysis.result().source, AnalysisWindow::Source::Review);
    // The first pair counts from the start of the recording, not from the start of the window.
    EXPECT_EQ(analysis.result().firstPair, 0);
    EXPECT_EQ(analysis.result().measuredPairs, 44100);
    EXPECT_EQ(analysis.result().rate, 44100);
    ASSERT_TRUE(analysis.result().left.frequencyHz.has_value());
    EXPECT_NEAR(*analysis.result().left.frequencyHz, 1000.0, 1000.0 * 1e-4);
    ASSERT_TRUE(analysis.result().leftPeak.has_value());
    EXPECT_NEAR(analysis.result().leftPeak->frequencyHz, 1000.0, 1000.0 * 1e-4);

    // A span: the readings are of exactly the pairs of the review window.
    QTest::mousePress(oscilloscope->scopeScreen(), Qt::LeftButton, {}, QPoint(100, 40));
    QTest::mouseMove(oscilloscope->scopeScreen(), QPoint(300, 40));
    QTest::mouseRelease(oscilloscope->scopeScreen(), Qt::LeftButton, {}, QPoint(300, 40));
    waitForReview();
    const auto first = static_cast<std::size_t>(oscilloscope->engine()->reviewStart());
    // Both ends of the review belong to it, hence one more than the length.
    const auto count = static_cast<std::size_t>(oscilloscope->engine()->reviewLength()) + 1;
    // Without a start above 0 the drag could have been ignored, and the comparison below would
    // only repeat the whole recording.
    ASSERT_GT(first, 0u);
    EXPECT_EQ(analysis.result().firstPair, static_cast<std::int32_t>(first));
    EXPECT_EQ(analysis.result().measuredPairs, static_cast<std::int32_t>(count));
    const auto left = channel(signal, 0, first, count);
    const auto right = channel(signal, 1, first, count);
    const scope::ChannelReadings expectedLeft = scope::measureChannel(left, 44100);
    const scope::ChannelReadings expectedRight = scope::measureChannel(right, 44100);
    // Exact equality of floating-point results is right here: the expected values come from the
    // same function over the same samples at the same rate. One pair more or less would change
    // them.
    EXPECT_EQ(analysis.result().left.rms, expectedLeft.rms);
    EXPECT_EQ(analysis.result().left.peakToPeak, expectedLeft.peakToPeak);
    EXPECT_EQ(analysis.result().right.rms, expectedRight.rms);
    EXPECT_EQ(analysis.result().right.minimum, expectedRight.minimum);
}

} // namespace analysis

namespace analysis {

TEST_F(OscilloscopeTest, AMinimisedAnalysisStaysOpenAndMeasuresAgainWhenRestored) {
    start();
    AnalysisWindow& analysis = *oscilloscope->analysis();
    oscilloscope->analysisAction()->setChecked(true);
    click("startButton");
    play(tones(3000, 441.0));
    analysis.refreshLive();
    ASSERT_EQ(analysis.result().source, AnalysisWindow::Source::Live);
    // Minimised, the window goes off screen and stops measuring, but it is still open: its entry
    // is never unchecked, which would close it.
    QSignalSpy toggles(oscilloscope->analysisAction(), &QAction::toggled);
    analysis.showMinimized();
    ASSERT_TRUE(
        scope::test::waitUntil([&] { return analysis.result().source == AnalysisWindow::Source::None; }));
    EXPECT_TRUE(oscilloscope->analysisAction()->isChecked());
    // Qt calls a minimised window visible, so this tells it from a closed one.
    EXPECT_TRUE(analysis.isVisible());
    analysis.showNormal();
    ASSERT_TRUE(scope::test::waitUntil([&] { return !analysis.isMinimized(); }));
    EXPECT_EQ(toggles.count(), 0);
    ASSERT_TRUE(scope::test::waitUntil([&] { return !analysis.isMinimized(); }));
    QCoreApplication::processEvents();
    play(tones(2000, 441.0));
    analysis.refreshLive();
    EXPECT_EQ(analysis.result().source, AnalysisWindow::Source::Live);
    // 2000, not 5000: the 3000 pairs from before the window was minimised are no longer part of
    // the live picture.
    EXPECT_EQ(analysis.result().measuredPairs, 2000);
}

} // namespace analysis

// Audio files and the span on the screen.
namespace files {

using scope::AudioReadResult;
using scope::SignalEngine;

// Splits off one channel of a whole signal: `which` is 0 for left and 1 for right.
std::vector<std::int16_t> channelOf(const std::vector<std::int16_t>& interleaved, std::size_t which) {
    std::vector<std::int16_t> values(interleaved.size() / 2);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = interleaved[2 * i + which];
    return values;
}

// A file that cannot be opened reads as empty. Two missing files would compare equal, so a test
// that compares two reads first checks that one of them has content.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Adds files to the fixture. The path choosers are replaced by functions with a fixed answer, so
// no file dialog opens, and the actions are triggered as the menu would.
class FileWindowTest : public OscilloscopeTest {
protected:
    // Records `pairs` pairs of a known signal through the scripted card, and stops.
    std::vector<std::int16_t> record(std::size_t pairs) {
        // The seed is fixed, so a shorter recording equals the beginning of a longer one; tests
        // tell them apart by the number of pairs.
        const auto values = signal(pairs, 11);
        click("startButton");
        click("recordStartRadio");
        play(values);
        click("recordStopRadio");
        return values;
    }
    void saveWavTo(const QString& path) {
        // The path is captured by value because the hook stays in the window after this helper has
        // returned.
        oscilloscope->chooseWavPath = [path](const QString&) { return path; };
        oscilloscope->saveWavAction()->trigger();
    }
    void openFrom(const QString& path) {
        oscilloscope->chooseAudioFile = [path](const QString&) { return path; };
        oscilloscope->openAction()->trigger();
        // The file is read in the background and trigger() returns before it is done.
        waitForFile();
    }
    // Waits until the file being read has been taken or refused, and its review drawn.
    void waitForFile() {
        // The order matters: the review timer is started only when the file has been taken, so
        // waiting for the review first would find nothing to wait for.
        ASSERT_TRUE(scope::test::waitUntil([this] { return !oscilloscope->fileBeingRead(); }));
        waitForReview();
    }
    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }
};

TEST_F(FileWindowTest, ASavedWavOpensAgainAndSavesTheSameTextFiles) {
    start();
    record(30000);
    click("saveButton");
    const QByteArray left = fileBytes(path("SoundL.txt"));
    const QByteArray right = fileBytes(path("SoundR.txt"));
    ASSERT_FALSE(left.isEmpty());
    saveWavTo(path("rec")); // the suffix is added
    ASSERT_TRUE(QFile::exists(path("rec.wav")));
    // The same limit that the window uses, so the file is read here just as the program would read
    // it.
    const AudioReadResult read = scope::readAudioFile(path("rec.wav"), SignalEngine::HeldCapacity);
    ASSERT_TRUE(read.recording.has_value());
    EXPECT_EQ(read.recording->rate, 44100);

    // A new recording takes the place of the first; opening the file brings the first back.
    record(500);
    // The old text files go first. If the save below wrote nothing, they would otherwise still be
    // there and match.
    ASSERT_TRUE(QFile::remove(path("SoundL.txt")) && QFile::remove(path("SoundR.txt")));
    openFrom(path("rec.wav"));
    EXPECT_EQ(oscilloscope->engine()->heldCount(), 30000);
    EXPECT_EQ(oscilloscope->engine()->reviewStart(), 0);
    EXPECT_TRUE(control("allButton")->isEnabled());
    EXPECT_EQ(control<QLineEdit>("rateEdit")->text(), QStringLiteral("44100"));
    click("saveButton");
    EXPECT_EQ(fileBytes(path("SoundL.txt")), left);
    EXPECT_EQ(fileBytes(path("SoundR.txt")), right);
    EXPECT_TRUE(messages.empty());
}

TEST_F(FileWindowTest, AnOpenedFileIsReviewedAtItsRateAndStopsARunningCapture) {
    start();
    std::vector<std::int16_t> left(9000);
    std::vector<std::int16_t> right(9000);
    // The channels have different shapes, so swapped channels would be noticed. The right one is a
    // ramp up to 8999, which fits in 16 bits.
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<std::int16_t>(std::lround(10000 * std::sin(static_cast<double>(i) / 10)));
        right[i] = static_cast<std::int16_t>(i);
    }
    // 48000 differs from the panel's starting rate of 44100, so the rate field shows whether the
    // file's own rate was taken over.
    ASSERT_EQ(scope::writeWavFile(path("in.wav"), left, right, 48000), std::nullopt);
    click("startButton");
    click("recordStartRadio");
    ASSERT_TRUE(oscilloscope->captureSession()->isRunning());
    openFrom(path("in.wav"));
    // Opening the file asks for the running capture to be stopped; this waits until the library
    // has done it.
    settle();
    EXPECT_FALSE(oscilloscope->captureSession()->isRunning());
    EXPECT_TRUE(control("recordStopRadio")->isChecked());
    EXPECT_FALSE(oscilloscope->engine()->channelMode().recording);
    EXPECT_EQ(control<QLineEdit>("rateEdit")->text(), QStringLiteral("48000"));
    const auto held = oscilloscope->engine()->heldLeftSamples();
    // With both ends given, std::equal also compares the lengths, so a shortened recording would
    // not pass.
    EXPECT_TRUE(std::equal(held.begin(), held.end(), left.begin(), left.end()));
    EXPECT_EQ(rateLabel(), QStringLiteral("9000"));
    EXPECT_TRUE(messages.empty());
    // A new start records afresh: the review buttons wait for it to stop.
    click("startButton");
    EXPECT_FALSE(control("allButton")->isEnabled());
}

// A file that must be refused, and a piece of text that the message has to contain as its reason.
struct BadOpen {
    const char* name;
    const char* file;
    const char* reasonMentions;
};

class FileWindowRefusal : public FileWindowTest, public ::testing::WithParamInterface<BadOpen> {};

// A refused file must change nothing: the 2000 recorded pairs are still held afterwards, and the
// message names both the file and the reason.
TEST_P(FileWindowRefusal, IsToldWithTheNameAndLeavesTheRecording) {
    start();
    const auto values = record(2000);
    // A text file of numbers such as the program itself saves: readable, but not audio. The files
    // are made in every case, and the parameter picks one of them or a name that does not exist.
    QFile text(path("SoundL.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("1\r\n2\r\n");
    text.close();
    QFile empty(path("empty.wav"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    const QString file = path(GetParam().file);
    oscilloscope->chooseAudioFile = [file](const QString&) { return file; };
    oscilloscope->openAction()->trigger();
    waitForFile();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, QStringLiteral("Ошибка чтения"));
    EXPECT_TRUE(messages[0].text.contains(file));
    EXPECT_TRUE(messages[0].text.contains(QString::fromUtf8(GetParam().reasonMentions)))
        << messages[0].text.toStdString();
    EXPECT_EQ(oscilloscope->engine()->heldCount(), 2000);
    const auto held = oscilloscope->engine()->heldRightSamples();
    const auto right = channelOf(values, 1);
    // Checks the content as well as the count, in case the held data had been overwritten by a
    // file of equal length.
    EXPECT_TRUE(std::equal(held.begin(), held.end(), right.begin(), right.end()));
}

INSTANTIATE_TEST_SUITE_P(Files, FileWindowRefusal,
                         ::testing::Values(BadOpen{"NotAudio", "SoundL.txt", "не звуковой"},
                                           BadOpen{"Empty", "empty.wav", "пуст"},
                                           BadOpen{"Missing", "nothing.wav", "нет"}),
                         [](const ::testing::TestParamInfo<BadOpen>& info) {
                             return std::string(info.param.name);
                         });

// A file may be longer than the recording can be. The first 4,410,000 pairs are kept, the rest is
// left out, and the message gives both numbers.
TEST_F(FileWindowTest, AFileLongerThanTheRecordingGivesItsStartAndSaysSo) {
    start();
    const std::size_t pairs = SignalEngine::HeldCapacity + 1000;
    std::vector<std::int16_t> left(pairs);
    std::vector<std::int16_t> right(pairs, -3);
    for (std::size_t i = 0; i < pairs; ++i)
        left[i] = static_cast<std::int16_t>(i % 30000);
    ASSERT_EQ(scope::writeWavFile(path("long.wav"), left, right, 44100), std::nullopt);
    openFrom(path("long.wav"));
    EXPECT_EQ(oscilloscope->engine()->heldCount(), SignalEngine::HeldCapacity);
    EXPECT_TRUE(oscilloscope->engine()->recordingFull());
    // 4,409,999 leaves 29,999 when divided by 30,000. The file's own last sample is 999, so this
    // tells the beginning of the file from its end.
    EXPECT_EQ(oscilloscope->engine()->heldLeftSamples().back(), (SignalEngine::HeldCapacity - 1) % 30000);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("4411000"))) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("4410000"))) << messages[0].text.toStdString();
}

TEST_F(FileWindowTest, SavingWavWithoutARecordingIsTold) {
    start();
    // Shows that the refusal comes before the question: nobody is asked for a path when there is
    // nothing to save.
    bool asked = false;
    oscilloscope->chooseWavPath = [&asked](const QString&) {
        asked = true;
        return QString();
    };
    oscilloscope->saveWavAction()->trigger();
    EXPECT_FALSE(asked);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, QStringLiteral("Сохранение WAV"));
}

TEST_F(FileWindowTest, TheSpanOnTheScreenIsExportedAsCsvOrAsTwoFiles) {
    start();
    const auto values = record(20000);
    // Nothing on the screen to export yet.
    oscilloscope->chooseSpanExport = [](const QString&) { return std::nullopt; };
    oscilloscope->exportSpanAction()->trigger();
    ASSERT_EQ(messages.size(), 1u);

    click("allButton");
    waitForReview();
    QTest::mousePress(oscilloscope->scopeScreen(), Qt::LeftButton, {}, QPoint(100, 40));
    QTest::mouseMove(oscilloscope->scopeScreen(), QPoint(200, 40));
    QTest::mouseRelease(oscilloscope->scopeScreen(), Qt::LeftButton, {}, QPoint(200, 40));
    waitForReview();
    const auto first = static_cast<std::size_t>(oscilloscope->engine()->reviewStart());
    const auto count = static_cast<std::size_t>(oscilloscope->engine()->reviewLength()) + 1;
    // A start above 0 makes the times and values below depend on the span; an export from the
    // start of the recording would differ.
    ASSERT_GT(first, 0u);

    const QString csv = path("part.csv");
    // The choice is a path and a flag: true writes one CSV file, false writes two text files.
    oscilloscope->chooseSpanExport = [csv](const QString&) {
        return Oscilloscope::SpanExportChoice{csv, true};
    };
    oscilloscope->exportSpanAction()->trigger();
    QByteArray expected = "time_s,left,right\r\n";
    // The times count from the start of the recording, not of the span, in seconds with nine
    // decimals: pair 1000 is at 1000 / 44100 = 0.022675737.
    for (std::size_t i = first; i < first + count; ++i)
        expected += QByteArray::number(static_cast<double>(i) / 44100.0, 'f', 9) + ',' +
                    QByteArray::number(values[2 * i]) + ',' + QByteArray::number(values[2 * i + 1]) + "\r\n";
    EXPECT_EQ(fileBytes(csv), expected);

    // For two files the name is split before the suffix: part.txt becomes partL.txt and partR.txt,
    // with the same line format as the ordinary save.
    const QString pair = path("part.txt");
    oscilloscope->chooseSpanExport = [pair](const QString&) {
        return Oscilloscope::SpanExportChoice{pair, false};
    };
    oscilloscope->exportSpanAction()->trigger();
    QByteArray expectedLeft;
    QByteArray expectedRight;
    for (std::size_t i = first; i < first + count; ++i) {
        expectedLeft += QByteArray::number(values[2 * i]) + "\r\n";
        expectedRight += QByteArray::number(values[2 * i + 1]) + "\r\n";
    }
    EXPECT_EQ(fileBytes(path("partL.txt")), expectedLeft);
    EXPECT_EQ(fileBytes(path("partR.txt")), expectedRight);
    // Still the one message from the beginning, so neither export reported a problem.
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(FileWindowTest, AFileDroppedOnTheWindowOrGivenOnTheCommandLineIsOpened) {
    start();
    const std::vector<std::int16_t> pairs(3000, 77);
    ASSERT_EQ(scope::writeWavFile(path("drop.wav"), pairs, pairs, 32000), std::nullopt);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path("drop.wav"))});
    // The events are built by hand and sent directly. In a real drag a drop follows only if the
    // enter event was accepted, so that is checked before the drop is sent.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(oscilloscope->window(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(oscilloscope->window(), &drop);
    waitForFile();
    EXPECT_EQ(oscilloscope->engine()->heldCount(), 3000);
    EXPECT_EQ(control<QLineEdit>("rateEdit")->text(), QStringLiteral("32000"));

    const std::vector<std::int16_t> other(1500, -5);
    ASSERT_EQ(scope::writeWavFile(path("option.wav"), other, other, 8000), std::nullopt);
    scope::StartOptions options;
    options.open = path("option.wav");
    EXPECT_FALSE(scope::applyStartOptions(*oscilloscope, options).has_value());
    // Waits for the new count itself: the 3000 pairs of the dropped file stay held until the
    // second file has been read and taken.
    ASSERT_TRUE(scope::test::waitUntil([this] { return oscilloscope->engine()->heldCount() == 1500; }));
    EXPECT_EQ(control<QLineEdit>("rateEdit")->text(), QStringLiteral("8000"));
}

} // namespace files
