#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/data_value.h"
#include "core/slot.h"
#include "engine/engine_status.h"

namespace scope {

// The signal engine: places every captured pair on the live sweep, syncs, reduces the points to
// one per screen column, records into the held arrays, and reviews and exports what it holds.
// It knows nothing of windows; its outputs are slots that the main window joins.
//
// Not thread-safe: every operation runs on one thread (the GUI thread), one at a time, and no
// operation may be called from inside an output of another. The block given to feedSamples must
// stay unchanged until feedSamples returns.
//
// Recording. recordCount is the held index that the next recorded pair goes to, and never
// exceeds HeldCapacity - 1. The pair that fills the last index raises recordingFull() instead
// of moving recordCount past it: from then on the recording keeps every pair it holds, stores
// nothing more, and reports BufferFull once for each block that tries to record, so that a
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
    static constexpr std::int32_t HeldCapacity = 4'410'000;

    SignalEngine();
    ~SignalEngine();
    SignalEngine(const SignalEngine&) = delete;
    SignalEngine& operator=(const SignalEngine&) = delete;

    // Operations, each taking the one value its parameter names. feedSamples takes a byte
    // stream of 16-bit little-endian stereo pairs (left first, 4 bytes a pair) and consumes the
    // whole pairs in it; a sweep length is in pairs, the screen sizes and a span in pixels.
    void feedSamples(const DataValue& block);
    void setSweepLength(const DataValue& pairs);
    void setScreenHeight(const DataValue& pixels);
    void setScreenWidth(const DataValue& pixels);
    void setSync(const DataValue& syncWord);
    void setChannelMode(const DataValue& channelMode);
    void reportRate(const DataValue& ignored = {});
    void showReview(const DataValue& step);
    void selectSpan(const DataValue& spanPixels);
    void exportRecording(const DataValue& ignored = {});

    // Outputs, fired synchronously from inside the operations. A point is packed as
    // y * 65536 + x in pixels, y from the top of the screen.
    Slot<double> onRightPoint;
    Slot<double> onLeftPoint;
    Slot<std::int32_t> onNewSweep; // always 0: the live sweep starts again at the left edge
    Slot<EngineStatus> onStatus;
    Slot<std::int32_t> onExportValue; // one held sample value
    // Asked at the start of each review for the gain bar position g (1..100); 10 when unset.
    std::function<DataValue()> gainSource;

    // Read-only views of the state, for the window and for tests.
    std::int32_t sweepLength() const;
    std::int32_t sweepPosition() const;
    double xScale() const;
    double yScale() const;
    std::int32_t screenWidth() const;
    std::int32_t syncLevel() const;
    std::int32_t syncSign() const;
    std::uint8_t channelMode() const;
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
    // Pairs held by the current recording: what exportRecording streams per channel.
    std::int32_t heldCount() const;
    // True once the current recording has filled every held index.
    bool recordingFull() const;

private:
    // Draws the review window's first sample of each column, with the gain factor (101 - g) / 10.
    void drawReview(double gainFactor);

    struct State;
    class LiveFeed;
    std::unique_ptr<State> d;
};

} // namespace scope
