#pragma once

#include <QObject>

#include <cstdint>

class QWidget;

namespace scope {

// Counts the paint events of one widget, so that a timed region is known to include the repaint
// of what it drew. Call from the GUI thread only.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget);
    ~PaintCounter() override;
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The screen asks for its repaint through a queued call and Qt delivers it through posted
    // events of its own, so one pass over the events does not always reach it: events are
    // handled until the widget has been painted once more, or for a second at most.
    void handleEventsUntilPainted();

    // Paint events the widget has received since the counter was made.
    std::int64_t count() const { return m_count; }

private:
    QWidget& m_widget;
    std::int64_t m_count = 0;
};

} // namespace scope
