#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace scope::test {

using PixelSet = std::set<std::pair<int, int>>;

// The pixels of a midpoint line from a to b, endpoints included, computed directly from the
// line equation step by step over the whole segment, with no clipping. Each step along the longer
// axis places one pixel at the ideal line's position rounded, halves away from a.
inline std::vector<QPoint> idealLine(QPoint a, QPoint b) {
    const std::int64_t dx = std::int64_t{b.x()} - a.x();
    const std::int64_t dy = std::int64_t{b.y()} - a.y();
    const std::int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
    std::vector<QPoint> points;
    if (steps == 0) {
        points.push_back(a);
        return points;
    }
    // Offset along an axis with total change d at step i: round(i * |d| / steps), halves up,
    // with the sign of d.
    auto along = [steps](std::int64_t i, std::int64_t d) {
        const std::int64_t magnitude = (2 * i * std::llabs(d) + steps) / (2 * steps);
        return d < 0 ? -magnitude : magnitude;
    };
    for (std::int64_t i = 0; i <= steps; ++i)
        points.emplace_back(static_cast<int>(a.x() + along(i, dx)), static_cast<int>(a.y() + along(i, dy)));
    return points;
}

// The pixels of the ideal line that lie inside a w x h image.
inline PixelSet clippedIdealLine(QPoint a, QPoint b, int width, int height) {
    PixelSet pixels;
    for (const QPoint& p : idealLine(a, b))
        if (p.x() >= 0 && p.x() < width && p.y() >= 0 && p.y() < height)
            pixels.emplace(p.x(), p.y());
    return pixels;
}

// Every pixel of the image that differs from the background.
inline PixelSet pixelsNotEqualTo(const QImage& image, QRgb background) {
    PixelSet pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                pixels.emplace(x, y);
    return pixels;
}

inline bool isUniform(const QImage& image, QRgb colour) {
    return pixelsNotEqualTo(image, colour).empty();
}

inline QRect boundingRect(const PixelSet& pixels) {
    QRect bounds;
    for (const auto& [x, y] : pixels)
        bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace scope::test
