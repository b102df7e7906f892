#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <utility>

class QWidget;

namespace scope {

// The program's message boxes, one at a time and in the order they were asked for: a box is
// opened modal to the whole program but without an event loop of its own, so that asking for one returns at
// once, also from inside the delivery of a block; the next box opens when the user has closed the
// one before. Each box has one OK button and no icon, and belongs to the owner.
//
// GUI thread only.
class MessageBoxQueue : public QObject {
    Q_OBJECT
public:
    explicit MessageBoxQueue(QWidget* owner);
    ~MessageBoxQueue() override;

    void show(const QString& title, const QString& text);

    // The box open now, or null.
    QMessageBox* openBox() const { return m_open; }
    // Boxes asked for and not yet opened.
    std::size_t waiting() const { return m_waiting.size(); }

private:
    void openNext();

    QWidget* m_owner;
    QPointer<QMessageBox> m_open;
    std::deque<std::pair<QString, QString>> m_waiting;
};

} // namespace scope
