#include "recorded_window.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <random>

#include "app/oscilloscope.h"
#include "engine/signal_engine.h"
#include "panel/control_panel.h"

namespace scope {

namespace {

std::unique_ptr<RecordedWindow>& storedWindow() {
    static std::unique_ptr<RecordedWindow> window;
    return window;
}

// The fake sound card hands the signal over in blocks that fit the capture ring with room to
// spare, as a sound card would hand over a few seconds at a time.
constexpr std::size_t BlockPairs = 400'000;
// How long one block may take to reach the engine before the recording is given up as broken.
constexpr int BlockTimeoutMs = 20'000;

} // namespace

RecordedWindow& RecordedWindow::instance() {
    std::unique_ptr<RecordedWindow>& window = storedWindow();
    if (!window) {
        window.reset(new RecordedWindow);
        window->record();
    }
    return *window;
}

void RecordedWindow::release() {
    storedWindow().reset();
}

RecordedWindow::RecordedWindow() {
    m_mainWindow = std::make_unique<Oscilloscope>(m_library, programFolder());
    // A message box would wait for a user; the benchmarks only note that it was asked for.
    m_mainWindow->showMessage = [this](const QString&, const QString& text) { m_messages.push_back(text); };
}

RecordedWindow::~RecordedWindow() {
    m_mainWindow.reset();
}

QAbstractButton* RecordedWindow::button(const char* name) const {
    return m_mainWindow->controlPanel()->findChild<QAbstractButton*>(QString::fromLatin1(name));
}

void RecordedWindow::showChannels(bool left, bool right) {
    for (const auto& [name, wanted] : {std::pair{"leftCheck", left}, std::pair{"rightCheck", right}}) {
        QAbstractButton* check = button(name);
        if (check && check->isChecked() != wanted)
            check->click();
    }
}

void RecordedWindow::pump(int milliseconds) {
    QElapsedTimer elapsed;
    elapsed.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (elapsed.elapsed() < milliseconds);
}

void RecordedWindow::settle() {
    // Starts and stops run on the capture recorder's control thread; their answers come back
    // through the event loop.
    const CaptureSession& session = *m_mainWindow->captureSession();
    QElapsedTimer waited;
    waited.start();
    while (!session.isLibraryIdle() && waited.elapsed() < BlockTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

void RecordedWindow::record() {
    if (!m_folder.isValid()) {
        m_failure = QStringLiteral("no temporary folder for the export files");
        return;
    }
    m_mainWindow->startUp();
    pump(20);

    constexpr auto capacity = static_cast<std::size_t>(SignalEngine::HeldCapacity);
    std::mt19937 random(20251216);
    std::uniform_int_distribution<int> value(-32768, 32767);
    m_signal.resize(2 * capacity);
    for (auto& v : m_signal)
        v = static_cast<std::int16_t>(value(random));

    SignalEngine& engine = *m_mainWindow->engine();
    for (const char* name : {"startButton", "recordStartRadio"}) {
        QAbstractButton* control = button(name);
        if (!control || !control->isEnabled()) {
            m_failure = QStringLiteral("%1 is missing or disabled").arg(QLatin1String(name));
            return;
        }
        control->click();
        settle();
    }

    for (std::size_t first = 0; first < capacity; first += BlockPairs) {
        const std::size_t pairs = std::min(BlockPairs, capacity - first);
        if (!m_library.deliver(m_signal.data() + 2 * first, pairs * 2 * sizeof(std::int16_t))) {
            m_failure = QStringLiteral("capture stopped after %1 pairs").arg(first);
            return;
        }
        // The next block waits until this one has reached the engine, so the ring never fills.
        QElapsedTimer waited;
        waited.start();
        while (static_cast<std::size_t>(engine.heldCount()) < first + pairs) {
            if (waited.elapsed() > BlockTimeoutMs) {
                m_failure = QStringLiteral("the engine holds %1 of %2 pairs")
                                .arg(engine.heldCount())
                                .arg(first + pairs);
                return;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    // The full buffer stops the capture; its message box is asked for right after the block.
    pump(50);

    // Switching recording off leaves the held signal for review.
    button("recordStopRadio")->click();
    settle();
    showChannels(true, true);
    pump(20);

    if (!engine.recordingFull() || engine.heldCount() != SignalEngine::HeldCapacity)
        m_failure = QStringLiteral("the recording is not full: %1 pairs").arg(engine.heldCount());
    else if (engine.channelMode() != ChannelMode{true, true, false})
        m_failure = QStringLiteral("the channel mode is not both channels without recording");
    else if (!button("allButton")->isEnabled() || !button("saveButton")->isEnabled())
        m_failure = QStringLiteral("the review buttons are disabled");
    else if (m_library.isCapturing())
        m_failure = QStringLiteral("capture still runs");
    else if (m_messages.size() != 1 || m_messages[0] != Oscilloscope::bufferFullText())
        m_failure = QStringLiteral("expected the buffer-full box alone, got %1 boxes: %2")
                        .arg(m_messages.size())
                        .arg(QStringList(m_messages.begin(), m_messages.end()).join(QStringLiteral(" | ")));
}

} // namespace scope
