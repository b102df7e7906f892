/*
 * Turns the recorder's events into one capture state with the facts around it: input name, rate,
 * last loss and last end. A capture goes from Starting to Running to Stopping to Stopped, driven
 * by start() and stop() on one side and the recorder's signals on the other. Blocks and loss
 * reports are passed on to the session's own receivers. A capture that ends without stop() goes
 * through endCapture().
 */
#include "capture/capture_session.h"

namespace scope {

CaptureSession::CaptureSession(SoundLibrary& library, QObject* parent)
    : CaptureSession(borrowLibrary(library), parent) {}

// m_recorder is built from m_library, so m_library has to be declared before it.
CaptureSession::CaptureSession(std::shared_ptr<SoundLibrary> library, QObject* parent)
    : QObject(parent)
    , m_library(std::move(library))
    , m_recorder(m_library) {
    connect(&m_recorder, &CaptureRecorder::blockReady, this, &CaptureSession::blockArrived);
    connect(&m_recorder, &CaptureRecorder::openFailed, this, &CaptureSession::openFailed);
    connect(&m_recorder, &CaptureRecorder::inputsListed, this, [this](const std::vector<std::string>& names) {
        m_inputs = names;
        // With start(rate, 2) before the list, the name stays empty until names[2] arrives here. A
        // name already taken is kept, and -1 leaves it empty.
        m_inputsKnown = true;
        // A capture started from an input before the list came takes its name now.
        if (m_input >= 0 && static_cast<std::size_t>(m_input) < m_inputs.size() && m_inputName.empty())
            m_inputName = m_inputs[static_cast<std::size_t>(m_input)];
        emit inputsListed();
    });
    connect(&m_recorder, &CaptureRecorder::started, this, [this] {
        if (m_state == CaptureState::Starting)
            setState(CaptureState::Running);
    });
    connect(&m_recorder, &CaptureRecorder::stopped, this, [this] {
        // After a restart the state is already Starting, so the old capture's stop must not turn
        // it to Stopped.
        if (m_state == CaptureState::Stopping)
            setState(CaptureState::Stopped);
    });
    connect(&m_recorder, &CaptureRecorder::pairsLost, this, [this](const PairLoss& loss) {
        m_lastLoss = loss;
        emit pairsLost(loss);
    });
    connect(&m_recorder, &CaptureRecorder::stopAbandoned, this, &CaptureSession::stopAbandoned);
    // The recorder has already let the capture go when it reports these. A refused start leaves
    // the library nothing to stop; the others still have the stream stopped.
    connect(&m_recorder, &CaptureRecorder::startFailed, this,
            [this](std::int32_t code) { endCapture(CaptureEnd::Reason::StartFailed, code); });
    connect(&m_recorder, &CaptureRecorder::noSignal, this,
            [this] { endCapture(CaptureEnd::Reason::NoSignal, 0); });
    connect(&m_recorder, &CaptureRecorder::streamEnded, this,
            [this](std::int32_t code) { endCapture(CaptureEnd::Reason::StreamEnded, code); });
}

CaptureSession::~CaptureSession() {
    m_recorder.stop();
}

void CaptureSession::open() {
    m_recorder.open();
}

void CaptureSession::start(std::int32_t rate, int input) {
    m_rate = rate;
    m_input = input;
    const bool listed = input >= 0 && static_cast<std::size_t>(input) < m_inputs.size();
    m_inputName = listed ? m_inputs[static_cast<std::size_t>(input)] : std::string();
    m_lastLoss.reset();
    m_lastEnd.reset();
    // The outcome arrives later as an event, so Starting is set before started or startFailed can
    // be handled.
    m_recorder.start(rate, input);
    setState(CaptureState::Starting);
    emit runningChanged(true);
}

// Without a running capture the state stays as it is, but runningChanged(false) still goes out.
void CaptureSession::stop() {
    if (m_recorder.isRunning()) {
        m_recorder.stop();
        setState(CaptureState::Stopping);
    }
    emit runningChanged(false);
}

void CaptureSession::setState(CaptureState state) {
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void CaptureSession::endCapture(CaptureEnd::Reason reason, std::int32_t code) {
    setState(reason == CaptureEnd::Reason::StartFailed ? CaptureState::Stopped : CaptureState::Stopping);
    // Stored before the two signals below, so their receivers can already read why the capture
    // ended.
    m_lastEnd = CaptureEnd{reason, code, m_inputName, m_rate};
    emit runningChanged(false);
    emit ended(*m_lastEnd);
}

} // namespace scope
