#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace scope {

// One captured stereo pair: a left and a right sample, in sample units (-32768..32767). Every
// part of the program that takes captured sound (the engine, the history of live pairs, the
// analysis, the files) takes it as these.
struct StereoPair {
    std::int16_t left = 0;
    std::int16_t right = 0;

    friend bool operator==(const StereoPair&, const StereoPair&) = default;
};

// How a pair comes from the sound system: a 16-bit little-endian left sample, then the right one.
inline constexpr std::size_t StereoPairBytes = 4;

// The pair in the first StereoPairBytes of `bytes`.
constexpr StereoPair decodePair(const std::uint8_t* bytes) {
    const auto sample = [](const std::uint8_t* at) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
    };
    return {sample(bytes), sample(bytes + 2)};
}

// Decodes the whole pairs at the front of `bytes` into `out`, as many as both hold, and returns
// how many. Bytes after the last whole pair are not part of any pair.
constexpr std::size_t decodePairs(std::span<const std::uint8_t> bytes, std::span<StereoPair> out) {
    const std::size_t count = std::min(bytes.size() / StereoPairBytes, out.size());
    for (std::size_t i = 0; i < count; ++i)
        out[i] = decodePair(bytes.data() + i * StereoPairBytes);
    return count;
}

// A captured block: whole pairs, in arrival order.
using SampleBlock = std::span<const StereoPair>;

// Which channels the screen shows and whether the pairs are recorded.
struct ChannelMode {
    bool left = false;
    bool right = false;
    bool recording = false;

    friend bool operator==(const ChannelMode&, const ChannelMode&) = default;
};

// Where a live sweep may start: anywhere (Off), or only where the left channel falls below the
// sync level (Falling, the "-" button) or rises above it (Rising, the "+" button).
enum class SyncSlope : std::int8_t { Off, Falling, Rising };

// The channel whose crossings of the sync level start a sweep.
enum class TriggerSource : std::uint8_t { Left, Right };

// What the sweep does about crossings: Wait starts a sweep only at a crossing, so the screen stays
// clear while none comes; Auto starts one anyway once a whole sweep's pairs have gone by without a
// crossing, so that silence or a steady level still shows a trace; Single draws one sweep after a
// crossing and then keeps it on the screen until it is armed again.
enum class TriggerMode : std::uint8_t { Wait, Auto, Single };

// How live sweeps start. The default is a sweep that starts at the left edge on a crossing of the
// left channel, waiting for as long as it takes.
struct TriggerOptions {
    TriggerSource source = TriggerSource::Left;
    TriggerMode mode = TriggerMode::Wait;
    // Where on the sweep the pair that starts it is placed, in percent of the sweep from the left
    // edge, 0 to MaximumPositionPercent: the pairs that came before it fill the sweep left of it.
    std::int32_t positionPercent = 0;

    static constexpr std::int32_t MaximumPositionPercent = 50;

    friend bool operator==(const TriggerOptions&, const TriggerOptions&) = default;
};

// A mouse button (any button) went down or came up over the scope screen; presses and releases
// pick the span of a recording to review.
enum class MouseButtonAction : std::uint8_t { Pressed, Released };

// A point on the screen, in pixels from the top left corner.
struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

} // namespace scope
