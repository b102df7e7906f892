/*
 * Checks the engine's live sweep against a plain model of it. Random feeds and setting changes go
 * to an EngineProbe and a ReferenceLive in the same order; after each operation their events and
 * counters must be equal, and at the end of a trial so must the recorded pairs. The model keeps
 * its whole state in plain fields and decides each pair on its own, so the size of a fed block
 * cannot affect its result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine_probe.h"

namespace scope::test {
namespace {

// The live sweep as a literal walk over every pair: the count, the sweep end, the sync wait for a
// crossing, the column, the drawing by mode and the recording of every pair while recording, one
// pair at a time. The engine takes runs of
// pairs at once; it must behave exactly like this.
class ReferenceLive {
public:
    // Neither the position nor xScale changes here: the old scale stays in use until the next
    // setScreen, and a position past the new length ends the sweep at the next pair.
    void setSweepLength(std::int32_t pairs) { sweepLength = pairs; }
    void setScreen(std::int32_t height, std::int32_t width) {
        yScale = static_cast<double>(height) / 65536.0;
        // A length of 0 is replaced by 444 for the division only; feed is what stores the default.
        xScale = static_cast<double>(width) / static_cast<double>(sweepLength != 0 ? sweepLength : 444);
    }
    void setSync(SyncSlope slope, std::int32_t syncLevel) {
        const std::int32_t newSign = slope == SyncSlope::Falling ? 1 : slope == SyncSlope::Rising ? -1 : 0;
        // Setting the same slope and level again keeps a sweep that is armed; a real change makes
        // it wait for a new crossing.
        if (newSign != sign || syncLevel != level)
            armed = false;
        sign = newSign;
        level = syncLevel;
    }
    void setMode(std::int32_t bits) {
        const std::int32_t previous = mode;
        mode = bits;
        // Only the step from below 4 to 4 or above starts a fresh recording. Going from 5 to 6
        // continues the current one.
        if (mode > 3 && previous < 4)
            recordCount = 0;
        else if (mode < 4 && previous > 3)
            events.push_back(recordingEnded());
    }
    void reportRate() {
        events.push_back(rateCount(processed));
        processed = 0;
    }
    void feed(const std::vector<Pair>& pairs) {
        if (sweepLength == 0)
            sweepLength = 444;
        for (const Pair& pair : pairs) {
            ++processed;
            // The end is noticed by the pair after the last one, so NewSweep comes with the next
            // sweep's first pair. With a length of 0 or less it would come with each pair; feed
            // has replaced 0, but -3 stays.
            if (position >= sweepLength) {
                events.push_back(newSweep());
                position = 0;
            }
            if (sign != 0 && position == 0) {
                // A sweep starts on the first pair beyond the level after one on the waiting side.
                const bool waiting = sign * pair.first >= sign * level;
                // Rising at level 100 gives sign -1, so samples up to 100 wait: 100 arms the sweep
                // and a following 101 starts it. Storing `waiting` afterwards disarms it on the
                // start.
                const bool starts = !waiting && armed;
                armed = waiting;
                // A pair that does not start the sweep is still counted and recorded, but the
                // position stays at 0.
                if (!starts) {
                    record(pair);
                    continue;
                }
            }
            const std::int32_t x = plainColumn(position, xScale);
            currentX = x;
            ++position;
            const bool drawLeft = (mode & 1) != 0;
            const bool drawRight = (mode & 2) != 0;
            // lastDrawnX starts at 0 and outlives the sweep, so column 0 is not drawn until some
            // other column has been. Within a column only the first pair is drawn.
            if ((drawLeft || drawRight) && x != lastDrawnX) {
                // Right goes before left, because the event lists are compared in order.
                if (drawRight)
                    events.push_back(right(packed(row(pair.second), x)));
                if (drawLeft)
                    events.push_back(left(packed(row(pair.first), x)));
                lastDrawnX = x;
            }
            record(pair);
        }
    }
    void record(const Pair& pair) {
        if (mode < 4 || mode > 7)
            return;
        // The storage grows but never shrinks, so a shorter second recording overwrites the start
        // and leaves the tail of the first.
        if (held.size() <= static_cast<std::size_t>(recordCount))
            held.resize(static_cast<std::size_t>(recordCount) + 1);
        held[static_cast<std::size_t>(recordCount)] = pair;
        ++recordCount;
    }

    std::int64_t row(std::int16_t sample) const {
        // Sample 32767 gives row 0. At height 600, sample 0 gives 32767 * 600 / 65536, about
        // 299.995, and so row 300.
        return roundHalfEven(Extended(32767 - sample) * Extended(yScale));
    }

    std::int32_t sweepLength = 0;
    std::int32_t position = 0;
    double xScale = 0.0;
    double yScale = 0.0;
    std::int32_t sign = 0;
    std::int32_t level = 0;
    bool armed = false;
    std::int32_t mode = 0;
    std::int32_t currentX = 0;
    std::int32_t lastDrawnX = 0;
    std::int32_t recordCount = 0;
    std::int32_t processed = 0;
    std::vector<Pair> held;
    std::vector<Event> events;
};

std::vector<Pair> randomPairs(std::mt19937& random, std::size_t count, std::int32_t centre,
                              std::int32_t spread) {
    std::uniform_int_distribution<std::int32_t> value(centre - spread, centre + spread);
    std::vector<Pair> pairs(count);
    for (Pair& pair : pairs) {
        // A centre near the level plus a wide spread can leave the 16-bit range; clamping keeps
        // such values at the limits instead of wrapping them to the other side.
        pair.first = static_cast<std::int16_t>(std::clamp(value(random), -32768, 32767));
        pair.second = static_cast<std::int16_t>(std::clamp(value(random), -32768, 32767));
    }
    return pairs;
}

TEST(LiveReference, RunsOfPairsBehaveLikeThePairByPairWalk) {
    std::mt19937 random(31337);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int trial = 0; trial < 30; ++trial) {
        EngineProbe probe;
        ReferenceLive reference;
        std::int64_t fed = 0;
        for (int op = 0; op < 80; ++op) {
            const int what = pick(random);
            if (what < 45) {
                const std::size_t size =
                    what < 5 ? std::uniform_int_distribution<std::size_t>(20000, 120000)(random)
                             : std::uniform_int_distribution<std::size_t>(0, 3000)(random);
                // The model has no BufferFull event, so the pairs fed in a trial are kept below
                // two million. A skipped feed changes neither side, so there is nothing to
                // compare.
                if (fed + static_cast<std::int64_t>(size) >= 2'000'000)
                    continue;
                fed += static_cast<std::int64_t>(size);
                // Near the sync level half of the time, so that sweeps wait and start.
                const std::int32_t centre = what % 2 == 0 ? reference.level : 0;
                const auto pairs = randomPairs(random, size, centre, what % 3 == 0 ? 40 : 30000);
                // Up to three junk bytes follow the block, less than a four-byte pair, and must
                // not add one.
                probe.feed(pairs, static_cast<std::size_t>(what % 4));
                reference.feed(pairs);
            } else if (what < 55) {
                const std::int32_t lengths[] = {
                    444, 44100, 0, -3, 1, 2, std::uniform_int_distribution<std::int32_t>(1, 5000)(random)};
                const std::int32_t length = lengths[std::uniform_int_distribution<int>(0, 6)(random)];
                probe.engine->setSweepLength(length);
                reference.setSweepLength(length);
            } else if (what < 70) {
                const std::int32_t widths[] = {518, 0, -100, 1,
                                               std::uniform_int_distribution<std::int32_t>(1, 2000)(random)};
                const std::int32_t width = widths[std::uniform_int_distribution<int>(0, 4)(random)];
                const std::int32_t height = std::uniform_int_distribution<std::int32_t>(0, 1200)(random);
                probe.screen(height, width);
                reference.setScreen(height, width);
            } else if (what < 80) {
                const SyncSlope slopes[] = {SyncSlope::Off, SyncSlope::Falling, SyncSlope::Rising};
                const SyncSlope slope = slopes[what % 3];
                // The level may be 32768, one above the highest sample. No sample can then cross
                // it, so with sync on no new sweep starts.
                const std::int32_t level = std::uniform_int_distribution<std::int32_t>(-32768, 32768)(random);
                probe.engine->setSync(slope, level);
                reference.setSync(slope, level);
            } else if (what < 95) {
                const std::int32_t mode = std::uniform_int_distribution<std::int32_t>(0, 7)(random);
                probe.mode(mode);
                reference.setMode(mode);
            } else {
                probe.engine->reportRate();
                reference.reportRate();
            }
            // Comparing and clearing after each operation lets a failure name the operation that
            // caused it.
            ASSERT_EQ(probe.events, reference.events) << "trial " << trial << " op " << op;
            probe.events.clear();
            reference.events.clear();
            // The counters can differ before any event shows it, for instance while nothing is
            // drawn.
            ASSERT_EQ(probe.engine->sweepPosition(), reference.position);
            ASSERT_EQ(probe.engine->currentX(), reference.currentX);
            ASSERT_EQ(probe.engine->lastDrawnX(), reference.lastDrawnX);
            ASSERT_EQ(probe.engine->recordCount(), reference.recordCount);
            ASSERT_EQ(probe.engine->processedCount(), reference.processed);
        }
        std::int64_t mismatches = 0;
        // This covers the longest recording of the trial, including a tail left behind by later,
        // shorter ones.
        for (std::size_t i = 0; i < reference.held.size(); ++i) {
            const auto index = static_cast<std::int32_t>(i);
            // Mismatches are summed and asserted once, which avoids two assertions for each of up
            // to two million pairs.
            mismatches += probe.engine->heldLeft(index) != reference.held[i].first;
            mismatches += probe.engine->heldRight(index) != reference.held[i].second;
        }
        ASSERT_EQ(mismatches, 0) << "trial " << trial;
    }
}

} // namespace
} // namespace scope::test
