#pragma once

#include <QPolygonF>
#include <QWidget>

#include <cstdint>
#include <span>

namespace scope {

// The XY view: each pair a point with the left sample across and the right sample up, full scale
// to the edges of a square, consecutive pairs joined, for phase and Lissajous figures. GUI thread
// only.
class XyPlot : public QWidget {
    Q_OBJECT
public:
    explicit XyPlot(QWidget* parent = nullptr);

    // More pairs than this are thinned to every n-th pair for drawing.
    static constexpr std::int32_t MostPointsDrawn = 16384;

    void setPairs(std::span<const std::int16_t> left, std::span<const std::int16_t> right);
    // The pairs kept for drawing, in full-scale units (-1 .. 1, right channel up).
    const QPolygonF& points() const { return m_points; }
    // The square the figure fills, in widget pixels.
    QRectF square() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPolygonF m_points;
};

} // namespace scope
