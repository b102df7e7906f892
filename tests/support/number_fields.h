#pragma once

#include <QDoubleSpinBox>
#include <QWidget>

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

} // namespace scope::test
