#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>

namespace scope::test {

// Runs the event loop until `condition` holds or the deadline passes, and says whether it holds.
// Tests wait for what they expect this way rather than for a fixed time, so they are as quick as
// the machine allows and still pass on a loaded one. Call from the GUI thread.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    const QDeadlineTimer timer(deadline);
    while (!condition()) {
        if (timer.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace scope::test
