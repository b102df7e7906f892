/*
 * Draws the two channels' spectra over a labelled grid. New spectra or a new axis are only stored
 * and followed by a repaint; paintEvent() then redraws the cached grid if its key has changed and
 * lays both traces over it. Grid and traces place themselves with columnOf() and rowOf(), so a
 * change of scale belongs in those two.
 */
#include "analysis_view/spectrum_plot.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "analysis_view/reading_texts.h"
#include "screen/scope_screen.h"
#include "screen/trace_points.h"

namespace scope {

namespace {

constexpr int LeftMargin = 44;
constexpr int BottomMargin = 18;
constexpr int Margin = 6;
constexpr QRgb GridColour = 0xFF40A040u;
constexpr QRgb TextColour = 0xFFE0FFE0u;

// 12500 Hz reads as 12.5 with a "k", 50 Hz as plain 50; three significant digits keep the labels
// narrow.
QString hzLabel(double hz) {
    if (hz >= 1000)
        return decimalText(hz / 1000, 'g', 3) + u'k';
    return decimalText(hz, 'g', 3);
}

// A step of 1, 2 or 5 times a power of ten that gives about `count` grid lines over `span`.
double niceStep(double span, int count) {
    // For a span of 22050 and 8 lines the raw step is 2756.25 and the power 1000; 1000 and 2000
    // are too small, so the step is 5000.
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0})
        if (raw <= factor * power)
            return factor * power;
    return 10 * power;
}

} // namespace

SpectrumPlot::SpectrumPlot(QWidget* parent)
    : QWidget(parent) {
    setMinimumSize(240, 140);
    // Qt does not clear the widget before painting, so paintEvent() has to cover all of it, which
    // the full-size grid picture does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SpectrumPlot::setSpectra(std::vector<double> left, std::vector<double> right, double binWidthHz) {
    m_left = std::move(left);
    m_right = std::move(right);
    m_binWidthHz = binWidthHz;
    update();
}

void SpectrumPlot::setLogarithmicFrequency(bool logarithmic) {
    m_logarithmic = logarithmic;
    update();
}

QRectF SpectrumPlot::plotArea() const {
    return QRectF(LeftMargin, Margin, std::max(1, width() - LeftMargin - Margin),
                  std::max(1, height() - Margin - BottomMargin));
}

double SpectrumPlot::lowestHz() const {
    // The log axis starts at the first bin above DC.
    return m_logarithmic ? std::max(m_binWidthHz, 1.0) : 0.0;
}

double SpectrumPlot::highestHz() const {
    const std::size_t bins = std::max(m_left.size(), m_right.size());
    // Bin 0 lies at 0 Hz, so the last of 2049 bins of 10 Hz lies at 20480 Hz. With fewer than two
    // bins, 1 Hz stands in to give the axis a length.
    return bins > 1 ? m_binWidthHz * static_cast<double>(bins - 1) : 1.0;
}

double SpectrumPlot::columnOf(double hz) const {
    const QRectF area = plotArea();
    const double low = lowestHz();
    // On the log axis this keeps the top above the bottom, so that the logarithm of their ratio is
    // never zero. From 10 to 10000 Hz, 100 Hz lands a third of the way across; anything below the
    // bottom lands on the left edge.
    const double high = std::max(highestHz(), low * 1.001);
    double share = 0;
    if (m_logarithmic)
        share = std::log(std::max(hz, low) / low) / std::log(high / low);
    else
        share = (hz - low) / (high - low);
    return area.left() + share * area.width();
}

double SpectrumPlot::rowOf(double dbfs) const {
    const QRectF area = plotArea();
    // Both numbers are negative, so -35 dBFS gives 0.25, a quarter of the way down. Levels above 0
    // stay on the top edge, and those below -140, minus infinity included, on the bottom one.
    const double share = std::clamp(dbfs / BottomDbfs, 0.0, 1.0);
    return area.top() + share * area.height();
}

QPolygonF SpectrumPlot::trace(const std::vector<double>& levels) const {
    QPolygonF points;
    if (levels.size() < 2 || m_binWidthHz <= 0)
        return points;
    // One point per pixel column: the highest level among the bins that fall into it.
    const std::size_t first = m_logarithmic ? 1 : 0;
    // -1 means that no column has been started; real columns begin at the left margin and cannot
    // be mistaken for it.
    int column = -1;
    double highest = 0;
    for (std::size_t k = first; k < levels.size(); ++k) {
        const double x = columnOf(m_binWidthHz * static_cast<double>(k));
        const int here = static_cast<int>(std::floor(x));
        // Columns only grow with the bin number, so a new column means that the one before is
        // complete and its highest level can be drawn.
        if (here != column) {
            if (column >= 0)
                points << QPointF(column + 0.5, rowOf(highest));
            column = here;
            highest = levels[k];
        } else {
            highest = std::max(highest, levels[k]);
        }
    }
    // The loop writes a column out only when the next one starts, so the last is still waiting
    // here.
    if (column >= 0)
        points << QPointF(column + 0.5, rowOf(highest));
    return points;
}

void SpectrumPlot::drawGrid(QPainter& painter) const {
    painter.fillRect(rect(), QColor::fromRgb(ScopeScreen::BackgroundColour));
    const QRectF area = plotArea();
    QFont small = font();
    // A font set in pixels reports a point size of -1, and the lower limit of 6 covers that too.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
    painter.setFont(small);

    // Levels every 20 dB.
    for (double db = 0; db >= BottomDbfs; db -= 20) {
        const double y = rowOf(db);
        painter.setPen(QColor::fromRgb(GridColour));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(QColor::fromRgb(TextColour));
        painter.drawText(QRectF(0, y - 8, LeftMargin - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                         decimalText(db, 'f', 0));
    }
    // Frequencies: decades and their 2 and 5 on the log axis, round steps on the linear one.
    std::vector<double> marks;
    if (m_logarithmic) {
        // With bins of 10.7 Hz and a top of 24000 Hz the marks run 20, 50, 100 and so on up to
        // 20000.
        for (double decade = 1; decade <= highestHz(); decade *= 10)
            for (const double factor : {1.0, 2.0, 5.0})
                if (decade * factor >= lowestHz() && decade * factor <= highestHz())
                    marks.push_back(decade * factor);
    } else {
        const double step = niceStep(highestHz(), 8);
        for (double hz = 0; hz <= highestHz(); hz += step)
            marks.push_back(hz);
    }
    for (const double hz : marks) {
        const double x = columnOf(hz);
        painter.setPen(QColor::fromRgb(GridColour));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.setPen(QColor::fromRgb(TextColour));
        painter.drawText(QRectF(x - 24, area.bottom() + 1, 48, BottomMargin - 2), Qt::AlignCenter,
                         hzLabel(hz));
    }
}

void SpectrumPlot::paintEvent(QPaintEvent*) {
    // The grid and its labels change only with the size, the axis and the bins' width: drawn once
    // for those, and copied at every refresh.
    const GridKey key{size(), m_logarithmic, m_binWidthHz, std::max(m_left.size(), m_right.size())};
    if (m_grid.isNull() || !(key == m_gridKey)) {
        m_gridKey = key;
        m_grid = QPixmap(size());
        QPainter gridPainter(&m_grid);
        drawGrid(gridPainter);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_grid);
    // Lines stay inside the axes and do not run over the labels.
    painter.setClipRect(plotArea());
    painter.setPen(QColor::fromRgb(TracePoints::LeftTraceColour));
    painter.drawPolyline(trace(m_left));
    painter.setPen(QColor::fromRgb(TracePoints::RightTraceColour));
    painter.drawPolyline(trace(m_right));
}

} // namespace scope
