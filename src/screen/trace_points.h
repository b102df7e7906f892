#pragma once

#include "screen/line_drawer.h"

namespace scope {

class ScopeScreen;

// Turns the engine's stream of points into two traces on the scope screen: the right
// channel in red and the left in blue. It also clears the screen at each new sweep and draws the
// selection marker at the mouse.
//
// Each channel keeps its latest point and the point before it. A new point is joined to the
// latest one, so each channel's points form one polyline in arrival order; a new sweep moves the
// latest points back to the top left corner (0, 0), where the next sweep's first segments start.
//
// Call from the GUI thread only, as the screen it draws on.
class TracePoints {
public:
    explicit TracePoints(ScopeScreen& screen);

    // The previous right point takes the latest, the latest takes the point P, and a red
    // segment joins them (previous to P).
    void rightPoint(ScreenPoint point);
    // As rightPoint for the left channel, with a blue segment drawn from P to the
    // previous point.
    void leftPoint(ScreenPoint point);
    // Both latest points go back to 0, each drawer joins its channel's point before
    // last with (0, 0), then the screen is cleared. The previous points are kept.
    void newSweep();
    // The selection marker: a red vertical line through the whole picture height at the last
    // mouse x, drawn from (x, height) up to (x, 0).
    void markSelection();

    ScreenPoint rightLatest() const { return m_rightLatest; }
    ScreenPoint rightPrevious() const { return m_rightPrevious; }
    ScreenPoint leftLatest() const { return m_leftLatest; }
    ScreenPoint leftPrevious() const { return m_leftPrevious; }

    LineDrawer& rightTraceDrawer() { return m_rightTraceDrawer; }
    LineDrawer& leftTraceDrawer() { return m_leftTraceDrawer; }
    LineDrawer& selectionMarker() { return m_selectionMarker; }

    static constexpr QRgb RightTraceColour = 0xFFFF0000u; // red
    static constexpr QRgb LeftTraceColour = 0xFF0000FFu;  // blue
    static constexpr QRgb MarkerColour = 0xFFFF0000u;     // red

private:
    ScopeScreen& m_screen;
    // Every point starts at the top left corner (0, 0).
    ScreenPoint m_rightLatest;
    ScreenPoint m_rightPrevious;
    ScreenPoint m_leftLatest;
    ScreenPoint m_leftPrevious;
    LineDrawer m_rightTraceDrawer;
    LineDrawer m_leftTraceDrawer;
    LineDrawer m_selectionMarker;
};

} // namespace scope
