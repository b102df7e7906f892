#pragma once

#include <QApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace scope::test {

// Every number field with decimals of `window` writes its figure with `separator` and never with
// `other`; false when the window has no such field.
inline bool fieldsWriteSeparator(const QWidget& window, QChar separator, QChar other) {
    bool any = false;
    for (const QDoubleSpinBox* field : window.findChildren<QDoubleSpinBox*>()) {
        if (field->decimals() == 0)
            continue;
        any = true;
        EXPECT_TRUE(field->text().contains(separator)) << field->text().toStdString();
        EXPECT_FALSE(field->text().contains(other)) << field->text().toStdString();
    }
    return any;
}

// Types `text` into `field` key by key, as a user does, over what it shows, and ends it with Enter.
inline void typeInto(QDoubleSpinBox& field, const QString& text) {
    field.setFocus();
    field.findChild<QLineEdit*>()->selectAll();
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(&field, &erase);
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&field, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&field, &enter);
}

// A figure typed into a window's level field (in dBFS) or frequency field (in hertz), and what must
// come of it: the field takes `taken`, or, with `refused`, keeps the value it had and says why on
// the window's status line, naming its range.
struct TypedNumber {
    bool level = false;
    QString text;
    double taken = 0.0;
    bool refused = false;
};

// The typed-number table: each separator in a level and a frequency, one figure too large, one too
// small.
inline std::vector<TypedNumber> typedNumbers() {
    return {{true, "-6.5", -6.5, false}, {true, "-6,5", -6.5, false},  {false, "1.5", 1.5, false},
            {false, "1,5", 1.5, false},  {false, "99999999", 0, true}, {true, "-500", 0, true},
            {true, "-6.5.1", 0, true},   {false, "1.5x", 0, true}};
}

// Types `typed.text` into `field` and checks the outcome: the number typed taken, or the value kept
// and the refusal, with the field's range, on `status`. Never another number.
inline void checkTyped(QDoubleSpinBox& field, const QLabel& status, const TypedNumber& typed) {
    const double before = field.value();
    typeInto(field, typed.text);
    if (!typed.refused) {
        EXPECT_DOUBLE_EQ(field.value(), typed.taken) << typed.text.toStdString();
        return;
    }
    EXPECT_DOUBLE_EQ(field.value(), before) << typed.text.toStdString();
    EXPECT_TRUE(status.text().contains(field.textFromValue(field.minimum())) &&
                status.text().contains(field.textFromValue(field.maximum())))
        << typed.text.toStdString() << ": " << status.text().toStdString();
}

} // namespace scope::test
