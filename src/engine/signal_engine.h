#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "engine/engine_types.h"
#include "engine/recording.h"

namespace scope {

// The signal engine: places every captured pair on the live sweep, syncs, reduces the points to
// one per screen column, records into the held arrays, and reviews and exports what it holds.
// It knows nothing of windows; its outputs are callbacks that the main window joins, one for
// each kind of event.
//
// Not thread-safe: every operation runs on one thread (the GUI thread), one at a time, and no
// operation may be called from inside an output of another. The block given to feedSamples must
// stay unchanged until feedSamples returns.
//
// Sync. With a slope chosen, a sweep starts only where the left channel crosses the level in that
// direction: at the start of a sweep the engine waits for a pair on the waiting side of the level
// and then for the first pair beyond it, which it places at column 0. Pairs passed over while it
// waits are counted and, in a recording mode, recorded; they are only kept off the screen.
//
// Trigger. The options (setTrigger) change how sweeps start; their defaults are the sync above.
// The crossing may be looked for on the right channel instead. In Auto, a sweep also starts at
// the pair after a whole sweep's length of pairs passed over without a crossing. In Single, the
// sweep after a crossing is the last: once it is complete, the pairs that follow are passed over
// with no new sweep (and no onNewSweep) until armTrigger(). With the position past the left edge,
// the pair that starts a sweep is placed that far into it, and the pairs taken just before it
// (kept for this, up to PreTriggerCapacity) are placed left of it, as far back as they go.
//
// Recording. The engine records into a Recording: one of its own, or the one it is given, which
// must outlive it. recordCount is the held index that the next recorded pair goes to, and never
// exceeds HeldCapacity - 1. The pair that fills the last index raises recordingFull() instead
// of moving recordCount past it: from then on the recording keeps every pair it holds, stores
// nothing more, and fires onBufferFull once for each block that tries to record, so that a
// capture started again in that state is stopped again. heldCount() is the number of pairs the
// current recording holds: recordCount, or HeldCapacity once full. Entering a recording mode
// starts again at index 0 and clears the full state.
//
// Review. The window reviewStart .. reviewStart + reviewLength (both ends included) is always
// kept inside 0 .. recordCount: when the recording is shorter than the smallest window (444
// pairs on a step, 430 on a selection), the window becomes the whole recording instead.
class SignalEngine {
public:
    // Held pairs: indices 0..HeldCapacity-1 are recorded; one more index stays 0 for ever.
    static constexpr std::int32_t HeldCapacity = Recording::Capacity;
    // The most pairs placed left of a sweep's start: more than half the longest sweep a user sets
    // in practice (44100 pairs, and a second at 192 kHz), at 4 MB.
    static constexpr std::int32_t PreTriggerCapacity = std::int32_t{1} << 20;

    // An engine with a recording of its own.
    SignalEngine();
    // An engine that records into `recording` and reviews it.
    explicit SignalEngine(Recording& recording);
    ~SignalEngine();
    SignalEngine(const SignalEngine&) = delete;
    SignalEngine& operator=(const SignalEngine&) = delete;

    // Operations. A sweep length is in pairs, the screen sizes, a review step and a span in
    // pixels, the sync level in sample units.
    //
    // Takes every pair of the block, in order.
    void feedSamples(SampleBlock block);
    // A length of 0 stands for 444 pairs at the next block.
    void setSweepLength(std::int32_t pairs);
    void setScreenHeight(std::int32_t pixels);
    void setScreenWidth(std::int32_t pixels);
    // The level is where a sweep starts, and it shifts the review up or down (the shift bar's
    // position with its sign turned, -32768 to 32768). A change of slope or level makes the next
    // sweep wait for a whole new crossing.
    void setSync(SyncSlope slope, std::int32_t level);
    // Entering a recording mode starts a new recording; leaving one fires onRecordingEnded.
    void setChannelMode(ChannelMode mode);
    // How sweeps start; a position outside 0..TriggerOptions::MaximumPositionPercent is taken as
    // the nearest end. Choosing Single arms it; a change of source makes the next sweep wait for
    // a whole new crossing.
    void setTrigger(const TriggerOptions& options);
    // A capture starts, or the user asks for another single sweep: Single draws one more sweep
    // after a crossing, and the pairs kept for a pre-trigger are forgotten, since they are not
    // of the signal that comes now. Nothing else changes.
    void armTrigger();
    // Fires onRateCount with the pairs processed since the last report.
    void reportRate();
    // Draws the review window after a step of `step` pixels (0 after "Всё" or a selection).
    void showReview(std::int32_t step);
    // The next review shows `spanPixels` of the screen (0: the whole recording).
    void selectSpan(std::int32_t spanPixels);
    // Gives each channel's held pairs to onChannelExported, left first.
    void exportRecording();
    // Makes these pairs the held recording, as if recorded here: the first HeldCapacity of them,
    // the recording full when they fill it. Call with recording off; the next review shows the
    // whole recording. Both channels hold the same number of pairs (the shorter one's). Where
    // they come from is the caller's to say (Recording::setOrigin).
    void takeRecording(std::span<const std::int16_t> left, std::span<const std::int16_t> right);

    // Outputs, fired synchronously from inside the operations. Each does nothing until joined.
    std::function<void(ScreenPoint)> onRightPoint;
    std::function<void(ScreenPoint)> onLeftPoint;
    // The live sweep starts again at the left edge.
    std::function<void()> onNewSweep;
    // A recording mode was left: the capture stops.
    std::function<void()> onRecordingEnded;
    // A review begins: the capture stops.
    std::function<void()> onReviewStarted;
    // The held arrays are full: fired by the pair that fills them and by every later block that
    // tries to record, at most once a block.
    std::function<void()> onBufferFull;
    // The pairs processed since the last report, from reportRate.
    std::function<void(std::int32_t pairs)> onRateCount;
    // The length of the review window just drawn, in pairs.
    std::function<void(std::int32_t pairs)> onReviewLength;
    // One channel of the held recording, from exportRecording; the view is valid until the
    // callback returns.
    enum class Channel : std::uint8_t { Left, Right };
    std::function<void(Channel, std::span<const std::int16_t> samples)> onChannelExported;
    // Asked at the start of each review for the gain bar position g (1..100); 10 when unset.
    std::function<std::int32_t()> gainSource;

    // Read-only views of the state, for the window and for tests.
    std::int32_t sweepLength() const;
    std::int32_t sweepPosition() const;
    double xScale() const;
    double yScale() const;
    std::int32_t screenWidth() const;
    std::int32_t syncLevel() const;
    SyncSlope syncSlope() const;
    ChannelMode channelMode() const;
    const TriggerOptions& trigger() const;
    // True while a complete single sweep is kept on the screen, waiting for armTrigger().
    bool singleSweepHeld() const;
    // The pairs taken since the kept single sweep's last pair; 0 while none is kept.
    std::int32_t pairsAfterSingleSweep() const;
    std::int32_t currentX() const;
    std::int32_t lastDrawnX() const;
    std::int32_t recordCount() const;
    std::int32_t processedCount() const;
    std::int32_t reviewStart() const;
    std::int32_t reviewLength() const;
    std::int32_t reviewStep() const;
    std::int32_t selectionSpan() const;
    bool selectionPending() const;
    // Entries of the held arrays, 0 for an index outside 0..HeldCapacity.
    std::int16_t heldLeft(std::int32_t index) const;
    std::int16_t heldRight(std::int32_t index) const;
    // Pairs held by the current recording: what exportRecording gives per channel.
    std::int32_t heldCount() const;
    // The held pairs of the current recording, one channel each.
    std::span<const std::int16_t> heldLeftSamples() const;
    std::span<const std::int16_t> heldRightSamples() const;
    // True once the current recording has filled every held index.
    bool recordingFull() const;
    // The recording this engine records into.
    Recording& recording();
    const Recording& recording() const;

private:
    explicit SignalEngine(Recording* recording);

    // Draws the review window's first sample of each column, with the gain factor (101 - g) / 10.
    void drawReview(double gainFactor);

    struct State;
    class LiveFeed;
    std::unique_ptr<State> d;
};

} // namespace scope
