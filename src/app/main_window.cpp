#include "app/main_window.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "app/main_window_widget.h"
#include "app/program_icon.h"
#include "engine/signal_engine.h"
#include "export/status_dispatch.h"
#include "help/help_window.h"
#include "panel/control_panel.h"
#include "panel/track_bar.h"
#include "screen/scope_screen.h"
#include "screen/trace_points.h"

namespace scope {

namespace {

// The window's place and client size. The frame of the window system the program was first
// laid out on added 8 × 26 pixels to the client area, for outer bounds of 556 × 370.
constexpr QPoint WindowPosition{20, 105};
constexpr QSize ClientSize{548, 344};
constexpr int ReviewDelayMs = 100;

void showModalBox(QWidget* owner, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, owner);
    box.exec();
}

} // namespace

template <typename F>
auto TClassMainForm_136F6A8::link(F target)
{
    return [this, target](auto&&... args) {
        if (m_linksEnabled)
            target(std::forward<decltype(args)>(args)...);
    };
}

QString TClassMainForm_136F6A8::bufferFullTitle() { return QStringLiteral("Буфер заполнен"); }
QString TClassMainForm_136F6A8::bufferFullText() { return QStringLiteral("Записано 2 х 4 410 000 значений!"); }

TClassMainForm_136F6A8::TClassMainForm_136F6A8(SoundLibrary& library, QString programFolder)
{
    build(library, programFolder);
}

void TClassMainForm_136F6A8::build(SoundLibrary& library, const QString& programFolder)
{
    m_mainWindow = std::make_unique<MainWindowWidget>();
    QWidget* window = m_mainWindow.get();
    window->setWindowTitle(QStringLiteral("Осцилограф"));
    window->setWindowIcon(programIcon());
    QApplication::setWindowIcon(window->windowIcon()); // the help window and the taskbar entry take it too
    window->setFocusPolicy(Qt::NoFocus);
    window->move(WindowPosition);
    window->resize(ClientSize);
    showMessage = [window](const QString& title, const QString& text) { showModalBox(window, title, text); };

    m_scopeScreen = new ScopeScreen(window);
    m_engine = std::make_unique<TZBInlineCode_138C470>();
    m_statusDispatch = std::make_unique<StatusDispatch>(programFolder);
    m_tracePoints = std::make_unique<TracePoints>(*m_scopeScreen);

    m_syncLevelBar = new TrackBar(window);
    m_syncLevelBar->setObjectName(QStringLiteral("syncLevelBar"));
    m_syncLevelBar->setRange(-32768, 32768);
    m_syncLevelBar->setValue(0);
    m_syncLevelBar->setTickInterval(1024);
    m_syncLevelBar->setTickPosition(QSlider::TicksRight);
    m_syncLevelBar->positionReport.connect(link([this](std::int32_t) { syncHub(); }));

    m_reviewTimer = new QTimer(window);
    m_reviewTimer->setSingleShot(true);
    m_reviewTimer->setInterval(ReviewDelayMs);
    QObject::connect(m_reviewTimer, &QTimer::timeout, window, [this] {
        if (m_linksEnabled)
            m_engine->showReview(m_reviewStepMemory);
    });

    m_help = std::make_unique<TClassChildForm_1395564>(window);

    // The engine's outputs.
    m_engine->onRightPoint.connect([this](double point) { m_tracePoints->rightPoint(point); });
    m_engine->onLeftPoint.connect([this](double point) { m_tracePoints->leftPoint(point); });
    m_engine->onNewSweep.connect([this](std::int32_t) { m_tracePoints->newSweep(); });
    m_engine->onStatus.connect([this](const EngineStatus& status) { m_statusDispatch->statusDispatch(status); });
    m_engine->onExportValue.connect([this](std::int32_t value) { m_statusDispatch->exportValue(value); });

    // The control panel and its numbered points.
    m_controlPanel = new TClassChildPanel_134EDF0(library, window, window);
    m_controlPanel->showMessage = [this](const QString& title, const QString& text) { showMessage(title, text); };
    TClassChildPanel_134EDF0& panel = *m_controlPanel;
    panel.blockOutput.connect(link([this](const DataValue& block) { deliverBlock(block); }));
    panel.sweepLengthOutput.connect(link([this](std::int32_t length) {
        m_engine->setSweepLength(DataValue(length));
        screenSizeHub();
    }));
    panel.rateTickOutput.connect(link([this] { m_engine->reportRate(); }));
    panel.syncModeOutput.connect(link([this](double mode) {
        m_syncModeMemory = DataValue(mode);
        syncHub();
    }));
    panel.channelModeOutput.connect(link([this](double mode) { m_engine->setChannelMode(DataValue(mode)); }));
    panel.reviewRequestOutput.connect(link([this](std::int32_t step) { reviewStepHub(step); }));
    panel.spanOutput.connect(link([this](std::int32_t span) { m_engine->selectSpan(DataValue(span)); }));
    panel.saveOutput.connect(link([this] { m_engine->exportRecording(); }));
    panel.helpOutput.connect(link([this] { m_help->toggle(); }));
    panel.exitOutput.connect(link([] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); }));
    panel.mouseXSource = [this] { return static_cast<std::int32_t>(m_scopeScreen->lastMouseX()); };
    m_engine->gainSource = [this] { return DataValue(m_controlPanel->gainPosition()); };

    // The status dispatch's answers.
    m_statusDispatch->stopRequest.connect([this] { m_controlPanel->stopRequest(); });
    m_statusDispatch->rateLabel.connect([this](std::int32_t value) { m_controlPanel->showRate(value); });
    m_statusDispatch->bufferFullMessage.connect([this] { bufferFullMessage(); });
    m_statusDispatch->fileWriteFailed.connect(
        [this](const QString& path, const QString& reason) { fileWriteFailed(path, reason); });

    // The screen, then the window's own signals.
    m_scopeScreen->setObjectName(QStringLiteral("scopeScreen"));
    m_scopeScreen->mouseButtonIndex.connect(link([this](std::int32_t index) { mouseHub(index); }));
    m_mainWindow->setDockedChildren(m_controlPanel, m_syncLevelBar, m_scopeScreen);
    m_mainWindow->resized.connect(link([this] { screenSizeHub(); }));
    // Closing the window ends the program even while the help window is shown.
    m_mainWindow->closing.connect([this] {
        m_linksEnabled = false;
        QCoreApplication::quit();
    });
}

TClassMainForm_136F6A8::~TClassMainForm_136F6A8()
{
    // No captured block may reach a component that is being released.
    // Capture stops before anything is released, so that no block can reach a component that
    // is gone; blocks reach the program only through the event loop, which has ended by now.
    m_linksEnabled = false;
    m_controlPanel->captureRecorder.stop();
    m_reviewTimer->stop();

    delete m_scopeScreen;
    m_scopeScreen = nullptr;
    delete m_controlPanel;
    m_controlPanel = nullptr;
    delete m_syncLevelBar;
    m_syncLevelBar = nullptr;
    m_engine.reset();
    m_statusDispatch.reset();
    m_tracePoints.reset();
    delete m_reviewTimer;
    m_reviewTimer = nullptr;
    m_help.reset();
    m_mainWindow.reset();
}

void TClassMainForm_136F6A8::startUp()
{
    m_mainWindow->show();
    m_linksEnabled = true;
    // The creation signal, raised once. The help window's own start-up steps come first.
    m_help->startUp();
    m_controlPanel->startUp();
    screenSizeHub();
    m_mainWindow->lockMaximize();
}

void TClassMainForm_136F6A8::screenSizeHub()
{
    m_engine->setScreenHeight(DataValue(static_cast<std::int32_t>(m_scopeScreen->pictureHeight())));
    m_engine->setScreenWidth(DataValue(static_cast<std::int32_t>(m_scopeScreen->pictureWidth())));
}

void TClassMainForm_136F6A8::syncHub()
{
    // syncWordFormula: -%1 + %2*100000, the bar position and the sync mode read now.
    const double position = m_syncLevelBar->value();
    const double mode = m_syncModeMemory.toInt();
    m_engine->setSync(DataValue(-position + mode * 100000.0));
}

void TClassMainForm_136F6A8::reviewStepHub(std::int32_t step)
{
    m_tracePoints->newSweep();
    m_reviewStepMemory = DataValue(step);
    // A request while the timer waits only replaces the value: one review follows, with the last.
    if (!m_reviewTimer->isActive())
        m_reviewTimer->start();
}

void TClassMainForm_136F6A8::mouseHub(std::int32_t index)
{
    m_tracePoints->markSelection();
    m_controlPanel->mouseButton(index);
}

void TClassMainForm_136F6A8::deliverBlock(const DataValue& block)
{
    m_blockInProgress = true;
    m_engine->feedSamples(block);
    m_blockInProgress = false;
    // The buffer-full box runs an event loop of its own, so it waits until the block is done
    // (the capture is already stopped by then), and a block raises it at most once.
    if (m_bufferFullPending) {
        m_bufferFullPending = false;
        QTimer::singleShot(0, m_mainWindow.get(), [this] { showMessage(bufferFullTitle(), bufferFullText()); });
    }
}

void TClassMainForm_136F6A8::bufferFullMessage()
{
    if (m_blockInProgress)
        m_bufferFullPending = true;
    else
        showMessage(bufferFullTitle(), bufferFullText());
}

void TClassMainForm_136F6A8::fileWriteFailed(const QString& path, const QString& reason)
{
    showMessage(QStringLiteral("Ошибка записи"),
                QStringLiteral("Файл %1 не записан:\n%2").arg(path, reason));
}

} // namespace scope
