/*
 * Draws pairs of samples as one joined figure in a centred square. setPairs() thins the pairs and
 * scales them to full-scale units once; paintEvent() maps the kept points to pixels at each
 * repaint, so a resize needs no new samples.
 */
#include "analysis_view/xy_plot.h"

#include <QPainter>

#include <algorithm>

#include "screen/scope_screen.h"

namespace scope {

namespace {

constexpr QRgb GridColour = 0xFF40A040u;
constexpr QRgb FigureColour = 0xFFFFFF00u; // yellow: neither channel's colour
// -32768 becomes exactly -1, while 32767 stays just below 1.
constexpr double FullScale = 32768.0;

} // namespace

XyPlot::XyPlot(QWidget* parent)
    : QWidget(parent) {
    setMinimumSize(140, 140);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void XyPlot::setPairs(std::span<const std::int16_t> left, std::span<const std::int16_t> right) {
    const std::size_t count = std::min(left.size(), right.size());
    // Rounded up, so that the points never exceed the limit: 40000 pairs give a stride of 3 and
    // 13334 points. The lower limit of 1 keeps the loop moving when there are no pairs.
    const std::size_t stride = std::max<std::size_t>(1, (count + MostPointsDrawn - 1) / MostPointsDrawn);
    const std::size_t kept = count / stride + 1;
    m_points.clear();
    m_points.reserve(static_cast<qsizetype>(kept));
    for (std::size_t i = 0; i < count; i += stride)
        m_points << QPointF(left[i] / FullScale, right[i] / FullScale);
    update();
}

QRectF XyPlot::square() const {
    // Taking 8 off the shorter side leaves 4 pixels free at each end of it; a tiny widget still
    // gets a square of one pixel.
    const double side = std::max(1, std::min(width(), height()) - 8);
    return QRectF((width() - side) / 2, (height() - side) / 2, side, side);
}

void XyPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QRectF area = square();
    painter.fillRect(area, QColor::fromRgb(ScopeScreen::BackgroundColour));
    painter.setPen(QColor::fromRgb(GridColour));
    for (int step = 1; step < 8; ++step) {
        const double x = area.left() + area.width() * step / 8;
        const double y = area.top() + area.height() * step / 8;
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    // Full scale to the edges, the right channel up.
    const double half = area.width() / 2;
    const QPointF centre = area.center();
    QPolygonF figure;
    figure.reserve(m_points.size());
    // Widget rows grow downwards, so the right channel is subtracted: in a square 400 pixels wide,
    // (0.5, 0.5) lies 100 pixels right of the centre and 100 above it.
    for (const QPointF& point : m_points)
        figure << QPointF(centre.x() + point.x() * half, centre.y() - point.y() * half);
    painter.setClipRect(area);
    painter.setPen(QColor::fromRgb(FigureColour));
    painter.drawPolyline(figure);
}

} // namespace scope
