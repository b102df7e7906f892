#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

namespace scope {

// Draws 1-pixel straight segments into a 32-bit image by walking the image's scanlines directly.
// A QPainter per segment costs more than the segment itself at the short sweeps, where every
// pair of samples becomes two segments; this routine does only the pixel work.
//
// The pixels are those of a midpoint (Bresenham) line: one pixel per step along the longer axis,
// both endpoints included, so a zero-length segment is a single pixel. Clipping never changes
// which pixels a segment covers: the steps that fall outside the image are skipped arithmetically,
// so a segment that leaves the image through an edge costs no more than the part that is inside.
class SegmentPlotter {
public:
    // Writes the segment's pixels inside the image with the given 32-bit pixel value and returns
    // the bounding rectangle of the pixels written (empty when the segment misses the image).
    // The image must have 32 bits per pixel.
    static QRect plot(QImage& image, QPoint from, QPoint to, QRgb pixel);
};

} // namespace scope
