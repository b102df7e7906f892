#pragma once

#include <cstdint>
#include <functional>

#include "core/slot.h"

namespace scope {

// The mouse span selector: remembers where a mouse button went down and up over the scope
// screen and, at each release, turns the two places into the start and width of a span, the
// same whichever way the mouse was dragged. It has no visible part.
// Call from the GUI thread only.
class SpanSelector {
public:
    // Input 0: index 0 stores the mouse x as pressX; index 1 stores it as releaseX, computes
    // the span and fires releaseOutput. Other indices do nothing.
    void input(std::int32_t index);

    // Data point 0: the start of the span at the last release, min(pressX, releaseX), pixels.
    std::int32_t selectionStart() const;
    // Data point 1: the width of the span at the last release, |pressX - releaseX|, pixels.
    std::int32_t selectionWidth() const;

    std::int32_t pressX() const;
    std::int32_t releaseX() const;

    // Data input 0: the mouse x over the screen, in pixels from its left edge. Read as 0 while
    // nothing is joined.
    std::function<std::int32_t()> mouseXSource;
    // Output 0: a span was computed at a release.
    Slot<> releaseOutput;

private:
    std::int32_t readMouseX() const;

    std::int32_t m_pressX = 0;
    std::int32_t m_releaseX = 0;
    std::int32_t m_start = 0;
    std::int32_t m_width = 0;
};

} // namespace scope
