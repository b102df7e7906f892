#include "capture/capture_recorder.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "capture/capture_control_thread.h"
#include "capture/capture_ring.h"
#include "capture/capture_wakeup.h"

namespace scope {

namespace {

// Ten seconds at the highest rate a sound card offers, rounded up to a power of two, so that a
// stalled GUI thread (a message box, a slow drawing) costs no pair for at least that long.
constexpr std::size_t RingPairs = std::size_t{1} << 21;
static_assert(RingPairs >= std::size_t{10} * 192000);

// The largest block handed on in one delivery, in pairs. Larger backlogs go out as several
// blocks, so that the copy buffer stays small and a stop between blocks takes effect quickly.
constexpr std::size_t MaxBlockPairs = 16384;

// At most this many gaps are passed in one drain, so that a stream that loses pairs at every
// block cannot keep the GUI thread in one drain.
constexpr int MaxGapsPerDrain = 64;

// How often the GUI thread looks into the ring when the system gives no eventfd to wait on, in
// milliseconds.
constexpr int PollIntervalMs = 5;

// The least time between two drains woken by the audio thread, in milliseconds, so that a library
// that hands over small blocks does not make the window wake and redraw for each: about 30 drains
// a second keep the traces smooth and cost a third of the wakeups and drawing overhead of 100.
constexpr int MinDrainSpacingMs = 33;

} // namespace

// Carries the control thread's results to the GUI thread: the control thread queues a result and
// writes an eventfd; a QSocketNotifier on the GUI thread takes the results and runs them there.
// Plain std::mutex and eventfd, with no Qt object crossing threads, so ThreadSanitizer sees every
// hand-over. Results that arrive after the recorder is gone are dropped with the mailbox.
class CaptureRecorder::ResultMailbox {
public:
    using Result = std::function<void(CaptureRecorder&)>;

    int fd() const { return m_wakeup.fd(); }

    // Any thread.
    void post(Result result) {
        {
            std::lock_guard lock(m_mutex);
            m_results.push_back(std::move(result));
        }
        m_wakeup.signal();
    }
    // GUI thread: the results queued so far, in order.
    std::deque<Result> take() {
        m_wakeup.acknowledge();
        std::lock_guard lock(m_mutex);
        return std::exchange(m_results, {});
    }

private:
    CaptureWakeup m_wakeup;
    std::mutex m_mutex;
    std::deque<Result> m_results;
};

struct CaptureRecorder::Private {
    Private(std::shared_ptr<SoundLibrary> lib, QObject* owner)
        : library(std::move(lib))
        , mailbox(std::make_shared<ResultMailbox>())
        , pollTimer(owner)
        , resultPollTimer(owner)
        , stopWatch(owner)
        , drainDelay(owner)
        , signalWatch(owner) {}

    // Shared with every task on the control thread, which may outlive the recorder.
    std::shared_ptr<SoundLibrary> library;
    std::shared_ptr<ResultMailbox> mailbox;
    std::unique_ptr<QSocketNotifier> mailboxNotifier;
    // The ring of the current or last capture. A capture that is being stopped keeps its own
    // reference until the library has stopped, so a ring is reused only when nothing feeds it.
    std::shared_ptr<CaptureRing> ring;
    std::unique_ptr<QSocketNotifier> notifier;
    // Without eventfds (never on Linux) the GUI thread looks into the ring and the mailbox on
    // these timers instead.
    QTimer pollTimer;
    QTimer resultPollTimer;
    QTimer stopWatch;
    // Rests the wakeup until MinDrainSpacingMs have passed since the last drain.
    QTimer drainDelay;
    // Since the last drain woken by the audio thread; invalid before the first.
    QElapsedTimer sinceDrain;
    // Whether the wakeup rests after each drain: while blocks come faster than the spacing.
    // Blocks that come slower wake the recorder as they come, with no rest to end in between.
    bool restAfterDrain = true;
    // Fires NoSignalTimeoutMs after a start went through, to see whether anything came.
    QTimer signalWatch;
    bool running = false;
    // Counts the captures, so that a drain or a late result notices that its capture is over.
    std::uint64_t captureNumber = 0;
    // Counts the stops posted; only the latest one is watched.
    std::uint64_t stopNumber = 0;
    // Set while deliverPending runs, so that a nested event loop cannot start a second drain.
    bool draining = false;
    std::unique_ptr<std::vector<StereoPair>> block;
    // A block buffer released while it was being delivered; freed once the delivery returns.
    std::unique_ptr<std::vector<StereoPair>> retiredBlock;
    // Declared last, so that it is gone (its queue run, or a hung thread left behind) before the
    // rest of the recorder is.
    CaptureControlThread control;
};

CaptureRecorder::CaptureRecorder(SoundLibrary& library, QObject* parent)
    : CaptureRecorder(borrowLibrary(library), parent) {}

CaptureRecorder::CaptureRecorder(std::shared_ptr<SoundLibrary> library, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(std::move(library), this)) {
    d->pollTimer.setInterval(PollIntervalMs);
    connect(&d->pollTimer, &QTimer::timeout, this, &CaptureRecorder::deliverPending);
    d->stopWatch.setSingleShot(true);
    d->stopWatch.setTimerType(Qt::PreciseTimer);
    d->drainDelay.setSingleShot(true);
    connect(&d->drainDelay, &QTimer::timeout, this, [this] {
        if (!d->notifier)
            return;
        // Nothing came during the rest: blocks come slower than the spacing, and the next one
        // wakes the recorder when it comes.
        d->restAfterDrain = d->ring->availablePairs() > 0 || d->ring->hasEnded();
        d->notifier->setEnabled(true);
    });
    d->stopWatch.setInterval(StopTimeoutMs);
    d->signalWatch.setSingleShot(true);
    d->signalWatch.setInterval(NoSignalTimeoutMs);
    // Any capture but the running one has stopped the watch already.
    connect(&d->signalWatch, &QTimer::timeout, this, &CaptureRecorder::checkSignal);
    connect(&d->stopWatch, &QTimer::timeout, this, [this] { emit stopAbandoned(); });
    if (d->mailbox->fd() >= 0) {
        d->mailboxNotifier = std::make_unique<QSocketNotifier>(d->mailbox->fd(), QSocketNotifier::Read);
        connect(d->mailboxNotifier.get(), &QSocketNotifier::activated, this, &CaptureRecorder::takeResults);
    } else {
        d->resultPollTimer.setInterval(PollIntervalMs);
        connect(&d->resultPollTimer, &QTimer::timeout, this, &CaptureRecorder::takeResults);
        d->resultPollTimer.start();
    }
}

void CaptureRecorder::onWake() {
    // Drains are at least MinDrainSpacingMs apart: a wake sooner rests the notifier for the rest
    // of the spacing. The eventfd stays readable meanwhile, so the notifier fires at once when it
    // is enabled again.
    const qint64 since = d->sinceDrain.isValid() ? d->sinceDrain.elapsed() : MinDrainSpacingMs;
    if (since < MinDrainSpacingMs) {
        d->restAfterDrain = true;
        restWakeup(static_cast<int>(MinDrainSpacingMs - since));
        return;
    }
    d->ring->acknowledgeWake();
    deliverPending();
    d->sinceDrain.start();
    if (d->restAfterDrain)
        restWakeup(MinDrainSpacingMs);
}

void CaptureRecorder::restWakeup(int milliseconds) {
    if (!d->notifier)
        return;
    d->notifier->setEnabled(false);
    d->drainDelay.start(milliseconds);
}

void CaptureRecorder::takeResults() {
    for (const ResultMailbox::Result& result : d->mailbox->take())
        result(*this);
}

CaptureRecorder::~CaptureRecorder() {
    stop();
}

void CaptureRecorder::open() {
    d->control.post([library = d->library, mailbox = d->mailbox] {
        const bool opened = library->open();
        const int code = opened ? 0 : library->lastErrorCode();
        std::vector<std::string> names = library->inputs();
        mailbox->post([=](CaptureRecorder& recorder) { recorder.openFinished(opened, code, names); });
    });
}

void CaptureRecorder::openFinished(bool opened, int code, const std::vector<std::string>& names) {
    if (!opened)
        emit openFailed(code);
    emit inputsListed(names);
}

void CaptureRecorder::start(std::int32_t rate, int input) {
    // A second start while a capture runs would leave the first stream feeding a ring; it is
    // stopped first.
    if (d->running)
        stop();
    if (d->draining && d->block)
        d->retiredBlock = std::move(d->block);
    d->block = std::make_unique<std::vector<StereoPair>>();
    const int pairsPerSecond = rate;
    if (!d->ring || d->ring.use_count() > 1)
        d->ring = std::make_shared<CaptureRing>(RingPairs);
    d->ring->reset(pairsPerSecond);
    const std::uint64_t capture = ++d->captureNumber;
    d->running = true;
    d->sinceDrain.invalidate();
    d->restAfterDrain = true;
    if (d->ring->wakeFd() >= 0) {
        d->notifier = std::make_unique<QSocketNotifier>(d->ring->wakeFd(), QSocketNotifier::Read);
        connect(d->notifier.get(), &QSocketNotifier::activated, this, &CaptureRecorder::onWake);
    } else {
        d->pollTimer.start();
    }
    d->control.post(
        [library = d->library, ring = d->ring, mailbox = d->mailbox, pairsPerSecond, input, capture] {
            library->selectInput(input);
            const bool started = library->start(pairsPerSecond, *ring);
            const int code = started ? 0 : library->lastErrorCode();
            mailbox->post([=](CaptureRecorder& recorder) { recorder.startFinished(capture, started, code); });
        });
}

void CaptureRecorder::startFinished(std::uint64_t capture, bool started, int code) {
    if (capture != d->captureNumber || !d->running)
        return;
    if (started) {
        d->signalWatch.start();
        emit this->started();
        return;
    }
    releaseCapture();
    emit startFailed(code);
}

void CaptureRecorder::checkSignal() {
    if (!d->running || d->ring->hasReceived())
        return;
    // A stream that never delivers must not stay on the server once the program has given up
    // on it, so the library is told to stop as after "Стоп".
    releaseCapture();
    postStop();
    emit noSignal();
}

void CaptureRecorder::stop() {
    if (!d->running)
        return;
    releaseCapture();
    postStop();
}

void CaptureRecorder::releaseCapture() {
    d->running = false;
    ++d->captureNumber;
    d->notifier.reset();
    d->pollTimer.stop();
    d->drainDelay.stop();
    d->signalWatch.stop();
    if (d->draining)
        d->retiredBlock = std::move(d->block);
    else
        d->block.reset();
}

void CaptureRecorder::postStop() {
    // The task holds the ring until the library has stopped, so that no later capture reuses a
    // ring that a stream may still be writing to.
    const std::uint64_t stopNumber = ++d->stopNumber;
    d->control.post([library = d->library, ring = d->ring, mailbox = d->mailbox, stopNumber] {
        library->stop();
        mailbox->post([=](CaptureRecorder& recorder) { recorder.stopFinished(stopNumber); });
    });
    d->stopWatch.start();
}

void CaptureRecorder::stopFinished(std::uint64_t stopNumber) {
    if (stopNumber != d->stopNumber)
        return;
    d->stopWatch.stop();
    emit stopped();
}

bool CaptureRecorder::isRunning() const {
    return d->running;
}

bool CaptureRecorder::isLibraryIdle() const {
    return d->control.isIdle();
}

void CaptureRecorder::deliverPending() {
    if (d->draining || !d->running || !d->block)
        return;
    d->draining = true;
    // A local reference: a start made from inside a delivery may replace the recorder's ring.
    const std::shared_ptr<CaptureRing> ring = d->ring;
    const std::uint64_t capture = d->captureNumber;
    const auto current = [this, capture] { return d->running && d->captureNumber == capture; };
    // The end is read before the pairs are counted: every block that came before it is counted.
    const bool ended = ring->hasEnded();
    // Only what is in the ring now goes out, so that a slow receiver cannot keep this loop busy
    // forever while the audio thread keeps filling the ring.
    std::size_t budget = ring->availablePairs();
    for (int gaps = 0; current() && gaps < MaxGapsPerDrain; ++gaps) {
        deliverUntilGap(*ring, capture, budget);
        const PairLoss lost = current() ? ring->takeGap() : PairLoss{};
        if (lost.pairs == 0)
            break;
        emit pairsLost(lost);
    }
    if (ended && current())
        finishEndedStream();
    d->draining = false;
    d->retiredBlock.reset();
    // What a nested drain left behind, or what came during this one, gets a wake of its own.
    if (current() && (ring->availablePairs() > 0 || ring->hasEnded()))
        ring->wakeAgain();
}

void CaptureRecorder::deliverUntilGap(CaptureRing& ring, std::uint64_t capture, std::size_t& budget) {
    while (budget > 0 && d->running && d->captureNumber == capture) {
        const std::size_t wanted = std::min({ring.pairsBeforeGap(), budget, MaxBlockPairs});
        if (wanted == 0)
            return;
        // The ring is read straight into the block buffer: one copy from the pairs the audio
        // thread decoded to what the engine reads.
        std::vector<StereoPair>& block = *d->block;
        block.resize(wanted);
        const std::size_t pairs = ring.readPairs(block.data(), wanted);
        budget -= pairs;
        emit blockReady(SampleBlock(block.data(), pairs));
    }
}

void CaptureRecorder::finishEndedStream() {
    const int code = d->ring->endCode();
    releaseCapture();
    // The library is still told to stop, so that it releases the stream.
    postStop();
    emit streamEnded(code);
}

} // namespace scope
