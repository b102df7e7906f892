#include "help/help_guide.h"

#include "help/help_guide_text.h"
#include "help/help_window.h"
#include "placement/window_placement.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextOption>
#include <QVBoxLayout>

namespace scope {

namespace {

constexpr QSize kOuterSize(400, 300);
constexpr int kTop = 10;
// Where the window stands until start-up moves it beside the screen's right edge.
constexpr int kLeftBeforeStartUp = 35;
// At start-up the window's left edge goes this far left of the screen's right
// edge, which leaves 10 pixels between the window and the screen edge.
constexpr int kRightMargin = 410;

constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                         Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

} // namespace

HelpGuide::HelpGuide(QWidget* mainWindow, const QString& soundLibraryName)
    : m_helpWindow(new HelpWindow(mainWindow))
    , m_soundLibraryName(soundLibraryName) {
    m_helpWindow->setWindowFlags(kWindowFlags);
    m_helpWindow->setWindowTitle(QCoreApplication::translate("scope::HelpGuide", "Справка"));
    m_helpWindow->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    m_helpText = new QPlainTextEdit(m_helpWindow);
    m_helpText->setReadOnly(true);
    m_helpText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A word wider than the box would otherwise stick out past its edge,
    // where no horizontal scroll bar could reach it.
    m_helpText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_helpText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_helpText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_helpText->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    // Selected text stays highlighted when the window loses focus, so a
    // passage the user found stays marked while they work in the main window.
    QPalette palette = m_helpText->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    m_helpText->setPalette(palette);

    m_helpText->setPlainText(helpGuideText(soundLibraryName));

    auto* layout = new QVBoxLayout(m_helpWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_helpText);

    // The native window is made only when the window is first shown, so that the window system
    // takes its position as that of the frame: a native window made earlier would take it as
    // that of the client area and put the title bar above the screen's top edge.
    m_helpWindow->move(kLeftBeforeStartUp, kTop);
    m_helpWindow->setOuterSize(kOuterSize);
}

HelpGuide::~HelpGuide() {
    delete m_helpWindow.data();
}

void HelpGuide::nameSoundLibrary(const QString& soundLibraryName) {
    if (soundLibraryName == m_soundLibraryName)
        return;
    m_soundLibraryName = soundLibraryName;
    m_helpText->setPlainText(helpGuideText(soundLibraryName));
}

void HelpGuide::startUp() {
    // The main window owns the help window and may already have released it at teardown.
    HelpWindow* window = m_helpWindow.data();
    if (window == nullptr)
        return;
    // Changing the window flags hides a shown window, so it is shown again;
    // the flags go first so that the move below is not undone by them.
    const bool wasVisible = window->isVisible();
    window->setWindowFlag(Qt::WindowCloseButtonHint, false);

    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 0;
    // The window opens wholly on the screen, title bar and all: on a screen narrower than the
    // margin, or with a panel in the way, it moves in, and where the screen is smaller than the
    // window it is made smaller too.
    const QRect asked(QPoint(screenWidth - kRightMargin, window->pos().y()), kOuterSize);
    const QRect fitted = fitInside(asked, availableAreaAt(asked));
    if (fitted.size() != asked.size())
        window->setOuterSize(fitted.size());
    m_startPlace = fitted.topLeft();
    window->move(*m_startPlace);

    if (wasVisible)
        window->show();
}

void HelpGuide::toggle() {
    helpToggle = (helpToggle + 1) % 2;
    HelpWindow* window = m_helpWindow.data();
    if (window == nullptr)
        return;
    if (helpToggle == 0) {
        window->hide();
        return;
    }
    // A window the user minimised before it was hidden comes back restored,
    // since showing it is meant to bring the guide to the front.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    if (m_startPlace) {
        window->move(*m_startPlace);
        m_startPlace.reset();
    }
    window->show();
    window->raise();
    window->activateWindow();
}

QWidget* HelpGuide::helpWindow() const {
    return m_helpWindow.data();
}

QPlainTextEdit* HelpGuide::helpText() const {
    return m_helpText;
}

bool HelpGuide::isShownByToggle() const {
    return helpToggle == 1;
}

} // namespace scope
