#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "panel/rate_meter.h"

namespace scope {
namespace {

struct MeterCase {
    const char* name;
    std::vector<std::int32_t> counts;
    std::vector<std::int32_t> shown;
};

TEST(RateMeter, ShowsTheFirstTickAloneThenTheMeanOfTheLastEight) {
    const std::vector<MeterCase> cases = {
        // The first tick covers the wait for the first block: shown, never averaged in.
        {"a late first block", {30000, 48000, 48000}, {30000, 48000, 48000}},
        // Whole 20 ms blocks falling on either side of a tick.
        {"blocks either side of the ticks",
         {48000, 46080, 49920, 48000, 48960, 47040, 48000, 46080, 49920},
         {48000, 46080, 48000, 48000, 48240, 48000, 48000, 47726, 48000}},
        // Only the last eight ticks count: a ninth pushes the first kept one out.
        {"a window of eight ticks", {0, 8, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 8, 4, 3, 2, 2, 1, 1, 1, 0}},
        // A computer that falls behind shows at the next tick.
        {"falling behind", {44100, 44100, 44100, 22050}, {44100, 44100, 44100, 36750}},
        {"extremes", {2147483647, 2147483647, -2147483647 - 1}, {2147483647, 2147483647, 0}},
    };
    for (const MeterCase& c : cases) {
        SCOPED_TRACE(c.name);
        RateMeter meter;
        std::vector<std::int32_t> shown;
        for (const std::int32_t count : c.counts)
            shown.push_back(meter.tick(count));
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(RateMeter, JitteredCountsOfASteadyRateStayWithinOnePercent) {
    // Drains every 33 ms or so split 20 ms blocks between ticks at random: each count is off by
    // up to two blocks, and what one tick lacks the next one has.
    for (const int rate : {44100, 48000, 192000}) {
        SCOPED_TRACE(rate);
        const int block = rate / 50;
        RateMeter meter;
        meter.tick(rate / 2);
        std::srand(4711);
        int carried = 0;
        for (int tick = 0; tick < 40; ++tick) {
            const int late = (std::rand() % 3) * block;
            const std::int32_t shown = meter.tick(rate + carried - late);
            carried = late;
            if (tick >= 8) {
                EXPECT_LE(std::abs(shown - rate), rate / 100) << "tick " << tick;
            }
        }
    }
}

TEST(RateMeter, ARestartShowsTheNextTickAlone) {
    RateMeter meter;
    meter.tick(0);
    meter.tick(48000);
    meter.tick(48000);
    meter.restart();
    EXPECT_EQ(meter.tick(0), 0);
    EXPECT_EQ(meter.tick(0), 0);
    meter.restart();
    EXPECT_EQ(meter.tick(12345), 12345);
}

} // namespace
} // namespace scope
