#include "capture/playback_player.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "capture/capture_control_thread.h"
#include "capture/capture_wakeup.h"
#include "capture/playback_ring.h"

namespace scope {

namespace {

// One second at the highest rate a sound card offers, rounded up to a power of two: far more
// than the producer keeps ahead, so that a library that asks for a large block at once still
// finds it.
constexpr std::size_t RingPairs = std::size_t{1} << 18;
static_assert(RingPairs >= 192000);

// How often the GUI thread looks at the ring when the system gives no eventfd, and in any case
// while a playback finishes, in milliseconds.
constexpr int PollIntervalMs = 10;

} // namespace

// Carries the control thread's results to the GUI thread, as the capture recorder's does.
class PlaybackPlayer::ResultMailbox {
public:
    using Result = std::function<void(PlaybackPlayer&)>;

    int fd() const { return m_wakeup.fd(); }

    // Any thread.
    void post(Result result) {
        {
            std::lock_guard lock(m_mutex);
            m_results.push_back(std::move(result));
        }
        m_wakeup.signal();
    }
    // GUI thread.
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

struct PlaybackPlayer::Private {
    Private(std::shared_ptr<SoundLibrary> lib, QObject* owner)
        : library(std::move(lib))
        , mailbox(std::make_shared<ResultMailbox>())
        , pollTimer(owner)
        , resultPollTimer(owner)
        , stopWatch(owner) {}

    // Shared with every task on the control thread, which may outlive the player.
    std::shared_ptr<SoundLibrary> library;
    std::shared_ptr<ResultMailbox> mailbox;
    std::unique_ptr<QSocketNotifier> mailboxNotifier;
    // The ring of the current or last playback; a stop in progress keeps its own reference.
    std::shared_ptr<PlaybackRing> ring;
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer pollTimer;
    QTimer resultPollTimer;
    QTimer stopWatch;
    Producer producer;
    // The producer's pairs, computed here before they go into the ring.
    std::vector<std::int16_t> block;
    std::int32_t rate = 0;
    std::size_t aheadPairs = 0;
    bool running = false;
    // The producer gave its last pairs; the ring is finishing.
    bool producerDone = false;
    bool refilling = false;
    std::uint64_t playbackNumber = 0;
    std::uint64_t stopNumber = 0;
    // The counts already reported.
    std::int64_t reportedUnderrunPairs = 0;
    std::int64_t reportedUnderflows = 0;
    // Declared last, so that it is gone before the rest.
    CaptureControlThread control;
};

PlaybackPlayer::PlaybackPlayer(SoundLibrary& library, QObject* parent)
    : PlaybackPlayer(borrowLibrary(library), parent) {}

PlaybackPlayer::PlaybackPlayer(std::shared_ptr<SoundLibrary> library, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(std::move(library), this)) {
    d->pollTimer.setInterval(PollIntervalMs);
    connect(&d->pollTimer, &QTimer::timeout, this, &PlaybackPlayer::refill);
    d->stopWatch.setSingleShot(true);
    d->stopWatch.setInterval(StopTimeoutMs);
    connect(&d->stopWatch, &QTimer::timeout, this, [this] { emit stopAbandoned(); });
    if (d->mailbox->fd() >= 0) {
        d->mailboxNotifier = std::make_unique<QSocketNotifier>(d->mailbox->fd(), QSocketNotifier::Read);
        connect(d->mailboxNotifier.get(), &QSocketNotifier::activated, this, &PlaybackPlayer::takeResults);
    } else {
        d->resultPollTimer.setInterval(PollIntervalMs);
        connect(&d->resultPollTimer, &QTimer::timeout, this, &PlaybackPlayer::takeResults);
        d->resultPollTimer.start();
    }
}

PlaybackPlayer::~PlaybackPlayer() {
    if (!d->running)
        return;
    // Nobody listens to the end of a playback that goes with its player (the program quits), so
    // the library drops what the sound system holds instead of waiting for it to play out, and
    // the control thread is free at once for the wait in ~Private.
    release();
    d->control.post([library = d->library, ring = d->ring] { library->cutPlayback(); });
}

void PlaybackPlayer::takeResults() {
    for (const ResultMailbox::Result& result : d->mailbox->take())
        result(*this);
}

void PlaybackPlayer::start(std::int32_t rate, int output, Producer producer) {
    if (d->running)
        stop();
    if (!d->ring || d->ring.use_count() > 1)
        d->ring = std::make_shared<PlaybackRing>(RingPairs);
    d->ring->reset();
    d->producer = std::move(producer);
    d->rate = rate;
    d->aheadPairs = std::min<std::size_t>(RingPairs / 2, static_cast<std::size_t>(std::max(rate, 1)) *
                                                             PlaybackAheadMs / 1000);
    d->block.assign(d->aheadPairs * 2, 0);
    d->producerDone = false;
    d->reportedUnderrunPairs = 0;
    d->reportedUnderflows = 0;
    d->running = true;
    const std::uint64_t playback = ++d->playbackNumber;
    // The ring is full before the library asks for its first block.
    produce(d->aheadPairs);
    if (d->ring->wakeFd() >= 0) {
        d->notifier = std::make_unique<QSocketNotifier>(d->ring->wakeFd(), QSocketNotifier::Read);
        connect(d->notifier.get(), &QSocketNotifier::activated, this, &PlaybackPlayer::onWake);
    }
    // The timer also catches the end of a finishing playback, which wakes nothing once the
    // library plays silence only.
    d->pollTimer.start();
    d->control.post([library = d->library, ring = d->ring, mailbox = d->mailbox, rate, output, playback] {
        library->selectOutput(output);
        const bool ok = library->startPlayback(rate, *ring);
        const int code = ok ? 0 : library->lastPlaybackErrorCode();
        mailbox->post([=](PlaybackPlayer& player) { player.startFinished(playback, ok, code); });
    });
}

void PlaybackPlayer::listOutputs() {
    d->control.post([library = d->library, mailbox = d->mailbox] {
        std::vector<std::string> names = library->outputs();
        const int code = library->lastPlaybackErrorCode();
        mailbox->post([names = std::move(names), code](PlaybackPlayer& player) {
            emit player.outputsListed(names, code);
        });
    });
}

void PlaybackPlayer::startFinished(std::uint64_t playback, bool ok, int code) {
    if (playback != d->playbackNumber || !d->running)
        return;
    if (ok) {
        emit started();
        return;
    }
    release();
    emit startFailed(code);
}

void PlaybackPlayer::onWake() {
    d->ring->acknowledgeWake();
    refill();
}

void PlaybackPlayer::produce(std::size_t pairs) {
    PlaybackRing& ring = *d->ring;
    pairs = std::min({pairs, ring.freePairs(), d->block.size() / 2});
    if (pairs == 0 || d->producerDone)
        return;
    const bool more = d->producer(d->block.data(), pairs);
    ring.writePairs(reinterpret_cast<const std::uint8_t*>(d->block.data()), pairs);
    if (!more) {
        d->producerDone = true;
        ring.finish();
    }
}

void PlaybackPlayer::refill() {
    if (!d->running || d->refilling)
        return;
    d->refilling = true;
    const std::shared_ptr<PlaybackRing> ring = d->ring;
    const std::uint64_t playback = d->playbackNumber;
    const auto current = [this, playback] { return d->running && d->playbackNumber == playback; };
    const std::size_t queued = ring->queuedPairs();
    if (queued < d->aheadPairs)
        produce(d->aheadPairs - queued);

    const std::int64_t underrunPairs = ring->underrunPairs();
    if (underrunPairs > d->reportedUnderrunPairs) {
        const std::int64_t count = underrunPairs - d->reportedUnderrunPairs;
        d->reportedUnderrunPairs = underrunPairs;
        emit underrun(PlaybackUnderrun{count, LossCause::ProgramBehind});
    }
    const std::int64_t underflows = ring->underflows();
    if (current() && underflows > d->reportedUnderflows) {
        const std::int64_t count = underflows - d->reportedUnderflows;
        d->reportedUnderflows = underflows;
        emit underrun(PlaybackUnderrun{count, LossCause::SoundSystem});
    }
    if (current() && ring->hasEnded()) {
        const int code = ring->endCode();
        release();
        postStop();
        emit streamEnded(code);
    } else if (current() && ring->isDrained()) {
        release();
        postStop();
        emit finished();
    }
    d->refilling = false;
}

void PlaybackPlayer::stop() {
    if (!d->running)
        return;
    release();
    postStop();
}

void PlaybackPlayer::release() {
    d->running = false;
    ++d->playbackNumber;
    d->notifier.reset();
    d->pollTimer.stop();
}

void PlaybackPlayer::postStop() {
    const std::uint64_t stopNumber = ++d->stopNumber;
    d->control.post([library = d->library, ring = d->ring, mailbox = d->mailbox, stopNumber] {
        library->stopPlayback();
        mailbox->post([=](PlaybackPlayer& player) { player.stopFinished(stopNumber); });
    });
    d->stopWatch.start();
}

void PlaybackPlayer::stopFinished(std::uint64_t stopNumber) {
    if (stopNumber == d->stopNumber)
        d->stopWatch.stop();
}

bool PlaybackPlayer::isRunning() const {
    return d->running;
}

bool PlaybackPlayer::isLibraryIdle() const {
    return d->control.isIdle();
}

std::int64_t PlaybackPlayer::playedPairs() const {
    return d->ring ? d->ring->playedPairs() : 0;
}

std::int32_t PlaybackPlayer::rate() const {
    return d->rate;
}

} // namespace scope
