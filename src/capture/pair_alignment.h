#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/engine_types.h"

namespace scope {

// Keeps a capture's pairs whole across holes in a stream that comes in fragments of any length.
// A hole may begin or end inside a pair: the pairs it cuts through are lost whole, and the data
// after it must start where the next whole pair starts, or every later pair would be read with
// its samples shifted, a right sample taken for a left one.
//
// Follows the stream's position in bytes, data and holes alike. Plain arithmetic: no allocation,
// no lock, so it runs in the audio callback. One thread, after reset().
class PairAlignment {
public:
    static constexpr std::size_t PairBytes = StereoPairBytes;

    // A new stream, at its first byte.
    void reset();
    // A hole of `bytes` follows: returns the pairs it cuts through, whole or in part, also one
    // whose first bytes came as data before it (the receiver drops those at the loss).
    std::int64_t hole(std::size_t bytes);
    // `bytes` of data follow: returns how many of them, from the front, end a pair that a hole
    // cut through, to be skipped. The rest starts on a pair's first byte.
    std::size_t skipBefore(std::size_t bytes);

private:
    std::uint64_t m_position = 0;
    // Bytes of a pair that a hole cut through, still to come as data and to be skipped.
    std::size_t m_skip = 0;
};

} // namespace scope
