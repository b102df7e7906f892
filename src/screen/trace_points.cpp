/*
 * Shifts each arriving point through its channel's latest and previous places, then hands the pair
 * to that channel's drawer.
 */
#include "screen/trace_points.h"

#include <cstdint>

#include "screen/scope_screen.h"

namespace scope {

TracePoints::TracePoints(ScopeScreen& screen)
    : m_screen(screen)
    , m_rightTraceDrawer(screen, QColor::fromRgb(RightTraceColour))
    , m_leftTraceDrawer(screen, QColor::fromRgb(LeftTraceColour))
    , m_selectionMarker(screen, QColor::fromRgb(MarkerColour)) {}

void TracePoints::rightPoint(ScreenPoint point) {
    m_rightPrevious = m_rightLatest;
    m_rightLatest = point;
    m_rightTraceDrawer.draw(m_rightPrevious, m_rightLatest);
}

void TracePoints::leftPoint(ScreenPoint point) {
    m_leftPrevious = m_leftLatest;
    m_leftLatest = point;
    m_leftTraceDrawer.draw(m_leftLatest, m_leftPrevious);
}

void TracePoints::newSweep() {
    // Only the latest place is reset: after (5, 9) and (6, 7), previous stays (5, 9) and latest
    // becomes (0, 0). The next point shifts that corner into previous.
    m_rightLatest = {};
    m_rightTraceDrawer.draw(m_rightPrevious, m_rightLatest);
    m_leftLatest = {};
    m_leftTraceDrawer.draw(m_leftLatest, m_leftPrevious);
    m_screen.clear();
}

void TracePoints::markSelection() {
    const std::int32_t x = m_screen.lastMouseX();
    m_selectionMarker.draw({x, m_screen.pictureHeight()}, {x, 0});
}

} // namespace scope
