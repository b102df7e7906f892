#include "capture/capture_wakeup.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace scope {

CaptureWakeup::CaptureWakeup()
    : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CaptureWakeup::~CaptureWakeup() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void CaptureWakeup::signal() {
    if (m_fd < 0 || m_signalled.exchange(true, std::memory_order_acq_rel))
        return;
    const std::uint64_t one = 1;
    // A non-blocking write to an eventfd fails only when its counter is near overflow, which a
    // counter that the GUI thread keeps emptying never is.
    [[maybe_unused]] const auto written = ::write(m_fd, &one, sizeof one);
}

void CaptureWakeup::acknowledge() {
    if (m_fd < 0)
        return;
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(m_fd, &count, sizeof count);
    // An exchange, not a store: it reads the flag as the audio thread's last signal left it and so
    // acquires everything that thread wrote before it signalled. A signal after this one sees the
    // flag clear and writes the eventfd again, so no data is left without a wake.
    m_signalled.exchange(false, std::memory_order_acq_rel);
}

} // namespace scope
