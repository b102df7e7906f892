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
    m_rightPreviousMemory = m_rightPointMemory;
    m_rightPointMemory = packedPoint;
    m_rightTraceDrawer.draw(m_rightPreviousMemory, m_rightPointMemory);
}

void TracePoints::leftPoint(double packedPoint) {
    m_leftPreviousMemory = m_leftPointMemory;
    m_leftPointMemory = packedPoint;
    m_leftTraceDrawer.draw(m_leftPointMemory, m_leftPreviousMemory);
}

void TracePoints::newSweep() {
    m_rightPointMemory = std::int32_t{0};
    m_rightTraceDrawer.draw(m_rightPreviousMemory, m_rightPointMemory);
    m_leftPointMemory = std::int32_t{0};
    m_leftTraceDrawer.draw(m_leftPointMemory, m_leftPreviousMemory);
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
