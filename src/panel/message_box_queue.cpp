#include "panel/message_box_queue.h"

#include <QMessageBox>

namespace scope {

MessageBoxQueue::MessageBoxQueue(QWidget* owner)
    : m_owner(owner) {}

MessageBoxQueue::~MessageBoxQueue() {
    // A box still open goes with its owner; one whose owner is gone already is gone too.
    if (m_open)
        m_open->deleteLater();
}

void MessageBoxQueue::show(const QString& title, const QString& text) {
    m_waiting.emplace_back(title, text);
    if (!m_open)
        openNext();
}

void MessageBoxQueue::openNext() {
    if (m_waiting.empty())
        return;
    auto [title, text] = std::move(m_waiting.front());
    m_waiting.pop_front();
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, m_owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_open = box;
    connect(box, &QDialog::finished, this, [this, box] {
        if (m_open != box)
            return;
        m_open = nullptr;
        openNext();
    });
    // Modal to the whole program, as a box waited for would be, but shown without an event loop
    // of its own.
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}

} // namespace scope
