#pragma once

#include <cstdint>

namespace scope {

// What the engine puts on its status output. Codes and counts travel apart, so that a processed
// pair count or a review length of 1 to 4 is never taken for the code of the same value.
struct EngineStatus {
    enum class Kind : std::uint8_t { Code, Count };

    // Codes.
    static constexpr std::int32_t RecordingLeftOrReview = 0; // a recording mode was left, or a review begins
    static constexpr std::int32_t BufferFull = 1;            // the held arrays are full
    static constexpr std::int32_t LeftExported = 2;          // every held left value has been streamed out
    static constexpr std::int32_t RightExported = 3;         // every held right value has been streamed out
    static constexpr std::int32_t ChannelExported = 4;       // after each exported channel

    Kind kind = Kind::Code;
    std::int32_t value = 0;

    static constexpr EngineStatus code(std::int32_t value) { return {Kind::Code, value}; }
    // A count of processed pairs (reportRate) or the length of the review just drawn, in pairs.
    static constexpr EngineStatus count(std::int32_t value) { return {Kind::Count, value}; }

    friend bool operator==(const EngineStatus&, const EngineStatus&) = default;
};

} // namespace scope
