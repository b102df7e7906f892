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
    m_stallTold = 0;
    m_stallPosition = 0;
}

void StreamClockCheck::anchor(double streamTime) {
    m_anchored = true;
    m_anchorTime = streamTime;
    m_anchorPosition = m_position;
    m_lastTime = streamTime;
}

std::optional<double> StreamClockCheck::shortfall(double streamTime, double arrivalGap) {
    if (m_rate <= 0.0 || !std::isfinite(streamTime)) {
        // Without a good time the next good one starts the comparison afresh; the pairs
        // counted meanwhile are not held against it.
        m_anchored = false;
        return std::nullopt;
    }
    // Jitter may put a time a little before the last one; only a clock that jumps back further
    // than the tolerance was reset, and is followed from here.
    // A block that came without a wait cannot follow a silent loss: the comparison starts over
    // here, and only the library's own report counts.
    const bool steady = std::isfinite(arrivalGap) && arrivalGap <= m_toleranceSeconds;
    if (!m_anchored || steady || streamTime < m_lastTime - m_toleranceSeconds) {
        anchor(streamTime);
        return std::nullopt;
    }
    m_lastTime = std::max(m_lastTime, streamTime);
    const double expected = (streamTime - m_anchorTime) * m_rate;
    const double counted = static_cast<double>(m_position - m_anchorPosition);
    return expected - counted;
}

std::int64_t StreamClockCheck::leastOf(std::optional<double> shortfall) const {
    return shortfall ? std::max<std::int64_t>(std::llround(*shortfall - m_tolerancePairs), 0) : 0;
}

StreamClockCheck::Loss StreamClockCheck::lostBefore(double streamTime, std::int64_t reportedPairs,
                                                    double arrivalGap, std::int64_t boundPairs) {
    const std::int64_t reported = std::max<std::int64_t>(reportedPairs, 0);
    const std::int64_t bound = std::max<std::int64_t>(boundPairs, 0);
    if (m_stallTold > 0 &&
        static_cast<double>(m_position - m_stallPosition) > StallShownWithinSeconds * m_rate)
        m_stallTold = 0;
    const std::optional<double> missing = shortfall(streamTime, arrivalGap);
    const bool clockSawLoss = missing && *missing > m_tolerancePairs;
    Loss loss{reported, false};
    if (bound > 0) {
        loss = {std::max(reported + bound, leastOf(missing)), true};
        m_stallTold = loss.pairs;
        m_stallPosition = m_position;
    } else if (clockSawLoss && m_stallTold > 0) {
        // The bounded stall, shown by the clock now: only what it finds beyond what was told.
        const std::int64_t more = leastOf(missing) - m_stallTold;
        m_stallTold = 0;
        if (more > reported)
            loss = {more, true};
    } else if (clockSawLoss) {
        loss.pairs = std::max(reported, static_cast<std::int64_t>(std::llround(*missing)));
    }
    // A loss of any kind, and a shortfall already told, restart the comparison at this block, so
    // that the same gap is not counted again at the next block and a hole the library reported is
    // not counted twice.
    if (missing && (loss.pairs > 0 || clockSawLoss))
        anchor(streamTime);
    return loss;
}

void StreamClockCheck::advance(std::int64_t pairs) {
    m_position += pairs;
}

} // namespace scope
