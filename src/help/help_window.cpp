#include "help/help_window.h"

#include <QCloseEvent>
#include <QShowEvent>

#include "placement/window_placement.h"

namespace scope {

namespace {

// A resizable frame with a title bar on a classic desktop: 4 pixels of border
// on each side and a caption bar of 19 pixels.
constexpr QSize kTypicalFrameExtent(8, 27);

} // namespace

HelpWindow::HelpWindow(QWidget* owner)
    : QWidget(owner, Qt::Window) {}

void HelpWindow::setOuterSize(QSize outerSize) {
    m_outerSize = outerSize;
    resize(m_outerSize - frameExtent());
}

QSize HelpWindow::frameExtent() const {
    return scope::frameExtent(*this, kTypicalFrameExtent);
}

void HelpWindow::closeEvent(QCloseEvent* event) {
    // The guide is only ever hidden with the "?" button, so that the button's
    // show/hide count always matches the window; a close asked for by the
    // user (Alt+F4, the window manager) is refused.
    event->ignore();
}

void HelpWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The real frame may be known only now; fit once, so that later sizes
    // chosen by the user are kept.
    if (!m_fittedOnShow && m_outerSize.isValid()) {
        m_fittedOnShow = true;
        resize(m_outerSize - frameExtent());
    }
}

} // namespace scope
