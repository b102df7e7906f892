#pragma once

#include <QLineEdit>

#include <cstdint>
#include <optional>

namespace scope {

// An edit box that holds integers only, by the number rule of integerValue().
//
// Every change the user makes is checked: a text with a value is kept; a text that would have
// a value with one "0" appended (an empty box, a lone "-", "+", "$" or "0x") is kept too, so
// that a number can be typed from its start; any other change is undone, and the box returns
// to its previous text and caret position. Enter is handled when the key goes down and never
// reaches the box or its parents.
class IntegerEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit IntegerEdit(QWidget* parent = nullptr);

    // The value of the current text by the number rule, or nothing when the text has none.
    std::optional<std::int32_t> value() const;

signals:
    // Enter was pressed in the box.
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace scope
