#include "placement/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace scope {

QRect fitInside(const QRect& outer, const QRect& area) {
    if (area.isEmpty())
        return outer;
    const QSize size = outer.size().boundedTo(area.size());
    const int left = std::clamp(outer.left(), area.left(), area.left() + area.width() - size.width());
    const int top = std::clamp(outer.top(), area.top(), area.top() + area.height() - size.height());
    return {QPoint(left, top), size};
}

QRect availableAreaAt(const QRect& outer) {
    const QScreen* screen = QGuiApplication::screenAt(outer.center());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen == nullptr ? QRect() : screen->availableGeometry();
}

QSize frameExtent(const QWidget& window, QSize assumed) {
    const QSize extent = window.frameGeometry().size() - window.geometry().size();
    return extent.isNull() ? assumed : extent;
}

QRect placeOnScreen(QWidget& window, const QRect& outer, QSize frame) {
    const QRect area = availableAreaAt(outer);
    // The window is made no smaller than its contents allow; one still larger than the screen
    // keeps its top-left corner, and so its title bar, on the screen.
    const QSize smallest = window.minimumSizeHint().expandedTo(window.minimumSize()) + frame;
    const QSize size = fitInside(outer, area).size().expandedTo(smallest);
    const QRect placed(fitInside(QRect(outer.topLeft(), size), area).topLeft(), size);
    // A top-level window's position is its frame's; its size is that of what lies inside.
    window.move(placed.topLeft());
    window.resize(placed.size() - frame);
    return placed;
}

} // namespace scope
