#pragma once

#include <QColor>
#include <QPoint>

#include "engine/engine_types.h"

namespace scope {

class ScopeScreen;

// A line drawer: draws a 1-pixel segment in its own colour on the scope screen, between two
// screen points.
//
// Call from the GUI thread only, as the screen it draws on.
class LineDrawer {
public:
    LineDrawer(ScopeScreen& screen, QColor colour);

    // Draws the segment from the first point to the second.
    void draw(ScreenPoint first, ScreenPoint second);

    // The pixel of a screen point. Coordinates are held to the signed 16-bit range, which holds
    // every pixel of any screen and keeps the clipping arithmetic exact: a point beyond it (a
    // review with an extreme gain) stays far off the screen on the same side.
    static QPoint pixelOf(ScreenPoint point);

    QColor colour() const { return QColor::fromRgb(m_colour); }

private:
    ScopeScreen& m_screen;
    QRgb m_colour;
};

} // namespace scope
