#include "engine/signal_engine.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "core/rounding.h"
#include "engine/column_map.h"

namespace scope {

namespace {

// A sweep length of 0 stands for this many pairs, and so does the smallest sweep the user sets.
constexpr std::int32_t DefaultSweepLength = 444;
// The smallest review windows: after a step, and after a mouse selection.
constexpr std::int32_t MinimumStepWindow = 444;
constexpr std::int32_t MinimumSelectionWindow = 430;
// The gain bar position assumed when no gain source is joined.
constexpr std::int32_t DefaultGain = 10;

// The channel mode as the live loop keeps it: left 1, right 2, recording 4.
constexpr std::uint8_t LeftBit = 1;
constexpr std::uint8_t RightBit = 2;
constexpr std::uint8_t RecordingBit = 4;

std::uint8_t modeBits(ChannelMode mode) {
    return static_cast<std::uint8_t>((mode.left ? LeftBit : 0) | (mode.right ? RightBit : 0) |
                                     (mode.recording ? RecordingBit : 0));
}

bool liveDrawsLeft(std::uint8_t mode) {
    return (mode & LeftBit) != 0;
}

bool liveDrawsRight(std::uint8_t mode) {
    return (mode & RightBit) != 0;
}

bool records(std::uint8_t mode) {
    return (mode & RecordingBit) != 0;
}

// A review draws only in the display modes; a recording mode shows nothing.
bool reviewDrawsLeft(std::uint8_t mode) {
    return !records(mode) && liveDrawsLeft(mode);
}

bool reviewDrawsRight(std::uint8_t mode) {
    return !records(mode) && liveDrawsRight(mode);
}

// A point at column x and row y. A review with an extreme gain, shift or screen height can put
// the row beyond 32 bits; it is held at the nearest end, far off the screen on the same side.
ScreenPoint screenPoint(std::int64_t y, std::int32_t x) {
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    return {x, static_cast<std::int32_t>(std::clamp(y, lowest, highest))};
}

// The row of a live sample: 32767 - s is exact, and the product is taken in extended precision.
std::int64_t liveRow(std::int16_t sample, double yScale) {
    return roundHalfEven(static_cast<Extended>(32767 - std::int32_t{sample}) * static_cast<Extended>(yScale));
}

} // namespace

// What the live loop changes at every pair. feedSamples works on a copy held in registers and
// writes it back before each output fires, so that an output sees the engine as it is.
struct LiveCursor {
    std::int32_t sweepLength = 0;
    std::int32_t sweepPosition = 0;
    // Unsigned so that a count left unreported for days wraps around instead of overflowing.
    std::uint32_t processedCount = 0;
    std::int32_t currentX = 0;
    std::int32_t lastDrawnX = 0;
    std::int16_t currentLeft = 0;
    std::int16_t currentRight = 0;
    // With sync on, a sweep starts only where the left channel crosses the level in the chosen
    // direction: a pair on the waiting side of the level arms the start, and only a pair on the
    // other side after it starts the sweep. Cleared by that pair and by every change of the sync.
    bool syncArmed = false;
    // Auto: the pairs passed over since the sweep began to wait for a crossing.
    std::int64_t waited = 0;
    // Single: another sweep may start (armed), or the complete one is kept on the screen (held),
    // with the pairs taken since its end.
    bool singleArmed = false;
    bool singleHeld = false;
    std::uint32_t pairsAfterSingle = 0;
    // The run of sweep positions [runStart, run.end) that land on run.column under the current
    // xScale; empty when xScale has changed since it was found.
    std::int64_t runStart = 0;
    ColumnMap::Run run;
};

struct SignalEngine::State {
    explicit State(Recording* given)
        : ownRecording(given != nullptr ? nullptr : std::make_unique<Recording>())
        , recording(given != nullptr ? *given : *ownRecording) {}

    // The recording the engine records into and reviews: its own, or the one it was given.
    std::unique_ptr<Recording> ownRecording;
    Recording& recording;

    LiveCursor live;
    double yScale = 0.0;
    std::int32_t screenWidth = 0;
    std::int32_t syncLevel = 0;
    std::int16_t syncSign = 0;
    std::uint8_t channelMode = 0;
    std::uint8_t previousMode = 0;
    std::int32_t reviewStep = 0;
    std::int32_t selectionSpan = 0;
    bool selectionPending = false;
    std::int32_t reviewStart = 0;
    std::int32_t reviewLength = 0;
    TriggerOptions trigger;
    // The last pairs taken before the block being taken, for the pairs placed left of a sweep's
    // start: a ring of PreTriggerCapacity pairs, kept only while the trigger's position is past
    // the left edge. historyEnd is where the next pair goes, historyCount how many it holds.
    std::vector<StereoPair> history;
    std::size_t historyEnd = 0;
    std::size_t historyCount = 0;
    // Holds xScale, the pixels per pair of the live sweep or, while a review draws, of the review.
    ColumnMap columns;

    void setXScale(double scale) {
        columns.setScale(scale);
        live.runStart = 0;
        live.run = {};
    }

    // Width ÷ sweep length. A sweep length of 0 counts as the 444 pairs that the next block
    // will give it, so a width set before any length still places the first sweep correctly.
    double liveXScale() const {
        const std::int32_t length = live.sweepLength != 0 ? live.sweepLength : DefaultSweepLength;
        return static_cast<double>(screenWidth) / static_cast<double>(length);
    }

    // Moves the review window for the step and the selection just given: a step moves it by the
    // samples its pixels cover, a pending selection also sets its length, and anything else
    // (or a first review) shows the whole recording. The arithmetic runs in 64 bits: an offset
    // may be far larger than any held index before the clamps bring it back.
    void moveReviewWindow() {
        const std::int64_t recorded = recording.nextIndex();
        std::int64_t start = reviewStart;
        std::int64_t length = reviewLength;
        const bool moves = reviewStep != 0 || selectionSpan != 0;
        if (moves && length != 0 && !selectionPending) {
            start = std::max<std::int64_t>(start - reviewOffset(reviewStep), 0);
            length = std::max<std::int64_t>(length, MinimumStepWindow);
            start = std::min(start, recorded - length);
        } else if (moves && length != 0) {
            start = std::max<std::int64_t>(start + reviewOffset(reviewStep), 0);
            length = std::max<std::int64_t>(reviewOffset(selectionSpan), MinimumSelectionWindow);
            start = std::min(start, recorded - length);
            selectionPending = false;
        } else {
            start = 0;
            length = recorded;
        }
        // A recording shorter than the smallest window cannot hold it; the window becomes the
        // whole recording, so that no sample is read from outside what was recorded.
        if (start < 0) {
            start = 0;
            length = recorded;
        }
        reviewStart = static_cast<std::int32_t>(start);
        reviewLength = static_cast<std::int32_t>(length);
    }

    // The number of samples that `pixels` cover at the current review zoom, rounded. The
    // product is exact in 64 bits and the quotient is taken in extended precision. With no
    // screen width there is nothing to measure against, and the offset is 0.
    std::int64_t reviewOffset(std::int32_t pixels) const {
        if (screenWidth == 0)
            return 0;
        const std::int64_t product = std::int64_t{pixels} * std::int64_t{reviewLength};
        return roundHalfEven(static_cast<Extended>(product) / static_cast<Extended>(screenWidth));
    }
};

SignalEngine::SignalEngine(Recording* recording)
    : onRightPoint([](ScreenPoint) {})
    , onLeftPoint([](ScreenPoint) {})
    , onNewSweep([] {})
    , onRecordingEnded([] {})
    , onReviewStarted([] {})
    , onBufferFull([] {})
    , onRateCount([](std::int32_t) {})
    , onReviewLength([](std::int32_t) {})
    , onChannelExported([](Channel, std::span<const std::int16_t>) {})
    , d(std::make_unique<State>(recording)) {}

SignalEngine::SignalEngine()
    : SignalEngine(nullptr) {}

SignalEngine::SignalEngine(Recording& recording)
    : SignalEngine(&recording) {}

SignalEngine::~SignalEngine() = default;

// One call of feedSamples. The loop works on copies of the live state and the settings held in
// locals, so that the per-pair path touches no memory an output could change; every output is
// fired between publish() and reload(), so that it sees the engine as it is and anything it
// changes is taken up when it returns. Every member function is small and inline, so the whole
// walk compiles to one loop.
class SignalEngine::LiveFeed {
public:
    LiveFeed(SignalEngine& engine, SampleBlock block)
        : m_engine(engine)
        , m_state(*engine.d)
        , m_block(block.data())
        , m_pairs(block.size())
        , m_heldLeft(m_state.recording.leftData())
        , m_heldRight(m_state.recording.rightData()) {
        reload();
    }

    void run() {
        while (m_next < m_pairs) {
            if (!takePair() || (m_live.sweepPosition == 0 && !startsSweep())) {
                // The sync wait and a kept single sweep hold back only the picture: a recording
                // keeps every pair, so that what is saved is the signal as it came, whole.
                if (records(m_mode))
                    recordPair();
                continue;
            }
            drawColumn();
            if (records(m_mode))
                recordPair();
            skipRestOfColumn();
        }
        keepHistory();
        publish();
    }

private:
    void publish() {
        m_state.live = m_live;
        m_state.recording.setProgress(m_recordCount, m_full);
    }
    void reload() {
        m_live = m_state.live;
        m_recordCount = m_state.recording.nextIndex();
        m_full = m_state.recording.isFull();
        m_mode = m_state.channelMode;
        m_syncSign = m_state.syncSign;
        m_syncLevel = m_state.syncLevel;
        m_yScale = m_state.yScale;
        m_trigger = m_state.trigger;
    }

    // Reads the next pair and, when the sweep is complete, starts a new one. False when a
    // complete single sweep is kept instead: the pair is not placed.
    bool takePair() {
        const StereoPair& pair = m_block[m_next];
        m_live.currentLeft = pair.left;
        m_live.currentRight = pair.right;
        ++m_next;
        ++m_live.processedCount;
        if (m_live.sweepPosition >= m_live.sweepLength || m_live.singleHeld) {
            if (m_trigger.mode == TriggerMode::Single && !m_live.singleArmed) {
                m_live.singleHeld = true;
                ++m_live.pairsAfterSingle;
                return false;
            }
            m_live.singleHeld = false;
            m_live.pairsAfterSingle = 0;
            publish();
            m_engine.onNewSweep();
            reload();
            m_live.sweepPosition = 0;
        }
        return true;
    }

    // Whether the pair at position 0 starts the sweep. While sync is on, a sweep starts only at a
    // crossing of the level: a sample at or beyond the level, in the sign's direction, arms the
    // start and is passed over; a sample on the other side starts the sweep once armed, and is
    // passed over otherwise. So every sweep of a periodic signal starts at the same phase, never
    // part-way past the level. Auto gives up waiting after a sweep's length of pairs.
    bool startsSweep() {
        if (m_syncSign != 0) {
            const std::int16_t sample =
                m_trigger.source == TriggerSource::Left ? m_live.currentLeft : m_live.currentRight;
            const bool waiting = std::int64_t{m_syncSign} * sample >= std::int64_t{m_syncSign} * m_syncLevel;
            const bool crossed = !waiting && m_live.syncArmed;
            m_live.syncArmed = waiting;
            if (!crossed) {
                if (m_trigger.mode != TriggerMode::Auto || m_live.waited < m_live.sweepLength) {
                    ++m_live.waited;
                    return false;
                }
                m_live.syncArmed = false;
            }
        }
        m_live.waited = 0;
        m_live.singleArmed = false;
        if (m_trigger.positionPercent > 0)
            placePairsBefore();
        return true;
    }

    // Moves the sweep's start to the trigger's position and places the pairs taken before the
    // one that starts it left of it, as many as are kept: the first pair of each column is drawn.
    void placePairsBefore() {
        const std::int64_t length = std::max(m_live.sweepLength, 0);
        const std::int64_t start =
            std::min<std::int64_t>(length * m_trigger.positionPercent / 100, PreTriggerCapacity);
        // The pair being taken is pair m_next - 1 of the block.
        const auto inBlock = static_cast<std::int64_t>(m_next - 1);
        const std::int64_t kept = inBlock + static_cast<std::int64_t>(m_state.historyCount);
        m_live.sweepPosition = static_cast<std::int32_t>(start - std::min(start, kept));
        const std::size_t capacity = m_state.history.size();
        while (m_live.sweepPosition < start) {
            const std::int64_t back = start - m_live.sweepPosition;
            const StereoPair& pair = back <= inBlock
                                         ? m_block[inBlock - back]
                                         : m_state.history[(m_state.historyEnd + capacity -
                                                            static_cast<std::size_t>(back - inBlock)) %
                                                           capacity];
            placePair(pair.left, pair.right);
            // The rest of the column was taken with this pair.
            m_live.sweepPosition = static_cast<std::int32_t>(std::min<std::int64_t>(m_live.run.end, start));
        }
    }

    // Keeps the block's last pairs for the next blocks' sweep starts, while they are kept at all.
    void keepHistory() {
        const std::size_t capacity = m_state.history.size();
        if (m_state.trigger.positionPercent == 0 || capacity == 0)
            return;
        const std::size_t kept = std::min(m_pairs, capacity);
        for (std::size_t i = m_pairs - kept; i < m_pairs; ++i) {
            m_state.history[m_state.historyEnd] = m_block[i];
            m_state.historyEnd = (m_state.historyEnd + 1) % capacity;
        }
        m_state.historyCount = std::min(m_state.historyCount + kept, capacity);
    }

    // Places the pair just taken on its column and draws it when it is the first of a new column.
    void drawColumn() { placePair(m_live.currentLeft, m_live.currentRight); }

    // Places a pair at the sweep's position and draws it when it is the first of a new column.
    void placePair(std::int16_t leftSample, std::int16_t rightSample) {
        if (m_live.sweepPosition < m_live.runStart || m_live.sweepPosition >= m_live.run.end) {
            m_live.runStart = m_live.sweepPosition;
            m_live.run = m_state.columns.runAt(m_live.sweepPosition);
        }
        const std::int32_t x = m_live.run.column;
        m_live.currentX = x;
        ++m_live.sweepPosition;

        const bool drawLeft = liveDrawsLeft(m_mode);
        const bool drawRight = liveDrawsRight(m_mode);
        if (x == m_live.lastDrawnX || !(drawLeft || drawRight))
            return;
        m_live.lastDrawnX = x;
        publish();
        if (drawRight)
            m_engine.onRightPoint(screenPoint(liveRow(rightSample, m_yScale), x));
        if (drawLeft)
            m_engine.onLeftPoint(screenPoint(liveRow(leftSample, m_yScale), x));
        reload();
    }

    // Holds the current pair, or reports once per block that the held arrays are full.
    void recordPair() {
        if (m_full) {
            if (!m_fullReported)
                reportFull();
            return;
        }
        m_heldLeft[m_recordCount] = m_live.currentLeft;
        m_heldRight[m_recordCount] = m_live.currentRight;
        if (m_recordCount + 1 >= HeldCapacity) {
            m_full = true;
            reportFull();
        } else {
            ++m_recordCount;
        }
    }

    void reportFull() {
        m_fullReported = true;
        publish();
        m_engine.onBufferFull();
        reload();
    }

    // The pairs that follow in the same column need no drawing (the column has just been drawn,
    // or this mode draws nothing), cannot end the sweep and are never held back by the sync
    // wait, which only acts at position 0. They are taken as one run. A run that records stops
    // short of the last held index, whose pair goes through recordPair.
    void skipRestOfColumn() {
        std::int64_t run = std::min<std::int64_t>(m_live.run.end, m_live.sweepLength) - m_live.sweepPosition;
        run = std::min<std::int64_t>(run, static_cast<std::int64_t>(m_pairs - m_next));
        const bool storing = records(m_mode) && !m_full;
        if (storing)
            run = std::min<std::int64_t>(run, HeldCapacity - 1 - m_recordCount);
        if (run <= 0)
            return;
        const StereoPair* first = m_block + m_next;
        if (storing)
            storeRun(first, run);
        const StereoPair& last = first[run - 1];
        m_live.currentLeft = last.left;
        m_live.currentRight = last.right;
        m_live.sweepPosition += static_cast<std::int32_t>(run);
        m_live.processedCount += static_cast<std::uint32_t>(run);
        m_next += static_cast<std::size_t>(run);
    }

    void storeRun(const StereoPair* first, std::int64_t run) {
        std::int16_t* left = m_heldLeft + m_recordCount;
        std::int16_t* right = m_heldRight + m_recordCount;
        for (std::int64_t k = 0; k < run; ++k) {
            left[k] = first[k].left;
            right[k] = first[k].right;
        }
        m_recordCount += static_cast<std::int32_t>(run);
    }

    SignalEngine& m_engine;
    State& m_state;
    const StereoPair* const m_block;
    const std::size_t m_pairs;
    std::int16_t* const m_heldLeft;
    std::int16_t* const m_heldRight;
    // The index of the next pair of the block to take.
    std::size_t m_next = 0;
    // Whether this block has already reported that the held arrays are full.
    bool m_fullReported = false;

    LiveCursor m_live;
    // The recording's next index and full state, written back with the rest at publish().
    std::int32_t m_recordCount = 0;
    bool m_full = false;
    std::uint8_t m_mode = 0;
    std::int16_t m_syncSign = 0;
    std::int32_t m_syncLevel = 0;
    double m_yScale = 0.0;
    TriggerOptions m_trigger;
};

void SignalEngine::feedSamples(SampleBlock block) {
    State& s = *d;
    if (s.live.sweepLength == 0)
        s.live.sweepLength = DefaultSweepLength;
    LiveFeed(*this, block).run();
}

void SignalEngine::setSweepLength(std::int32_t pairs) {
    d->live.sweepLength = pairs;
}

void SignalEngine::setScreenHeight(std::int32_t pixels) {
    d->yScale = static_cast<double>(pixels) / 65536.0;
}

void SignalEngine::setScreenWidth(std::int32_t pixels) {
    d->screenWidth = pixels;
    d->setXScale(d->liveXScale());
}

void SignalEngine::setSync(SyncSlope slope, std::int32_t level) {
    const std::int16_t sign = slope == SyncSlope::Falling ? 1 : slope == SyncSlope::Rising ? -1 : 0;
    // A start armed against another level or direction is no crossing of this one.
    if (sign != d->syncSign || level != d->syncLevel)
        d->live.syncArmed = false;
    d->syncSign = sign;
    d->syncLevel = level;
}

void SignalEngine::setTrigger(const TriggerOptions& options) {
    State& s = *d;
    TriggerOptions next = options;
    next.positionPercent = std::clamp(next.positionPercent, 0, TriggerOptions::MaximumPositionPercent);
    if (next.mode == TriggerMode::Single && s.trigger.mode != TriggerMode::Single)
        s.live.singleArmed = true;
    if (next.mode != s.trigger.mode)
        s.live.waited = 0;
    // A start armed on one channel is no crossing of the other.
    if (next.source != s.trigger.source)
        s.live.syncArmed = false;
    if (next.positionPercent > 0 && s.history.empty()) {
        s.history.assign(PreTriggerCapacity, StereoPair{});
        s.historyEnd = 0;
        s.historyCount = 0;
    } else if (next.positionPercent == 0 && !s.history.empty()) {
        // The pairs are kept only while they can be placed; after a return to the left edge, a
        // new history starts.
        s.history = {};
        s.historyEnd = 0;
        s.historyCount = 0;
    }
    s.trigger = next;
}

void SignalEngine::armTrigger() {
    State& s = *d;
    s.live.singleArmed = true;
    s.live.waited = 0;
    s.historyEnd = 0;
    s.historyCount = 0;
}

void SignalEngine::setChannelMode(ChannelMode mode) {
    State& s = *d;
    s.previousMode = s.channelMode;
    s.channelMode = modeBits(mode);
    if (records(s.channelMode) && !records(s.previousMode)) {
        s.recording.startAgain();
    } else if (!records(s.channelMode) && records(s.previousMode)) {
        onRecordingEnded();
    }
}

void SignalEngine::takeRecording(std::span<const std::int16_t> left, std::span<const std::int16_t> right) {
    State& s = *d;
    s.recording.replace(left, right);
    s.reviewStart = 0;
    s.reviewLength = 0;
    s.selectionPending = false;
    s.selectionSpan = 0;
}

void SignalEngine::reportRate() {
    const auto count = static_cast<std::int32_t>(d->live.processedCount);
    onRateCount(count);
    d->live.processedCount = 0;
}

void SignalEngine::selectSpan(std::int32_t spanPixels) {
    d->selectionPending = true;
    d->selectionSpan = spanPixels;
}

void SignalEngine::showReview(std::int32_t step) {
    State& s = *d;
    s.reviewStep = step;
    const std::int32_t gain = gainSource ? gainSource() : DefaultGain;
    const double gainFactor = static_cast<double>(101 - std::int64_t{gain}) / 10.0;

    s.moveReviewWindow();
    onReviewStarted();

    // An empty window is one sample at column 0; a zero scale keeps it there.
    s.setXScale(s.reviewLength > 0 ? static_cast<double>(s.screenWidth) / static_cast<double>(s.reviewLength)
                                   : 0.0);
    const std::uint8_t mode = s.channelMode;
    if (reviewDrawsLeft(mode) || reviewDrawsRight(mode))
        drawReview(gainFactor);
    else
        s.live.currentX = s.columns.columnAt(s.reviewLength);

    onReviewLength(s.reviewLength);
    s.setXScale(s.liveXScale());
}

void SignalEngine::drawReview(double gainFactor) {
    State& s = *d;
    const bool drawLeft = reviewDrawsLeft(s.channelMode);
    const bool drawRight = reviewDrawsRight(s.channelMode);
    const Extended top = static_cast<Extended>(32767 - std::int64_t{s.syncLevel});
    const Extended factor = static_cast<Extended>(gainFactor);
    const Extended yScale = static_cast<Extended>(s.yScale);
    const auto row = [&](std::int16_t sample) {
        return roundHalfEven((top - factor * static_cast<Extended>(sample)) * yScale);
    };
    // Only the first sample of each column can be drawn, so the walk jumps from column to
    // column: its cost follows the screen width, not the window length.
    const std::int64_t last = s.reviewLength;
    // The window closes on the index after its last pair, which lies past the recording when the
    // window reaches its end: that index takes its column, but its value was never recorded (0,
    // or what an earlier, longer recording left), so nothing is drawn for it.
    const std::span<const std::int16_t> heldLeft = s.recording.left();
    const std::span<const std::int16_t> heldRight = s.recording.right();
    const auto held = static_cast<std::int64_t>(heldLeft.size());
    std::int64_t i = 0;
    while (i <= last) {
        const ColumnMap::Run run = s.columns.runAt(i);
        const std::int32_t x = run.column;
        s.live.currentX = x;
        if (x != s.live.lastDrawnX) {
            const std::int64_t index = s.reviewStart + i;
            s.live.lastDrawnX = x;
            if (index < held) {
                const auto at = static_cast<std::size_t>(index);
                if (drawRight)
                    onRightPoint(screenPoint(row(heldRight[at]), x));
                if (drawLeft)
                    onLeftPoint(screenPoint(row(heldLeft[at]), x));
            }
        }
        i = run.end;
    }
}

void SignalEngine::exportRecording() {
    onChannelExported(Channel::Left, heldLeftSamples());
    onChannelExported(Channel::Right, heldRightSamples());
}

std::int32_t SignalEngine::sweepLength() const {
    return d->live.sweepLength;
}

std::int32_t SignalEngine::sweepPosition() const {
    return d->live.sweepPosition;
}

double SignalEngine::xScale() const {
    return d->columns.scale();
}

double SignalEngine::yScale() const {
    return d->yScale;
}

std::int32_t SignalEngine::screenWidth() const {
    return d->screenWidth;
}

std::int32_t SignalEngine::syncLevel() const {
    return d->syncLevel;
}

SyncSlope SignalEngine::syncSlope() const {
    return d->syncSign > 0 ? SyncSlope::Falling : d->syncSign < 0 ? SyncSlope::Rising : SyncSlope::Off;
}

ChannelMode SignalEngine::channelMode() const {
    const std::uint8_t bits = d->channelMode;
    return {liveDrawsLeft(bits), liveDrawsRight(bits), records(bits)};
}

const TriggerOptions& SignalEngine::trigger() const {
    return d->trigger;
}

bool SignalEngine::singleSweepHeld() const {
    return d->live.singleHeld;
}

std::int32_t SignalEngine::pairsAfterSingleSweep() const {
    return static_cast<std::int32_t>(d->live.pairsAfterSingle);
}

std::int32_t SignalEngine::currentX() const {
    return d->live.currentX;
}

std::int32_t SignalEngine::lastDrawnX() const {
    return d->live.lastDrawnX;
}

std::int32_t SignalEngine::recordCount() const {
    return d->recording.nextIndex();
}

std::int32_t SignalEngine::processedCount() const {
    return static_cast<std::int32_t>(d->live.processedCount);
}

std::int32_t SignalEngine::reviewStart() const {
    return d->reviewStart;
}

std::int32_t SignalEngine::reviewLength() const {
    return d->reviewLength;
}

std::int32_t SignalEngine::reviewStep() const {
    return d->reviewStep;
}

std::int32_t SignalEngine::selectionSpan() const {
    return d->selectionSpan;
}

bool SignalEngine::selectionPending() const {
    return d->selectionPending;
}

std::int16_t SignalEngine::heldLeft(std::int32_t index) const {
    return d->recording.leftAt(index);
}

std::int16_t SignalEngine::heldRight(std::int32_t index) const {
    return d->recording.rightAt(index);
}

std::int32_t SignalEngine::heldCount() const {
    return d->recording.pairCount();
}

std::span<const std::int16_t> SignalEngine::heldLeftSamples() const {
    return d->recording.left();
}

std::span<const std::int16_t> SignalEngine::heldRightSamples() const {
    return d->recording.right();
}

bool SignalEngine::recordingFull() const {
    return d->recording.isFull();
}

Recording& SignalEngine::recording() {
    return d->recording;
}

const Recording& SignalEngine::recording() const {
    return d->recording;
}

} // namespace scope
