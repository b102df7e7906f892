#include "app/start_options.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "app/main_window.h"
#include "app/main_window_frame.h"
#include "panel/control_panel.h"

namespace scope {

namespace {

template <typename Control> Control* control(MainWindow& window, const char* name) {
    return window.controlPanel()->findChild<Control*>(QString::fromLatin1(name));
}

QStringList itemTexts(const QComboBox& combo) {
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

void pressEnter(QWidget* widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

} // namespace

std::optional<int> findInput(const QString& choice, const QStringList& names) {
    bool isIndex = !choice.isEmpty();
    for (const QChar c : choice)
        isIndex = isIndex && c >= u'0' && c <= u'9';
    if (isIndex) {
        bool ok = false;
        const int index = choice.toInt(&ok);
        if (ok && index < names.size())
            return index;
        return std::nullopt;
    }
    const qsizetype found = names.indexOf(choice);
    if (found < 0)
        return std::nullopt;
    return static_cast<int>(found);
}

QString unknownInputMessage(const QString& choice) {
    return QStringLiteral("--input: no input \"%1\"; --list-inputs shows them").arg(choice);
}

std::optional<QString> applyStartOptions(MainWindow& window, const StartOptions& options) {
    auto* inputs = control<QComboBox>(window, "inputCombo");
    if (options.input) {
        const std::optional<int> index = findInput(*options.input, itemTexts(*inputs));
        if (!index)
            return unknownInputMessage(*options.input);
        inputs->setCurrentIndex(*index);
    }
    if (options.rate)
        control<QLineEdit>(window, "rateEdit")->setText(*options.rate);
    if (options.sweep) {
        auto* length = control<QLineEdit>(window, "lengthEdit");
        length->setText(*options.sweep);
        pressEnter(length);
    }
    if (options.analysis)
        window.analysisAction()->setChecked(true);
    if (options.open) {
        // Queued, so that a box about the file comes from the running event loop, before a start.
        QMetaObject::invokeMethod(
            window.frame(), [&window, path = *options.open] { window.openRecording(path); },
            Qt::QueuedConnection);
    }
    if (options.start) {
        // Queued, so that the press comes from the running event loop with the window shown,
        // as a click would.
        QMetaObject::invokeMethod(control<QPushButton>(window, "startButton"), &QPushButton::click,
                                  Qt::QueuedConnection);
    }
    return std::nullopt;
}

} // namespace scope
