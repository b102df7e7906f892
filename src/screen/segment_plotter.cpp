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

} // namespace

QRect SegmentPlotter::plot(QImage& image, QPoint from, QPoint to, QRgb pixel) {
    const std::int64_t width = image.width();
    const std::int64_t height = image.height();
    if (width <= 0 || height <= 0)
        return {};

    const std::int64_t x0 = from.x();
    const std::int64_t y0 = from.y();
    const std::int64_t dx = std::llabs(static_cast<std::int64_t>(to.x()) - x0);
    const std::int64_t dy = std::llabs(static_cast<std::int64_t>(to.y()) - y0);
    const int sx = to.x() >= from.x() ? 1 : -1;
    const int sy = to.y() >= from.y() ? 1 : -1;

    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    const std::int64_t stride = image.bytesPerLine() / static_cast<std::int64_t>(sizeof(QRgb));

    if (dx == 0 && dy == 0) {
        if (x0 < 0 || x0 >= width || y0 < 0 || y0 >= height)
            return {};
        bits[y0 * stride + x0] = pixel;
        return QRect(from, QSize(1, 1));
    }

    // Work along the longer axis (major) with one step per pixel; the shorter axis (minor) advances
    // by m(i) = floor((2 * i * dMinor + dMajor) / (2 * dMajor)) at step i, the midpoint rule.
    const bool xMajor = dx >= dy;
    const std::int64_t major0 = xMajor ? x0 : y0;
    const std::int64_t minor0 = xMajor ? y0 : x0;
    const std::int64_t dMajor = xMajor ? dx : dy;
    const std::int64_t dMinor = xMajor ? dy : dx;
    const int majorSign = xMajor ? sx : sy;
    const int minorSign = xMajor ? sy : sx;
    const std::int64_t majorLimit = xMajor ? width : height;
    const std::int64_t minorLimit = xMajor ? height : width;

    std::int64_t first = 0;
    std::int64_t last = dMajor;
    clampLinear(major0, majorSign, majorLimit, first, last);

    // The minor offset m(i) must stay within [mLow, mHigh] for the pixel to be inside.
    const std::int64_t mLow = minorSign > 0 ? -minor0 : minor0 - (minorLimit - 1);
    const std::int64_t mHigh = minorSign > 0 ? minorLimit - 1 - minor0 : minor0;
    const std::int64_t denominator = 2 * dMajor;
    if (dMinor == 0) {
        if (mLow > 0 || mHigh < 0)
            return {};
    } else {
        first = std::max(first, ceilDiv(denominator * mLow - dMajor, 2 * dMinor));
        last = std::min(last, ceilDiv(denominator * (mHigh + 1) - dMajor, 2 * dMinor) - 1);
    }
    if (first > last)
        return {};

    const std::int64_t startNumerator = 2 * first * dMinor + dMajor;
    const std::int64_t startMinor = minor0 + minorSign * (startNumerator / denominator);
    const std::int64_t startMajor = major0 + majorSign * first;
    const std::int64_t startX = xMajor ? startMajor : startMinor;
    const std::int64_t startY = xMajor ? startMinor : startMajor;

    const std::int64_t majorStep = xMajor ? majorSign : majorSign * stride;
    const std::int64_t minorStep = xMajor ? minorSign * stride : minorSign;
    std::int64_t offset = startY * stride + startX;
    std::int64_t remainder = startNumerator % denominator;
    const std::int64_t minorIncrement = 2 * dMinor;
    for (std::int64_t i = first; i <= last; ++i) {
        bits[offset] = pixel;
        offset += majorStep;
        remainder += minorIncrement;
        if (remainder >= denominator) {
            remainder -= denominator;
            offset += minorStep;
        }
    }

    const std::int64_t endMinor = minor0 + minorSign * ((2 * last * dMinor + dMajor) / denominator);
    const std::int64_t endMajor = major0 + majorSign * last;
    const std::int64_t endX = xMajor ? endMajor : endMinor;
    const std::int64_t endY = xMajor ? endMinor : endMajor;
    return QRect(QPoint(static_cast<int>(std::min(startX, endX)), static_cast<int>(std::min(startY, endY))),
                 QPoint(static_cast<int>(std::max(startX, endX)), static_cast<int>(std::max(startY, endY))));
}

} // namespace scope
