/*
 * Shows one line of text, cut to the widget's width when it is painted. Setting a text only stores
 * it and asks for a repaint; shownText() works out the cut anew from the present font and width,
 * so a resize leaves nothing stale.
 */
#include "analysis_view/elided_label.h"

#include <QEvent>
#include <QPainter>

namespace scope {

namespace {

// Room above and below the line, in pixels.
constexpr int VerticalPadding = 2;

} // namespace

ElidedLabel::ElidedLabel(QWidget* parent)
    : QWidget(parent) {
    // Any width the layout gives; exactly one line high.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(lineHeight());
}

void ElidedLabel::setText(const QString& text) {
    // An unchanged text costs neither a repaint nor a new tool tip, so callers may set it at every
    // refresh.
    if (text == m_text)
        return;
    m_text = text;
    setToolTip(text);
    update();
}

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(m_text, Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(m_text), lineHeight()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, lineHeight()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

void ElidedLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The height was set from the old font's metrics.
    if (event->type() == QEvent::FontChange)
        setFixedHeight(lineHeight());
}

int ElidedLabel::lineHeight() const {
    return fontMetrics().height() + 2 * VerticalPadding;
}

} // namespace scope
