#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace scope::test {

// A named pipe for a test that must not be read, with a safety net: if the test has not let the
// pipe go when the deadline passes, the net opens its writing end and closes it, so that a reader
// stuck in opening or reading the pipe gets an end of file and the test fails instead of hanging.
class PipeRelease {
public:
    explicit PipeRelease(const QString& path, std::chrono::milliseconds deadline = std::chrono::seconds(5))
        : m_path(QFile::encodeName(path)) {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (!m_made)
            return;
        m_net = std::thread([this, deadline] {
            std::unique_lock lock(m_mutex);
            if (m_wake.wait_for(lock, deadline, [this] { return m_letGo; }))
                return;
            // A writer that does not wait opens only while a reader holds the other end (or waits
            // for a writer in its open): then it lets that reader go with an end of file.
            while (!m_letGo) {
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    m_neededTheNet = true;
                    ::close(fd);
                }
                m_wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_letGo; });
            }
        });
    }
    ~PipeRelease() { letGo(); }
    PipeRelease(const PipeRelease&) = delete;
    PipeRelease& operator=(const PipeRelease&) = delete;

    bool made() const { return m_made; }
    // Ends the safety net; says whether it had to release a reader.
    bool letGo() {
        {
            const std::lock_guard lock(m_mutex);
            m_letGo = true;
        }
        m_wake.notify_all();
        if (m_net.joinable())
            m_net.join();
        return m_neededTheNet;
    }

private:
    QByteArray m_path;
    bool m_made = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_letGo = false;
    std::atomic<bool> m_neededTheNet = false;
    std::thread m_net;
};

} // namespace scope::test
