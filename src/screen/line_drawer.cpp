/*
 * Turns pairs of 32-bit screen points into segments handed to the scope screen. Both coordinates
 * of a point are clamped before they become a QPoint, and the segments share the colour given at
 * construction.
 */
#include "screen/line_drawer.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "screen/scope_screen.h"

namespace scope {

namespace {

int toDrawingRange(std::int32_t coordinate) {
    constexpr std::int32_t lowest = std::numeric_limits<std::int16_t>::min();
    constexpr std::int32_t highest = std::numeric_limits<std::int16_t>::max();
    return std::clamp(coordinate, lowest, highest);
}

} // namespace

// Only a reference is kept, so the screen must outlive the drawer.
LineDrawer::LineDrawer(ScopeScreen& screen, QColor colour)
    : m_screen(screen)
    , m_colour(colour.rgb()) {}

void LineDrawer::draw(ScreenPoint first, ScreenPoint second) {
    m_screen.drawSegmentRgb(pixelOf(first), pixelOf(second), m_colour);
}

QPoint LineDrawer::pixelOf(ScreenPoint point) {
    return QPoint(toDrawingRange(point.x), toDrawingRange(point.y));
}

} // namespace scope
