/*
 * An event filter on the widget raises a tally that the wait loop polls while it runs the event
 * loop.
 */
#include "paint_counter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <chrono>

namespace scope {

PaintCounter::PaintCounter(QWidget& widget)
    : m_widget(widget) {
    m_widget.installEventFilter(this);
}

PaintCounter::~PaintCounter() {
    // Uses the reference, so the widget must outlive the counter.
    m_widget.removeEventFilter(this);
}

bool PaintCounter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_widget && event->type() == QEvent::Paint)
        ++m_count;
    // False lets the paint event go on to the widget, which still draws.
    return false;
}

void PaintCounter::handleEventsUntilPainted() {
    // Earlier paints do not end the wait.
    const std::int64_t before = m_count;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    do
        QCoreApplication::processEvents();
    while (m_count == before && std::chrono::steady_clock::now() < deadline);
}

} // namespace scope
