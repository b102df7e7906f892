#pragma once

#include "core/data_value.h"
#include "screen/line_drawer.h"

namespace scope {

class ScopeScreen;

// Turns the engine's stream of packed points into two traces on the scope screen: the right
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

    // The previous right point takes the latest, the latest takes the packed point
    // P, and a red segment joins them (previous to P).
    void rightPoint(double packedPoint);
    // As rightPoint for the left channel, with a blue segment drawn from P to the
    // previous point.
    void leftPoint(double packedPoint);
    // Both latest points go back to 0, each drawer joins its channel's point before
    // last with (0, 0), then the screen is cleared. The previous points are kept.
    void newSweep();
    // The selection marker: a red vertical line through the whole picture height at the last
    // mouse x, drawn from (x, height) up to (x, 0).
    void markSelection();

    const DataValue& rightLatest() const { return m_rightLatest; }
    const DataValue& rightPrevious() const { return m_rightPrevious; }
    const DataValue& leftLatest() const { return m_leftLatest; }
    const DataValue& leftPrevious() const { return m_leftPrevious; }

    LineDrawer& rightTraceDrawer() { return m_rightTraceDrawer; }
    LineDrawer& leftTraceDrawer() { return m_leftTraceDrawer; }
    LineDrawer& selectionMarker() { return m_selectionMarker; }

    static constexpr QRgb RightTraceColour = 0xFFFF0000u; // red
    static constexpr QRgb LeftTraceColour = 0xFF0000FFu;  // blue
    static constexpr QRgb MarkerColour = 0xFFFF0000u;     // red

private:
    ScopeScreen& m_screen;
    DataValue m_rightLatest{std::int32_t{0}};
    DataValue m_rightPrevious{std::int32_t{0}};
    DataValue m_leftLatest{std::int32_t{0}};
    // Empty until the first left point; an empty point reads as 0, the corner (0, 0).
    DataValue m_leftPrevious;
    LineDrawer m_rightTraceDrawer;
    LineDrawer m_leftTraceDrawer;
    LineDrawer m_selectionMarker;
};

} // namespace scope
