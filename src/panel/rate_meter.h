#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace scope {

// Turns the processed-pair counts of the once-a-second rate ticks into the pairs per second the
// indicator shows.
//
// Pairs reach the program in blocks of about 20 ms, drained at most about 30 times a second, so a
// single tick's count is off by a block or two either way (2–4 % at 48000 Hz) even when nothing
// is lost. The meter shows the mean count of the last few ticks: a block that fell on the wrong
// side of one tick is then spread over several seconds, while a computer that falls behind still
// shows within a second, as a lower reading. The first tick after a start covers the start
// itself, the wait for the first block included, so it is shown alone and kept out of the mean.
//
// GUI thread only.
class RateMeter {
public:
    // How many ticks the mean spans at most.
    static constexpr std::size_t WindowTicks = 8;

    // Starts over, as at a start or a stop of capture: the next tick is shown alone.
    void restart();
    // Counts a tick with the pairs processed since the one before, and returns what the
    // indicator shows: the mean count of the ticks in the window, rounded.
    std::int32_t tick(std::int32_t pairs);

private:
    std::array<std::int64_t, WindowTicks> m_counts{};
    std::size_t m_next = 0;
    std::size_t m_count = 0;
    bool m_first = true;
};

} // namespace scope
