#pragma once

#include <QColor>
#include <QPoint>

#include "core/data_value.h"

namespace scope {

class ScopeScreen;

// A line drawer: draws a 1-pixel segment in its own colour on the scope screen, between
// two packed points.
//
// Call from the GUI thread only, as the screen it draws on.
class LineDrawer {
public:
    LineDrawer(ScopeScreen& screen, QColor colour);

    // Draws the segment from the first point to the second, both decoded by decodePoint.
    void draw(const DataValue& first, const DataValue& second);

    // A packed point y * 65536 + x, read as an integer (a real rounded, halves to even) and split
    // into its low 16 bits (x) and high 16 bits (y), each a signed 16-bit number.
    static QPoint decodePoint(const DataValue& packed);

    QColor colour() const { return QColor::fromRgb(m_colour); }

private:
    ScopeScreen& m_screen;
    QRgb m_colour;
};

} // namespace scope
