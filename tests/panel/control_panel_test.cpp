/*
 * Drives a control panel and its capture session over a fake sound library and checks the
 * controls, the messages and the order of what goes out. Panel outputs gather in events as a name
 * and a value, library calls in fake.calls and message boxes in messages. Controls answer a click
 * at once, while library calls run off the GUI thread, so tests let the library settle before they
 * compare its calls. Lists are cleared after preparatory steps where a comparison must cover the
 * step under test alone.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "panel/integer_edit.h"
#include "panel/track_bar.h"
#include "panel_fixture.h"
#include "support/wait_until.h"

namespace scope {
namespace {

using Call = FakeSoundLibrary::Call;

// Keeps the order of the events and drops those of other outputs, so a test can check one output
// while ticks or other events arrive in between. An output that sent nothing gives an empty
// vector.
std::vector<double> valuesOf(const std::vector<PanelEvent>& events, const std::string& output) {
    std::vector<double> values;
    for (const PanelEvent& event : events)
        if (event.output == output)
            values.push_back(event.value);
    return values;
}

// These six are greyed and enabled together: expectState holds all of them to a single flag.
const char* const reviewControls[] = {"fastBackButton", "backButton",        "allButton",
                                      "forwardButton",  "fastForwardButton", "saveButton"};

// --- start state -------------------------------------------------------------------------------

struct StartState {
    const char* name;
    bool enabled;
    // Empty for controls whose check state is not compared, such as push buttons and edits; false
    // still means that an unchecked state is required.
    std::optional<bool> checked;
};

TEST_F(PanelTest, ControlsStartInTheirStates) {
    const StartState states[] = {
        {"startButton", true, {}},        {"stopButton", true, {}},
        {"helpButton", true, {}},         {"exitButton", true, {}},
        {"fastBackButton", false, {}},    {"backButton", false, {}},
        {"allButton", false, {}},         {"forwardButton", false, {}},
        {"fastForwardButton", false, {}}, {"saveButton", false, {}},
        {"leftCheck", true, false},       {"rightCheck", true, true},
        {"syncMinusRadio", true, false},  {"syncPlusRadio", true, false},
        {"syncOffRadio", true, true},     {"recordStartRadio", false, false},
        {"recordStopRadio", true, true},  {"gainBar", true, {}},
        {"rateEdit", true, {}},           {"lengthEdit", true, {}},
        {"inputCombo", true, {}},
    };
    for (const StartState& state : states) {
        EXPECT_EQ(enabled(state.name), state.enabled) << state.name;
        if (state.checked) {
            EXPECT_EQ(checked(state.name), *state.checked) << state.name;
        }
    }
}

TEST_F(PanelTest, ControlsStartWithTheirTexts) {
    const std::pair<const char*, const char16_t*> texts[] = {
        {"startButton", u"Пуск"},
        {"stopButton", u"Стоп"},
        {"rateCaptionLabel", u"Частота дискретизации"},
        {"processedRateLabel", u"0"},
        {"lengthCaptionLabel", u"Длина выборки"},
        {"displayCaptionLabel", u"Вывод на экран"},
        {"leftCheck", u"Левый"},
        {"rightCheck", u"Правый"},
        {"syncCaptionLabel", u"Синхронизация    -      +   Выкл"},
        {"reviewCaptionLabel", u"Просмотр записи"},
        {"fastBackButton", u"<<"},
        {"backButton", u"<"},
        {"allButton", u"Всё"},
        {"forwardButton", u">"},
        {"fastForwardButton", u">>"},
        {"recordCaptionLabel", u"Запись сигнала"},
        {"recordStartRadio", u"Пуск"},
        {"recordStopRadio", u"Стоп"},
        {"saveButton", u"Сохранить"},
        {"exitButton", u"Выход"},
        {"gainCaptionLabel", u"К ус."},
        {"gainLabel", u"1.0"},
        {"helpButton", u"?"},
        {"syncMinusRadio", u""},
    };
    // The name is looked up as a label first, since findChild gives null when no label bears it.
    // The remaining names are push buttons, check boxes and radio buttons, which share
    // QAbstractButton::text().
    for (const auto& [name, text] : texts) {
        QString shown;
        if (auto* label = panel->findChild<QLabel*>(QString::fromLatin1(name)))
            shown = label->text();
        else
            shown = child<QAbstractButton>(name)->text();
        EXPECT_EQ(shown, QString::fromUtf16(text)) << name;
    }
    EXPECT_EQ(child<IntegerEdit>("rateEdit")->text(), QStringLiteral("44100"));
    EXPECT_EQ(child<IntegerEdit>("lengthEdit")->text(), QStringLiteral("44100"));
    EXPECT_EQ(child<QComboBox>("inputCombo")->count(), 0);
    EXPECT_FALSE(child<QComboBox>("inputCombo")->isEditable());
}

TEST_F(PanelTest, ControlsSitInTheirPlaces) {
    EXPECT_EQ(panel->objectName(), QStringLiteral("controlPanel"));
    EXPECT_EQ(panel->size(), QSize(548, 101));
    const std::pair<const char*, QRect> places[] = {
        {"inputCombo", {85, 10, 120, 21}},     {"startButton", {5, 3, 60, 18}},
        {"stopButton", {5, 30, 60, 20}},       {"lengthEdit", {315, 30, 50, 20}},
        {"syncCaptionLabel", {0, 52, 85, 27}}, {"syncPlusRadio", {30, 80, 15, 20}},
        {"allButton", {245, 75, 35, 20}},      {"recordingSwitch", {330, 70, 48, 27}},
        {"recordStopRadio", {0, 15, 45, 15}},  {"gainBar", {470, 0, 30, 100}},
        {"gainLabel", {515, 70, 25, 20}},      {"helpButton", {515, 5, 25, 20}},
    };
    for (const auto& [name, place] : places)
        EXPECT_EQ(child<QWidget>(name)->geometry(), place) << name;
    // The recording switch's buttons sit on its own panel, apart from the sync group.
    EXPECT_EQ(child<QWidget>("recordStartRadio")->parentWidget(), child<QWidget>("recordingSwitch"));
}

// After a drag the label shows (101 - position) / 10: position 91 is a factor of 1, position 1 is
// 10 and position 100 is 0.1. The smallest position lies at the top, so moving up raises the gain.
TEST_F(PanelTest, TheGainStartsAtOneAndRunsFromTenToATenth) {
    auto* gainBar = child<TrackBar>("gainBar");
    auto* gainLabel = child<QLabel>("gainLabel");
    EXPECT_EQ(gainLabel->text(), QStringLiteral("1.0"));
    EXPECT_EQ(panel->gainPosition(), 91);
    // A drag past either end stops there: gain 10 at the top, a tenth at the bottom.
    const std::pair<int, const char*> ends[] = {{-50, "10"}, {500, "0.1"}};
    for (const auto& [dragged, text] : ends) {
        gainBar->setSliderPosition(dragged);
        EXPECT_EQ(gainLabel->text(), QString::fromLatin1(text)) << dragged;
    }
    EXPECT_TRUE(gainBar->minimumAtTop());
    // Nothing of this reaches the engine or the library.
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(PanelTest, TheRateTimerTicksOnceASecondFromTheStart) {
    auto* timer = panel->findChild<QTimer*>(QStringLiteral("rateTimer"));
    ASSERT_NE(timer, nullptr);
    // A precise, repeating second: a coarse timer may fire 5 % early or late.
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_FALSE(timer->isSingleShot());
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
    EXPECT_TRUE(timer->isActive());
    // The spy is attached before this test runs the event loop, so it counts the same timeouts as
    // the panel's own handler and the two totals can be compared exactly. Waiting for two ticks
    // shows that the timer repeats.
    QSignalSpy ticks(timer, &QTimer::timeout);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 2; }, 5000));
    EXPECT_EQ(valuesOf(events, "tick").size(), static_cast<std::size_t>(ticks.count()));
}

// --- start-up ----------------------------------------------------------------------------------

TEST_F(PanelTest, StartUpCallsTheLibraryInOrder) {
    // Channel mode 2 is the right channel alone: left counts 1, right 2 and recording 4, and at
    // the start just rightCheck is checked.
    panel->startUp();
    // The panel's own steps are done when start-up returns; the library's come later, off the
    // GUI thread.
    EXPECT_EQ(events, (std::vector<PanelEvent>{{"length", 44100}, {"channel", 2}}));
    EXPECT_EQ(child<QComboBox>("inputCombo")->count(), 0);
    // A fatal failure inside a helper returns from the helper alone. The macro ends the test as
    // well, so that the checks below do not run against a library that is still busy.
    ASSERT_NO_FATAL_FAILURE(settle());
    const std::vector<Call> expected = {{"open", {}}, {"inputs", {}}};
    EXPECT_EQ(fake.calls, expected);
    // The library's answers send nothing more: the two events from before the wait are still the
    // whole list.
    EXPECT_EQ(events, (std::vector<PanelEvent>{{"length", 44100}, {"channel", 2}}));
    EXPECT_EQ(child<IntegerEdit>("lengthEdit")->text(), QStringLiteral("44100"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(PanelTest, StartUpFillsTheInputListWithoutSelecting) {
    panel->startUp();
    ASSERT_NO_FATAL_FAILURE(settle());
    auto* inputCombo = child<QComboBox>("inputCombo");
    ASSERT_EQ(inputCombo->count(), 3);
    EXPECT_EQ(inputCombo->itemText(0), QStringLiteral("Микрофон"));
    EXPECT_EQ(inputCombo->itemText(1), QStringLiteral("Линейный вход"));
    EXPECT_EQ(inputCombo->itemText(2), QStringLiteral("Микрофон"));
    // A QComboBox selects its first item when items are added to an empty box, so ending at -1
    // takes a step of the panel's own. The two equal names also show that the list is not thinned
    // of duplicates.
    EXPECT_EQ(inputCombo->currentIndex(), -1);
}

struct InitFailure {
    int code;
    std::string words;
    // The whole expected message. With empty words it ends after the explanation, without a
    // trailing line break.
    const char16_t* text;
};

TEST_F(PanelTest, FailedOpenIsShownAndStartUpGoesOn) {
    // The code, a plain explanation (here the general one: the fake library's codes mean nothing
    // in particular), and the library's own words when it has any.
    const InitFailure failures[] = {
        {-9999, "Device unavailable",
         u"-9999\nБиблиотека Fake сообщила об ошибке с кодом -9999, которого программа не знает.\n"
         u"Device unavailable"},
        {3, "", u"3\nБиблиотека Fake сообщила об ошибке с кодом 3, которого программа не знает."},
        {0, "", u"0\nБиблиотека Fake сообщила об ошибке с кодом 0, которого программа не знает."}};
    for (const InitFailure& failure : failures) {
        // The failure must be set before start-up opens the library, so each case builds its own
        // library, session and panel. Declared in this order they are destroyed in reverse: the
        // panel goes before the session it uses, and the session before its library.
        FakeSoundLibrary library;
        library.inputNames = {"Вход"};
        library.openResult = false;
        library.errorCode = failure.code;
        library.errorWords = failure.words;
        CaptureSession failingSession(library);
        ControlPanel failing(failingSession, &owner);
        std::vector<PanelMessage> shown;
        failing.showMessage = [&shown](const QString& title, const QString& text) {
            shown.push_back({title, text});
        };
        std::vector<ChannelMode> modes;
        QObject::connect(&failing, &ControlPanel::channelModeChanged,
                         [&modes](ChannelMode mode) { modes.push_back(mode); });
        failing.startUp();
        // An idle library is not enough: its answer still has to come through the event loop
        // before the panel lists the inputs, so both conditions are awaited.
        ASSERT_TRUE(
            test::waitUntil([&] { return failingSession.isLibraryIdle() && failing.inputsListed(); }));

        const std::vector<Call> calls = library.calls;
        EXPECT_EQ(calls, (std::vector<Call>{{"open", {}}, {"inputs", {}}}));
        // Every failure is shown, with no code as well: the window opens, and the user knows why
        // nothing can be captured.
        ASSERT_EQ(shown.size(), 1u) << failure.code;
        EXPECT_TRUE(shown[0].title.isEmpty());
        EXPECT_EQ(shown[0].text, QString::fromUtf16(failure.text));
        EXPECT_EQ(failing.findChild<QComboBox*>(QStringLiteral("inputCombo"))->count(), 1);
        // Left off, right on, not recording: the starting mode goes out once, although the library
        // failed to open.
        EXPECT_EQ(modes, (std::vector<ChannelMode>{{false, true, false}}));
    }
}

// An input chosen before the list has come (the command line's --input) is chosen when it comes,
// and a press of "Пуск" made meanwhile waits for it; an input the list lacks is refused, and
// nothing starts.
struct EarlyChoiceCase {
    const char* name;
    // Either an index in decimal digits or the name of an input, as text.
    const char16_t* choice;
    bool press;
    // The index expected in the box once the list has come; -1 when the choice was refused and
    // nothing is selected.
    int selected;
    // The capture calls expected, in order. Empty means that no capture starts, and the test
    // derives the expected running state from that.
    std::vector<Call> calls;
    bool refused;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in place
// of its raw bytes. It has to stay in the namespace of the type to be found.
void PrintTo(const EarlyChoiceCase& c, std::ostream* out) {
    *out << c.name;
}

class PanelEarlyChoiceTest : public PanelTest, public ::testing::WithParamInterface<EarlyChoiceCase> {};

TEST_P(PanelEarlyChoiceTest, WaitsForTheListAndTheStartWaitsForIt) {
    const EarlyChoiceCase& c = GetParam();
    std::vector<QString> refused;
    QObject::connect(panel.get(), &ControlPanel::inputRefused,
                     [&refused](const QString& choice) { refused.push_back(choice); });
    panel->startUp();
    fake.calls.clear();
    // The list comes through the event loop, which has not run yet.
    ASSERT_FALSE(panel->inputsListed());
    panel->chooseInput(QString::fromUtf16(c.choice));
    if (c.press)
        panel->pressStart();
    EXPECT_TRUE(enabled("startButton")) << "started before the input was chosen";
    EXPECT_FALSE(session->isRunning());

    ASSERT_TRUE(test::waitUntil([this] { return panel->inputsListed(); }));
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(child<QComboBox>("inputCombo")->count(), 3);
    EXPECT_EQ(child<QComboBox>("inputCombo")->currentIndex(), c.selected);
    // The open and inputs calls of start-up run off the GUI thread and may be recorded before or
    // after the list was cleared. Comparing just selectInput and start keeps the result
    // independent of that timing.
    std::vector<Call> captureCalls;
    std::ranges::copy_if(fake.calls, std::back_inserter(captureCalls),
                         [](const Call& call) { return call.name == "selectInput" || call.name == "start"; });
    EXPECT_EQ(captureCalls, c.calls);
    EXPECT_EQ(session->isRunning(), !c.calls.empty());
    EXPECT_EQ(refused,
              c.refused ? std::vector<QString>{QString::fromUtf16(c.choice)} : std::vector<QString>{});
}

// A number is taken as an index and other text as a name: "1" and "Линейный вход" both select
// entry 1. Of the two inputs named "Микрофон" the first wins, which gives index 0. The list has
// the indexes 0 to 2, so "3" is refused just like an unknown name.
INSTANTIATE_TEST_SUITE_P(
    Table, PanelEarlyChoiceTest,
    ::testing::Values(
        EarlyChoiceCase{"IndexThenStart", u"1", true, 1, {{"selectInput", {1}}, {"start", {44100}}}, false},
        EarlyChoiceCase{
            "NameThenStart", u"Линейный вход", true, 1, {{"selectInput", {1}}, {"start", {44100}}}, false},
        EarlyChoiceCase{
            "FirstOfEqualNames", u"Микрофон", true, 0, {{"selectInput", {0}}, {"start", {44100}}}, false},
        EarlyChoiceCase{"IndexWithoutStart", u"2", false, 2, {}, false},
        EarlyChoiceCase{"UnknownNameThenStart", u"Наушники", true, -1, {}, true},
        EarlyChoiceCase{"IndexPastTheListThenStart", u"3", true, -1, {}, true}),
    [](const ::testing::TestParamInfo<EarlyChoiceCase>& info) { return std::string(info.param.name); });

// --- start and stop ----------------------------------------------------------------------------

struct StartCase {
    const char16_t* rate;
    // The entry to select in the box; -1 leaves it without a selection, and the library is then
    // asked for input -1.
    int selected;
    std::int64_t rateSent;
    std::int64_t inputSent;
};

class PanelStartTest : public PanelTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(PanelStartTest, SwitchesTheInputOnAndStartsAtTheRate) {
    const StartCase& testCase = GetParam();
    startUpAndForget();
    child<IntegerEdit>("rateEdit")->setText(QString::fromUtf16(testCase.rate));
    child<QComboBox>("inputCombo")->setCurrentIndex(testCase.selected);
    ASSERT_NO_FATAL_FAILURE(startCapture());
    // The order is part of the check: the input is selected before the capture is started.
    const std::vector<Call> expected = {{"selectInput", {testCase.inputSent}},
                                        {"start", {testCase.rateSent}}};
    EXPECT_EQ(fake.calls, expected);
    EXPECT_FALSE(enabled("startButton"));
    EXPECT_TRUE(enabled("recordStartRadio"));
    EXPECT_TRUE(enabled("stopButton"));
    EXPECT_TRUE(session->isRunning());
    EXPECT_TRUE(messages.empty());
    // A start by itself sends no channel mode; that goes out when a channel box or the recording
    // switch is clicked.
    EXPECT_TRUE(events.empty());
}

// The rate edit takes hexadecimal as well: 0x7D00 is 7 * 4096 + 13 * 256 = 32000. An empty text is
// sent as a rate of 0, and no default takes its place.
INSTANTIATE_TEST_SUITE_P(Rates, PanelStartTest,
                         ::testing::Values(StartCase{u"44100", -1, 44100, -1},
                                           StartCase{u"48000", -1, 48000, -1},
                                           StartCase{u"96000", 0, 96000, 0},
                                           StartCase{u"0x7D00", 2, 32000, 2}, StartCase{u"", 1, 0, 1}));

// With no capture running, neither the button nor a direct request may reach the library, and the
// controls keep their stopped state.
TEST_F(PanelTest, StopWhileIdleLeavesTheLibraryAlone) {
    startUpAndForget();
    click("stopButton");
    session->stop();
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(enabled("startButton"));
    EXPECT_FALSE(enabled("recordStartRadio"));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(PanelTest, StopButtonAndStopRequestBothStopARunningCapture) {
    for (const bool byRequest : {false, true}) {
        startUpAndForget();
        ASSERT_NO_FATAL_FAILURE(startCapture());
        // Drops the calls of the start, so that the stop call is the whole list compared below.
        fake.calls.clear();
        if (byRequest)
            session->stop();
        else
            click("stopButton");
        // Checked before settling on purpose: the controls and isRunning answer the stop at once,
        // while the library's own stop call comes later.
        EXPECT_TRUE(enabled("startButton"));
        EXPECT_FALSE(enabled("recordStartRadio"));
        EXPECT_FALSE(session->isRunning());
        ASSERT_NO_FATAL_FAILURE(settle());
        EXPECT_EQ(fake.calls, (std::vector<Call>{{"stop", {}}})) << byRequest;
        const std::uint8_t pair[4] = {1, 2, 3, 4};
        // With the capture stopped there is no stream to take the pair, so deliver returns false.
        EXPECT_FALSE(fake.deliver(pair, sizeof pair));
        // The indicator keeps its last number.
        panel->showRate(44056);
        // One more stop with nothing running must not reset the number either.
        session->stop();
        EXPECT_EQ(child<QLabel>("processedRateLabel")->text(), QStringLiteral("44056"));
    }
}

TEST_F(PanelTest, AFailedStartShowsTheCodeAndReturnsToTheStoppedState) {
    startUpAndForget();
    fake.startResult = false;
    fake.errorCode = -9996;
    fake.errorWords = "Invalid device";
    click("startButton");
    // The controls answer the click at once; the library's answer follows.
    EXPECT_FALSE(enabled("startButton"));
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].title.isEmpty());
    EXPECT_EQ(messages[0].text, QStringLiteral("-9996\nБиблиотека Fake сообщила об ошибке с кодом -9996, "
                                               "которого программа не знает.\nInvalid device"));
    EXPECT_TRUE(enabled("startButton"));
    EXPECT_FALSE(enabled("recordStartRadio"));
    EXPECT_FALSE(session->isRunning());
    // The stream did not start, so there is nothing to stop, and the failure must not lead to a
    // stop call.
    EXPECT_EQ(fake.count("stop"), 0u);
}

TEST_F(PanelTest, AStartWhoseFirstBlockComesLateKeepsRunningPastTheRateTicks) {
    startUpAndForget();
    ASSERT_NO_FATAL_FAILURE(startCapture());
    auto* rateTimer = panel->findChild<QTimer*>(QStringLiteral("rateTimer"));
    // The timer starts over with the capture, so its first tick is a whole second away.
    EXPECT_GE(rateTimer->remainingTime(), 900);
    QSignalSpy ticks(rateTimer, &QTimer::timeout);
    // A tick with nothing delivered: the rate shown is 0, and capture goes on. (Nothing at all
    // for CaptureRecorder::NoSignalTimeoutMs would end it.)
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 1; }, 5000));
    panel->showRate(0);
    EXPECT_FALSE(enabled("startButton"));
    EXPECT_TRUE(session->isRunning());
    // Two pairs of 4 bytes each. The block event carries the size in bytes, hence the 8 below.
    const std::uint8_t bytes[8] = {1, 0, 2, 0, 3, 0, 4, 0};
    ASSERT_TRUE(fake.deliver(bytes, sizeof bytes));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !valuesOf(events, "block").empty(); }, 5000));
    EXPECT_EQ(valuesOf(events, "block"), std::vector<double>{8});
    EXPECT_TRUE(messages.empty());
}

TEST_F(PanelTest, AnInputThatGoesAwayStopsCaptureAndSaysWhichAndWhy) {
    // The box names the input the capture used, whatever entry the user picked while it ran.
    struct EndCase {
        const char* name;
        // The entry in the box when the capture starts; -1 stands for no selection, which the
        // message calls «по умолчанию».
        int selected;
        // Differs from the entry the capture started with, so a message built from the box's
        // present entry would name the wrong input and fail.
        int pickedMeanwhile;
        SoundErrorKind kind;
        const char16_t* input;
        // A fragment of the explanation, enough to tell the causes apart: the first case depends
        // on the error kind, the second on the general wording for an input that went away.
        const char16_t* reason;
    };
    const EndCase cases[] = {
        {"default input, server gone", -1, 2, SoundErrorKind::ServerNotRunning, u"«по умолчанию»",
         u"не запущен"},
        {"chosen input removed", 1, 0, SoundErrorKind::Other, u"«Линейный вход»", u"вход был отключён"},
    };
    startUpAndForget();
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        child<QComboBox>("inputCombo")->setCurrentIndex(c.selected);
        ASSERT_NO_FATAL_FAILURE(startCapture());
        click("recordStartRadio");
        child<QComboBox>("inputCombo")->setCurrentIndex(c.pickedMeanwhile);
        fake.kind = c.kind;
        fake.errorWords = "Connection terminated";
        const std::uint8_t bytes[8] = {1, 0, 2, 0, 3, 0, 4, 0};
        // The block and the end of the stream follow each other with no event loop run in between,
        // so ending the capture must not drop a block that is still waiting.
        ASSERT_TRUE(fake.deliver(bytes, sizeof bytes));
        ASSERT_TRUE(fake.endStream(-6));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.empty(); }, 5000));
        // What arrived before the end went out first.
        EXPECT_EQ(valuesOf(events, "block"), std::vector<double>{8});
        ASSERT_EQ(messages.size(), 1u);
        const QString& text = messages[0].text;
        EXPECT_TRUE(text.contains(QString::fromUtf16(c.input))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf16(c.reason))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("-6 Connection terminated"))) << text.toStdString();
        // Stopped as by "Стоп": the recording is kept and can be reviewed; a new start works.
        EXPECT_TRUE(enabled("startButton"));
        EXPECT_FALSE(enabled("recordStartRadio"));
        EXPECT_TRUE(enabled("allButton"));
        EXPECT_FALSE(session->isRunning());
        ASSERT_NO_FATAL_FAILURE(startCapture());
        EXPECT_TRUE(session->isRunning());
        click("stopButton");
        ASSERT_NO_FATAL_FAILURE(settle());
        // The next case expects exactly one block event, so the events of this one have to go
        // first.
        events.clear();
    }
}

TEST_F(PanelTest, BlocksGoOutWholePairsOnly) {
    startUpAndForget();
    ASSERT_NO_FATAL_FAILURE(startCapture());
    // Ten bytes hold two whole pairs of 4 bytes and half of a third. The block that goes out has 8
    // bytes, and the odd 2 are not part of it.
    const std::uint8_t bytes[10] = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0};
    ASSERT_TRUE(fake.deliver(bytes, sizeof bytes));
    // Hands the waiting bytes on at once, so the events can be compared without running the event
    // loop or waiting for a timer.
    session->deliverPending();
    EXPECT_EQ(events, (std::vector<PanelEvent>{{"block", 8}}));
}

TEST_F(PanelTest, ShowRatePutsTheValueOnTheIndicator) {
    // The number is shown as it is, without clamping or digit grouping; zero, a negative value and
    // the largest 32-bit value mark the edges.
    for (const std::int32_t value : {44100, 0, -3, 2147483647}) {
        panel->showRate(value);
        EXPECT_EQ(child<QLabel>("processedRateLabel")->text(), QString::number(value));
    }
}

// Two sources write to one label, the once-a-second count and the length of a review. After
// showReviewLength the count is ignored until a capture starts, so a tick cannot wipe out the
// length a moment after it appeared.
TEST_F(PanelTest, AReviewsLengthStaysOnTheIndicatorUntilCaptureStartsAgain) {
    startUpAndForget();
    ASSERT_NO_FATAL_FAILURE(startCapture());
    panel->showProcessedCount(44100);
    click("stopButton");
    ASSERT_NO_FATAL_FAILURE(settle());
    auto* label = child<QLabel>("processedRateLabel");
    panel->showReviewLength(1645);
    EXPECT_EQ(label->text(), QStringLiteral("1645"));
    // The once-a-second readings of the stopped capture leave it there.
    for (const std::int32_t count : {0, 0, 0}) {
        panel->showProcessedCount(count);
        EXPECT_EQ(label->text(), QStringLiteral("1645"));
    }
    // A stop request with nothing running does not give the indicator back.
    session->stop();
    panel->showProcessedCount(0);
    EXPECT_EQ(label->text(), QStringLiteral("1645"));
    // A start does: the rate is shown again from its first tick.
    ASSERT_NO_FATAL_FAILURE(startCapture());
    panel->showProcessedCount(48000);
    EXPECT_EQ(label->text(), QStringLiteral("48000"));
    click("stopButton");
    ASSERT_NO_FATAL_FAILURE(settle());
    // The start lifted the hold and the later stop did not bring it back, so the 0 of the stopped
    // capture is shown this time.
    panel->showProcessedCount(0);
    EXPECT_EQ(label->text(), QStringLiteral("0"));
}

// --- sweep length ------------------------------------------------------------------------------

struct LengthCase {
    const char16_t* typed;
    const char16_t* shown;
    // The length sent on Enter; empty when nothing may be sent.
    std::optional<double> sent;
};

class PanelLengthTest : public PanelTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(PanelLengthTest, EnterAcceptsAtLeast444) {
    const LengthCase& testCase = GetParam();
    startUpAndForget();
    auto* lengthEdit = child<IntegerEdit>("lengthEdit");
    lengthEdit->selectAll();
    // The old text is deleted and the new one typed key by key, because refusing characters as
    // they are typed is part of what the cases test.
    QTest::keyClick(lengthEdit, Qt::Key_Delete);
    QTest::keyClicks(lengthEdit, QString::fromUtf16(testCase.typed));
    QTest::keyClick(lengthEdit, Qt::Key_Return);
    EXPECT_EQ(lengthEdit->text(), QString::fromUtf16(testCase.shown));
    if (testCase.sent) {
        EXPECT_EQ(events, (std::vector<PanelEvent>{{"length", *testCase.sent}}));
    } else {
        EXPECT_TRUE(events.empty());
    }
}

// A number below 444 is raised to 444, in the field and in what is sent, so 443 and -600 both give
// 444. Hexadecimal is rewritten in decimal: 0x1F4 becomes 500 and $200 becomes 512. Text without a
// number, such as "-" or "$", stays as typed and sends nothing. Letters and a minus after the
// first character do not get in, so "6k0-0" is read as 600 and "1-" as 1, which is raised to 444.
INSTANTIATE_TEST_SUITE_P(
    Texts, PanelLengthTest,
    ::testing::Values(LengthCase{u"100", u"444", 444}, LengthCase{u"444", u"444", 444},
                      LengthCase{u"443", u"444", 444}, LengthCase{u"0x1F4", u"500", 500},
                      LengthCase{u"0X1F4", u"500", 500}, LengthCase{u"$200", u"512", 512},
                      LengthCase{u"+600", u"600", 600}, LengthCase{u"-600", u"444", 444},
                      LengthCase{u"", u"", std::nullopt}, LengthCase{u"-", u"-", std::nullopt},
                      LengthCase{u"$", u"$", std::nullopt}, LengthCase{u"6k0-0", u"600", 600},
                      LengthCase{u"1-", u"444", 444}));

// The length is not compared with the one sent before: Return and the keypad's Enter send it once
// each, even though the text did not change.
TEST_F(PanelTest, EnterWithAnUnchangedTextSendsTheLengthAgain) {
    startUpAndForget();
    auto* lengthEdit = child<IntegerEdit>("lengthEdit");
    QTest::keyClick(lengthEdit, Qt::Key_Return);
    QTest::keyClick(lengthEdit, Qt::Key_Enter);
    EXPECT_EQ(events, (std::vector<PanelEvent>{{"length", 44100}, {"length", 44100}}));
}

TEST_F(PanelTest, RateEditRefusesLetters) {
    auto* rateEdit = child<IntegerEdit>("rateEdit");
    // The cursor goes behind the five digits, so that the minus is typed at a place where it is
    // refused; at the start of a text it is accepted, as the length cases show.
    rateEdit->setCursorPosition(5);
    QTest::keyClicks(rateEdit, QStringLiteral("k-"));
    EXPECT_EQ(rateEdit->text(), QStringLiteral("44100"));
    QTest::keyClick(rateEdit, Qt::Key_Return);
    // Enter in the rate field sends nothing. The rate is taken from the field when a capture
    // starts, as the start cases show.
    EXPECT_TRUE(events.empty());
}

// --- channel mode, sync mode and the recording switch ------------------------------------------

struct ClickCase {
    std::vector<const char*> clicks;
    // The one output to compare; events that the clicks cause on other outputs are left out by
    // valuesOf.
    const char* output;
    // The values in the order they were sent; empty when the clicks must send nothing to this
    // output.
    std::vector<double> values;
};

class PanelClickTest : public PanelTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(PanelClickTest, SendsTheFormulaValue) {
    const ClickCase& testCase = GetParam();
    startUpAndForget();
    for (const char* name : testCase.clicks)
        click(name);
    EXPECT_EQ(valuesOf(events, testCase.output), testCase.values);
}

// The mode is left 1 + right 2 + recording 4, and the panel starts with right alone, at 2. After a
// start, recordStartRadio gives 2 + 4 = 6, checking left gives 7 and unchecking right gives 5.
// Clicking a radio button that is already selected sends the mode again, while stopping and
// starting the capture sends none.
INSTANTIATE_TEST_SUITE_P(
    ChannelMode, PanelClickTest,
    ::testing::Values(
        ClickCase{{"leftCheck"}, "channel", {3}}, ClickCase{{"rightCheck"}, "channel", {0}},
        ClickCase{{"leftCheck", "rightCheck"}, "channel", {3, 1}},
        ClickCase{{"leftCheck", "leftCheck"}, "channel", {3, 2}},
        ClickCase{{"startButton", "stopButton"}, "channel", {}},
        ClickCase{{"startButton", "recordStartRadio"}, "channel", {6}},
        ClickCase{{"startButton", "recordStartRadio", "leftCheck", "rightCheck"}, "channel", {6, 7, 5}},
        ClickCase{{"startButton", "recordStartRadio", "recordStartRadio"}, "channel", {6, 6}},
        ClickCase{{"startButton", "recordStartRadio", "recordStopRadio"}, "channel", {6, 2}},
        ClickCase{{"startButton", "recordStartRadio", "stopButton", "startButton"}, "channel", {6}},
        // recordStartRadio is greyed before capture starts: the click does nothing.
        ClickCase{{"recordStartRadio", "recordStopRadio"}, "channel", {2}},
        ClickCase{{"syncMinusRadio", "syncPlusRadio"}, "channel", {}}));

// Minus sends 1, plus sends -1 and off sends 0. A click on the button already selected sends its
// value again, and the channel boxes and the recording switch leave this output alone.
INSTANTIATE_TEST_SUITE_P(
    SyncMode, PanelClickTest,
    ::testing::Values(ClickCase{{"syncMinusRadio"}, "sync", {1}}, ClickCase{{"syncPlusRadio"}, "sync", {-1}},
                      ClickCase{{"syncOffRadio"}, "sync", {0}},
                      ClickCase{{"syncMinusRadio", "syncMinusRadio"}, "sync", {1, 1}},
                      ClickCase{{"syncPlusRadio", "syncOffRadio", "syncMinusRadio"}, "sync", {-1, 0, 1}},
                      ClickCase{{"leftCheck", "startButton", "recordStartRadio"}, "sync", {}}));

TEST_F(PanelTest, SyncButtonsAreOneGroupApartFromTheRecordingSwitch) {
    click("syncPlusRadio");
    EXPECT_TRUE(checked("syncPlusRadio"));
    EXPECT_FALSE(checked("syncMinusRadio"));
    EXPECT_FALSE(checked("syncOffRadio"));
    // Qt makes radio buttons exclusive among those with the same parent. The recording buttons
    // have a parent of their own, so a sync choice does not uncheck them, nor do they uncheck a
    // sync button.
    EXPECT_TRUE(checked("recordStopRadio"));
    click("startButton");
    click("recordStartRadio");
    EXPECT_TRUE(checked("syncPlusRadio"));
    EXPECT_FALSE(checked("recordStopRadio"));
}

struct SwitchState {
    bool startButton;
    bool recordStartEnabled;
    bool recordStartSelected;
    // Whether the six review controls are enabled, all of them or none.
    bool review;
};

class RecordingSwitchTest : public PanelTest {
protected:
    // The row text goes into the failure messages, which tells apart the several calls a test
    // makes. The two recording buttons are checked as opposites, so exactly one of them must be
    // selected.
    void expectState(const SwitchState& state, const char* row) {
        EXPECT_EQ(enabled("startButton"), state.startButton) << row;
        EXPECT_EQ(enabled("recordStartRadio"), state.recordStartEnabled) << row;
        EXPECT_EQ(checked("recordStartRadio"), state.recordStartSelected) << row;
        EXPECT_EQ(checked("recordStopRadio"), !state.recordStartSelected) << row;
        for (const char* name : reviewControls)
            EXPECT_EQ(enabled(name), state.review) << row << ' ' << name;
    }
};

TEST_F(RecordingSwitchTest, FollowsTheStateTable) {
    startUpAndForget();
    expectState({true, false, false, false}, "at start");
    click("startButton");
    expectState({false, true, false, false}, "after startButton");
    click("recordStartRadio");
    expectState({false, true, true, false}, "after Пуск");
    // Switching recording off makes the engine report status 0, answered by a stop request.
    click("recordStopRadio");
    session->stop();
    expectState({true, false, false, true}, "after Стоп while recording");
    ASSERT_NO_FATAL_FAILURE(settle());
    // Moving the switch sends a channel mode; the library is stopped once, by the request that
    // follows.
    EXPECT_EQ(fake.count("stop"), 1u);
    // 6 is right plus recording, sent when recording was switched on; 2 is right alone, sent when
    // it was switched off.
    EXPECT_EQ(valuesOf(events, "channel"), (std::vector<double>{6, 2}));
}

TEST_F(RecordingSwitchTest, StopButtonDuringRecordingKeepsTheSwitchOnStart) {
    startUpAndForget();
    click("startButton");
    click("recordStartRadio");
    // Drops the mode sent when recording was switched on, so that the last check proves that
    // neither the stops nor the restart sends one.
    events.clear();
    click("stopButton");
    expectState({true, false, true, true}, "after stopButton while recording");
    // A new capture greys the review again and continues the recording: no channel mode.
    click("startButton");
    expectState({false, true, true, false}, "restart after recording");
    // A full buffer answers with a stop request only.
    session->stop();
    expectState({true, false, true, true}, "after a full buffer");
    EXPECT_TRUE(events.empty());
}

TEST_F(RecordingSwitchTest, ReviewStaysGreyedBeforeRecordingWasUsed) {
    startUpAndForget();
    // The second round shows that a capture that was started and stopped without recording leaves
    // nothing behind that would enable the review.
    for (int round = 0; round < 2; ++round) {
        click("startButton");
        expectState({false, true, false, false}, "started");
        click("stopButton");
        expectState({true, false, false, false}, "stopped");
        session->stop();
        expectState({true, false, false, false}, "stop request");
    }
}

// --- review ------------------------------------------------------------------------------------

TEST_F(PanelTest, ReviewButtonsSendTheirSteps) {
    startUpAndForget();
    recordAndStop();
    for (const char* name :
         {"fastBackButton", "backButton", "forwardButton", "fastForwardButton", "allButton"})
        click(name);
    // The single arrows step by 10 and the double ones by 100, negative for back. "Всё" sends two
    // events, a span of 0 and then the position 0, so the span goes out before the position as it
    // does for a mouse selection.
    const std::vector<PanelEvent> expected = {{"review", -100}, {"review", -10}, {"review", 10},
                                              {"review", 100},  {"span", 0},     {"review", 0}};
    EXPECT_EQ(events, expected);
}

TEST_F(PanelTest, GreyedReviewButtonsSendNothing) {
    startUpAndForget();
    // All six are still greyed, since nothing has been recorded, and a greyed button ignores a
    // click.
    for (const char* name : reviewControls)
        click(name);
    EXPECT_TRUE(events.empty());
}

TEST_F(PanelTest, SaveHelpAndExitFireTheirSignals) {
    startUpAndForget();
    // saveButton is greyed until a recording has been made, so its click would otherwise send
    // nothing.
    recordAndStop();
    click("saveButton");
    click("helpButton");
    click("exitButton");
    // These outputs carry no value of their own; the 0 merely fills the event's value.
    EXPECT_EQ(events, (std::vector<PanelEvent>{{"save", 0}, {"help", 0}, {"exit", 0}}));
}

TEST_F(PanelTest, MouseSelectionSendsWidthThenStart) {
    std::int32_t mouseX = 0;
    // The panel asks this function for the mouse position, so the test can place the pointer
    // without moving the real one. The position is read at the press and again at the release.
    panel->mouseXSource = [&mouseX] { return mouseX; };
    const std::pair<std::int32_t, std::int32_t> drags[] = {{120, 400}, {400, 120}, {250, 250}};
    for (const auto& [pressX, releaseX] : drags) {
        mouseX = pressX;
        const std::size_t before = events.size();
        panel->mouseButton(MouseButtonAction::Pressed);
        // A press alone sends nothing; the selection goes out when the button is released.
        EXPECT_EQ(events.size(), before);
        mouseX = releaseX;
        panel->mouseButton(MouseButtonAction::Released);
    }
    // The width is the distance between the two positions and the start is the smaller of them, so
    // dragging from 120 to 400 or back gives 280 and 120 alike. A click without movement still
    // sends both, with a width of 0 at 250.
    const std::vector<PanelEvent> expected = {{"span", 280},   {"review", 120}, {"span", 280},
                                              {"review", 120}, {"span", 0},     {"review", 250}};
    EXPECT_EQ(events, expected);
}

TEST_F(PanelTest, GainLabelShowsTheShortestFactor) {
    auto* gainBar = child<TrackBar>("gainBar");
    auto* gainLabel = child<QLabel>("gainLabel");
    // The factor is (101 - position) / 10 without a trailing ".0": position 90 gives 11 / 10 = 1.1
    // and position 51 gives 50 / 10 = 5. Position 91 reads "1" after a drag, although the label
    // starts out as "1.0".
    const std::pair<int, const char*> cases[] = {{90, "1.1"}, {91, "1"},  {1, "10"},   {100, "0.1"},
                                                 {51, "5"},   {2, "9.9"}, {99, "0.2"}, {71, "3"}};
    for (const auto& [position, text] : cases) {
        // A drag to the position reports it.
        gainBar->setSliderPosition(position);
        EXPECT_EQ(gainLabel->text(), QString::fromLatin1(text)) << position;
        EXPECT_EQ(panel->gainPosition(), position);
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(PanelTest, GainArrowKeysMoveWithoutNewLabel) {
    auto* gainBar = child<TrackBar>("gainBar");
    auto* gainLabel = child<QLabel>("gainLabel");
    // The arrow key moves the bar one step, from 91 to 90, which is a factor of 1.1, yet the label
    // keeps "1.0". A caller that needs the true gain therefore has to ask gainPosition() and not
    // read the label.
    QTest::keyClick(gainBar, Qt::Key_Up);
    EXPECT_EQ(panel->gainPosition(), 90);
    EXPECT_EQ(gainLabel->text(), QStringLiteral("1.0"));
    // Page Up moves from 90 to 71 and does renew the label: (101 - 71) / 10 = 3.
    QTest::keyClick(gainBar, Qt::Key_PageUp);
    EXPECT_EQ(panel->gainPosition(), 71);
    EXPECT_EQ(gainLabel->text(), QStringLiteral("3"));
}

// --- pairs lost before the engine --------------------------------------------------------------

TEST_F(PanelTest, LostPairsWhileRecordingEndTheRecordingAndSayWhyAndHowMuch) {
    struct LossCase {
        const char* name;
        // What the fake reports along with the second block about pairs lost before it.
        BlockInfo info;
        const char16_t* cause;
        // The seconds are the lost pairs divided by the rate, with three decimals and a decimal
        // comma: 4410 / 44100 = 0,100 and 88200 / 44100 = 2,000. A single pair is about 0.00002 s
        // and shows as 0,000.
        const char16_t* amount;
    };
    const LossCase cases[] = {
        {"a hole in the stream",
         {.lostPairs = 4410},
         u"Звуковой сервер потерял или задержал часть сигнала",
         u"потеряно пар отсчётов: 4410 (0,100 с при 44100 Гц)"},
        // Neither an overflow flag nor a server that drops what was read too late says how many
        // pairs went: the box gives the least that was lost.
        {"an overflow",
         {.overflowed = true},
         u"Звуковой сервер потерял или задержал часть сигнала",
         u"потеряно пар отсчётов: не менее 1 (0,000 с при 44100 Гц)"},
        {"read too late for the server",
         {.missedPairs = 88200},
         u"Компьютер не успевает обрабатывать сигнал",
         u"потеряно пар отсчётов: не менее 88200 (2,000 с при 44100 Гц)"},
    };
    startUpAndForget();
    for (const LossCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startCapture());
        click("recordStartRadio");
        // The calls and the channel mode of the start and of switching recording on are dropped
        // here, so that what is compared below comes from the loss alone.
        fake.calls.clear();
        events.clear();
        messages.clear();
        const std::uint8_t before[8] = {1, 0, 2, 0, 3, 0, 4, 0};
        const std::uint8_t after[8] = {};
        ASSERT_TRUE(fake.deliver(before, sizeof before));
        // The loss is reported with the second block and lies before it. Both blocks wait together
        // until deliverPending, which must pass on the first and hold back the second.
        ASSERT_TRUE(fake.deliver(after, sizeof after, c.info));
        session->deliverPending();
        // The session has stopped by the time deliverPending returns; the library's own stop call
        // is awaited below.
        EXPECT_FALSE(session->isRunning());
        ASSERT_NO_FATAL_FAILURE(settle());
        EXPECT_EQ(fake.callNames(), (std::vector<std::string>{"stop"}));
        EXPECT_TRUE(enabled("startButton"));
        EXPECT_FALSE(enabled("recordStartRadio"));
        EXPECT_TRUE(enabled("allButton"));
        // The recording has ended: the switch shows "Стоп" and the mode without recording went
        // out, so that the next "Пуск" draws without adding to what is held.
        EXPECT_TRUE(checked("recordStopRadio"));
        EXPECT_EQ(valuesOf(events, "channel"), std::vector<double>{2});
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].title, QStringLiteral("Потеря отсчётов"));
        EXPECT_EQ(messages[0].text,
                  QString::fromUtf16(c.cause) + QStringLiteral(": ") + QString::fromUtf16(c.amount) +
                      QStringLiteral(". Запись остановлена; записанное до потери сохранено."));
        // What came before the gap is recorded; nothing after it reaches the engine.
        EXPECT_EQ(valuesOf(events, "block"), std::vector<double>{8});
    }
}

TEST_F(PanelTest, AStartThatDeliversNothingForTwoSecondsIsStoppedAndTold) {
    startUpAndForget();
    // The message quotes the rate of the capture, so a rate other than the one the field starts
    // with shows that it comes from there. The input is «по умолчанию» because nothing is selected
    // in the box.
    child<IntegerEdit>("rateEdit")->setText(QStringLiteral("1"));
    ASSERT_NO_FATAL_FAILURE(startCapture());
    fake.calls.clear();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !messages.empty(); }, CaptureRecorder::NoSignalTimeoutMs + 5000));
    ASSERT_NO_FATAL_FAILURE(settle());
    // The stream is released, not left on the server.
    EXPECT_EQ(fake.callNames(), (std::vector<std::string>{"stop"}));
    EXPECT_FALSE(session->isRunning());
    EXPECT_TRUE(enabled("startButton"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, QStringLiteral("Нет сигнала"));
    // Just the beginning of the text is compared; what follows the first sentence is left open.
    EXPECT_TRUE(messages[0].text.startsWith(
        QStringLiteral("Вход «по умолчанию» не дал ни одного отсчёта за 4 с после пуска на частоте 1 Гц.")))
        << messages[0].text.toStdString();

    // A stream that delivers keeps running past the same time.
    messages.clear();
    child<IntegerEdit>("rateEdit")->setText(QStringLiteral("44100"));
    ASSERT_NO_FATAL_FAILURE(startCapture());
    // One pair, delivered once, is enough to count as a signal: nothing more comes, and the
    // capture still runs after three ticks.
    const std::uint8_t pair[4] = {1, 0, 1, 0};
    ASSERT_TRUE(fake.deliver(pair, sizeof pair));
    QSignalSpy ticks(panel->findChild<QTimer*>(QStringLiteral("rateTimer")), &QTimer::timeout);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 3; }, 10000));
    EXPECT_TRUE(session->isRunning());
    EXPECT_TRUE(messages.empty());
}

TEST_F(PanelTest, LostPairsWhileOnlyDisplayingChangeNothing) {
    startUpAndForget();
    ASSERT_NO_FATAL_FAILURE(startCapture());
    fake.calls.clear();
    const std::uint8_t bytes[8] = {};
    // The same overflow flag ends a recording. Here the switch is still on "Стоп", so there is no
    // held recording for the gap to damage.
    ASSERT_TRUE(fake.deliver(bytes, sizeof bytes, {.overflowed = true}));
    session->deliverPending();
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(session->isRunning());
    EXPECT_FALSE(enabled("startButton"));
    EXPECT_TRUE(messages.empty());
    // The block that reported the loss goes to the engine whole, unlike the one after a gap in a
    // recording.
    EXPECT_EQ(valuesOf(events, "block"), std::vector<double>{8});
}

} // namespace
} // namespace scope
