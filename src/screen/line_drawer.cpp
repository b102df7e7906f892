#include "screen/line_drawer.h"

#include <cstdint>

#include "screen/scope_screen.h"

namespace scope {

LineDrawer::LineDrawer(ScopeScreen& screen, QColor colour)
    : m_screen(screen)
    , m_colour(colour.rgb()) {}

void LineDrawer::draw(const DataValue& first, const DataValue& second) {
    m_screen.drawSegmentRgb(decodePoint(first), decodePoint(second), m_colour);
}

QPoint LineDrawer::decodePoint(const DataValue& packed) {
    const auto bits = static_cast<std::uint32_t>(packed.toInt());
    const auto x = static_cast<std::int16_t>(static_cast<std::uint16_t>(bits & 0xFFFFu));
    const auto y = static_cast<std::int16_t>(static_cast<std::uint16_t>(bits >> 16));
    return QPoint(x, y);
}

} // namespace scope
