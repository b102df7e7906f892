#include "app/main_window_widget.h"

#include <QCloseEvent>
#include <QResizeEvent>

#include <algorithm>

namespace scope {

MainWindowWidget::MainWindowWidget(QWidget* parent)
    : QWidget(parent)
{
}

void MainWindowWidget::setDockedChildren(QWidget* top, QWidget* left, QWidget* fill)
{
    m_top = top;
    m_left = left;
    m_fill = fill;
    layOut();
}

void MainWindowWidget::layOut()
{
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

void MainWindowWidget::lockMaximize()
{
    m_maximizeLocked = true;
    const bool wasVisible = isVisible();
    const QPoint position = pos();
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // Changing the flags of a shown window hides it; show it again where it was.
    if (wasVisible) {
        move(position);
        show();
    }
}

void MainWindowWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
    resized();
}

void MainWindowWidget::closeEvent(QCloseEvent* event)
{
    closing();
    QWidget::closeEvent(event);
}

void MainWindowWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_maximizeLocked && (windowState() & Qt::WindowMaximized))
        setWindowState(windowState() & ~Qt::WindowMaximized);
}

} // namespace scope
