#include "screen/trace_points.h"

#include <cstdint>

#include "core/rounding.h"
#include "screen/scope_screen.h"

namespace scope {

TracePoints::TracePoints(ScopeScreen& screen)
    : m_screen(screen)
    , m_rightTraceDrawer(screen, QColor::fromRgb(RightTraceColour))
    , m_leftTraceDrawer(screen, QColor::fromRgb(LeftTraceColour))
    , m_selectionMarker(screen, QColor::fromRgb(MarkerColour)) {}

void TracePoints::rightPoint(double packedPoint) {
    m_rightPrevious = m_rightLatest;
    m_rightLatest = packedPoint;
    m_rightTraceDrawer.draw(m_rightPrevious, m_rightLatest);
}

void TracePoints::leftPoint(double packedPoint) {
    m_leftPrevious = m_leftLatest;
    m_leftLatest = packedPoint;
    m_leftTraceDrawer.draw(m_leftLatest, m_leftPrevious);
}

void TracePoints::newSweep() {
    m_rightLatest = std::int32_t{0};
    m_rightTraceDrawer.draw(m_rightPrevious, m_rightLatest);
    m_leftLatest = std::int32_t{0};
    m_leftTraceDrawer.draw(m_leftLatest, m_leftPrevious);
    m_screen.clear();
}

void TracePoints::markSelection() {
    const std::int16_t x = m_screen.lastMouseX();
    // The marker's lower end packs the picture height as its row and the mouse x as its column;
    // the upper end is the mouse x alone, which decodes to row 0.
    const std::int64_t lowerEnd = std::int64_t{m_screen.pictureHeight()} * 65536 + x;
    m_selectionMarker.draw(DataValue(roundHalfEvenToInt32(static_cast<Extended>(lowerEnd))),
                           DataValue(std::int32_t{x}));
}

} // namespace scope
