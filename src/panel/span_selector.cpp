#include "panel/span_selector.h"

#include <algorithm>
#include <cstdlib>

namespace scope {

void SpanSelector::input(MouseButtonAction action) {
    if (action == MouseButtonAction::Pressed) {
        m_pressX = readMouseX();
    } else {
        m_releaseX = readMouseX();
        m_start = std::min(m_pressX, m_releaseX);
        // Mouse positions are 16-bit, so the difference cannot overflow; it is formed in 64 bits
        // all the same so that no source can make it undefined.
        const std::int64_t difference = static_cast<std::int64_t>(m_pressX) - m_releaseX;
        m_width = static_cast<std::int32_t>(std::min<std::int64_t>(std::llabs(difference), INT32_MAX));
        if (onRelease)
            onRelease();
    }
}

std::int32_t SpanSelector::selectionStart() const {
    return m_start;
}

std::int32_t SpanSelector::selectionWidth() const {
    return m_width;
}

std::int32_t SpanSelector::pressX() const {
    return m_pressX;
}

std::int32_t SpanSelector::releaseX() const {
    return m_releaseX;
}

std::int32_t SpanSelector::readMouseX() const {
    return mouseXSource ? mouseXSource() : 0;
}

} // namespace scope
