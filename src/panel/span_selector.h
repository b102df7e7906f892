#pragma once

#include <cstdint>
#include <functional>

#include "engine/engine_types.h"

namespace scope {

// The mouse span selector: remembers where a mouse button went down and up over the scope
// screen and, at each release, turns the two places into the start and width of a span, the
// same whichever way the mouse was dragged. It has no visible part.
// Call from the GUI thread only.
class SpanSelector {
public:
    // Takes a mouse button event over the screen: a press remembers the mouse x as pressX; a
    // release remembers it as releaseX, works out the span and fires onRelease.
    void input(MouseButtonAction action);

    // The start of the span at the last release, min(pressX, releaseX), in pixels.
    std::int32_t selectionStart() const;
    // The width of the span at the last release, |pressX - releaseX|, in pixels.
    std::int32_t selectionWidth() const;

    // Where the mouse was at the last press and the last release, in pixels.
    std::int32_t pressX() const;
    std::int32_t releaseX() const;

    // Asked for the mouse x over the screen, in pixels from its left edge, at each press and
    // release. The mouse counts as being at 0 while nothing answers.
    std::function<std::int32_t()> mouseXSource;
    // Called after a release has set a new span.
    std::function<void()> onRelease;

private:
    std::int32_t readMouseX() const;

    std::int32_t m_pressX = 0;
    std::int32_t m_releaseX = 0;
    std::int32_t m_start = 0;
    std::int32_t m_width = 0;
};

} // namespace scope
