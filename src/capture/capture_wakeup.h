#pragma once

#include <atomic>

namespace scope {

// Wakes the GUI thread when captured data waits, without polling: the audio thread writes to an
// eventfd, and the GUI thread watches its read side (the capture recorder puts a QSocketNotifier
// on fd()).
//
// The audio thread writes at most once per wake: after the first signal, further signals are
// free (one atomic exchange) until the GUI thread acknowledges. So a busy stream costs one system
// call per GUI drain, not one per block.
class CaptureWakeup {
public:
    // Opens the eventfd. Where the system has none (it is Linux's) or refuses one, or where
    // OSCILLOSCOPE_CAPTURE_WAKEUP=timer asks for the fallback, fd() is -1 and signal() does
    // nothing; the recorder then looks into the ring on a timer instead.
    CaptureWakeup();
    ~CaptureWakeup();
    CaptureWakeup(const CaptureWakeup&) = delete;
    CaptureWakeup& operator=(const CaptureWakeup&) = delete;

    // The file descriptor to watch for reading, or -1.
    int fd() const { return m_fd; }

    // Says that data waits. Call from the audio thread (or whichever thread produces); it never
    // blocks or allocates.
    void signal();

    // Takes the wake: empties the eventfd and arms the next signal. Call from the GUI thread, before
    // it looks at the data, so that data arriving during the look wakes it again.
    void acknowledge();

private:
    int m_fd = -1;
    // True from a signal until the GUI thread acknowledges it.
    std::atomic<bool> m_signalled{false};
};

} // namespace scope
