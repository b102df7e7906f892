#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "core/byte_stream.h"
#include "core/data_value.h"
#include "core/rounding.h"
#include "engine/signal_engine.h"

namespace scope::test {

// One thing the engine put on an output.
struct Event {
    enum class Kind { Left, Right, NewSweep, Code, Count, Export };
    Kind kind;
    double value;

    friend bool operator==(const Event&, const Event&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Event& event) {
    static const char* const names[] = {"Left", "Right", "NewSweep", "Code", "Count", "Export"};
    return out << names[static_cast<int>(event.kind)] << '(' << static_cast<std::int64_t>(event.value) << ')';
}

inline Event left(std::int64_t packed) {
    return {Event::Kind::Left, static_cast<double>(packed)};
}
inline Event right(std::int64_t packed) {
    return {Event::Kind::Right, static_cast<double>(packed)};
}
inline Event newSweep() {
    return {Event::Kind::NewSweep, 0.0};
}
inline Event code(std::int32_t value) {
    return {Event::Kind::Code, static_cast<double>(value)};
}
inline Event count(std::int32_t value) {
    return {Event::Kind::Count, static_cast<double>(value)};
}
inline Event exported(std::int32_t value) {
    return {Event::Kind::Export, static_cast<double>(value)};
}

inline std::int64_t packed(std::int64_t y, std::int64_t x) {
    return y * 65536 + x;
}

// The column of a position by the plain formula, independent of the engine's run search.
inline std::int32_t plainColumn(std::int64_t position, double scale) {
    return roundHalfEvenToInt32(static_cast<long double>(position) * static_cast<long double>(scale));
}

using Pair = std::pair<std::int16_t, std::int16_t>;

// Little-endian bytes of the pairs, with `extra` junk bytes after them.
inline ByteStream blockOf(const std::vector<Pair>& pairs, std::size_t extra = 0) {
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
    ByteStream stream;
    stream.append(bytes.data(), bytes.size());
    return stream;
}

// An engine with every output joined to one event log. Recording of export values can be
// switched off for tests that stream millions of them.
class EngineProbe {
public:
    EngineProbe()
        : engine(std::make_unique<SignalEngine>()) {
        engine->onLeftPoint.connect([this](double v) { events.push_back({Event::Kind::Left, v}); });
        engine->onRightPoint.connect([this](double v) { events.push_back({Event::Kind::Right, v}); });
        engine->onNewSweep.connect([this](std::int32_t) { events.push_back(newSweep()); });
        engine->onStatus.connect([this](EngineStatus status) {
            events.push_back(status.kind == EngineStatus::Kind::Code ? code(status.value)
                                                                     : count(status.value));
        });
        engine->onExportValue.connect([this](std::int32_t v) { events.push_back(exported(v)); });
    }

    void feed(const std::vector<Pair>& pairs, std::size_t extra = 0) {
        ByteStream stream = blockOf(pairs, extra);
        engine->feedSamples(DataValue{stream});
    }
    // Screen size as the main window gives it: height, then width.
    void screen(std::int32_t height, std::int32_t width) {
        engine->setScreenHeight(DataValue{height});
        engine->setScreenWidth(DataValue{width});
    }
    void mode(std::int32_t value) { engine->setChannelMode(DataValue{static_cast<double>(value)}); }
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
