#pragma once

#include <QString>
#include <QWidget>

namespace scope {

// One line of text that never wraps and never makes its window wider: what does not fit is cut
// off with "…", and the whole text is the tool tip. Its height is one line of its font, whatever
// the text, so that what lies below it stays where it is when the text changes.
//
// GUI thread only.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    // The whole text.
    QString text() const { return m_text; }
    // The text as it fits the label's width now.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int lineHeight() const;

    QString m_text;
};

} // namespace scope
