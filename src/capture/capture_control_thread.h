#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace scope {

// A thread of its own for the sound library's calls that can wait on a sound server (start and
// stop), so that the GUI thread never does. Tasks run one at a time, in the order posted, so the
// library is used from one thread at a time.
//
// A task that never returns (a server stopped with SIGSTOP, say) holds up the tasks behind it
// but nothing else: the destructor waits a bounded time and then leaves the thread behind
// instead of joining it forever, so that the program can still exit.
class CaptureControlThread {
public:
    CaptureControlThread();
    // Lets the queued tasks run for up to `exitWait`, then leaves the thread behind if it is
    // still busy. Call from the thread that created it.
    ~CaptureControlThread();
    CaptureControlThread(const CaptureControlThread&) = delete;
    CaptureControlThread& operator=(const CaptureControlThread&) = delete;

    // How long the destructor waits for the queued tasks, at most.
    static constexpr std::chrono::milliseconds ExitWait{1000};

    // Queues a task to run on the control thread. Call from any thread.
    void post(std::function<void()> task);

    // True while no task is queued or running. Call from any thread.
    bool isIdle() const;

private:
    struct Shared;
    static void runTasks(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace scope
