#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace scope {

// Finds pairs that a sound library dropped without saying so, by comparing the pairs a capture
// has delivered with the stream's own clock.
//
// Each block carries the time of its first pair on the stream clock, in seconds. Since the first
// block with a time, a stream at `rate` pairs per second should have delivered (time - first
// time) * rate pairs; when fewer than that arrived, by more than the tolerance, the difference
// was lost before it reached us (the server's buffer overflowed while the program was stalled,
// say). The tolerance covers the jitter of the stamps and the slow drift between the sound card's
// clock and the clock that stamps the blocks, so a steady stream never reports a loss. This is a
// back-stop for losses that no one reports: the stamps come from the latency the server reports,
// and PipeWire's swings by up to about 0.1 s, most of all in the first second of a stream.
//
// Where the library says how long it waited for each block, a loss is only looked for across a
// wait longer than the tolerance: pairs lost without a word never arrive, so the stream stops at
// our end for as long as they would have taken. While blocks keep coming, the comparison starts
// over at every block, so that a stream time that drifts or steps (the latency of a sink's
// monitor moves by the sink's whole buffer when the sink rewinds) is never taken for a loss.
//
// After each loss the check starts over from the block after the gap, so that a loss is counted
// once and drift never adds up across gaps. Times that are not numbers, and a clock that jumps
// backwards by more than the tolerance, are not trusted: the check starts over from the next good
// time.
//
// A library may also give a bound, the least it knows was lost at a stall (a server that drops
// what the program read too late, without saying how much). What is told for such a stall is a
// bound too: the larger of the library's and the clock's shortfall less its tolerance, the least
// the clock can vouch for with stamps that swing. The stream may show the stall to the clock only
// a few blocks later (what was on its way before the stall comes first, then the stream resumes
// after a second wait); the clock's count there is the whole stall's, so only what it finds
// beyond what was told already is told again, also as a bound. One stall is never told twice.
//
// Plain arithmetic on members: no allocation, no lock, no system call, so it runs inside the
// audio callback. Not thread-safe: one thread (the audio thread) calls it, after reset().
class StreamClockCheck {
public:
    // The default tolerance: 0.25 s of pairs, two and a half times the largest swing of the
    // stamps measured on the test servers of PulseAudio and PipeWire (below 0.1 s on both).
    static constexpr double DefaultToleranceSeconds = 0.25;

    // How far, in seconds of pairs, the stream may go on after a bounded stall before the clock
    // shows it: what the server held for the program and what was on its way may come first.
    static constexpr double StallShownWithinSeconds = 10.0;

    explicit StreamClockCheck(double toleranceSeconds = DefaultToleranceSeconds);

    // Prepares for a new capture at `rate` pairs per second. A rate of 0 or less turns the
    // clock comparison off; reported losses still pass through.
    void reset(int rate);

    // Pairs lost before a block; atLeast when the count is a bound, not the number.
    struct Loss {
        std::int64_t pairs = 0;
        bool atLeast = false;
    };

    // Called before a block is counted, with the stream time of its first pair (seconds, NaN
    // when the library gives none), the pairs the library itself reports missing before it
    // (its hole report, or 1 for a bare overflow flag), how long the library waited for it
    // (seconds, NaN when it does not say) and the least the library knows was lost at a stall
    // before it (0 when none). Returns the pairs lost before the block: the larger of the
    // library's report and the clock's shortfall, 0 when nothing was lost; a bound where the
    // library gave one (see above).
    Loss lostBefore(double streamTime, std::int64_t reportedPairs,
                    double arrivalGap = std::numeric_limits<double>::quiet_NaN(),
                    std::int64_t boundPairs = 0);

    // Counts the whole pairs that a block completed, after lostBefore for that block.
    void advance(std::int64_t pairs);

private:
    void anchor(double streamTime);
    // The pairs the clock finds missing before a block at `streamTime`, when it compares: only
    // across a wait, from a good anchor. Otherwise it anchors here (or lets go of the anchor
    // for a bad time) and returns nothing.
    std::optional<double> shortfall(double streamTime, double arrivalGap);
    // The least a shortfall shows lost: the shortfall less the tolerance.
    std::int64_t leastOf(std::optional<double> shortfall) const;

    double m_toleranceSeconds;
    double m_rate = 0.0;
    double m_tolerancePairs = 0.0;
    // Pairs counted since the capture started.
    std::int64_t m_position = 0;
    // The stream time and position the comparison starts from; no anchor until a good time.
    bool m_anchored = false;
    double m_anchorTime = 0.0;
    std::int64_t m_anchorPosition = 0;
    // The latest good time seen, to notice a clock that jumps backwards.
    double m_lastTime = 0.0;
    // What was told for the last stall that the library bounded, and the position it was told
    // at; 0 once the clock has shown that stall or the stream has gone on too far past it.
    std::int64_t m_stallTold = 0;
    std::int64_t m_stallPosition = 0;
};

} // namespace scope
