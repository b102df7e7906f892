/*
 * Turns the engine's pair counts into ranges of absolute history indices, a start and a length for
 * the sweep being drawn and for the last complete one. An end told through sweepEnded is only
 * noted; blockTaken resolves it once the block is in the history. Lookups then read the history by
 * index, or the kept copy of the complete sweep.
 */
#include "engine/sweep_pairs.h"

#include <algorithm>

namespace scope {

SweepPairs::SweepPairs(const PairHistory& history)
    : m_history(history)
    , m_since(history.appended()) {}

// A second end within one block overwrites the first, so only the block's last complete sweep is
// placed.
void SweepPairs::sweepEnded(std::int32_t taken, std::int32_t pairs) {
    m_endPending = true;
    m_endTaken = static_cast<std::uint32_t>(taken);
    m_endPairs = pairs;
}

void SweepPairs::blockTaken(std::size_t pairs, std::int32_t taken, std::int32_t sweepPosition) {
    const std::uint64_t total = m_history.appended();
    // The engine's count wraps around in 32 bits, and so does this arithmetic.
    const std::uint32_t takenBefore = static_cast<std::uint32_t>(taken) - static_cast<std::uint32_t>(pairs);
    if (m_endPending) {
        m_endPending = false;
        // The pair that ended the sweep was counted before the end was told.
        const std::uint32_t ending = m_endTaken - 1 - takenBefore;
        // With 1000 pairs appended and taken, a block of 100 and an end told at 951 with length
        // 444, ending is 50 and endIndex 950. The complete sweep is 506..949: the ending pair
        // itself lies outside it.
        const std::uint64_t endIndex = total - pairs + ending;
        // An end count outside the block wraps to a large unsigned value and is refused, as is a
        // sweep that began before the last clear; the previous complete sweep then stays.
        if (ending < pairs && m_endPairs > 0 && endIndex >= m_since &&
            endIndex - m_since >= static_cast<std::uint64_t>(m_endPairs)) {
            m_completeStart = endIndex - static_cast<std::uint64_t>(m_endPairs);
            m_completeLength = m_endPairs;
        }
    }
    const auto drawn = static_cast<std::uint64_t>(std::max(sweepPosition, 0));
    // Capped so that the range never reaches back past the last clear.
    m_currentLength = static_cast<std::int32_t>(std::min(drawn, total - m_since));
    m_currentStart = total - static_cast<std::uint64_t>(m_currentLength);
}

void SweepPairs::keepComplete() {
    std::vector<std::optional<Pair>> kept(static_cast<std::size_t>(std::max(m_completeLength, 0)));
    // Reads through at, not lastComplete, so the copy comes from the history even when an older
    // copy exists.
    for (std::size_t position = 0; position < kept.size(); ++position)
        kept[position] = at(m_completeStart, m_completeLength, static_cast<std::int32_t>(position));
    m_kept = std::move(kept);
}

void SweepPairs::clear() {
    m_since = m_history.appended();
    m_currentStart = m_since;
    m_currentLength = 0;
    m_completeStart = m_since;
    m_completeLength = 0;
    m_kept.reset();
    m_endPending = false;
}

std::optional<SweepPairs::Pair> SweepPairs::at(std::uint64_t start, std::int32_t length,
                                               std::int32_t position) const {
    if (position < 0 || position >= length)
        return std::nullopt;
    return m_history.at(start + static_cast<std::uint64_t>(position));
}

std::optional<SweepPairs::Pair> SweepPairs::onScreen(std::int32_t position) const {
    // A negative position also goes this way, and at refuses it.
    if (position < m_currentLength)
        return at(m_currentStart, m_currentLength, position);
    return lastComplete(position);
}

std::optional<SweepPairs::Pair> SweepPairs::lastComplete(std::int32_t position) const {
    if (!m_kept)
        return at(m_completeStart, m_completeLength, position);
    if (position < 0 || position >= m_completeLength)
        return std::nullopt;
    return (*m_kept)[static_cast<std::size_t>(position)];
}

SweepPairs::Sweep SweepPairs::sweepOnScreen() const {
    const bool complete = m_completeLength > 0;
    const std::uint64_t start = complete ? m_completeStart : m_currentStart;
    const std::int32_t length = complete ? m_completeLength : m_currentLength;
    Sweep sweep;
    for (std::int32_t position = 0; position < length; ++position) {
        // Pairs no longer held are skipped, so the result can be shorter than the sweep, but both
        // channels stay equally long.
        if (const auto pair = complete ? lastComplete(position) : at(start, length, position)) {
            sweep.left.push_back(pair->left);
            sweep.right.push_back(pair->right);
        }
    }
    return sweep;
}

} // namespace scope
