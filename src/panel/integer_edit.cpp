#include "panel/integer_edit.h"

#include <QKeyEvent>
#include <QValidator>

#include "panel/number_rule.h"

namespace scope {

namespace {

// Judges each change the user makes to an IntegerEdit. An Invalid verdict makes the line edit
// undo the change, which restores the last accepted text together with its caret position.
class NumberRuleValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override {
        if (integerValue(input) || integerValue(input + u'0'))
            return Acceptable;
        return Invalid;
    }
};

} // namespace

IntegerEdit::IntegerEdit(QWidget* parent)
    : QLineEdit(parent) {
    setValidator(new NumberRuleValidator(this));
}

std::optional<std::int32_t> IntegerEdit::value() const {
    return integerValue(text());
}

void IntegerEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepted here so that no default button or parent acts on the same key.
        event->accept();
        emit enterPressed();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace scope
