#pragma once

#include <cstdint>
#include <span>

namespace scope {

// A captured block: 16-bit little-endian stereo pairs, left sample first, 4 bytes a pair. Bytes
// after the last whole pair are not part of any pair.
using SampleBlock = std::span<const std::uint8_t>;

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
