#include "app/main_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QUrl>

#include <algorithm>

namespace scope {

namespace {

// Every flag is set before the window is first shown: a shown window whose flags change is
// hidden and shown again, and a window manager may then never map it. Without the maximize
// hint the window manager offers no maximize box or action.
constexpr Qt::WindowFlags FrameFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                       Qt::WindowCloseButtonHint;

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, FrameFlags) {
    // An audio file dropped on the window is opened for review.
    setAcceptDrops(true);
}

void MainWindow::setDockedChildren(QWidget* top, QWidget* left, QWidget* fill) {
    m_top = top;
    m_left = left;
    m_fill = fill;
    layOut();
}

void MainWindow::layOut() {
    const int width = std::max(0, this->width());
    const int height = std::max(0, this->height());
    // The panel keeps its height even in a client area lower than it; what lies below the
    // window's edge is simply not seen. The bar and the screen share what is left, never less
    // than nothing.
    const int below = std::max(0, height - PanelHeight);
    const int barWidth = std::min(BarWidth, width);
    if (m_top)
        m_top->setGeometry(0, 0, width, PanelHeight);
    if (m_left)
        m_left->setGeometry(0, PanelHeight, barWidth, below);
    if (m_fill)
        m_fill->setGeometry(barWidth, PanelHeight, std::max(0, width - barWidth), below);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
    emit resized();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    emit closing();
    QWidget::closeEvent(event);
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized))
        setWindowState(windowState() & ~Qt::WindowMaximized);
}

namespace {

// The local file of a drag, if it carries exactly one.
QString droppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().front().isLocalFile())
        return {};
    return data->urls().front().toLocalFile();
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    emit fileDropped(path);
}

} // namespace scope
