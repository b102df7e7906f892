#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <random>

#include "screen/segment_plotter.h"
#include "test_support.h"

namespace scope {
namespace {

constexpr QRgb Background = 0xFF000000u;
constexpr QRgb Ink = 0xFFFFFFFFu;

struct SegmentCase {
    const char* name;
    QPoint from;
    QPoint to;
};

class SegmentPlotterCases : public testing::TestWithParam<SegmentCase> {};

// The plotted pixels must be exactly the ideal line's pixels inside the image, whatever part of
// the segment lies outside, and the returned rectangle must bound exactly what was written.
TEST_P(SegmentPlotterCases, WritesTheIdealPixelsInsideTheImage) {
    const SegmentCase& c = GetParam();
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Background);

    const QRect drawn = SegmentPlotter::plot(image, c.from, c.to, Ink);

    const test::PixelSet expected = test::clippedIdealLine(c.from, c.to, image.width(), image.height());
    const test::PixelSet actual = test::pixelsNotEqualTo(image, Background);
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(drawn, test::boundingRect(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SegmentPlotterCases,
    testing::Values(
        SegmentCase{"SinglePixel", {5, 7}, {5, 7}}, SegmentCase{"SinglePixelOutside", {-1, 7}, {-1, 7}},
        SegmentCase{"Horizontal", {2, 3}, {30, 3}}, SegmentCase{"HorizontalBackwards", {30, 3}, {2, 3}},
        SegmentCase{"Vertical", {4, 0}, {4, 29}}, SegmentCase{"VerticalUp", {4, 29}, {4, 0}},
        SegmentCase{"Diagonal", {0, 0}, {29, 29}}, SegmentCase{"AntiDiagonal", {39, 0}, {10, 29}},
        SegmentCase{"ShallowWithTies", {1, 1}, {9, 2}}, SegmentCase{"SteepWithTies", {1, 1}, {2, 9}},
        SegmentCase{"SteepUpLeft", {20, 25}, {13, 2}},
        SegmentCase{"LeavesThroughTop", {10, 20}, {14, -30000}},
        SegmentCase{"EntersFromBelow", {3, 32767}, {25, 4}},
        SegmentCase{"CrossesEverything", {-32768, -32768}, {32767, 32767}},
        SegmentCase{"CrossesShallow", {-32768, 12}, {32767, 18}},
        SegmentCase{"MissesLeft", {-5, 0}, {-1, 29}}, SegmentCase{"MissesBelow", {0, 30}, {39, 30}},
        SegmentCase{"CornerOnly", {-3, 3}, {3, -3}}, SegmentCase{"OnePastTheBottom", {7, 30}, {7, 0}}),
    [](const testing::TestParamInfo<SegmentCase>& info) { return std::string(info.param.name); });

TEST(SegmentPlotter, RandomSegmentsMatchTheIdealLine) {
    std::mt19937 generator(20240611);
    std::uniform_int_distribution<int> near(-60, 100);
    std::uniform_int_distribution<int> far(-32768, 32767);
    QImage image(53, 31, QImage::Format_RGB32);
    for (int round = 0; round < 400; ++round) {
        auto& coordinate = round % 4 == 0 ? far : near;
        const QPoint from(coordinate(generator), coordinate(generator));
        const QPoint to(near(generator), near(generator));
        image.fill(Background);
        const QRect drawn = SegmentPlotter::plot(image, from, to, Ink);
        const test::PixelSet expected = test::clippedIdealLine(from, to, image.width(), image.height());
        ASSERT_EQ(test::pixelsNotEqualTo(image, Background), expected)
            << "from " << from.x() << "," << from.y() << " to " << to.x() << "," << to.y();
        ASSERT_EQ(drawn, test::boundingRect(expected));
    }
}

// The segments should look like those of a 1-pixel cosmetic pen: the same endpoints, the same
// number of pixels (one per step along the longer axis), and each pixel at most one pixel away
// from one that the pen draws. The pen's rasteriser places its pixels with a small bias of its
// own, so exact agreement is not expected.
TEST(SegmentPlotter, AgreesCloselyWithACosmeticPen) {
    std::mt19937 generator(77);
    std::uniform_int_distribution<int> coordinate(2, 97);
    QImage ours(100, 100, QImage::Format_RGB32);
    QImage theirs(100, 100, QImage::Format_RGB32);
    for (int round = 0; round < 200; ++round) {
        const QPoint from(coordinate(generator), coordinate(generator));
        const QPoint to(coordinate(generator), coordinate(generator));
        ours.fill(Background);
        theirs.fill(Background);
        SegmentPlotter::plot(ours, from, to, Ink);
        {
            QPainter painter(&theirs);
            painter.setPen(QPen(QColor::fromRgb(Ink), 0));
            painter.drawLine(from, to);
        }
        const test::PixelSet a = test::pixelsNotEqualTo(ours, Background);
        const test::PixelSet b = test::pixelsNotEqualTo(theirs, Background);
        ASSERT_EQ(ours.pixel(from), Ink);
        ASSERT_EQ(ours.pixel(to), Ink);
        ASSERT_EQ(a.size(), b.size());
        for (const auto& [x, y] : a) {
            bool near = false;
            for (int ny = y - 1; ny <= y + 1 && !near; ++ny)
                for (int nx = x - 1; nx <= x + 1 && !near; ++nx)
                    near = b.count({nx, ny}) != 0;
            ASSERT_TRUE(near) << x << "," << y << " of " << from.x() << "," << from.y() << " to " << to.x()
                              << "," << to.y();
        }
    }
}

TEST(SegmentPlotter, AnEmptyImageTakesNothing) {
    QImage empty;
    EXPECT_TRUE(SegmentPlotter::plot(empty, {0, 0}, {10, 10}, Ink).isEmpty());
}

} // namespace
} // namespace scope
