#pragma once

#include <QDoubleSpinBox>
#include <QString>
#include <QValidator>

class QFocusEvent;
class QKeyEvent;

namespace scope {

// A number field of the program's windows: it takes a figure typed with either decimal separator,
// a comma or a point, whatever the language, and refuses visibly what is not a number of its range
// with no more decimals than it shows. A refused text leaves the value as it was, marks the field
// with the reason in its tool tip and tells the reason (refused). A plain spin box would instead
// drop the separator of the other language ("1.5" became 15), or the keys that leave the range
// ("99999999" became 9999): another number than the one typed.
//
// GUI thread only.
class NumberField : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit NumberField(QWidget* parent = nullptr);

    QValidator::State validate(QString& text, int& pos) const override;
    double valueFromText(const QString& text) const override;

    // Why the last text the user finished typing was refused; empty when it was taken.
    QString refusal() const { return m_refusal; }

signals:
    // The text the user finished typing (with Enter, or by leaving the field) was refused for
    // `reason`; the field keeps its value.
    void refused(const QString& reason);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Reading {
        QValidator::State state = QValidator::Invalid;
        double value = 0.0;
        QString reason; // why a text that is not Acceptable cannot be taken as it is
    };
    Reading read(const QString& text) const;
    // Looks at the text typed before the spin box takes it or goes back to its value.
    void checkTyped();

    QString m_refusal;
};

} // namespace scope
