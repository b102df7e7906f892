#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/engine_types.h"

namespace scope::test {

// Appends the pairs as a sound library hands them over: 16-bit little-endian samples, left first.
// Written here apart from the program's own decoding, so that a test compares what went in with
// what came out through something the program does not share.
inline void appendBytes(std::vector<std::uint8_t>& bytes, std::span<const StereoPair> pairs) {
    for (const StereoPair& pair : pairs) {
        for (const std::int16_t sample : {pair.left, pair.right}) {
            const auto bits = static_cast<std::uint16_t>(sample);
            bytes.push_back(static_cast<std::uint8_t>(bits & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
        }
    }
}

inline std::vector<std::uint8_t> bytesOf(std::span<const StereoPair> pairs) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(pairs.size() * 4);
    appendBytes(bytes, pairs);
    return bytes;
}

} // namespace scope::test
