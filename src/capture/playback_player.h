#pragma once

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/sound_library.h"

namespace scope {

// Pairs the program could not play as it should have, and why: silence played because the
// program did not compute pairs in time (ProgramBehind, counted in pairs), or an underflow that
// the sound system reported (SoundSystem, counted in underflows, each of unknown length).
struct PlaybackUnderrun {
    std::int64_t count = 0;
    LossCause cause = LossCause::ProgramBehind;
};

// Plays pairs that the program computes on the GUI thread through the sound library, the
// counterpart of the capture recorder.
//
// The producer fills a preallocated ring about PlaybackAheadMs ahead of the sound card; the
// library's audio thread only copies from the ring (silence where it ran dry, counted as an
// underrun) and wakes the GUI thread (an eventfd watched by a QSocketNotifier), which tops the
// ring up. The library's start and stop, which can wait on a sound server, run on a control
// thread of the player's own, so the GUI thread never waits on the server.
//
// Every public function and every output: GUI thread only.
class PlaybackPlayer : public QObject {
    Q_OBJECT
public:
    // Fills `pairs` interleaved stereo pairs (left, then right) at `samples`, the next ones to
    // play. Returns false when these are the last: the playback then plays them out and stops.
    using Producer = std::function<bool(std::int16_t* samples, std::size_t pairs)>;

    // How far ahead of the sound card the ring is kept filled, in milliseconds: a change the
    // producer makes is heard about this much later (plus the sound system's own buffer), and
    // the GUI thread may stall this long before the playback runs dry. PortAudio on ALSA asks for
    // a quarter of a second at once, so this is twice that.
    static constexpr int PlaybackAheadMs = 500;
    // How long a stop may take before it is given up, in milliseconds: the library lets what it
    // holds play out first.
    static constexpr int StopTimeoutMs = 3000;

    // The player shares the library with its owner: every call it makes on its control thread
    // holds a reference, so a call that a hung server holds up keeps the library alive after the
    // player and its owner are gone.
    explicit PlaybackPlayer(std::shared_ptr<SoundLibrary> library, QObject* parent = nullptr);
    // A library that the caller keeps alive until the player's control thread is done with it.
    explicit PlaybackPlayer(SoundLibrary& library, QObject* parent = nullptr);
    // Cuts a running playback short (what the sound system holds is dropped, not played) and
    // waits at most about a second for the library; a call that hangs is left behind with its
    // reference to the library.
    ~PlaybackPlayer() override;

    // Starts playing to `output` (an index into the library's outputs, -1 for the default) at
    // `rate` pairs per second what `producer` computes: the ring is filled first, then the library
    // starts. Returns at once; a failure arrives later on startFailed. A playback already
    // running is stopped first.
    void start(std::int32_t rate, int output, Producer producer);
    // Stops the playback at once, if one runs: what the ring holds is dropped, what the sound
    // system holds still plays. Returns at once.
    void stop();
    // True from start() until stop(), a failed start, the producer's last pairs having played, or
    // the end of the stream.
    bool isRunning() const;
    // True while no start or stop waits for the library.
    bool isLibraryIdle() const;
    // The pairs the producer computed that the library has taken so far in this playback.
    std::int64_t playedPairs() const;
    // The rate of the running or last playback.
    std::int32_t rate() const;

    // Asks the library for its outputs on the control thread; they arrive on outputsListed.
    void listOutputs();

    // Tops the ring up and reports what happened since the last look. The wakeup calls it;
    // tests may too.
    void refill();

signals:
    // The library's outputs, in its order, and its code when it could not list them (0: none).
    void outputsListed(const std::vector<std::string>& names, std::int32_t code);
    void startFailed(std::int32_t code);
    // The playback started: the library is playing.
    void started();
    // Pairs of silence or underflows since the last report; the playback goes on.
    void underrun(const PlaybackUnderrun& underrun);
    // The producer's last pairs have played; the playback is stopped.
    void finished();
    // The stream ended by itself with the library's code (0: none); the playback is stopped.
    void streamEnded(std::int32_t code);
    // A stop did not complete within StopTimeoutMs.
    void stopAbandoned();

private:
    struct Private;
    class ResultMailbox;
    void takeResults();
    void onWake();
    void startFinished(std::uint64_t playback, bool ok, int code);
    void stopFinished(std::uint64_t stopNumber);
    void release();
    void postStop();
    void produce(std::size_t pairs);

    std::unique_ptr<Private> d;
};

} // namespace scope
