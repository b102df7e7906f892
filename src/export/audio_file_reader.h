#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <thread>

#include "export/audio_file.h"

namespace scope {

// Reads one audio file at a time (readAudioFile) on a thread of its own, so that the window goes
// on answering while a long file is read, and reports on the thread that made it through its
// event loop: progress after every chunk, then the result once.
//
// Call every function from the thread that made the reader (the GUI thread); its signals arrive
// there too.
class AudioFileReader : public QObject {
    Q_OBJECT
public:
    explicit AudioFileReader(QObject* parent = nullptr);
    // Stops a read in progress and waits for its thread; its result is never reported.
    ~AudioFileReader() override;
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    // Starts reading at most `mostPairs` pairs of the file. Returns false, and starts nothing,
    // while another read is in progress.
    bool start(const QString& path, std::int64_t mostPairs);
    // Asks a read in progress to stop; it then finishes with a cancelled result.
    void cancel();
    // From start() until finished() has been emitted.
    bool isReading() const { return m_reading; }
    QString path() const { return m_path; }

signals:
    void progressed(std::int64_t donePairs, std::int64_t totalPairs);
    void finished(const QString& path, const scope::AudioReadResult& result);

private:
    void joinThread();

    std::thread m_thread;
    std::atomic<bool> m_cancel = false;
    bool m_reading = false;
    QString m_path;
};

} // namespace scope
