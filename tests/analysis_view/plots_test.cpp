#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/spectrum.h"
#include "analysis_view/spectrum_plot.h"
#include "analysis_view/xy_plot.h"
#include "screen/trace_points.h"

namespace scope {
namespace {

// One bin high at 0 dBFS in a floor at -140 dBFS: its trace rises only in the columns of that bin.
std::vector<double> lineAt(std::size_t bin, std::size_t bins) {
    std::vector<double> levels(bins, -140.0);
    levels[bin] = 0.0;
    return levels;
}

TEST(SpectrumPlot, APeakIsDrawnAtItsFrequencyOnBothAxes) {
    for (const bool logarithmic : {false, true}) {
        SpectrumPlot plot;
        plot.resize(640, 300);
        plot.setLogarithmicFrequency(logarithmic);
        // 4097 bins of 5 Hz: 0 to 20480 Hz; the left channel peaks at 1000 Hz, the right at 8000.
        plot.setSpectra(lineAt(200, 4097), lineAt(1600, 4097), 5.0);
        const QImage image = plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int left = static_cast<int>(plot.columnOf(1000.0));
        const int right = static_cast<int>(plot.columnOf(8000.0));
        const QRgb blue = TracePoints::LeftTraceColour;
        const QRgb red = TracePoints::RightTraceColour;
        // The trace reaches the 0 dBFS row only at its peak.
        const int top = static_cast<int>(plot.rowOf(0.0));
        auto reachesTop = [&](QRgb colour, int column) {
            for (int x = column - 2; x <= column + 2; ++x)
                for (int y = top - 1; y <= top + 2; ++y)
                    if (image.pixel(x, y) == colour)
                        return true;
            return false;
        };
        EXPECT_TRUE(reachesTop(blue, left)) << logarithmic;
        EXPECT_TRUE(reachesTop(red, right)) << logarithmic;
        EXPECT_FALSE(reachesTop(blue, right)) << logarithmic;
        EXPECT_FALSE(reachesTop(red, left)) << logarithmic;
    }
}

TEST(SpectrumPlot, TheLogarithmicAxisGivesEachDecadeTheSameWidth) {
    SpectrumPlot plot;
    plot.resize(640, 300);
    plot.setSpectra(std::vector<double>(8193, -100.0), {}, 2.0);
    plot.setLogarithmicFrequency(true);
    const double decade = plot.columnOf(1000.0) - plot.columnOf(100.0);
    EXPECT_NEAR(plot.columnOf(10000.0) - plot.columnOf(1000.0), decade, 1e-9);
    EXPECT_GT(decade, 50.0);
    plot.setLogarithmicFrequency(false);
    EXPECT_NEAR(plot.columnOf(8000.0) - plot.columnOf(4000.0), plot.columnOf(4000.0) - plot.columnOf(0.0),
                1e-9);
}

TEST(SpectrumPlot, LevelsBelowTheBottomStayOnTheBottomRow) {
    SpectrumPlot plot;
    plot.resize(400, 200);
    EXPECT_EQ(plot.rowOf(Spectrum::FloorDbfs), plot.rowOf(SpectrumPlot::BottomDbfs));
    EXPECT_LT(plot.rowOf(0.0), plot.rowOf(-60.0));
}

TEST(XyPlot, LeftIsAcrossRightIsUpAndLongRunsAreThinned) {
    XyPlot plot;
    const std::vector<std::int16_t> left{-32768, 0, 16384};
    const std::vector<std::int16_t> right{0, 32767, -16384};
    plot.setPairs(left, right);
    ASSERT_EQ(plot.points().size(), 3);
    EXPECT_EQ(plot.points()[0], QPointF(-1.0, 0.0));
    EXPECT_EQ(plot.points()[2], QPointF(0.5, -0.5));

    // A circle: left a cosine, right a sine. Drawn, it touches the square's left and top edges.
    plot.resize(300, 300);
    const std::size_t pairs = 100'000;
    std::vector<std::int16_t> cosine(pairs);
    std::vector<std::int16_t> sine(pairs);
    for (std::size_t i = 0; i < pairs; ++i) {
        const double phase = 2 * 3.141592653589793 * static_cast<double>(i) / 1000.0;
        cosine[i] = static_cast<std::int16_t>(std::lround(32000 * std::cos(phase)));
        sine[i] = static_cast<std::int16_t>(std::lround(32000 * std::sin(phase)));
    }
    plot.setPairs(cosine, sine);
    EXPECT_LE(plot.points().size(), XyPlot::MostPointsDrawn);
    EXPECT_GT(plot.points().size(), XyPlot::MostPointsDrawn / 2);
    const QImage image = plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRectF square = plot.square();
    const QRgb yellow = qRgb(255, 255, 0);
    auto yellowNear = [&](double x, double y) {
        for (int dx = -3; dx <= 3; ++dx)
            for (int dy = -3; dy <= 3; ++dy)
                if (image.pixel(static_cast<int>(x) + dx, static_cast<int>(y) + dy) == yellow)
                    return true;
        return false;
    };
    // Radius 32000 of 32768: on the circle at the right (left channel full up) and the top (right
    // channel full up), nowhere near the centre.
    const double radius = square.width() / 2 * 32000.0 / 32768.0;
    EXPECT_TRUE(yellowNear(square.center().x() + radius, square.center().y()));
    EXPECT_TRUE(yellowNear(square.center().x(), square.center().y() - radius));
    EXPECT_FALSE(yellowNear(square.center().x() + 10, square.center().y() + 10));
}

} // namespace
} // namespace scope
