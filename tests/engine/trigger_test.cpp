#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine_probe.h"

namespace scope::test {
namespace {

// The live sweep with every trigger option, as a literal walk over every pair: the count, the
// sweep end (or, in Single, the kept sweep), the wait for a crossing of the chosen channel (or, in
// Auto, for a sweep's length of pairs), the pairs before the start placed left of it, the column,
// the drawing by mode and the recording of every pair while recording. The engine takes runs of
// pairs at once and keeps only the pairs it may place again; it must behave exactly like this.
class TriggerWalk {
public:
    void setSweepLength(std::int32_t pairs) { sweepLength = pairs; }
    void setScreen(std::int32_t height, std::int32_t width) {
        yScale = static_cast<double>(height) / 65536.0;
        xScale = static_cast<double>(width) / static_cast<double>(sweepLength != 0 ? sweepLength : 444);
    }
    void setSync(SyncSlope slope, std::int32_t syncLevel) {
        const std::int32_t newSign = slope == SyncSlope::Falling ? 1 : slope == SyncSlope::Rising ? -1 : 0;
        if (newSign != sign || syncLevel != level)
            armed = false;
        sign = newSign;
        level = syncLevel;
    }
    void setTrigger(TriggerOptions next) {
        next.positionPercent = std::clamp(next.positionPercent, 0, 50);
        if (next.mode == TriggerMode::Single && options.mode != TriggerMode::Single)
            singleArmed = true;
        if (next.mode != options.mode)
            waited = 0;
        if (next.source != options.source)
            armed = false;
        if ((next.positionPercent == 0) != (options.positionPercent == 0))
            taken.clear();
        options = next;
    }
    void arm() {
        singleArmed = true;
        waited = 0;
        taken.clear();
    }
    void setMode(std::int32_t bits) {
        const std::int32_t previous = mode;
        mode = bits;
        if (mode > 3 && previous < 4)
            recordCount = 0;
        else if (mode < 4 && previous > 3)
            events.push_back(recordingEnded());
    }
    void feed(const std::vector<Pair>& pairs) {
        if (sweepLength == 0)
            sweepLength = 444;
        for (const Pair& pair : pairs) {
            take(pair);
            if (options.positionPercent > 0)
                taken.push_back(pair);
        }
    }

    void take(const Pair& pair) {
        ++processed;
        if (position >= sweepLength || singleHeld) {
            if (options.mode == TriggerMode::Single && !singleArmed) {
                singleHeld = true;
                ++pairsAfterSingle;
                record(pair);
                return;
            }
            singleHeld = false;
            pairsAfterSingle = 0;
            events.push_back(newSweep());
            position = 0;
        }
        if (position == 0) {
            if (sign != 0) {
                const std::int16_t sample = options.source == TriggerSource::Left ? pair.first : pair.second;
                const bool waiting = sign * sample >= sign * level;
                bool starts = !waiting && armed;
                armed = waiting;
                if (!starts && options.mode == TriggerMode::Auto && waited >= sweepLength) {
                    starts = true;
                    armed = false;
                }
                if (!starts) {
                    ++waited;
                    record(pair);
                    return;
                }
            }
            waited = 0;
            singleArmed = false;
            // The pairs before this one, as many as were taken, placed left of it.
            const std::int64_t start = std::int64_t{std::max(sweepLength, 0)} * options.positionPercent / 100;
            const std::int64_t before =
                std::min<std::int64_t>(start, static_cast<std::int64_t>(taken.size()));
            position = static_cast<std::int32_t>(start - before);
            for (std::int64_t k = before; k > 0; --k)
                place(taken[taken.size() - static_cast<std::size_t>(k)]);
        }
        place(pair);
        record(pair);
    }
    void place(const Pair& pair) {
        const std::int32_t x = plainColumn(position, xScale);
        currentX = x;
        ++position;
        const bool drawLeft = (mode & 1) != 0;
        const bool drawRight = (mode & 2) != 0;
        if ((drawLeft || drawRight) && x != lastDrawnX) {
            if (drawRight)
                events.push_back(right(packed(row(pair.second), x)));
            if (drawLeft)
                events.push_back(left(packed(row(pair.first), x)));
            lastDrawnX = x;
        }
    }
    void record(const Pair& pair) {
        if (mode < 4 || mode > 7)
            return;
        if (held.size() <= static_cast<std::size_t>(recordCount))
            held.resize(static_cast<std::size_t>(recordCount) + 1);
        held[static_cast<std::size_t>(recordCount)] = pair;
        ++recordCount;
    }

    std::int64_t row(std::int16_t sample) const {
        return roundHalfEven(Extended(32767 - sample) * Extended(yScale));
    }

    std::int32_t sweepLength = 0;
    std::int32_t position = 0;
    double xScale = 0.0;
    double yScale = 0.0;
    std::int32_t sign = 0;
    std::int32_t level = 0;
    bool armed = false;
    TriggerOptions options;
    std::int64_t waited = 0;
    bool singleArmed = false;
    bool singleHeld = false;
    std::int32_t pairsAfterSingle = 0;
    std::vector<Pair> taken;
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
        pair.first = static_cast<std::int16_t>(std::clamp(value(random), -32768, 32767));
        pair.second = static_cast<std::int16_t>(std::clamp(value(random), -32768, 32767));
    }
    return pairs;
}

TEST(TriggerWalk, EveryOptionBehavesLikeThePairByPairWalk) {
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int trial = 0; trial < 40; ++trial) {
        EngineProbe probe;
        TriggerWalk walk;
        for (int op = 0; op < 80; ++op) {
            const int what = pick(random);
            if (what < 45) {
                const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 1500)(random);
                // Near the sync level half of the time, so that sweeps wait and start; quiet at
                // times, so that Auto gives up waiting.
                const std::int32_t centre = what % 2 == 0 ? walk.level : 0;
                const std::int32_t spread = what % 5 == 0 ? 0 : what % 3 == 0 ? 40 : 30000;
                const auto pairs = randomPairs(random, size, centre, spread);
                probe.feed(pairs);
                walk.feed(pairs);
            } else if (what < 52) {
                const std::int32_t lengths[] = {
                    444, 1000, 0, -3, 1, 2, std::uniform_int_distribution<std::int32_t>(1, 3000)(random)};
                const std::int32_t length = lengths[std::uniform_int_distribution<int>(0, 6)(random)];
                probe.engine->setSweepLength(length);
                walk.setSweepLength(length);
            } else if (what < 60) {
                const std::int32_t widths[] = {518, 0, 1,
                                               std::uniform_int_distribution<std::int32_t>(1, 2000)(random)};
                const std::int32_t width = widths[std::uniform_int_distribution<int>(0, 3)(random)];
                const std::int32_t height = std::uniform_int_distribution<std::int32_t>(0, 1200)(random);
                probe.screen(height, width);
                walk.setScreen(height, width);
            } else if (what < 68) {
                const SyncSlope slopes[] = {SyncSlope::Off, SyncSlope::Falling, SyncSlope::Rising};
                const SyncSlope slope = slopes[what % 3];
                const std::int32_t level = std::uniform_int_distribution<std::int32_t>(-32768, 32768)(random);
                probe.engine->setSync(slope, level);
                walk.setSync(slope, level);
            } else if (what < 80) {
                const std::int32_t positions[] = {0,  50, 25,
                                                  -7, 99, std::uniform_int_distribution<int>(0, 50)(random)};
                const TriggerOptions options{what % 2 == 0 ? TriggerSource::Left : TriggerSource::Right,
                                             static_cast<TriggerMode>(what % 3),
                                             positions[std::uniform_int_distribution<int>(0, 5)(random)]};
                probe.engine->setTrigger(options);
                walk.setTrigger(options);
            } else if (what < 86) {
                probe.engine->armTrigger();
                walk.arm();
            } else {
                const std::int32_t mode = std::uniform_int_distribution<std::int32_t>(0, 7)(random);
                probe.mode(mode);
                walk.setMode(mode);
            }
            ASSERT_EQ(probe.events, walk.events) << "trial " << trial << " op " << op;
            probe.events.clear();
            walk.events.clear();
            ASSERT_EQ(probe.engine->sweepPosition(), walk.position) << "trial " << trial << " op " << op;
            ASSERT_EQ(probe.engine->currentX(), walk.currentX);
            ASSERT_EQ(probe.engine->lastDrawnX(), walk.lastDrawnX);
            ASSERT_EQ(probe.engine->recordCount(), walk.recordCount);
            ASSERT_EQ(probe.engine->processedCount(), walk.processed);
            ASSERT_EQ(probe.engine->singleSweepHeld(), walk.singleHeld);
            ASSERT_EQ(probe.engine->pairsAfterSingleSweep(), walk.pairsAfterSingle);
        }
        std::int64_t mismatches = 0;
        for (std::size_t i = 0; i < walk.held.size(); ++i) {
            const auto index = static_cast<std::int32_t>(i);
            mismatches += probe.engine->heldLeft(index) != walk.held[i].first;
            mismatches += probe.engine->heldRight(index) != walk.held[i].second;
        }
        ASSERT_EQ(mismatches, 0) << "trial " << trial;
    }
}

// A square wave of `period` pairs, low (-1000) for its first half and high (+1000) for the
// second, on the channel `on`; the other channel carries the pair's index, so that a point tells
// which pair it came from.
std::vector<Pair> squareWave(std::size_t count, std::size_t period, TriggerSource on, std::size_t first = 0) {
    std::vector<Pair> pairs(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t n = first + i;
        const auto wave = static_cast<std::int16_t>((n % period) < period / 2 ? -1000 : 1000);
        const auto index = static_cast<std::int16_t>(n);
        pairs[i] = on == TriggerSource::Left ? Pair{wave, index} : Pair{index, wave};
    }
    return pairs;
}

// An engine drawing both channels on a screen of one column per pair and 65536 rows (a sample's
// row is 32767 - sample), rising sync at level 0.
EngineProbe probeOfOneColumnPerPair(std::int32_t sweep, const TriggerOptions& options) {
    EngineProbe probe;
    probe.engine->setSweepLength(sweep);
    probe.screen(65536, sweep);
    probe.mode(3);
    probe.engine->setSync(SyncSlope::Rising, 0);
    probe.engine->setTrigger(options);
    return probe;
}

// The index of the pair each point of a channel was drawn from, read from the other channel.
std::vector<std::int32_t> pairIndices(const std::vector<Event>& events, Event::Kind indexChannel) {
    std::vector<std::int32_t> indices;
    for (const Event& event : events) {
        if (event.kind == indexChannel)
            indices.push_back(32767 - static_cast<std::int32_t>(event.value / 65536));
    }
    return indices;
}

std::vector<std::int32_t> columns(const std::vector<Event>& events, Event::Kind channel) {
    std::vector<std::int32_t> xs;
    for (const Event& event : events) {
        if (event.kind == channel)
            xs.push_back(static_cast<std::int32_t>(event.value % 65536));
    }
    return xs;
}

std::vector<std::int32_t> range(std::int32_t first, std::int32_t count) {
    std::vector<std::int32_t> values(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        values[static_cast<std::size_t>(i)] = first + i;
    return values;
}

TEST(Trigger, TheSourceChannelsCrossingStartsTheSweep) {
    // A square wave of 40 pairs on one channel rises at pairs 20, 60, ...; the other channel
    // carries the index, which, as a level, rises through 0 nowhere after pair 0.
    struct Case {
        TriggerSource source;
        TriggerSource waveOn;
        bool starts;
    } const cases[] = {
        {TriggerSource::Left, TriggerSource::Left, true},
        {TriggerSource::Right, TriggerSource::Right, true},
        {TriggerSource::Left, TriggerSource::Right, false},
        {TriggerSource::Right, TriggerSource::Left, false},
    };
    for (const Case& c : cases) {
        EngineProbe probe = probeOfOneColumnPerPair(10, {c.source, TriggerMode::Wait, 0});
        probe.feed(squareWave(30, 40, c.waveOn, 1));
        const Event::Kind indexChannel =
            c.waveOn == TriggerSource::Left ? Event::Kind::Right : Event::Kind::Left;
        const std::vector<std::int32_t> drawn = pairIndices(probe.events, indexChannel);
        // Column 0 is not drawn at a first sweep: the last column drawn is 0 already.
        EXPECT_EQ(drawn, c.starts ? range(21, 9) : std::vector<std::int32_t>{})
            << static_cast<int>(c.source) << " on " << static_cast<int>(c.waveOn);
    }
}

TEST(Trigger, AutoStartsASweepAfterASweepsLengthOfPairsWithoutACrossing) {
    // A steady level on the waiting side never crosses; a sweep of 10 pairs.
    struct Case {
        TriggerMode mode;
        std::size_t pairs;
        std::int32_t position; // after the pairs
        std::size_t newSweeps;
    } const cases[] = {
        {TriggerMode::Wait, 100, 0, 0}, {TriggerMode::Auto, 10, 0, 0},    {TriggerMode::Auto, 11, 1, 0},
        {TriggerMode::Auto, 20, 10, 0}, {TriggerMode::Auto, 21, 0, 1},    {TriggerMode::Auto, 30, 0, 1},
        {TriggerMode::Auto, 31, 1, 1},  {TriggerMode::Single, 100, 0, 0},
    };
    for (const Case& c : cases) {
        EngineProbe probe = probeOfOneColumnPerPair(10, {TriggerSource::Left, c.mode, 0});
        probe.feed(std::vector<Pair>(c.pairs, Pair{-5, 0}));
        const auto sweeps =
            static_cast<std::size_t>(std::count(probe.events.begin(), probe.events.end(), newSweep()));
        EXPECT_EQ(probe.engine->sweepPosition(), c.position) << static_cast<int>(c.mode) << ", " << c.pairs;
        EXPECT_EQ(sweeps, c.newSweeps) << static_cast<int>(c.mode) << ", " << c.pairs;
    }
    // A crossing within the sweep's length starts the sweep there, as in Wait.
    EngineProbe probe = probeOfOneColumnPerPair(10, {TriggerSource::Left, TriggerMode::Auto, 0});
    std::vector<Pair> pairs(8, Pair{-5, 0});
    pairs.push_back({5, 0});
    probe.feed(pairs);
    EXPECT_EQ(probe.engine->sweepPosition(), 1);
}

TEST(Trigger, SingleKeepsOneSweepUntilArmedAndRecordsEveryPair) {
    EngineProbe probe = probeOfOneColumnPerPair(10, {TriggerSource::Left, TriggerMode::Single, 0});
    probe.mode(7);
    // Rises at pairs 20, 60, 100, ...: the sweep is pairs 20..29.
    probe.feed(squareWave(50, 40, TriggerSource::Left));
    EXPECT_EQ(pairIndices(probe.take(), Event::Kind::Right), range(21, 9));
    EXPECT_TRUE(probe.engine->singleSweepHeld());
    EXPECT_EQ(probe.engine->pairsAfterSingleSweep(), 20);
    // Past two more rises: nothing is drawn and the screen is not cleared.
    probe.feed(squareWave(100, 40, TriggerSource::Left, 50));
    EXPECT_EQ(probe.take(), std::vector<Event>{});
    EXPECT_EQ(probe.engine->pairsAfterSingleSweep(), 120);
    EXPECT_EQ(probe.engine->recordCount(), 150);
    for (const std::int32_t i : {0, 20, 29, 30, 149})
        EXPECT_EQ(probe.engine->heldRight(i), i);

    // Armed: the next pair clears the screen, and the next rise (pair 180) starts one sweep.
    probe.engine->armTrigger();
    probe.feed(squareWave(100, 40, TriggerSource::Left, 150));
    std::vector<Event> events = probe.take();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), newSweep());
    EXPECT_EQ(pairIndices(events, Event::Kind::Right), range(180, 10));
    EXPECT_TRUE(probe.engine->singleSweepHeld());
    EXPECT_EQ(probe.engine->pairsAfterSingleSweep(), 60);

    // Back to Wait: the next pair ends the kept sweep and the sweeps go on.
    probe.engine->setTrigger({});
    probe.feed(squareWave(40, 40, TriggerSource::Left, 250));
    events = probe.take();
    EXPECT_EQ(events.front(), newSweep());
    EXPECT_EQ(pairIndices(events, Event::Kind::Right), range(260, 10));
    EXPECT_FALSE(probe.engine->singleSweepHeld());
}

TEST(Trigger, APositionPlacesThePairsBeforeTheCrossingLeftOfIt) {
    // A sweep of 40 pairs on 40 columns; the wave rises at pairs 20, 60, 100, ... The start is
    // placed `percent` of the sweep in, and the pairs before it fill the columns left of it, as
    // far back as pairs were taken: in blocks of a few pairs they come from the kept ones.
    struct Case {
        std::int32_t percent;
        std::size_t block;
        std::size_t firstFed;
        // The first sweep's first column drawn (column 0 is not drawn at a first sweep: the last
        // column drawn is 0 already) and the pair drawn there.
        std::int32_t firstColumn;
        std::int32_t firstPair;
    } const cases[] = {
        {50, 1000, 0, 1, 1}, {50, 3, 0, 1, 1},    {25, 7, 0, 1, 11},      {0, 5, 0, 1, 21},
        {75, 1000, 0, 1, 1}, {50, 4, 10, 10, 10}, {50, 1000, 10, 10, 10},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.percent) + "% in blocks of " + std::to_string(c.block) +
                                 " from pair " + std::to_string(c.firstFed);
        EngineProbe probe = probeOfOneColumnPerPair(40, {TriggerSource::Left, TriggerMode::Wait, c.percent});
        const std::vector<Pair> pairs = squareWave(160, 40, TriggerSource::Left, c.firstFed);
        for (std::size_t at = 0; at < pairs.size(); at += c.block)
            probe.feed({pairs.begin() + static_cast<std::ptrdiff_t>(at),
                        pairs.begin() + static_cast<std::ptrdiff_t>(std::min(at + c.block, pairs.size()))});
        const std::vector<Event> events = probe.take();
        const auto firstEnd = std::find(events.begin(), events.end(), newSweep());
        ASSERT_NE(firstEnd, events.end()) << name;
        const std::vector<Event> first(events.begin(), firstEnd);
        const std::int32_t count = 40 - c.firstColumn;
        EXPECT_EQ(columns(first, Event::Kind::Right), range(c.firstColumn, count)) << name;
        EXPECT_EQ(pairIndices(first, Event::Kind::Right), range(c.firstPair, count)) << name;

        // The second sweep is 40 pairs in a row on every column, with a rise on the column of
        // the position.
        const std::int32_t start = 40 * std::min(c.percent, 50) / 100;
        const auto secondEnd = std::find(firstEnd + 1, events.end(), newSweep());
        ASSERT_NE(secondEnd, events.end()) << name;
        const std::vector<Event> second(firstEnd + 1, secondEnd);
        const std::vector<std::int32_t> secondPairs = pairIndices(second, Event::Kind::Right);
        EXPECT_EQ(columns(second, Event::Kind::Right), range(0, 40)) << name;
        ASSERT_EQ(secondPairs.size(), 40u) << name;
        EXPECT_EQ(secondPairs, range(secondPairs.front(), 40)) << name;
        EXPECT_EQ(secondPairs[static_cast<std::size_t>(start)] % 40, 20) << name;
    }
}

TEST(Trigger, ACaptureStartForgetsThePairsBeforeIt) {
    EngineProbe probe = probeOfOneColumnPerPair(40, {TriggerSource::Left, TriggerMode::Wait, 50});
    probe.feed(squareWave(15, 40, TriggerSource::Left));
    probe.engine->armTrigger();
    // Pairs 15..19 are all that came since: the rise at 20 has only them on its left.
    probe.feed(squareWave(30, 40, TriggerSource::Left, 15));
    const std::vector<Event> events = probe.take();
    EXPECT_EQ(columns(events, Event::Kind::Right).front(), 15);
    EXPECT_EQ(pairIndices(events, Event::Kind::Right).front(), 15);
}

} // namespace
} // namespace scope::test
