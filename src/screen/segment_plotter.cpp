#include "screen/segment_plotter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace scope {

namespace {

// Rounds a quotient up; the divisor is positive.
std::int64_t ceilDiv(std::int64_t numerator, std::int64_t divisor) {
    const std::int64_t quotient = numerator / divisor;
    return quotient + ((numerator % divisor) > 0 ? 1 : 0);
}

// Narrows [first, last] to the steps i at which origin + sign * i lies in [0, limit - 1].
void clampLinear(std::int64_t origin, int sign, std::int64_t limit, std::int64_t& first, std::int64_t& last) {
    if (sign > 0) {
        first = std::max(first, -origin);
        last = std::min(last, limit - 1 - origin);
    } else {
        first = std::max(first, origin - (limit - 1));
        last = std::min(last, origin);
    }
}

// A segment seen along its longer axis (major), with one step per pixel. The shorter axis
// (minor) advances by m(i) = floor((2 * i * dMinor + dMajor) / (2 * dMajor)) at step i, the
// midpoint rule; steps run from 0 to dMajor.
struct MajorAxisLine {
    bool xMajor = true;
    std::int64_t major0 = 0;
    std::int64_t minor0 = 0;
    std::int64_t dMajor = 0;
    std::int64_t dMinor = 0;
    int majorSign = 1;
    int minorSign = 1;
    std::int64_t majorLimit = 0;
    std::int64_t minorLimit = 0;

    MajorAxisLine(QPoint from, QPoint to, std::int64_t width, std::int64_t height) {
        const std::int64_t dx = std::llabs(static_cast<std::int64_t>(to.x()) - from.x());
        const std::int64_t dy = std::llabs(static_cast<std::int64_t>(to.y()) - from.y());
        const int sx = to.x() >= from.x() ? 1 : -1;
        const int sy = to.y() >= from.y() ? 1 : -1;
        xMajor = dx >= dy;
        major0 = xMajor ? from.x() : from.y();
        minor0 = xMajor ? from.y() : from.x();
        dMajor = xMajor ? dx : dy;
        dMinor = xMajor ? dy : dx;
        majorSign = xMajor ? sx : sy;
        minorSign = xMajor ? sy : sx;
        majorLimit = xMajor ? width : height;
        minorLimit = xMajor ? height : width;
    }

    std::int64_t denominator() const { return 2 * dMajor; }
    std::int64_t numeratorAt(std::int64_t step) const { return 2 * step * dMinor + dMajor; }

    // The pixel at a step, as (x, y).
    QPoint pointAt(std::int64_t step) const {
        const std::int64_t minor = minor0 + minorSign * (numeratorAt(step) / denominator());
        const std::int64_t major = major0 + majorSign * step;
        return xMajor ? QPoint(static_cast<int>(major), static_cast<int>(minor))
                      : QPoint(static_cast<int>(minor), static_cast<int>(major));
    }

    // Narrows the steps to those whose pixel lies inside the image; false when none does.
    bool clipSteps(std::int64_t& first, std::int64_t& last) const {
        first = 0;
        last = dMajor;
        clampLinear(major0, majorSign, majorLimit, first, last);
        // The minor offset m(i) must stay within [mLow, mHigh] for the pixel to be inside.
        const std::int64_t mLow = minorSign > 0 ? -minor0 : minor0 - (minorLimit - 1);
        const std::int64_t mHigh = minorSign > 0 ? minorLimit - 1 - minor0 : minor0;
        if (dMinor == 0) {
            if (mLow > 0 || mHigh < 0)
                return false;
        } else {
            first = std::max(first, ceilDiv(denominator() * mLow - dMajor, 2 * dMinor));
            last = std::min(last, ceilDiv(denominator() * (mHigh + 1) - dMajor, 2 * dMinor) - 1);
        }
        return first <= last;
    }
};

// Writes the pixels of steps first..last, walking the scanlines with an error term instead of a
// division per pixel.
void walkSteps(QRgb* bits, std::int64_t stride, const MajorAxisLine& line, std::int64_t first,
               std::int64_t last, QRgb pixel) {
    const QPoint start = line.pointAt(first);
    const std::int64_t majorStep = line.xMajor ? line.majorSign : line.majorSign * stride;
    const std::int64_t minorStep = line.xMajor ? line.minorSign * stride : line.minorSign;
    const std::int64_t denominator = line.denominator();
    const std::int64_t minorIncrement = 2 * line.dMinor;
    std::int64_t offset = std::int64_t{start.y()} * stride + start.x();
    std::int64_t remainder = line.numeratorAt(first) % denominator;
    for (std::int64_t i = first; i <= last; ++i) {
        bits[offset] = pixel;
        offset += majorStep;
        remainder += minorIncrement;
        if (remainder >= denominator) {
            remainder -= denominator;
            offset += minorStep;
        }
    }
}

} // namespace

QRect SegmentPlotter::plot(QImage& image, QPoint from, QPoint to, QRgb pixel) {
    const std::int64_t width = image.width();
    const std::int64_t height = image.height();
    if (width <= 0 || height <= 0)
        return {};

    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    const std::int64_t stride = image.bytesPerLine() / static_cast<std::int64_t>(sizeof(QRgb));
    if (from == to) {
        if (from.x() < 0 || from.x() >= width || from.y() < 0 || from.y() >= height)
            return {};
        bits[std::int64_t{from.y()} * stride + from.x()] = pixel;
        return QRect(from, QSize(1, 1));
    }

    const MajorAxisLine line(from, to, width, height);
    std::int64_t first = 0;
    std::int64_t last = 0;
    if (!line.clipSteps(first, last))
        return {};
    walkSteps(bits, stride, line, first, last, pixel);

    const QPoint start = line.pointAt(first);
    const QPoint end = line.pointAt(last);
    return QRect(QPoint(std::min(start.x(), end.x()), std::min(start.y(), end.y())),
                 QPoint(std::max(start.x(), end.x()), std::max(start.y(), end.y())));
}

} // namespace scope
