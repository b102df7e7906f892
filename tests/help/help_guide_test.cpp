/*
 * Takes the help window through its life: built hidden under a parent widget, prepared by
 * startUp(), shown and hidden by toggle(), refusing to close, and released with its parent. The
 * fixture gives each of its tests a fresh parent and help object, while the last two tests build
 * their own. The layout and scrolling tests handle pending events before they measure, because
 * sizes and scroll ranges may settle only then.
 */
#include "help/help_guide.h"

#include "help/help_guide_text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace scope {
namespace {

// The parent is a bare QWidget, as the help window needs no more than an owner here. Neither
// startUp() nor toggle() is called in SetUp(), so each test chooses whether and in which order
// they run.
class HelpGuideTest : public ::testing::Test {
protected:
    void SetUp() override {
        oscilloscope = std::make_unique<QWidget>();
        help = std::make_unique<HelpGuide>(oscilloscope.get());
    }

    void TearDown() override {
        // The help window object goes first, as in the program's teardown.
        help.reset();
        oscilloscope.reset();
    }

    // Asks the help object each time instead of keeping the pointer, since the window can go away
    // with its parent.
    QWidget* window() const { return help->helpWindow(); }

    // Members are destroyed in reverse order, so declaring the parent first keeps it alive longer
    // than help even without TearDown().
    std::unique_ptr<QWidget> oscilloscope;
    std::unique_ptr<HelpGuide> help;
};

TEST_F(HelpGuideTest, IsBuiltHiddenAsAnOwnedTopLevelWindow) {
    ASSERT_NE(window(), nullptr);
    // A child widget is normally drawn inside its parent. Being a window and having a parent at
    // once means a separate window that the parent still owns.
    EXPECT_TRUE(window()->isWindow());
    EXPECT_EQ(window()->parentWidget(), oscilloscope.get());
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Справка"));
    EXPECT_FALSE(window()->isVisible());
    EXPECT_FALSE(help->isShownByToggle());
    EXPECT_EQ(window()->pos().y(), 10);
}

TEST_F(HelpGuideTest, OuterSizeIsFourHundredByThreeHundred) {
    help->startUp();
    help->toggle();
    // frameGeometry() includes the title bar and borders, so the 400 by 300 is the whole window
    // and the client area may be smaller.
    EXPECT_EQ(window()->frameGeometry().size(), QSize(400, 300));
}

TEST_F(HelpGuideTest, ToggleAlternatesShowAndHide) {
    // Five clicks go past one full cycle, so a toggle that works only the first time is caught.
    // The window's real state and the remembered one must agree at each step.
    const bool expectedShown[] = {true, false, true, false, true};
    help->startUp();
    for (std::size_t step = 0; step < std::size(expectedShown); ++step) {
        help->toggle();
        EXPECT_EQ(window()->isVisible(), expectedShown[step]) << "step " << step;
        EXPECT_EQ(help->isShownByToggle(), expectedShown[step]) << "step " << step;
    }
}

TEST_F(HelpGuideTest, ToggleFollowsClicksNotAMinimisedWindow) {
    help->startUp();
    help->toggle();
    // Qt still counts a minimised window as visible, so the next click has to hide it rather than
    // restore it. The click after that must bring it back at normal size, not minimised.
    window()->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(window()->isMinimized());

    help->toggle();
    EXPECT_FALSE(window()->isVisible());
    EXPECT_FALSE(help->isShownByToggle());

    help->toggle();
    EXPECT_TRUE(window()->isVisible());
    EXPECT_FALSE(window()->isMinimized());
}

TEST_F(HelpGuideTest, StartUpPutsTheLeftEdgeBesideTheScreenEdge) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // 410 is the outer width of 400 plus a gap of 10: on a screen 1920 wide the left edge stands
    // at 1510 and the right edge at 1910.
    const int expectedLeft = screen->geometry().width() - 410;

    help->startUp();
    EXPECT_EQ(window()->pos(), QPoint(expectedLeft, 10));

    // Checked again once shown, because showing a window can let the platform place it anew.
    help->toggle();
    EXPECT_EQ(window()->frameGeometry().topLeft(), QPoint(expectedLeft, 10));
}

TEST_F(HelpGuideTest, StartUpTakesAwayTheCloseBoxOnly) {
    help->startUp();
    const Qt::WindowFlags flags = window()->windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    // Taking away one hint must leave the rest of the title bar's flags set. They are tested one
    // by one so that a failure shows which flag was lost.
    const Qt::WindowType kept[] = {Qt::WindowTitleHint, Qt::WindowSystemMenuHint,
                                   Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint};
    for (Qt::WindowType flag : kept)
        EXPECT_TRUE(flags.testFlag(flag)) << "flag " << flag;
}

TEST_F(HelpGuideTest, StartUpKeepsAShownWindowShown) {
    // The usual order is turned round here. Qt hides a widget when its window flags are changed,
    // so startUp() has to leave a window that was already open visible again.
    help->toggle();
    help->startUp();
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(help->isShownByToggle());
}

TEST_F(HelpGuideTest, UserCloseIsRefused) {
    help->startUp();
    help->toggle();

    // A QCloseEvent starts out accepted, so finding it not accepted means that the window itself
    // turned it down.
    QCloseEvent event;
    QApplication::sendEvent(window(), &event);
    EXPECT_FALSE(event.isAccepted());
    EXPECT_TRUE(window()->isVisible());

    // close() returns false when the close event is ignored. The toggle state must stay as it was
    // too, or the next click would show an open window instead of hiding it.
    EXPECT_FALSE(window()->close());
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(help->isShownByToggle());
}

TEST_F(HelpGuideTest, HelpTextIsTheReadOnlyWrappedGuide) {
    QPlainTextEdit* text = help->helpText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->window(), window());
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    const QString guide = helpGuideText();
    ASSERT_FALSE(guide.isEmpty());
    // The text box gives its line breaks back as plain line feeds, so this equality also relies on
    // the guide having no carriage returns.
    EXPECT_EQ(text->toPlainText(), guide);
}

TEST_F(HelpGuideTest, HelpTextFillsTheClientAreaAtEverySize) {
    help->startUp();
    help->toggle();
    const QSize sizes[] = {QSize(392, 273), QSize(150, 120), QSize(700, 500)};
    for (const QSize& size : sizes) {
        window()->resize(size);
        // Delivers any posted layout events now, so that the box is measured after the resize has
        // taken effect.
        QApplication::sendPostedEvents();
        EXPECT_EQ(help->helpText()->geometry(), window()->rect()) << size.width();
    }
}

// Lines wrap at the box's width, so the text never needs scrolling sideways,
// however narrow the window becomes.
TEST_F(HelpGuideTest, NarrowWindowWrapsInsteadOfScrollingSideways) {
    help->startUp();
    help->toggle();
    QPlainTextEdit* text = help->helpText();
    // QPlainTextEdit scrolls vertically by lines, so this maximum rises when a narrower box wraps
    // the same text into more of them.
    const int wideLines = text->verticalScrollBar()->maximum();

    window()->resize(120, 273);
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(text->verticalScrollBar()->maximum(), wideLines);
}

TEST_F(HelpGuideTest, HidingKeepsTheScrollPosition) {
    help->startUp();
    help->toggle();
    QApplication::processEvents();
    QPlainTextEdit* text = help->helpText();
    QScrollBar* bar = text->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // The guide counts its lines as it lays them out, which it does as they come into view: one
    // pass to its end makes the scroll range final, whatever the guide's length.
    while (bar->value() != bar->maximum()) {
        // Laying out the last lines can raise the maximum again, so the jump is repeated until the
        // value still equals it after the events are handled.
        bar->setValue(bar->maximum());
        QApplication::processEvents();
    }
    bar->setValue(bar->maximum() / 2 + 1);
    const int position = bar->value();
    // The character at the top left corner is remembered as well, because the same bar value could
    // show other text if the lines were laid out differently.
    const int topCharacter = text->cursorForPosition(QPoint(0, 0)).position();
    ASSERT_GT(topCharacter, 0);

    help->toggle();
    QApplication::processEvents();
    help->toggle();
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), position);
    EXPECT_EQ(text->cursorForPosition(QPoint(0, 0)).position(), topCharacter);
}

TEST(HelpWindowLibraryName, TheGuideNamesTheLibraryTheWindowWasGiven) {
    auto oscilloscope = std::make_unique<QWidget>();
    for (const QString& name : {QStringLiteral("PulseAudio"), QStringLiteral("PortAudio")}) {
        // The fixture passes no library name, so this test builds its own object with one. It is
        // made inside the loop, so each is destroyed before the next is built under the same
        // parent.
        HelpGuide help(oscilloscope.get(), name);
        EXPECT_EQ(help.helpText()->toPlainText(), helpGuideText(name));
        EXPECT_TRUE(help.helpText()->toPlainText().section(QLatin1Char('\n'), 0, 0).endsWith(name + u'.'))
            << name.toStdString();
    }
}

// Deleting a widget deletes its children, the help window among them. The help object must notice
// this and report null, since its own destructor runs afterwards and must not delete the window a
// second time.
TEST(HelpWindowOwnership, MainWindowGoingFirstReleasesTheWindowOnce) {
    auto oscilloscope = std::make_unique<QWidget>();
    HelpGuide help(oscilloscope.get());
    ASSERT_NE(help.helpWindow(), nullptr);
    oscilloscope.reset();
    EXPECT_EQ(help.helpWindow(), nullptr);
}

} // namespace
} // namespace scope
