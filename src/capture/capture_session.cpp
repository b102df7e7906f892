#include "capture/capture_session.h"

namespace scope {

CaptureSession::CaptureSession(SoundLibrary& library, QObject* parent)
    : QObject(parent)
    , m_library(library)
    , m_recorder(library) {
    connect(&m_recorder, &CaptureRecorder::blockReady, this, &CaptureSession::blockArrived);
    connect(&m_recorder, &CaptureRecorder::openFailed, this, &CaptureSession::openFailed);
    connect(&m_recorder, &CaptureRecorder::pairsLost, this, &CaptureSession::pairsLost);
    connect(&m_recorder, &CaptureRecorder::stopAbandoned, this, &CaptureSession::stopAbandoned);
    // The recorder has already stopped when it reports these.
    connect(&m_recorder, &CaptureRecorder::startFailed, this, [this](std::int32_t code) {
        emit runningChanged(false);
        emit startFailed(code);
    });
    connect(&m_recorder, &CaptureRecorder::noSignal, this, [this] {
        emit runningChanged(false);
        emit noSignal();
    });
    connect(&m_recorder, &CaptureRecorder::streamEnded, this, [this](std::int32_t code) {
        emit runningChanged(false);
        emit streamEnded(code);
    });
}

CaptureSession::~CaptureSession() {
    m_recorder.stop();
}

void CaptureSession::open() {
    m_recorder.open();
}

std::vector<std::string> CaptureSession::inputs() const {
    return m_library.inputs();
}

void CaptureSession::start(std::int32_t rate, int input) {
    m_rate = rate;
    m_recorder.start(rate, input);
    emit runningChanged(true);
}

void CaptureSession::stop() {
    m_recorder.stop();
    emit runningChanged(false);
}

} // namespace scope
