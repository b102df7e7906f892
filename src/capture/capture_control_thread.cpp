#include "capture/capture_control_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace scope {

// What the thread and its owner share. The thread keeps its own reference, so a thread left
// behind by the destructor still finds its queue alive.
struct CaptureControlThread::Shared {
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> tasks;
    bool busy = false;
    bool quitting = false;
};

CaptureControlThread::CaptureControlThread()
    : m_shared(std::make_shared<Shared>())
    , m_thread([shared = m_shared] { runTasks(shared); }) {}

CaptureControlThread::~CaptureControlThread() {
    std::unique_lock lock(m_shared->mutex);
    m_shared->quitting = true;
    m_shared->changed.notify_all();
    const bool finished = m_shared->changed.wait_for(
        lock, ExitWait, [this] { return !m_shared->busy && m_shared->tasks.empty(); });
    lock.unlock();
    // A thread stuck in a library call is left to the process's exit rather than joined forever;
    // it keeps its own reference to the queue.
    if (finished)
        m_thread.join();
    else
        m_thread.detach();
}

void CaptureControlThread::post(std::function<void()> task) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->tasks.push_back(std::move(task));
    m_shared->changed.notify_all();
}

bool CaptureControlThread::isIdle() const {
    std::lock_guard lock(m_shared->mutex);
    return !m_shared->busy && m_shared->tasks.empty();
}

void CaptureControlThread::runTasks(const std::shared_ptr<Shared>& shared) {
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->changed.wait(lock, [&] { return shared->quitting || !shared->tasks.empty(); });
        if (shared->tasks.empty())
            return;
        std::function<void()> task = std::move(shared->tasks.front());
        shared->tasks.pop_front();
        shared->busy = true;
        lock.unlock();
        task();
        // The task's captures (a capture's ring, say) are released here, on this thread.
        task = nullptr;
        lock.lock();
        shared->busy = false;
        shared->changed.notify_all();
    }
}

} // namespace scope
