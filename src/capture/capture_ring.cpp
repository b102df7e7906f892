#include "capture/capture_ring.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace scope {

CaptureRing::CaptureRing(std::size_t capacityPairs)
    : m_ring(capacityPairs) {
    // Every page of the ring is written once here, on the thread that makes it, so that the
    // audio thread never waits for the system to map a page on its first lap.
    const std::array<StereoPair, 4096> silence{};
    while (const std::size_t room = m_ring.write_available())
        m_ring.push(silence.data(), std::min(room, silence.size()));
    m_ring.reset();
}

void CaptureRing::audioBlock(const void* bytes, std::size_t size, const BlockInfo& info) {
    markLossBefore(info);
    if (size > 0)
        m_received.store(true, std::memory_order_relaxed);

    const auto* data = static_cast<const std::uint8_t*>(bytes);
    std::size_t used = 0;
    std::size_t completed = 0;
    if (m_splitSize > 0) {
        const std::size_t missing = std::min(PairBytes - m_splitSize, size);
        std::memcpy(m_splitPair.data() + m_splitSize, data, missing);
        m_splitSize += missing;
        used = missing;
        if (m_splitSize == PairBytes) {
            completed += pushPairs(m_splitPair.data(), 1);
            m_splitSize = 0;
        }
    }
    if (m_splitSize == 0) {
        const std::size_t pairs = (size - used) / PairBytes;
        completed += pushPairs(data + used, pairs);
        used += pairs * PairBytes;
        m_splitSize = size - used;
        std::memcpy(m_splitPair.data(), data + used, m_splitSize);
    }
    m_clock.advance(static_cast<std::int64_t>(completed));
    m_wakeup.signal();
}

void CaptureRing::markLossBefore(const BlockInfo& info) {
    // A bare overflow flag says that something was lost, not how much: at least one pair.
    const std::int64_t missed = std::max<std::int64_t>(info.missedPairs, 0);
    const std::int64_t reported = std::max<std::int64_t>(info.lostPairs, info.overflowed ? 1 : 0);
    const StreamClockCheck::Loss loss =
        m_clock.lostBefore(info.streamTime, reported, info.arrivalGap, missed);
    if (loss.pairs <= 0)
        return;
    // Pairs the server dropped after the program read too late are a bound (the server may drop
    // part of what it says it holds for the program, and PipeWire drops all of it), and so is
    // whatever the clock adds to such a stall. So is a bare overflow flag, unless the clock
    // counted more.
    const bool stall = loss.atLeast;
    const bool bound = stall || (loss.pairs == reported && info.overflowed && info.lostPairs <= 0);
    // The pair the last block began does not go on in this one: the loss cut it, and counts it
    // (a hole as the library reports it, a shortfall against the clock, a bound). Its bytes are
    // dropped, so that no pair is made of samples from both sides of the gap.
    m_splitSize = 0;
    markGap(loss.pairs, stall ? LossCause::ProgramBehind : LossCause::SoundSystem, bound);
}

void CaptureRing::streamEnded(int code) {
    m_endCode.store(code, std::memory_order_relaxed);
    m_ended.store(true, std::memory_order_release);
    m_wakeup.signal();
}

// Decodes `count` pairs of bytes into the ring; returns the pairs that arrived, those that
// fitted and those dropped.
std::size_t CaptureRing::pushPairs(const std::uint8_t* pairs, std::size_t count) {
    if (count == 0)
        return 0;
    const std::size_t fitting = std::min(count, m_ring.write_available());
    // Decoded a stack-sized piece at a time, so that the audio thread never allocates.
    constexpr std::size_t PiecePairs = 256;
    std::array<StereoPair, PiecePairs> piece;
    for (std::size_t done = 0; done < fitting;) {
        const std::size_t size = std::min(PiecePairs, fitting - done);
        decodePairs(std::span(pairs + done * PairBytes, size * PairBytes), piece);
        m_ring.push(piece.data(), size);
        done += size;
    }
    m_writtenPairs += fitting;
    if (fitting < count)
        markGap(static_cast<std::int64_t>(count - fitting), LossCause::ProgramBehind);
    return count;
}

void CaptureRing::markGap(std::int64_t lostPairs, LossCause cause, bool atLeast) {
    // The count goes first, so that a reader that sees the gap also sees what was lost there. A
    // gap already waiting keeps its place; this loss is added to it.
    if (atLeast)
        m_atLeast.store(true, std::memory_order_seq_cst);
    if (cause == LossCause::ProgramBehind)
        m_behindPairs.fetch_add(lostPairs, std::memory_order_seq_cst);
    m_lostPairs.fetch_add(lostPairs, std::memory_order_seq_cst);
    std::uint64_t none = NoGap;
    m_gapAt.compare_exchange_strong(none, m_writtenPairs, std::memory_order_seq_cst);
}

void CaptureRing::reset(int rate) {
    m_ring.reset();
    m_ended.store(false, std::memory_order_relaxed);
    m_endCode.store(0, std::memory_order_relaxed);
    m_gapAt.store(NoGap, std::memory_order_relaxed);
    m_lostPairs.store(0, std::memory_order_relaxed);
    m_behindPairs.store(0, std::memory_order_relaxed);
    m_atLeast.store(false, std::memory_order_relaxed);
    m_received.store(false, std::memory_order_relaxed);
    m_writtenPairs = 0;
    m_clock.reset(rate);
    m_splitSize = 0;
    m_readPairs = 0;
}

std::size_t CaptureRing::pairsBeforeGap() const {
    // The gap is read first: the pairs written before it are then surely visible in the ring.
    const std::uint64_t gap = m_gapAt.load(std::memory_order_seq_cst);
    const std::size_t available = m_ring.read_available();
    if (gap == NoGap)
        return available;
    return std::min<std::uint64_t>(available, gap - m_readPairs);
}

std::size_t CaptureRing::readPairs(StereoPair* out, std::size_t maxPairs) {
    const std::size_t count = std::min(pairsBeforeGap(), maxPairs);
    if (count > 0) {
        m_ring.pop(out, count);
        m_readPairs += count;
    }
    return count;
}

PairLoss CaptureRing::takeGap() {
    if (m_gapAt.load(std::memory_order_seq_cst) != m_readPairs)
        return {};
    m_gapAt.store(NoGap, std::memory_order_seq_cst);
    // A loss marked between these two exchanges may lend its cause to the wrong one of two gaps;
    // the counts stay right.
    const bool atLeast = m_atLeast.exchange(false, std::memory_order_seq_cst);
    const std::int64_t behind = m_behindPairs.exchange(0, std::memory_order_seq_cst);
    const std::int64_t lost = m_lostPairs.exchange(0, std::memory_order_seq_cst);
    return {lost, behind > 0 ? LossCause::ProgramBehind : LossCause::SoundSystem, atLeast};
}

} // namespace scope
