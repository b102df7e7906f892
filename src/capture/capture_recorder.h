#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "capture/sound_library.h"
#include "engine/engine_types.h"

namespace scope {

class CaptureRing;

// Captures sound through the sound library and hands it to the program on the GUI thread: every
// captured pair, in arrival order, in blocks of whole pairs, on blockReady.
//
// Three threads meet here. The library's audio thread only copies each block into a ring and
// wakes the GUI thread (an eventfd watched by a QSocketNotifier), which drains the ring, at most
// about 30 times a second however small the blocks. The library's start and stop, which can wait
// on a sound server, run on a control thread of the recorder's own, so the GUI thread never waits
// on the server: open(), start() and stop() return at once and their outcome arrives later as an
// event. Only that thread calls the library (the error texts aside, which only look codes up).
//
// Nothing is lost silently: a pair the ring cannot take, a hole or overflow the library reports,
// or a shortfall against the stream clock becomes a report on pairsLost, made after every
// pair that arrived before the gap has gone out on blockReady. A stream that ends by itself
// (server gone, input removed) is reported on streamEnded once what arrived before it has
// gone out. Once stop() has been called, nothing of that capture reaches blockReady again.
//
// Every public function and every output: GUI thread only.
class CaptureRecorder : public QObject {
    Q_OBJECT
public:
    // How long a stop may take before it is given up, in milliseconds.
    static constexpr int StopTimeoutMs = 1000;
    // How long a started stream may deliver nothing before the start counts as failed, in
    // milliseconds, counted from the moment the server has the stream ready: a rate the server
    // accepts but never serves, a suspended source. An idle output that rewinds sleeps up to 2 s
    // at a time (PulseAudio's null sink, and a sound card's output with timer scheduling), and
    // its monitor gives its first data only when it wakes, so the wait is twice that.
    static constexpr int NoSignalTimeoutMs = 4000;

    // The recorder shares the library with its owner: every call it makes on its control thread
    // holds a reference, so a call that a hung server holds up keeps the library alive after the
    // recorder and its owner are gone.
    explicit CaptureRecorder(std::shared_ptr<SoundLibrary> library, QObject* parent = nullptr);
    // A library that the caller keeps alive until the recorder's control thread is done with it.
    explicit CaptureRecorder(SoundLibrary& library, QObject* parent = nullptr);
    // Stops a running capture and waits at most about a second for the library; a call that
    // hangs is left behind with its reference to the library, so that the program can still exit.
    ~CaptureRecorder() override;

    // Connects the library to the sound system and lists its inputs, on the control thread, ahead
    // of any start asked for later. Returns at once; on failure openFailed gets the library's
    // code, also when it is 0, and then inputsListed gets whatever the library lists.
    void open();
    // Starts capturing from `input` (an index into the library's inputs, -1 for the default) at
    // `rate` pairs per second. Returns at once; a failure arrives later on
    // startFailed. A capture already running is stopped first.
    void start(std::int32_t rate, int input);
    // Stops the capture, if one runs, and drops what waits in the ring. Returns at once; when the
    // library does not stop within StopTimeoutMs, stopAbandoned fires. Safe from inside
    // blockReady: the block being delivered stays valid until it returns.
    void stop();
    // True from start() until stop(), a failed start or the end of the stream has been handled.
    bool isRunning() const;
    // True while no start or stop waits for the library. Tests wait for it before they look at
    // the library.
    bool isLibraryIdle() const;

    // Delivers what the ring holds now: the pairs before a gap, the loss report, the pairs after
    // it, and the end of the stream. The wakeup calls it; tests may too. Does nothing while a
    // block is being delivered.
    void deliverPending();

signals:
    // One captured block of whole pairs; the pairs stay valid until the signal returns.
    void blockReady(SampleBlock block);
    // The library's code when open() failed.
    void openFailed(std::int32_t code);
    // The library's inputs, in its order, once open() has asked for them.
    void inputsListed(const std::vector<std::string>& names);
    // The library started the capture asked for last; blocks may come before this.
    void started();
    // The library has returned from the last stop asked of it: it holds no stream of ours.
    void stopped();
    // A start failed, with the library's code (0 when it gave none); capture is not running.
    void startFailed(std::int32_t code);
    // Pairs lost before they reached the program, and why, reported after the pairs that came
    // before the gap. Capture goes on unless the receiver stops it.
    void pairsLost(const PairLoss& loss);
    // A started stream delivered nothing for NoSignalTimeoutMs; capture is already stopped, and
    // the stream is released.
    void noSignal();
    // The stream ended by itself with the library's code (0: none); capture is already stopped.
    void streamEnded(std::int32_t code);
    // A stop did not complete within StopTimeoutMs. Capture counts as stopped; the library is
    // left to finish the stop when it can.
    void stopAbandoned();

private:
    struct Private;
    class ResultMailbox;
    void takeResults();
    void onWake();
    // Keeps the audio thread's wakeup from firing for `milliseconds`.
    void restWakeup(int milliseconds);
    void openFinished(bool opened, int code, const std::vector<std::string>& names);
    void startFinished(std::uint64_t capture, bool started, int code);
    void stopFinished(std::uint64_t stopNumber);
    void releaseCapture();
    void postStop();
    void deliverUntilGap(CaptureRing& ring, std::uint64_t capture, std::size_t& budget);
    void finishEndedStream();
    void checkSignal();

    std::unique_ptr<Private> d;
};

} // namespace scope
