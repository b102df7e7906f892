#include "capture/pair_alignment.h"

#include <algorithm>

namespace scope {

void PairAlignment::reset() {
    m_position = 0;
    m_skip = 0;
}

std::int64_t PairAlignment::hole(std::size_t bytes) {
    const std::uint64_t begin = m_position;
    const std::uint64_t end = begin + bytes;
    // The pair the hole begins in counts, unless an earlier hole cut through it already and
    // counted it.
    const std::uint64_t firstPair = m_skip > 0 ? (begin + PairBytes - 1) / PairBytes : begin / PairBytes;
    const std::uint64_t endPair = (end + PairBytes - 1) / PairBytes;
    m_position = end;
    m_skip = static_cast<std::size_t>(endPair * PairBytes - end);
    return static_cast<std::int64_t>(endPair - firstPair);
}

std::size_t PairAlignment::skipBefore(std::size_t bytes) {
    const std::size_t skipped = std::min(m_skip, bytes);
    m_skip -= skipped;
    m_position += bytes;
    return skipped;
}

} // namespace scope
