/*
 * Ties a checkable menu action to the generator window: toggling the action shows or hides the
 * window, and a change the window reports sets the action. Start-up and command line choices are
 * passed on to the window, startUp() first, since restoring afterwards could overwrite what
 * applyStartOptions() set.
 */
#include "app/generator_extras.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "capture/capture_session.h"
#include "generator_view/generator_window.h"

namespace scope {

GeneratorExtras::GeneratorExtras(QWidget& window, std::shared_ptr<SoundLibrary> library,
                                 const CaptureSession& session, QMenu& menu,
                                 std::function<void(const QString&, const QString&)> showMessage) {
    m_window = new GeneratorWindow(std::move(library), &window);
    // Reads the rate at each call through a reference, so the session must outlive the window's
    // use of it.
    m_window->captureRate = [&session] { return session.rate(); };
    m_window->showMessage = std::move(showMessage);
    m_action = new QAction(tr("Генератор"), &window);
    m_action->setObjectName(QStringLiteral("generatorAction"));
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    // The shortcut also closes the generator window from inside it.
    m_action->setShortcutContext(Qt::ApplicationShortcut);
    m_action->setCheckable(true);
    window.addAction(m_action);
    menu.addSeparator();
    menu.addAction(m_action);
    connect(m_action, &QAction::toggled, this, [this](bool on) {
        m_window->setVisible(on);
        if (on) {
            m_window->raise();
            m_window->activateWindow();
        }
    });
    // setChecked() with an unchanged state emits no toggled(), which ends the round trip between
    // action and window.
    connect(m_window, &GeneratorWindow::shownChanged, this,
            [this](bool shown) { m_action->setChecked(shown && !m_window->isHidden()); });
}

GeneratorExtras::~GeneratorExtras() {
    delete m_window;
}

void GeneratorExtras::startUp() {
    m_window->restoreSettings();
}

void GeneratorExtras::applyStartOptions(bool show, const std::optional<QString>& output,
                                        const std::optional<GeneratorSettings>& generate) {
    // Output and settings go in before start(), so that playback begins with them.
    if (output)
        m_window->chooseOutput(*output);
    if (generate)
        m_window->setSettings(*generate);
    if (show)
        m_action->setChecked(true);
    if (generate)
        m_window->start();
}

} // namespace scope
