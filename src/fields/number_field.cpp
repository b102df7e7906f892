#include "fields/number_field.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QToolTip>

namespace scope {

NumberField::NumberField(QWidget* parent)
    : QDoubleSpinBox(parent) {
    // A text that cannot be taken leaves the value as it was, never the nearest end of the range.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    // The value is taken when the user has finished typing, never from the first digits of a
    // figure on the way: "99999999" would otherwise leave 9999 taken before the refusal.
    setKeyboardTracking(false);
}

NumberField::Reading NumberField::read(const QString& text) const {
    QString body = text;
    if (!prefix().isEmpty() && body.startsWith(prefix()))
        body.remove(0, prefix().size());
    const QString suffixText = suffix().trimmed();
    body = body.trimmed();
    if (!suffixText.isEmpty() && body.endsWith(suffixText))
        body.chop(suffixText.size());
    body = body.trimmed();

    const QString low = textFromValue(minimum()) + suffix();
    const QString high = textFromValue(maximum()) + suffix();
    // Whatever is typed stays in the field until the user is done, so that a text that is not a
    // number is refused with the reason rather than losing the keys that do not fit.
    Reading reading;
    reading.state = QValidator::Intermediate;
    reading.reason = tr("Введите число от %1 до %2").arg(low, high);
    qsizetype separators = 0;
    qsizetype digits = 0;
    qsizetype decimalsTyped = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c.isDigit() && c.unicode() < 128) {
            ++digits;
            if (separators > 0)
                ++decimalsTyped;
        } else if ((c == u',' || c == u'.') && separators == 0) {
            ++separators;
        } else if (!((c == u'-' || c == u'+') && i == 0)) {
            reading.reason = tr("«%1» — не число: введите число от %2 до %3").arg(body, low, high);
            return reading;
        }
    }
    if (digits == 0)
        return reading;
    if (decimalsTyped > decimals()) {
        reading.reason = decimals() == 0 ? tr("«%1»: нужно целое число от %2 до %3").arg(body, low, high)
                                         : tr("«%1»: не больше %2 знаков после запятой, от %3 до %4")
                                               .arg(body, QString::number(decimals()), low, high);
        return reading;
    }
    QString plain = body;
    plain.replace(u',', u'.');
    bool ok = false;
    const double number = QLocale::c().toDouble(plain, &ok);
    if (!ok)
        return reading;
    if (number < minimum() || number > maximum()) {
        reading.reason = tr("«%1» вне допустимого: от %2 до %3").arg(body, low, high);
        return reading;
    }
    reading.state = QValidator::Acceptable;
    reading.value = number;
    reading.reason.clear();
    return reading;
}

QValidator::State NumberField::validate(QString& text, int& /*pos*/) const {
    return read(text).state;
}

double NumberField::valueFromText(const QString& text) const {
    const Reading reading = read(text);
    return reading.state == QValidator::Acceptable ? reading.value : value();
}

void NumberField::checkTyped() {
    const Reading reading = read(lineEdit()->displayText());
    if (reading.state == QValidator::Acceptable) {
        if (!m_refusal.isEmpty()) {
            m_refusal.clear();
            setToolTip(QString());
            setPalette(QPalette());
        }
        return;
    }
    m_refusal = reading.reason;
    // The field stays marked until a figure is taken: its text in red, the reason in its tool tip.
    QPalette marked = palette();
    marked.setColor(QPalette::Text, Qt::red);
    setPalette(marked);
    setToolTip(m_refusal);
    if (isVisible())
        QToolTip::showText(mapToGlobal(rect().bottomLeft()), m_refusal, this);
    emit refused(m_refusal);
}

void NumberField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        checkTyped();
    QDoubleSpinBox::keyPressEvent(event);
}

void NumberField::focusOutEvent(QFocusEvent* event) {
    checkTyped();
    QDoubleSpinBox::focusOutEvent(event);
}

} // namespace scope
