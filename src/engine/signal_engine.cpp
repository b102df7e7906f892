#include "engine/signal_engine.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>

#include "core/rounding.h"
#include "engine/column_map.h"

namespace scope {

namespace {

// A sweep length of 0 stands for this many pairs, and so does the smallest sweep the user sets.
constexpr std::int32_t DefaultSweepLength = 444;
// The smallest review windows: after a step, and after a mouse selection.
constexpr std::int32_t MinimumStepWindow = 444;
constexpr std::int32_t MinimumSelectionWindow = 430;
constexpr std::int32_t BytesPerPair = 4;
// The gain bar position assumed when no gain source is joined.
constexpr std::int32_t DefaultGain = 10;

bool liveDrawsLeft(std::uint8_t mode) {
    return mode < 8 && (mode & 1u) != 0;
}

bool liveDrawsRight(std::uint8_t mode) {
    return mode < 8 && (mode & 2u) != 0;
}

bool records(std::uint8_t mode) {
    return mode >= 4 && mode <= 7;
}

// A review draws only in the display modes; a recording mode shows nothing.
bool reviewDrawsLeft(std::uint8_t mode) {
    return mode < 4 && (mode & 1u) != 0;
}

bool reviewDrawsRight(std::uint8_t mode) {
    return mode < 4 && (mode & 2u) != 0;
}

std::int16_t readSample(const std::uint8_t* bytes) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
}

// y × 65536 + x in 64 bits. A review with an extreme gain can push y beyond 47 bits; the sum then
// wraps around as two's complement arithmetic does instead of overflowing.
double packedPoint(std::int64_t y, std::int32_t x) {
    const std::uint64_t packed =
        static_cast<std::uint64_t>(y) * 65536u + static_cast<std::uint64_t>(static_cast<std::int64_t>(x));
    return static_cast<double>(static_cast<std::int64_t>(packed));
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
    std::int32_t recordCount = 0;
    bool full = false;
    // The run of sweep positions [runStart, run.end) that land on run.column under the current
    // xScale; empty when xScale has changed since it was found.
    std::int64_t runStart = 0;
    ColumnMap::Run run;
};

// Frees a held array.
struct HeldArrayDeleter {
    void operator()(std::int16_t* values) const { std::free(values); }
};
using HeldArray = std::unique_ptr<std::int16_t[], HeldArrayDeleter>;

// A held array of zeros. calloc takes the zeros from fresh pages of the system, so an engine
// costs no time to create and commits memory only as far as it records.
HeldArray makeHeldArray() {
    auto* values = static_cast<std::int16_t*>(
        std::calloc(static_cast<std::size_t>(SignalEngine::HeldCapacity) + 1, sizeof(std::int16_t)));
    if (values == nullptr)
        throw std::bad_alloc();
    return HeldArray(values);
}

struct SignalEngine::State {
    // The held arrays, allocated once with the engine; recording never allocates.
    HeldArray heldLeft = makeHeldArray();
    HeldArray heldRight = makeHeldArray();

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

SignalEngine::SignalEngine()
    : d(std::make_unique<State>()) {}

SignalEngine::~SignalEngine() = default;

void SignalEngine::feedSamples(const DataValue& block) {
    State& s = *d;
    if (s.live.sweepLength == 0)
        s.live.sweepLength = DefaultSweepLength;
    ByteStream* stream = block.stream();
    if (stream == nullptr)
        return;

    const std::size_t pairs = stream->remaining() / BytesPerPair;
    const std::uint8_t* const bytes = stream->current();
    std::int16_t* const heldLeft = s.heldLeft.get();
    std::int16_t* const heldRight = s.heldRight.get();
    bool fullReported = false;

    LiveCursor live = s.live;
    std::uint8_t mode = s.channelMode;
    std::int16_t syncSign = s.syncSign;
    std::int32_t syncLevel = s.syncLevel;
    double yScale = s.yScale;
    // Outputs see the engine as it is when they fire, and anything they change is taken up
    // when they return.
    const auto publish = [&] { s.live = live; };
    const auto reload = [&] {
        live = s.live;
        mode = s.channelMode;
        syncSign = s.syncSign;
        syncLevel = s.syncLevel;
        yScale = s.yScale;
    };

    std::size_t i = 0;
    while (i < pairs) {
        const std::uint8_t* pair = bytes + i * BytesPerPair;
        live.currentLeft = readSample(pair);
        live.currentRight = readSample(pair + 2);
        ++i;
        ++live.processedCount;

        if (live.sweepPosition >= live.sweepLength) {
            publish();
            onNewSweep(0);
            reload();
            live.sweepPosition = 0;
        }
        if (syncSign != 0 && live.sweepPosition == 0 &&
            std::int32_t{syncSign} * live.currentLeft >= std::int64_t{syncSign} * syncLevel)
            continue;

        if (live.sweepPosition < live.runStart || live.sweepPosition >= live.run.end) {
            live.runStart = live.sweepPosition;
            live.run = s.columns.runAt(live.sweepPosition);
        }
        const std::int32_t x = live.run.column;
        live.currentX = x;
        ++live.sweepPosition;

        const bool drawLeft = liveDrawsLeft(mode);
        const bool drawRight = liveDrawsRight(mode);
        if (x != live.lastDrawnX && (drawLeft || drawRight)) {
            const std::int16_t leftSample = live.currentLeft;
            live.lastDrawnX = x;
            publish();
            if (drawRight)
                onRightPoint(packedPoint(liveRow(live.currentRight, yScale), x));
            if (drawLeft)
                onLeftPoint(packedPoint(liveRow(leftSample, yScale), x));
            reload();
        }

        const bool recording = records(mode);
        if (recording) {
            if (!live.full) {
                heldLeft[live.recordCount] = live.currentLeft;
                heldRight[live.recordCount] = live.currentRight;
                if (live.recordCount + 1 >= HeldCapacity) {
                    live.full = true;
                    fullReported = true;
                    publish();
                    onStatus(EngineStatus::code(EngineStatus::BufferFull));
                    reload();
                } else {
                    ++live.recordCount;
                }
            } else if (!fullReported) {
                fullReported = true;
                publish();
                onStatus(EngineStatus::code(EngineStatus::BufferFull));
                reload();
            }
        }

        // The pairs that follow in the same column need no drawing (the column has just been
        // drawn, or this mode draws nothing), cannot end the sweep and are never held back by
        // the sync wait, which only acts at position 0. They are taken as one run. A run that
        // records stops short of the last held index, whose pair goes the way above.
        std::int64_t run = std::min<std::int64_t>(live.run.end, live.sweepLength) - live.sweepPosition;
        run = std::min<std::int64_t>(run, static_cast<std::int64_t>(pairs - i));
        const bool storing = records(mode) && !live.full;
        if (storing)
            run = std::min<std::int64_t>(run, HeldCapacity - 1 - live.recordCount);
        if (run <= 0)
            continue;
        const std::uint8_t* first = bytes + i * BytesPerPair;
        if (storing) {
            std::int16_t* left = heldLeft + live.recordCount;
            std::int16_t* right = heldRight + live.recordCount;
            for (std::int64_t k = 0; k < run; ++k) {
                left[k] = readSample(first + k * BytesPerPair);
                right[k] = readSample(first + k * BytesPerPair + 2);
            }
            live.recordCount += static_cast<std::int32_t>(run);
        }
        const std::uint8_t* last = first + (run - 1) * BytesPerPair;
        live.currentLeft = readSample(last);
        live.currentRight = readSample(last + 2);
        live.sweepPosition += static_cast<std::int32_t>(run);
        live.processedCount += static_cast<std::uint32_t>(run);
        i += static_cast<std::size_t>(run);
    }
    publish();
    stream->skip(pairs * BytesPerPair);
}

void SignalEngine::setSweepLength(const DataValue& pairs) {
    d->live.sweepLength = pairs.toInt();
}

void SignalEngine::setScreenHeight(const DataValue& pixels) {
    d->yScale = static_cast<double>(pixels.toInt()) / 65536.0;
}

void SignalEngine::setScreenWidth(const DataValue& pixels) {
    d->screenWidth = pixels.toInt();
    d->setXScale(d->liveXScale());
}

void SignalEngine::setSync(const DataValue& syncWord) {
    const std::int32_t word = syncWord.toInt();
    if (word < -50000) {
        d->syncSign = -1;
        d->syncLevel = word + 100000;
    } else if (word > 50000) {
        d->syncSign = 1;
        d->syncLevel = word - 100000;
    } else {
        d->syncSign = 0;
        d->syncLevel = word;
    }
}

void SignalEngine::setChannelMode(const DataValue& channelMode) {
    State& s = *d;
    s.previousMode = s.channelMode;
    s.channelMode = static_cast<std::uint8_t>(static_cast<std::uint32_t>(channelMode.toInt()) & 0xFFu);
    if (s.channelMode > 3 && s.previousMode < 4) {
        s.live.recordCount = 0;
        s.live.full = false;
    } else if (s.channelMode < 4 && s.previousMode > 3) {
        onStatus(EngineStatus::code(EngineStatus::RecordingLeftOrReview));
    }
}

void SignalEngine::reportRate(const DataValue&) {
    const auto count = static_cast<std::int32_t>(d->live.processedCount);
    onStatus(EngineStatus::count(count));
    d->live.processedCount = 0;
}

void SignalEngine::selectSpan(const DataValue& spanPixels) {
    d->selectionPending = true;
    d->selectionSpan = spanPixels.toInt();
}

void SignalEngine::showReview(const DataValue& step) {
    State& s = *d;
    s.reviewStep = step.toInt();
    const std::int32_t gain = gainSource ? gainSource().toInt() : DefaultGain;
    const double gainFactor = static_cast<double>(101 - std::int64_t{gain}) / 10.0;

    // The window arithmetic runs in 64 bits: an offset may be far larger than any held index
    // before the clamps bring it back.
    const std::int64_t recordCount = s.live.recordCount;
    std::int64_t start = s.reviewStart;
    std::int64_t length = s.reviewLength;
    const bool moves = s.reviewStep != 0 || s.selectionSpan != 0;
    if (moves && length != 0 && !s.selectionPending) {
        start -= s.reviewOffset(s.reviewStep);
        if (start < 0)
            start = 0;
        if (length < MinimumStepWindow)
            length = MinimumStepWindow;
        if (recordCount - length < start)
            start = recordCount - length;
    } else if (moves && length != 0) {
        start += s.reviewOffset(s.reviewStep);
        if (start < 0)
            start = 0;
        length = s.reviewOffset(s.selectionSpan);
        if (length < MinimumSelectionWindow)
            length = MinimumSelectionWindow;
        if (recordCount - length < start)
            start = recordCount - length;
        s.selectionPending = false;
    } else {
        start = 0;
        length = recordCount;
    }
    // A recording shorter than the smallest window cannot hold it; the window becomes the
    // whole recording, so that no sample is read from outside what was recorded.
    if (start < 0) {
        start = 0;
        length = recordCount;
    }
    s.reviewStart = static_cast<std::int32_t>(start);
    s.reviewLength = static_cast<std::int32_t>(length);

    onStatus(EngineStatus::code(EngineStatus::RecordingLeftOrReview));

    // An empty window is one sample at column 0; a zero scale keeps it there.
    s.setXScale(s.reviewLength > 0 ? static_cast<double>(s.screenWidth) / static_cast<double>(s.reviewLength)
                                   : 0.0);
    const std::uint8_t mode = s.channelMode;
    const bool drawLeft = reviewDrawsLeft(mode);
    const bool drawRight = reviewDrawsRight(mode);
    const std::int64_t last = s.reviewLength;
    if (drawLeft || drawRight) {
        const Extended top = static_cast<Extended>(32767 - std::int64_t{s.syncLevel});
        const Extended factor = static_cast<Extended>(gainFactor);
        const Extended yScale = static_cast<Extended>(s.yScale);
        const auto row = [&](std::int16_t sample) {
            return roundHalfEven((top - factor * static_cast<Extended>(sample)) * yScale);
        };
        // Only the first sample of each column can be drawn, so the walk jumps from column to
        // column: its cost follows the screen width, not the window length.
        std::int64_t i = 0;
        while (i <= last) {
            const ColumnMap::Run run = s.columns.runAt(i);
            const std::int32_t x = run.column;
            s.live.currentX = x;
            if (x != s.live.lastDrawnX) {
                const std::int64_t index = s.reviewStart + i;
                s.live.lastDrawnX = x;
                if (drawRight)
                    onRightPoint(packedPoint(row(s.heldRight[static_cast<std::size_t>(index)]), x));
                if (drawLeft)
                    onLeftPoint(packedPoint(row(s.heldLeft[static_cast<std::size_t>(index)]), x));
            }
            i = run.end;
        }
    } else {
        s.live.currentX = s.columns.columnAt(last);
    }

    onStatus(EngineStatus::count(s.reviewLength));
    s.setXScale(s.liveXScale());
}

void SignalEngine::exportRecording(const DataValue&) {
    const std::int32_t count = heldCount();
    const std::int16_t* left = d->heldLeft.get();
    const std::int16_t* right = d->heldRight.get();
    for (std::int32_t i = 0; i < count; ++i)
        onExportValue(left[i]);
    onStatus(EngineStatus::code(EngineStatus::LeftExported));
    onStatus(EngineStatus::code(EngineStatus::ChannelExported));
    for (std::int32_t i = 0; i < count; ++i)
        onExportValue(right[i]);
    onStatus(EngineStatus::code(EngineStatus::RightExported));
    onStatus(EngineStatus::code(EngineStatus::ChannelExported));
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

std::int32_t SignalEngine::syncSign() const {
    return d->syncSign;
}

std::uint8_t SignalEngine::channelMode() const {
    return d->channelMode;
}

std::int32_t SignalEngine::currentX() const {
    return d->live.currentX;
}

std::int32_t SignalEngine::lastDrawnX() const {
    return d->live.lastDrawnX;
}

std::int32_t SignalEngine::recordCount() const {
    return d->live.recordCount;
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
    return index >= 0 && index <= HeldCapacity ? d->heldLeft[static_cast<std::size_t>(index)] : 0;
}

std::int16_t SignalEngine::heldRight(std::int32_t index) const {
    return index >= 0 && index <= HeldCapacity ? d->heldRight[static_cast<std::size_t>(index)] : 0;
}

std::int32_t SignalEngine::heldCount() const {
    return d->live.full ? HeldCapacity : d->live.recordCount;
}

bool SignalEngine::recordingFull() const {
    return d->live.full;
}

} // namespace scope
