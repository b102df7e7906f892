#include "export/audio_file_reader.h"

#include <memory>
#include <utility>

namespace scope {

AudioFileReader::AudioFileReader(QObject* parent)
    : QObject(parent) {}

AudioFileReader::~AudioFileReader() {
    m_cancel = true;
    joinThread();
}

void AudioFileReader::joinThread() {
    if (m_thread.joinable())
        m_thread.join();
}

bool AudioFileReader::start(const QString& path, std::int64_t mostPairs) {
    if (m_reading)
        return false;
    // The thread of the last read has posted its result and ended, or is about to.
    joinThread();
    m_reading = true;
    m_cancel = false;
    m_path = path;
    m_thread = std::thread([this, path, mostPairs] {
        // Posted to this object, so an event still queued when it is deleted is dropped with it.
        const auto report = [this](std::int64_t done, std::int64_t total) {
            QMetaObject::invokeMethod(
                this, [this, done, total] { emit progressed(done, total); }, Qt::QueuedConnection);
            return !m_cancel.load();
        };
        auto result = std::make_shared<AudioReadResult>(readAudioFile(path, mostPairs, report));
        QMetaObject::invokeMethod(
            this,
            [this, path, result] {
                m_reading = false;
                emit finished(path, *result);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void AudioFileReader::cancel() {
    m_cancel = true;
}

} // namespace scope
