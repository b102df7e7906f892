#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/engine_types.h"
#include "engine/pair_history.h"

namespace scope {

// The pairs of the live sweeps, so that values can be read off the screen: where in the history of
// the live pairs the sweep being drawn and the last complete sweep lie.
//
// It learns where sweeps lie from the engine itself, not by sweeping again: the engine tells of
// each sweep's end (onNewSweep, while it takes a block) with its count of pairs taken and the
// length of the sweep that ended, and after the block with its count and the position of the
// sweep being drawn. Since that count grows by exactly the block's pairs while a block is taken,
// the pair that ended the sweep is found in the block. A sweep that waits for sync starts later
// than the pair that ended the last one, and that is just as exact: the sweep being drawn is
// always the last `sweepPosition` pairs taken.
//
// The pairs themselves are read from the history, which must have each block appended before
// blockTaken is told of it, and must have a reader joined for as long as the sweeps are followed.
// A held picture keeps its own sweep (keepComplete), since the history goes on without it.
//
// Not thread-safe: call from the thread that runs the engine.
class SweepPairs {
public:
    using Pair = StereoPair;
    // The pairs of one sweep, each channel apart.
    struct Sweep {
        std::vector<std::int16_t> left;
        std::vector<std::int16_t> right;
    };

    // Reads `history`, which must outlive it.
    explicit SweepPairs(const PairHistory& history);

    // A sweep has ended, from inside the engine's feedSamples: `taken` is its processedCount()
    // (the pair that ends the sweep included) and `pairs` its sweepPosition(), the ended sweep's
    // length.
    void sweepEnded(std::int32_t taken, std::int32_t pairs);
    // The engine has taken a block of `pairs` pairs, which are the last the history holds; `taken`
    // is the engine's processedCount() and `sweepPosition` its sweepPosition() now.
    void blockTaken(std::size_t pairs, std::int32_t taken, std::int32_t sweepPosition);
    // Copies the last complete sweep, so that it is read from the copy from now on however far
    // the history goes, until the next clear.
    void keepComplete();
    // Forgets every sweep; only pairs appended from now on are read.
    void clear();

    // The pair at `position` of the screen: of the sweep being drawn where it has reached that
    // position, else of the last complete sweep; nothing where neither holds it.
    std::optional<Pair> onScreen(std::int32_t position) const;
    // The pair at `position` of the last complete sweep, if it is still held.
    std::optional<Pair> lastComplete(std::int32_t position) const;
    // The last complete sweep, or the sweep being drawn while none has completed.
    Sweep sweepOnScreen() const;

    std::int32_t currentLength() const { return m_currentLength; }
    std::int32_t completeLength() const { return m_completeLength; }

private:
    std::optional<Pair> at(std::uint64_t start, std::int32_t length, std::int32_t position) const;

    const PairHistory& m_history;
    std::uint64_t m_since = 0; // the history's count at the last clear
    std::uint64_t m_currentStart = 0;
    std::int32_t m_currentLength = 0;
    std::uint64_t m_completeStart = 0;
    std::int32_t m_completeLength = 0;
    // The last complete sweep, once kept: each position's pair, where the history still held it.
    std::optional<std::vector<std::optional<Pair>>> m_kept;
    // The last sweep end told during the block being taken.
    bool m_endPending = false;
    std::uint32_t m_endTaken = 0;
    std::int32_t m_endPairs = 0;
};

} // namespace scope
