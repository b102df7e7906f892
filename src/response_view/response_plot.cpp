/*
 * Draws a frequency response with QPainter: magnitude and phase over a shared logarithmic
 * frequency axis. setResponse and clear only store what to show and ask for a repaint; paintEvent
 * then works out a Scales from the widget's size, the frequency range and the trusted points, and
 * hands it to paintScales and paintCurves. Both place what they draw through that one Scales, so
 * the grid, the labels and the curves agree.
 */
#include "response_view/response_plot.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace scope {

namespace {

const QColor MagnitudeColour(0, 90, 200);
const QColor PhaseColour(200, 80, 0);
const QColor GridColour(220, 220, 220);

// The decade and its 2 and 5 marks of the frequency axis between the ends.
std::vector<double> frequencyMarks(double from, double to) {
    std::vector<double> marks;
    // Starts at the power of ten at or below from, so marks under it have to be filtered out: for
    // 20 to 20000 Hz it begins at 10, skips 10 and keeps 20, 50, 100 and so on up to 20000.
    for (double decade = std::pow(10.0, std::floor(std::log10(from))); decade <= to; decade *= 10)
        for (const double step : {1.0, 2.0, 5.0})
            if (decade * step >= from && decade * step <= to)
                marks.push_back(decade * step);
    return marks;
}

QString hzText(double hz) {
    return hz >= 1000 ? QStringLiteral("%1k").arg(hz / 1000) : QString::number(hz);
}

} // namespace

ResponsePlot::ResponsePlot(QWidget* parent)
    : QWidget(parent) {
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setMinimumSize(320, 200);
}

void ResponsePlot::setResponse(const FrequencyResponse& response, double fromHz, double toHz) {
    m_response = response;
    m_fromHz = fromHz;
    m_toHz = toHz;
    update();
}

void ResponsePlot::clear() {
    // The frequency range stays, so the empty plot keeps its axis.
    m_response = FrequencyResponse{};
    update();
}

// Where the plot puts a frequency and a level, in the area inside its scales.
struct ResponsePlot::Scales {
    QRectF area;
    double logFrom = 0;
    double logSpan = 1;
    double top = 0;    // dB
    double bottom = 0; // dB

    // From 20 to 20000 Hz the span is 3 decades, so 200 Hz lies a third of the way across.
    double x(double hz) const { return area.left() + area.width() * (std::log10(hz) - logFrom) / logSpan; }
    double magnitudeY(double db) const {
        // A level outside the scale is drawn on its edge instead of outside the area.
        return area.top() + area.height() * (top - std::clamp(db, bottom, top)) / (top - bottom);
    }
    double phaseY(double degrees) const { return area.top() + area.height() * (180 - degrees) / 360; }
};

void ResponsePlot::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int margin = metrics.horizontalAdvance(QStringLiteral("-180°")) + 8;
    const QRect area = rect().adjusted(margin, metrics.height(), -margin, -2 * metrics.height());
    // An empty frequency range would make logSpan 0, by which x() divides.
    if (area.width() < 10 || area.height() < 10 || m_toHz <= m_fromHz)
        return;
    Scales scales;
    scales.area = area;
    scales.logFrom = std::log10(m_fromHz);
    scales.logSpan = std::log10(m_toHz) - scales.logFrom;
    // The magnitude's scale: whole 10 dB steps around the trusted points, at least 0 to -40 dB.
    scales.bottom = -40;
    for (const ResponsePoint& point : m_response.points) {
        // Untrusted points may lie far off and must not squeeze the rest of the plot.
        if (!point.trusted)
            continue;
        // Trusted levels of 3.2 and -47 dB give a scale from 10 down to -50.
        scales.top = std::max(scales.top, std::ceil(point.magnitudeDb / 10) * 10);
        scales.bottom = std::min(scales.bottom, std::floor(point.magnitudeDb / 10) * 10);
    }
    // At most 120 dB are shown below the top; deeper levels are clamped to the bottom edge by
    // magnitudeY.
    scales.bottom = std::max(scales.bottom, scales.top - 120);
    // The grid goes first so that the curves lie over it.
    paintScales(painter, scales);
    paintCurves(painter, scales);
}

void ResponsePlot::paintScales(QPainter& painter, const Scales& scales) const {
    const QFontMetrics metrics = fontMetrics();
    const QRectF& area = scales.area;
    for (const double hz : frequencyMarks(m_fromHz, m_toHz)) {
        painter.setPen(GridColour);
        painter.drawLine(QPointF(scales.x(hz), area.top()), QPointF(scales.x(hz), area.bottom()));
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QPointF(scales.x(hz) - metrics.horizontalAdvance(hzText(hz)) / 2.0,
                                 area.bottom() + metrics.height()),
                         hzText(hz));
    }
    // top and bottom are both multiples of 10, so the last line falls on the lower edge.
    for (double db = scales.top; db >= scales.bottom; db -= 10) {
        painter.setPen(GridColour);
        painter.drawLine(QPointF(area.left(), scales.magnitudeY(db)),
                         QPointF(area.right(), scales.magnitudeY(db)));
        painter.setPen(MagnitudeColour);
        const QString text = QString::number(db);
        painter.drawText(QPointF(area.left() - metrics.horizontalAdvance(text) - 4,
                                 scales.magnitudeY(db) + metrics.ascent() / 2.0),
                         text);
    }
    painter.setPen(PhaseColour);
    for (const int degrees : {180, 90, 0, -90, -180})
        painter.drawText(QPointF(area.right() + 4, scales.phaseY(degrees) + metrics.ascent() / 2.0),
                         QStringLiteral("%1°").arg(degrees));
    painter.setPen(palette().color(QPalette::Text));
    painter.drawRect(area);
}

// Each curve joins a point to the next; a phase that wraps round starts a new piece, and a piece
// between untrusted points is faint.
void ResponsePlot::paintCurves(QPainter& painter, const Scales& scales) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& points = m_response.points;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const ResponsePoint& a = points[i - 1];
        const ResponsePoint& b = points[i];
        QColor magnitude = MagnitudeColour;
        QColor phase = PhaseColour;
        if (!a.trusted || !b.trusted) {
            magnitude.setAlpha(60);
            phase.setAlpha(60);
        }
        painter.setPen(QPen(magnitude, 2));
        painter.drawLine(QPointF(scales.x(a.frequencyHz), scales.magnitudeY(a.magnitudeDb)),
                         QPointF(scales.x(b.frequencyHz), scales.magnitudeY(b.magnitudeDb)));
        // From 170° to -170° the difference is 340, so the phase went over the edge and no line is
        // drawn across the plot.
        if (std::abs(b.phaseDeg - a.phaseDeg) < 180) {
            painter.setPen(QPen(phase, 1.5));
            painter.drawLine(QPointF(scales.x(a.frequencyHz), scales.phaseY(a.phaseDeg)),
                             QPointF(scales.x(b.frequencyHz), scales.phaseY(b.phaseDeg)));
        }
    }
}

} // namespace scope
