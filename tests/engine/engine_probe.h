#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <utility>
#include <vector>

#include "core/rounding.h"
#include "engine/signal_engine.h"

namespace scope::test {

// One thing the engine put on an output. A point's value is packed as y * 65536 + x, so that a
// walk of points reads as one list of numbers; an export's value is the channel's pair count.
struct Event {
    enum class Kind {
        Left,
        Right,
        NewSweep,
        RecordingEnded,
        ReviewStarted,
        BufferFull,
        RateCount,
        ReviewLength,
        ExportedLeft,
        ExportedRight
    };
    Kind kind;
    std::int64_t value;

    friend bool operator==(const Event&, const Event&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Event& event) {
    static const char* const names[] = {"Left",          "Right",        "NewSweep",  "RecordingEnded",
                                        "ReviewStarted", "BufferFull",   "RateCount", "ReviewLength",
                                        "ExportedLeft",  "ExportedRight"};
    return out << names[static_cast<int>(event.kind)] << '(' << event.value << ')';
}

inline Event left(std::int64_t packed) {
    return {Event::Kind::Left, packed};
}
inline Event right(std::int64_t packed) {
    return {Event::Kind::Right, packed};
}
inline Event newSweep() {
    return {Event::Kind::NewSweep, 0};
}
inline Event recordingEnded() {
    return {Event::Kind::RecordingEnded, 0};
}
inline Event reviewStarted() {
    return {Event::Kind::ReviewStarted, 0};
}
inline Event bufferFull() {
    return {Event::Kind::BufferFull, 0};
}
inline Event rateCount(std::int32_t pairs) {
    return {Event::Kind::RateCount, pairs};
}
inline Event reviewLength(std::int32_t pairs) {
    return {Event::Kind::ReviewLength, pairs};
}

inline std::int64_t packed(std::int64_t y, std::int64_t x) {
    return y * 65536 + x;
}

// The column of a position by the plain formula, independent of the engine's run search.
inline std::int32_t plainColumn(std::int64_t position, double scale) {
    return roundHalfEvenToInt32(Extended(position) * Extended(scale));
}

using Pair = std::pair<std::int16_t, std::int16_t>;

// Little-endian bytes of the pairs, with `extra` junk bytes after them.
inline std::vector<std::uint8_t> blockOf(const std::vector<Pair>& pairs, std::size_t extra = 0) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(pairs.size() * 4 + extra);
    for (const Pair& pair : pairs) {
        const auto l = static_cast<std::uint16_t>(pair.first);
        const auto r = static_cast<std::uint16_t>(pair.second);
        bytes.push_back(static_cast<std::uint8_t>(l & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(l >> 8));
        bytes.push_back(static_cast<std::uint8_t>(r & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(r >> 8));
    }
    for (std::size_t i = 0; i < extra; ++i)
        bytes.push_back(0x7F);
    return bytes;
}

// The pairs a captured block of these bytes holds, decoded as the program decodes what it captures.
inline std::vector<StereoPair> decoded(const std::vector<std::uint8_t>& bytes) {
    std::vector<StereoPair> pairs(bytes.size() / StereoPairBytes);
    decodePairs(bytes, pairs);
    return pairs;
}

// A channel mode from its bits: left 1, right 2, recording 4.
inline ChannelMode modeOf(std::int32_t bits) {
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

// An engine with every output joined to one event log. Recording of export values can be
// switched off for tests that stream millions of them.
class EngineProbe {
public:
    EngineProbe()
        : engine(std::make_unique<SignalEngine>()) {
        const auto packedOf = [](ScreenPoint p) { return std::int64_t{p.y} * 65536 + p.x; };
        engine->onLeftPoint = [this, packedOf](ScreenPoint p) { events.push_back(left(packedOf(p))); };
        engine->onRightPoint = [this, packedOf](ScreenPoint p) { events.push_back(right(packedOf(p))); };
        engine->onNewSweep = [this] { events.push_back(newSweep()); };
        engine->onRecordingEnded = [this] { events.push_back(recordingEnded()); };
        engine->onReviewStarted = [this] { events.push_back(reviewStarted()); };
        engine->onBufferFull = [this] { events.push_back(bufferFull()); };
        engine->onRateCount = [this](std::int32_t pairs) { events.push_back(rateCount(pairs)); };
        engine->onReviewLength = [this](std::int32_t pairs) { events.push_back(reviewLength(pairs)); };
        engine->onChannelExported = [this](SignalEngine::Channel channel,
                                           std::span<const std::int16_t> samples) {
            const auto kind = channel == SignalEngine::Channel::Left ? Event::Kind::ExportedLeft
                                                                     : Event::Kind::ExportedRight;
            events.push_back({kind, static_cast<std::int64_t>(samples.size())});
        };
    }

    void feed(const std::vector<Pair>& pairs, std::size_t extra = 0) {
        const std::vector<std::uint8_t> bytes = blockOf(pairs, extra);
        engine->feedSamples(decoded(bytes));
    }
    // Screen size as the main window gives it: height, then width.
    void screen(std::int32_t height, std::int32_t width) {
        engine->setScreenHeight(height);
        engine->setScreenWidth(width);
    }
    void mode(std::int32_t bits) { engine->setChannelMode(modeOf(bits)); }
    // Records the pairs into a fresh recording and goes back to display mode 1.
    void record(const std::vector<Pair>& pairs) {
        mode(4);
        feed(pairs);
        mode(1);
    }
    std::vector<Event> take() { return std::exchange(events, {}); }

    std::unique_ptr<SignalEngine> engine;
    std::vector<Event> events;
};

// Pairs whose left value is `first`, `first` + 1, ... (wrapping in 16 bits) and right the negation.
inline std::vector<Pair> rampPairs(std::size_t count, std::int32_t first = 0) {
    std::vector<Pair> pairs(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto l =
            static_cast<std::int16_t>(static_cast<std::uint16_t>(first + static_cast<std::int32_t>(i)));
        pairs[i] = {l, static_cast<std::int16_t>(~l)};
    }
    return pairs;
}

} // namespace scope::test
