#include "capture/capture_wakeup.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/eventfd.h>
#include <unistd.h>
#endif

namespace scope {

namespace {

// An eventfd where the system has one and the timer is not asked for; -1 otherwise.
int openWakeup() {
    const char* const kind = std::getenv("OSCILLOSCOPE_CAPTURE_WAKEUP");
    if (kind != nullptr && std::strcmp(kind, "timer") == 0)
        return -1;
#if defined(__linux__)
    return ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
#else
    return -1;
#endif
}

} // namespace

CaptureWakeup::CaptureWakeup()
    : m_fd(openWakeup()) {}

CaptureWakeup::~CaptureWakeup() {
#if defined(__linux__)
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

void CaptureWakeup::signal() {
    if (m_fd < 0 || m_signalled.exchange(true, std::memory_order_acq_rel))
        return;
#if defined(__linux__)
    const std::uint64_t one = 1;
    // A non-blocking write to an eventfd fails only when its counter is near overflow, which a
    // counter that the GUI thread keeps emptying never is.
    [[maybe_unused]] const auto written = ::write(m_fd, &one, sizeof one);
#endif
}

void CaptureWakeup::acknowledge() {
    if (m_fd < 0)
        return;
#if defined(__linux__)
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(m_fd, &count, sizeof count);
#endif
    // An exchange, not a store: it reads the flag as the audio thread's last signal left it and so
    // acquires everything that thread wrote before it signalled. A signal after this one sees the
    // flag clear and writes the eventfd again, so no data is left without a wake.
    m_signalled.exchange(false, std::memory_order_acq_rel);
}

} // namespace scope
