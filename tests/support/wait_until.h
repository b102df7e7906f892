#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <chrono>

namespace scope::test {

// Runs the event loop until `condition` holds or the deadline passes, and says whether it holds.
// Tests wait for what they expect this way rather than for a fixed time, so they are as quick as
// the machine allows and still pass on a loaded one. Call from the GUI thread.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    const QDeadlineTimer timer(deadline);
    // The tick wakes the event loop now and then, so that a condition another thread makes true
    // is seen without spinning while no event comes.
    QTimer tick;
    tick.start(5);
    while (!condition()) {
        if (timer.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace scope::test
