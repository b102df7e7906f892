#pragma once

#include <QPixmap>
#include <QWidget>

#include <vector>

namespace scope {

// The spectra of both channels: level in dBFS (0 at the top, -140 at the bottom) over frequency
// from 0 to half the rate, on a linear or a logarithmic axis, on the scope screen's green with
// each channel in its trace colour.
//
// Each pixel column draws the highest level of the bins it covers, so that a narrow peak never
// falls between columns. GUI thread only.
class SpectrumPlot : public QWidget {
    Q_OBJECT
public:
    explicit SpectrumPlot(QWidget* parent = nullptr);

    static constexpr double BottomDbfs = -140.0;

    // Levels of bins 0 .. n-1, each `binWidthHz` wide; an empty channel is not drawn.
    void setSpectra(std::vector<double> left, std::vector<double> right, double binWidthHz);
    void setLogarithmicFrequency(bool logarithmic);
    bool logarithmicFrequency() const { return m_logarithmic; }

    // The pixel column of a frequency, and the row of a level, in the plot as it is now.
    double columnOf(double hz) const;
    double rowOf(double dbfs) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF plotArea() const;
    double lowestHz() const;
    double highestHz() const;
    QPolygonF trace(const std::vector<double>& levels) const;
    void drawGrid(QPainter& painter) const;

    // What the cached grid was drawn for.
    struct GridKey {
        QSize size;
        bool logarithmic = false;
        double binWidthHz = 0;
        std::size_t bins = 0;
        friend bool operator==(const GridKey&, const GridKey&) = default;
    };
    QPixmap m_grid;
    GridKey m_gridKey;

    std::vector<double> m_left;
    std::vector<double> m_right;
    double m_binWidthHz = 0;
    bool m_logarithmic = false;
};

} // namespace scope
