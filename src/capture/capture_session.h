#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_recorder.h"
#include "capture/sound_library.h"
#include "engine/engine_types.h"

namespace scope {

// Where a capture stands. A start is Starting until the library has the stream, then Running; a
// stop, or a capture that ends by itself, is Stopping until the library has let the stream go,
// then Stopped. The controls only tell running (Starting, Running) from not (Stopping, Stopped).
enum class CaptureState {
    Stopped,
    Starting,
    Running,
    Stopping,
};

// Why a capture ended without being asked to, with what it captured from and at.
struct CaptureEnd {
    enum class Reason {
        // The library refused the start.
        StartFailed,
        // The stream gave nothing for CaptureRecorder::NoSignalTimeoutMs after the server had it
        // ready.
        NoSignal,
        // The stream ended by itself: the server went away or the input was removed.
        StreamEnded,
    };
    Reason reason = Reason::StartFailed;
    // The library's code, 0 when it gave none.
    std::int32_t code = 0;
    // The input and the rate of the capture that ended, as inputName() and rate() gave them.
    std::string input;
    std::int32_t rate = 0;
};

// What a capture is: the sound library and the recorder that hands its blocks to the GUI
// thread, the library's inputs, the state of the capture, the input and the rate it runs with,
// and the reports of its losses and of its end. The control panel asks it to start and stop and
// reads all of that from it; every captured block goes out on blockArrived to whoever subscribes
// (the engine, and any later consumer), in arrival order.
//
// Nothing here waits on the sound server: the library is opened, its inputs listed, and every
// capture started and stopped on the recorder's control thread, and the outcomes come back as
// the signals below. Only the session calls the library's capture functions. GUI thread only.
class CaptureSession : public QObject {
    Q_OBJECT
public:
    // The session shares the library with its recorder's control thread, which keeps it alive
    // while a call that a hung server holds up is left behind.
    explicit CaptureSession(std::shared_ptr<SoundLibrary> library, QObject* parent = nullptr);
    // A library that the caller keeps alive until the recorder's control thread is done with it.
    explicit CaptureSession(SoundLibrary& library, QObject* parent = nullptr);
    // Stops a running capture first.
    ~CaptureSession() override;

    // Connects the library to the sound system and lists its inputs. Returns at once; a failure
    // comes on openFailed, then the list, whatever it holds, on inputsListed. A start asked for
    // meanwhile runs after the list has been read.
    void open();
    // True once the list has come, and the library's inputs in its order; empty until then.
    bool inputsKnown() const { return m_inputsKnown; }
    const std::vector<std::string>& inputs() const { return m_inputs; }

    // Starts capturing from `input` (an index into inputs(), -1: the default) at `rate` pairs per
    // second. Returns at once with runningChanged(true); a failure comes later on ended.
    void start(std::int32_t rate, int input);
    // Stops the capture, if one runs, and says so with runningChanged(false) in any case.
    void stop();

    CaptureState state() const { return m_state; }
    // From start() until stop() or the capture's end: Starting or Running.
    bool isRunning() const { return m_recorder.isRunning(); }
    // The rate the running or the last capture was started at, in pairs per second.
    std::int32_t rate() const { return m_rate; }
    // The input of the running or the last capture: its index (-1: the default input) and its
    // name in the list, empty for the default input.
    int input() const { return m_input; }
    const std::string& inputName() const { return m_inputName; }
    // The last loss of the running or the last capture, and how the last capture that ended by
    // itself ended; nothing while none did. A start forgets both.
    const std::optional<PairLoss>& lastLoss() const { return m_lastLoss; }
    const std::optional<CaptureEnd>& lastEnd() const { return m_lastEnd; }
    // The library, for the names and plain words of its error codes.
    const SoundLibrary& library() const { return *m_library; }

    // For tests: true while no open, start or stop waits for the library; and a drain of what
    // the ring holds now, as the audio thread's wake-up does.
    bool isLibraryIdle() const { return m_recorder.isLibraryIdle(); }
    void deliverPending() { m_recorder.deliverPending(); }

signals:
    // One captured block of whole pairs; the pairs stay valid until the signal returns.
    void blockArrived(SampleBlock block);
    // The capture started (true) or stopped (false): on every start and every stop asked for,
    // and when a capture ends by itself, before the signal that tells why.
    void runningChanged(bool running);
    void stateChanged(CaptureState state);
    // The library could not connect to the sound system; its code, also when it is 0.
    void openFailed(std::int32_t code);
    // The library's inputs have come (inputs()).
    void inputsListed();
    // The capture ended by itself (lastEnd()); the controls have already followed.
    void ended(const CaptureEnd& end);
    // Pairs lost before the program, after the pairs that came before the gap; capture goes on
    // unless a receiver stops it.
    void pairsLost(const PairLoss& loss);
    // A stop did not come back from the library within CaptureRecorder::StopTimeoutMs; the
    // capture counts as stopped, and stays Stopping until the library returns.
    void stopAbandoned();

private:
    void setState(CaptureState state);
    void endCapture(CaptureEnd::Reason reason, std::int32_t code);

    std::shared_ptr<SoundLibrary> m_library;
    CaptureRecorder m_recorder;
    CaptureState m_state = CaptureState::Stopped;
    bool m_inputsKnown = false;
    std::vector<std::string> m_inputs;
    std::int32_t m_rate = 0;
    int m_input = -1;
    std::string m_inputName;
    std::optional<PairLoss> m_lastLoss;
    std::optional<CaptureEnd> m_lastEnd;
};

} // namespace scope
