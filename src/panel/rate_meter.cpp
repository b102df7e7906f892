/*
 * Averages recent tick counts held in a ring, which restarts by resetting its indices.
 */
#include "panel/rate_meter.h"

#include "core/rounding.h"

namespace scope {

void RateMeter::restart() {
    // Old counts can stay: tick() sums only the m_count slots refilled since.
    m_next = 0;
    m_count = 0;
    m_first = true;
}

std::int32_t RateMeter::tick(std::int32_t pairs) {
    if (m_first) {
        m_first = false;
        return pairs;
    }
    m_counts[m_next] = pairs;
    m_next = (m_next + 1) % WindowTicks;
    if (m_count < WindowTicks)
        ++m_count;
    std::int64_t total = 0;
    for (std::size_t i = 0; i < m_count; ++i)
        total += m_counts[i];
    // m_count is at least 1 by now.
    return roundHalfEvenToInt32(static_cast<Extended>(total) / static_cast<Extended>(m_count));
}

} // namespace scope
