#pragma once

#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

#include "capture/capture_recorder.h"
#include "capture/sound_library.h"
#include "engine/engine_types.h"

namespace scope {

// One capture session of the program: the sound library and the recorder that hands its blocks
// to the GUI thread. The control panel asks it to start and stop and follows its state through
// the signals below; every captured block goes out on blockArrived to whoever subscribes (the
// engine, and any later consumer), in arrival order.
//
// Once the window is up, only the session calls the library (through the recorder's control
// thread for anything that can wait on the sound server). GUI thread only.
class CaptureSession : public QObject {
    Q_OBJECT
public:
    // The library must outlive the session.
    explicit CaptureSession(SoundLibrary& library, QObject* parent = nullptr);
    // Stops a running capture first.
    ~CaptureSession() override;

    // Connects the library to the sound system; a failure goes out on openFailed.
    void open();
    // The library's inputs, in its order.
    std::vector<std::string> inputs() const;
    // Starts capturing from `input` (-1: the default) at `rate` pairs per second. Returns at
    // once with runningChanged(true); a failure comes later on startFailed.
    void start(std::int32_t rate, int input);
    // Stops the capture, if one runs, and says so with runningChanged(false) in any case.
    void stop();

    bool isRunning() const { return m_recorder.isRunning(); }
    // The rate the running or the last capture was started at, in pairs per second.
    std::int32_t rate() const { return m_rate; }
    // The library, for the names and plain words of its error codes.
    const SoundLibrary& library() const { return m_library; }

    // For tests: true while no start or stop waits for the library; and a drain of what the
    // ring holds now, as the audio thread's wake-up does.
    bool isLibraryIdle() const { return m_recorder.isLibraryIdle(); }
    void deliverPending() { m_recorder.deliverPending(); }

signals:
    // One captured block, whole pairs only; the bytes stay valid until the signal returns.
    void blockArrived(SampleBlock block);
    // The capture started (true) or stopped (false); a capture that ends by itself says so
    // before the signal that tells why.
    void runningChanged(bool running);
    void openFailed(std::int32_t code);
    void startFailed(std::int32_t code);
    // Pairs lost before the program, after the pairs that came before the gap; capture goes on
    // unless a receiver stops it.
    void pairsLost(const PairLoss& loss);
    void noSignal();
    void streamEnded(std::int32_t code);
    void stopAbandoned();

private:
    SoundLibrary& m_library;
    CaptureRecorder m_recorder;
    std::int32_t m_rate = 0;
};

} // namespace scope
