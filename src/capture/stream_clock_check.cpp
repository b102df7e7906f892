#include "capture/stream_clock_check.h"

#include <algorithm>
#include <cmath>

namespace scope {

StreamClockCheck::StreamClockCheck(double toleranceSeconds)
    : m_toleranceSeconds(toleranceSeconds) {}

void StreamClockCheck::reset(int rate) {
    m_rate = rate > 0 ? static_cast<double>(rate) : 0.0;
    m_tolerancePairs = m_toleranceSeconds * m_rate;
    m_position = 0;
    m_anchored = false;
    m_anchorTime = 0.0;
    m_anchorPosition = 0;
    m_lastTime = 0.0;
}

void StreamClockCheck::anchor(double streamTime) {
    m_anchored = true;
    m_anchorTime = streamTime;
    m_anchorPosition = m_position;
    m_lastTime = streamTime;
}

std::int64_t StreamClockCheck::lostBefore(double streamTime, std::int64_t reportedPairs, double arrivalGap) {
    const std::int64_t reported = std::max<std::int64_t>(reportedPairs, 0);
    if (m_rate <= 0.0 || !std::isfinite(streamTime)) {
        // Without a good time the next good one starts the comparison afresh; the pairs
        // counted meanwhile are not held against it.
        m_anchored = false;
        return reported;
    }
    // Jitter may put a time a little before the last one; only a clock that jumps back further
    // than the tolerance was reset, and is followed from here.
    // A block that came without a wait cannot follow a silent loss: the comparison starts over
    // here, and only the library's own report counts.
    const bool steady = std::isfinite(arrivalGap) && arrivalGap <= m_toleranceSeconds;
    if (!m_anchored || steady || streamTime < m_lastTime - m_toleranceSeconds) {
        anchor(streamTime);
        return reported;
    }
    m_lastTime = std::max(m_lastTime, streamTime);
    const double expected = (streamTime - m_anchorTime) * m_rate;
    const double counted = static_cast<double>(m_position - m_anchorPosition);
    const double shortfall = expected - counted;
    std::int64_t lost = reported;
    if (shortfall > m_tolerancePairs)
        lost = std::max(lost, static_cast<std::int64_t>(std::llround(shortfall)));
    // A loss of any kind restarts the comparison at this block, so that the same gap is not
    // counted again at the next block and a hole the library reported is not counted twice.
    if (lost > 0)
        anchor(streamTime);
    return lost;
}

void StreamClockCheck::advance(std::int64_t pairs) {
    m_position += pairs;
}

} // namespace scope
