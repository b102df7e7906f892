#include "capture/capture_recorder.h"

#include <QTimer>

#include "capture/capture_ring.h"
#include "core/byte_stream.h"

namespace scope {

namespace {

// Ten seconds at the highest rate a sound card offers, rounded up to a power of two so that a
// stalled GUI thread (a message box, a slow drawing) costs no pair for at least that long.
constexpr std::size_t RingPairs = std::size_t{1} << 21;
static_assert(RingPairs >= 10 * 192000);

// The largest block handed on in one delivery, in pairs. Larger backlogs go out as several
// blocks, so that the copy buffer stays small and a stop between blocks takes effect quickly.
constexpr std::size_t MaxBlockPairs = 16384;

// How often the GUI thread looks into the ring while capture runs, in milliseconds: short enough
// that the traces follow the sound smoothly, long enough that a drain finds a useful amount.
constexpr int DrainIntervalMs = 5;

} // namespace

struct CaptureRecorder::Private {
    Private(SoundLibrary& lib, QObject* owner)
        : library(lib)
        , ring(RingPairs)
        , drainTimer(owner) {}

    SoundLibrary& library;
    CaptureRing ring;
    QTimer drainTimer;
    bool running = false;
    // Counts the starts, so that a drain notices a restart made from inside a delivery.
    std::uint64_t captureNumber = 0;
    // Set while deliverPending runs, so that a nested event loop cannot start a second drain.
    bool draining = false;
    std::unique_ptr<ByteStream> block;
    // A block buffer released while it was being delivered; freed once the delivery returns.
    std::unique_ptr<ByteStream> retiredBlock;
};

CaptureRecorder::CaptureRecorder(SoundLibrary& library, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(library, this)) {
    d->drainTimer.setInterval(DrainIntervalMs);
    connect(&d->drainTimer, &QTimer::timeout, this, &CaptureRecorder::deliverPending);
}

CaptureRecorder::~CaptureRecorder() {
    stop();
}

void CaptureRecorder::recordInit() {
    if (d->library.open())
        return;
    if (d->library.lastErrorCode() != 0)
        errorOutput(d->library.lastErrorCode());
}

void CaptureRecorder::start(const DataValue& rate) {
    // A second start while a capture runs would leave the first channel feeding the same ring;
    // it is stopped first so that the ring has one producer only.
    if (d->running)
        stop();
    if (d->draining && d->block)
        d->retiredBlock = std::move(d->block);
    d->block = std::make_unique<ByteStream>();
    d->ring.reset();
    ++d->captureNumber;
    if (d->library.start(rate.toInt(), d->ring)) {
        d->running = true;
        d->drainTimer.start();
    } else if (d->library.lastErrorCode() != 0) {
        errorOutput(d->library.lastErrorCode());
    }
}

void CaptureRecorder::stop() {
    if (!d->library.isCapturing())
        return;
    d->library.stop();
    d->running = false;
    d->drainTimer.stop();
    if (d->draining)
        d->retiredBlock = std::move(d->block);
    else
        d->block.reset();
}

bool CaptureRecorder::isRunning() const {
    return d->running;
}

void CaptureRecorder::deliverPending() {
    if (d->draining || !d->running || !d->block)
        return;
    d->draining = true;
    const std::int64_t lost = d->ring.takeLostPairs();
    if (lost > 0)
        lostPairsOutput(lost);
    // Only what is in the ring now goes out, so that a slow receiver cannot keep this loop busy
    // forever while the audio thread keeps filling the ring.
    const std::uint64_t capture = d->captureNumber;
    std::size_t pending = d->ring.availablePairs();
    while (pending > 0 && d->running && d->captureNumber == capture) {
        // The ring is read straight into the block buffer: one copy from the audio thread's
        // bytes to what the engine reads.
        ByteStream& block = *d->block;
        block.clear();
        block.resize(std::min(pending, MaxBlockPairs) * CaptureRing::PairBytes);
        const std::size_t pairs = d->ring.readPairs(block.data(), block.size() / CaptureRing::PairBytes);
        block.resize(pairs * CaptureRing::PairBytes);
        if (pairs == 0)
            break;
        pending -= pairs;
        block.setPosition(0);
        blockOutput(DataValue(block));
    }
    d->draining = false;
    d->retiredBlock.reset();
}

} // namespace scope
