#include "app/oscilloscope.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include <functional>
#include <limits>

#include "analysis_view/analysis_window.h"
#include "app/file_dialog_memory.h"
#include "app/generator_extras.h"
#include "app/main_window.h"
#include "app/program_icon.h"
#include "app/screen_extras.h"
#include "app/trigger_extras.h"
#include "capture/capture_session.h"
#include "capture/sound_system.h"
#include "engine/pair_history.h"
#include "engine/recording.h"
#include "engine/signal_engine.h"
#include "export/audio_file.h"
#include "export/audio_file_reader.h"
#include "export/export_list.h"
#include "export/recording_export.h"
#include "export/span_export.h"
#include "help/help_guide.h"
#include "panel/control_panel.h"
#include "panel/message_box_queue.h"
#include "panel/track_bar.h"
#include "placement/window_placement.h"
#include "response_view/response_window.h"
#include "screen/scope_screen.h"
#include "screen/trace_points.h"
#include "settings/program_settings.h"

namespace scope {

namespace {

// The window's place on the screen and its outer size, frame included, in pixels. A typical
// frame of 8 × 26 pixels leaves a client area of 548 × 344; the window system's own frame takes
// its place once the window has one.
constexpr QPoint WindowPosition{20, 105};
constexpr QSize OuterSize{556, 370};
constexpr QSize TypicalFrame{8, 26};
// The gap between the main window and the analysis window opened beside it.
constexpr int AnalysisGap = 8;
constexpr int ReviewDelayMs = 100;
// A read that takes longer than this shows its progress.
constexpr int ReadProgressDelayMs = 400;
// The longest path a box shows whole, in characters; a longer one loses its middle.
constexpr qsizetype LongestShownPath = 160;

// Ends the event loop with exit code 0. Not QCoreApplication::quit: that first asks every window
// to close and gives up when one refuses, as the help window refuses every close but "?".
void endProgram() {
    QCoreApplication::exit(0);
}

bool askToReplace(QWidget* owner, const QStringList& existing) {
    QStringList names;
    for (const QString& path : existing)
        names << QDir::toNativeSeparators(path);
    const QString text =
        existing.size() == 1
            ? QCoreApplication::translate("scope::Oscilloscope", "Файл %1 уже есть. Заменить его?")
                  .arg(names.front())
            : QCoreApplication::translate("scope::Oscilloscope", "Файлы %1 уже есть. Заменить их?")
                  .arg(names.join(QStringLiteral(", ")));
    QMessageBox box(QMessageBox::Question,
                    QCoreApplication::translate("scope::Oscilloscope", "Замена файлов"), text,
                    QMessageBox::NoButton, owner);
    QPushButton* replace = box.addButton(QCoreApplication::translate("scope::Oscilloscope", "Заменить"),
                                         QMessageBox::AcceptRole);
    box.setDefaultButton(
        box.addButton(QCoreApplication::translate("scope::Oscilloscope", "Отмена"), QMessageBox::RejectRole));
    box.exec();
    return box.clickedButton() == replace;
}

// A path as a box shows it: whole when it fits, otherwise its start and its end (the file's
// name) with the middle left out, so that the reason below it is still seen.
// A count of pairs with its noun in the form the count takes.
QString pairCount(std::int64_t pairs) {
    const auto count = static_cast<int>(std::min<std::int64_t>(pairs, std::numeric_limits<int>::max()));
    return QCoreApplication::translate("scope::Oscilloscope", "%n пар", nullptr, count);
}

QString shownPath(const QString& path) {
    QString native = QDir::toNativeSeparators(path);
    if (native.size() <= LongestShownPath)
        return native;
    constexpr qsizetype head = LongestShownPath / 3;
    QString tail = native.right(LongestShownPath - head - 1);
    // The end starts with a whole folder name where it can.
    if (const qsizetype separator = tail.indexOf(QDir::separator()); separator > 0)
        tail.remove(0, separator);
    return native.left(head) + QStringLiteral("…") + tail;
}

} // namespace

template <typename F> auto Oscilloscope::link(F target) {
    return [this, target](auto&&... args) {
        if (m_linksEnabled)
            target(std::forward<decltype(args)>(args)...);
    };
}

QString Oscilloscope::bufferFullTitle() {
    return QCoreApplication::translate("scope::Oscilloscope", "Буфер заполнен");
}
QString Oscilloscope::bufferFullText() {
    return QCoreApplication::translate("scope::Oscilloscope", "Записано 2 х 4 410 000 значений!");
}

Oscilloscope::Oscilloscope(SoundLibrary& library, const QString& programFolder)
    : Oscilloscope(borrowLibrary(library), programFolder) {}

Oscilloscope::Oscilloscope(const std::shared_ptr<SoundLibrary>& library, const QString& programFolder)
    : m_livePairs(std::make_unique<PairHistory>()) {
    // Before any part reads the settings: a file far larger than the program ever writes is not
    // parsed at all.
    m_settingsNotice = setAsideOversizedSettings();
    buildWindow();
    // Settings that cannot be kept are told once, in a box of the window.
    setSettingsLossReport([this](const QString& text) {
        showMessage(QCoreApplication::translate("scope::Oscilloscope", "Настройки"), text);
    });
    m_scopeScreen = new ScopeScreen(window());
    m_scopeScreen->setObjectName(QStringLiteral("scopeScreen"));
    m_recording = std::make_unique<Recording>();
    m_engine = std::make_unique<SignalEngine>(*m_recording);
    m_captureSession = std::make_unique<CaptureSession>(library);
    m_recordingExport = std::make_unique<RecordingExport>(programFolder);
    m_tracePoints = std::make_unique<TracePoints>(*m_scopeScreen);
    buildSyncLevelBar();
    buildReviewTimer();
    m_help = std::make_unique<HelpGuide>(window(), QString::fromStdString(library->name()));
    m_controlPanel = new ControlPanel(*m_captureSession, window(), window());
    m_analysis = new AnalysisWindow(window(), *m_livePairs);
    makeMeasurementLibrary = [] { return makeSoundLibrary(); };
    // The response window measures with a library of its own, made and owned by its
    // measurement's thread.
    m_response = new ResponseWindow(window(), [this] { return makeMeasurementLibrary(); });
    buildExtrasMenu();

    joinEngine();
    joinCaptureSession();
    joinControlPanel();
    joinRecordingExport();
    joinScreenAndWindow();
    joinAnalysis();
    m_screenExtras =
        std::make_unique<ScreenExtras>(*window(), *m_scopeScreen, *m_engine, *m_livePairs, *m_captureSession,
                                       *m_controlPanel, *m_analysis, *m_extrasMenu);
    m_triggerExtras = std::make_unique<TriggerExtras>(*window(), *m_engine, *m_captureSession,
                                                      *m_screenExtras, *m_syncLevelBar, *m_extrasMenu);
    m_generatorExtras = std::make_unique<GeneratorExtras>(
        *window(), library, *m_captureSession, *m_extrasMenu,
        [this](const QString& title, const QString& text) { showMessage(title, text); });
}

void Oscilloscope::buildWindow() {
    m_window = std::make_unique<MainWindow>();
    QWidget* frame = m_window.get();
    frame->setWindowTitle(QCoreApplication::translate("scope::Oscilloscope", "Осцилограф"));
    frame->setWindowIcon(programIcon());
    // The help window and the taskbar entry take the program's icon too.
    QApplication::setWindowIcon(frame->windowIcon());
    frame->setFocusPolicy(Qt::NoFocus);
    // On a screen too small for it the window opens moved in, and smaller, so that it is seen whole.
    placeOnScreen(*frame, QRect(WindowPosition, OuterSize), TypicalFrame);
    auto* boxes = new MessageBoxQueue(frame);
    boxes->setParent(frame);
    showMessage = [boxes](const QString& title, const QString& text) { boxes->show(title, text); };
    confirmReplace = [frame](const QStringList& existing) { return askToReplace(frame, existing); };
}

void Oscilloscope::buildSyncLevelBar() {
    m_syncLevelBar = new TrackBar(window());
    m_syncLevelBar->setObjectName(QStringLiteral("syncLevelBar"));
    m_syncLevelBar->setRange(-32768, 32768);
    m_syncLevelBar->setValue(0);
    m_syncLevelBar->setTickInterval(1024);
    m_syncLevelBar->setTickPosition(QSlider::TicksRight);
    QObject::connect(m_syncLevelBar, &TrackBar::positionReported, window(),
                     link([this](std::int32_t) { sendSync(); }));
}

void Oscilloscope::buildReviewTimer() {
    m_reviewTimer = new QTimer(window());
    m_reviewTimer->setSingleShot(true);
    m_reviewTimer->setInterval(ReviewDelayMs);
    QObject::connect(m_reviewTimer, &QTimer::timeout, window(), [this] {
        if (m_linksEnabled)
            m_engine->showReview(m_reviewStep);
    });
}

void Oscilloscope::joinEngine() {
    SignalEngine& engine = *m_engine;
    // The points go straight to the traces.
    engine.onRightPoint = std::bind_front(&TracePoints::rightPoint, m_tracePoints.get());
    engine.onLeftPoint = std::bind_front(&TracePoints::leftPoint, m_tracePoints.get());
    engine.onNewSweep = std::bind_front(&TracePoints::newSweep, m_tracePoints.get());
    // Leaving a recording and starting a review both end the capture, as "Стоп" does.
    engine.onRecordingEnded = std::bind_front(&CaptureSession::stop, m_captureSession.get());
    engine.onReviewStarted = std::bind_front(&CaptureSession::stop, m_captureSession.get());
    engine.onBufferFull = [this] { onBufferFull(); };
    engine.onRateCount = [this](std::int32_t pairs) { m_controlPanel->showProcessedCount(pairs); };
    // The label shows the pairs on the screen, the same pairs the analysis measures: both ends
    // of the review window, but not its closing index where that lies past the recording.
    engine.onReviewLength = [this](std::int32_t) {
        m_controlPanel->showReviewLength(reviewPairs().second);
        m_reviewShown = true;
        if (m_analysis->isVisible())
            sendReviewToAnalysis();
        m_screenExtras->reviewShown(m_recording->rate());
        m_triggerExtras->reviewShown();
    };
    engine.gainSource = [this] { return m_controlPanel->gainPosition(); };
}

void Oscilloscope::joinCaptureSession() {
    // Which library captures may be known only once it has opened, when its inputs come.
    QObject::connect(m_captureSession.get(), &CaptureSession::inputsListed, window(), [this] {
        m_help->nameSoundLibrary(QString::fromStdString(m_captureSession->library().name()));
    });
    QObject::connect(m_captureSession.get(), &CaptureSession::blockArrived, window(),
                     link([this](SampleBlock block) { deliverBlock(block); }));
    // A recording comes from the input and takes the rate of the capture that records it,
    // whenever recording starts.
    QObject::connect(m_captureSession.get(), &CaptureSession::runningChanged, window(), [this](bool running) {
        if (!running)
            return;
        m_reviewShown = false;
        if (m_engine->channelMode().recording)
            noteRecordingFromCapture();
    });
}

void Oscilloscope::joinControlPanel() {
    ControlPanel& panel = *m_controlPanel;
    QWidget* context = window();
    panel.showMessage = [this](const QString& title, const QString& text) { showMessage(title, text); };
    QObject::connect(&panel, &ControlPanel::sweepLengthAccepted, context, link([this](std::int32_t length) {
        m_engine->setSweepLength(length);
        sendScreenSize();
    }));
    QObject::connect(&panel, &ControlPanel::rateTick, context, link([this] { m_engine->reportRate(); }));
    QObject::connect(&panel, &ControlPanel::syncSlopeChanged, context, link([this](SyncSlope slope) {
        m_syncSlope = slope;
        sendSync();
    }));
    QObject::connect(&panel, &ControlPanel::channelModeChanged, context, link([this](ChannelMode mode) {
        m_engine->setChannelMode(mode);
        if (mode.recording && m_captureSession->isRunning())
            noteRecordingFromCapture();
    }));
    QObject::connect(&panel, &ControlPanel::reviewRequested, context,
                     link([this](std::int32_t step) { requestReview(step); }));
    QObject::connect(&panel, &ControlPanel::spanSelected, context,
                     link([this](std::int32_t span) { m_engine->selectSpan(span); }));
    QObject::connect(&panel, &ControlPanel::saveClicked, context, link([this] { saveRecording(); }));
    QObject::connect(&panel, &ControlPanel::helpClicked, context, link([this] { m_help->toggle(); }));
    QObject::connect(&panel, &ControlPanel::exitClicked, context,
                     link([] { QMetaObject::invokeMethod(qApp, &endProgram, Qt::QueuedConnection); }));
    panel.mouseXSource = [this] { return static_cast<std::int32_t>(m_scopeScreen->lastMouseX()); };
}

void Oscilloscope::joinRecordingExport() {
    m_fileReader = new AudioFileReader(window());
    QObject::connect(m_fileReader, &AudioFileReader::finished, window(),
                     [this](const QString& path, const AudioReadResult& read) { recordingRead(path, read); });
    QObject::connect(m_recordingExport.get(), &RecordingExport::fileWriteFailed, window(),
                     [this](const QString& path, const QString& reason) { fileWriteFailed(path, reason); });
    QObject::connect(
        m_recordingExport.get(), &RecordingExport::userFolderUsed, window(), [this](const QString& folder) {
            showMessage(
                QCoreApplication::translate("scope::Oscilloscope", "Сохранение"),
                QCoreApplication::translate("scope::Oscilloscope",
                                            "Файлы SoundL.txt и SoundR.txt сохраняются не в папку программы, "
                                            "а в папку\n%1")
                    .arg(QDir::toNativeSeparators(folder)));
        });
}

void Oscilloscope::joinScreenAndWindow() {
    QObject::connect(m_scopeScreen, &ScopeScreen::mouseButton, window(),
                     link([this](MouseButtonAction action) { onMouseButton(action); }));
    m_window->setDockedChildren(m_controlPanel, m_syncLevelBar, m_scopeScreen);
    QObject::connect(m_window.get(), &MainWindow::resized, window(), link([this] { sendScreenSize(); }));
    QObject::connect(m_window.get(), &MainWindow::fileDropped, window(),
                     link([this](const QString& path) { openRecording(path); }));
    // Closing the window ends the program even while the help window is shown.
    QObject::connect(m_window.get(), &MainWindow::closing, window(), [this] {
        m_linksEnabled = false;
        endProgram();
    });
}

QAction* Oscilloscope::addExtraAction(const QString& text, const QKeySequence& shortcut, const char* name) {
    auto* action = new QAction(text, window());
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    window()->addAction(action);
    m_extrasMenu->addAction(action);
    return action;
}

void Oscilloscope::buildExtrasMenu() {
    m_extrasMenu = new QMenu(window());
    m_extrasMenu->setObjectName(QStringLiteral("extrasMenu"));
    m_analysisAction = addExtraAction(QCoreApplication::translate("scope::Oscilloscope", "Анализ"),
                                      QKeySequence(Qt::CTRL | Qt::Key_M), "analysisAction");
    m_analysisAction->setCheckable(true);
    // The shortcut also closes the analysis window from inside it.
    m_analysisAction->setShortcutContext(Qt::ApplicationShortcut);
    m_responseAction = addExtraAction(QCoreApplication::translate("scope::Oscilloscope", "АЧХ и ФЧХ"),
                                      QKeySequence(Qt::CTRL | Qt::Key_F), "responseAction");
    // The capture's inputs are offered to the measurement as they are listed; any name may be typed.
    QObject::connect(m_captureSession.get(), &CaptureSession::inputsListed, m_response, [this] {
        if (m_response->inputChoice()->count() != 0)
            return;
        for (const std::string& input : m_captureSession->inputs())
            m_response->inputChoice()->addItem(QString::fromStdString(input));
        m_response->inputChoice()->setCurrentIndex(-1);
    });
    QObject::connect(m_responseAction, &QAction::triggered, window(), link([this](bool) {
                         m_response->show();
                         m_response->raise();
                         m_response->activateWindow();
                     }));
    m_extrasMenu->addSeparator();
    m_openAction =
        addExtraAction(QCoreApplication::translate("scope::Oscilloscope", "Открыть звуковой файл…"),
                       QKeySequence(Qt::CTRL | Qt::Key_O), "openAction");
    m_saveWavAction =
        addExtraAction(QCoreApplication::translate("scope::Oscilloscope", "Сохранить запись в WAV…"),
                       QKeySequence(Qt::CTRL | Qt::Key_S), "saveWavAction");
    m_exportSpanAction =
        addExtraAction(QCoreApplication::translate("scope::Oscilloscope", "Экспорт части на экране…"),
                       QKeySequence(Qt::CTRL | Qt::Key_E), "exportSpanAction");
    QObject::connect(m_openAction, &QAction::triggered, window(), link([this](bool) {
                         const QString path = chooseAudioFile(m_recordingExport->exportFolder());
                         if (!path.isEmpty())
                             openRecording(path);
                     }));
    QObject::connect(m_saveWavAction, &QAction::triggered, window(),
                     link([this](bool) { saveRecordingAsWav(); }));
    QObject::connect(m_exportSpanAction, &QAction::triggered, window(),
                     link([this](bool) { exportSpanOnScreen(); }));
    // Only the panel's free area opens the menu: every control keeps its own right click.
    m_controlPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_controlPanel, &QWidget::customContextMenuRequested, window(), link([this](QPoint at) {
                         if (m_controlPanel->childAt(at) == nullptr)
                             m_extrasMenu->popup(m_controlPanel->mapToGlobal(at));
                     }));
    buildFileChoosers();
}

void Oscilloscope::buildFileChoosers() {
    QWidget* owner = window();
    // Each dialog opens where the user last chose a file in it, with the type last chosen.
    chooseWavPath = [owner](const QString& suggested) {
        const FileDialogMemory memory(QStringLiteral("saveWav"));
        const QString filter = QStringLiteral("WAV (*.wav)");
        QString path = QFileDialog::getSaveFileName(
            owner, QCoreApplication::translate("scope::Oscilloscope", "Сохранить запись в WAV"),
            memory.suggestedPath(suggested), filter);
        memory.remember(path, filter);
        return path;
    };
    chooseAudioFile = [owner](const QString& folder) {
        const FileDialogMemory memory(QStringLiteral("openAudio"));
        const QStringList filters{
            QCoreApplication::translate(
                "scope::Oscilloscope",
                "Звуковые файлы (*.wav *.flac *.ogg *.oga *.opus *.aif *.aiff *.au *.w64 *.caf *.mp3)"),
            QCoreApplication::translate("scope::Oscilloscope", "Все файлы (*)")};
        QString chosen = memory.nameFilter(filters);
        QString path = QFileDialog::getOpenFileName(
            owner, QCoreApplication::translate("scope::Oscilloscope", "Открыть звуковой файл"),
            memory.folder(folder), filters.join(QStringLiteral(";;")), &chosen);
        memory.remember(path, chosen);
        return path;
    };
    chooseSpanExport = [owner](const QString& suggested) -> std::optional<SpanExportChoice> {
        const FileDialogMemory memory(QStringLiteral("exportSpan"));
        const QString csv =
            QCoreApplication::translate("scope::Oscilloscope", "CSV: время, левый, правый (*.csv)");
        const QString pair = QCoreApplication::translate(
            "scope::Oscilloscope", "Два файла, как \"Сохранить\": …L.txt и …R.txt (*.txt)");
        QString chosen = memory.nameFilter({csv, pair});
        QString start = memory.suggestedPath(suggested);
        if (chosen == pair)
            start = QFileInfo(start).dir().filePath(
                QCoreApplication::translate("scope::Oscilloscope", "Часть.txt"));
        // The export asks itself before it replaces files: the two files are not the one named here.
        const QString path = QFileDialog::getSaveFileName(
            owner, QCoreApplication::translate("scope::Oscilloscope", "Экспорт части на экране"), start,
            csv + QStringLiteral(";;") + pair, &chosen, QFileDialog::DontConfirmOverwrite);
        memory.remember(path, chosen);
        if (path.isEmpty())
            return std::nullopt;
        return SpanExportChoice{path, chosen != pair};
    };
}

void Oscilloscope::joinAnalysis() {
    m_analysis->rateSource = [this] { return m_captureSession->rate(); };
    m_analysis->sweepLengthSource = [this] { return m_engine->sweepLength(); };
    QObject::connect(m_analysisAction, &QAction::toggled, window(), [this](bool on) {
        // It first opens where it was left in the last run, or else beside the main window; then
        // wherever the user leaves it.
        if (on && !m_analysisPlaced) {
            m_analysisPlaced = true;
            if (!m_analysis->placeRemembered())
                placeAnalysisBesideWindow();
        }
        m_analysis->setVisible(on);
        if (on) {
            m_analysis->raise();
            m_analysis->activateWindow();
        }
    });
    QObject::connect(m_analysis, &AnalysisWindow::shownChanged, window(),
                     [this](bool shown) { analysisShown(shown); });
    QObject::connect(m_captureSession.get(), &CaptureSession::runningChanged, m_analysis,
                     [this](bool running) {
                         if (!running)
                             m_analysis->captureStopped();
                     });
}

void Oscilloscope::placeAnalysisBesideWindow() {
    // Until the analysis window has a frame of its own, it is taken to be the main window's.
    const QSize frame = frameExtent(*m_analysis, frameExtent(*m_window, TypicalFrame));
    const QSize outer = m_analysis->size() + frame;
    const QRect main = m_window->frameGeometry();
    // Right of the main window; where that runs off the screen, left of it; where neither fits,
    // as near the right as the screen allows.
    const QRect right(QPoint(main.right() + AnalysisGap, main.top()), outer);
    const QRect left(QPoint(main.left() - AnalysisGap - outer.width(), main.top()), outer);
    const QRect area = availableAreaAt(main);
    const auto hasRoom = [&area](const QRect& side) {
        return side.left() >= area.left() && side.right() <= area.right();
    };
    placeOnScreen(*m_analysis, !hasRoom(right) && hasRoom(left) ? left : right, frame);
}

void Oscilloscope::analysisShown(bool shown) {
    // A minimised window is still open: its entry stays checked, and it measures again when
    // it is restored.
    m_analysisAction->setChecked(!m_analysis->isHidden());
    // While it is shown, the analysis reads the history of the live pairs, which keeps them only
    // while someone reads it.
    if (!shown)
        return;
    if (m_reviewShown)
        sendReviewToAnalysis();
}

void Oscilloscope::sendReviewToAnalysis() {
    const auto [first, count] = reviewPairs();
    const auto from = static_cast<std::size_t>(first);
    const auto pairs = static_cast<std::size_t>(count);
    const Recording& recording = *m_recording;
    m_analysis->showReview(recording.left().subspan(from, pairs), recording.right().subspan(from, pairs),
                           first, recording.rate());
}

std::pair<std::int32_t, std::int32_t> Oscilloscope::reviewPairs() const {
    // The review window's pairs that the recording holds (its closing index may lie one past).
    const SignalEngine& engine = *m_engine;
    const std::int32_t held = m_recording->pairCount();
    const std::int32_t first = std::clamp(engine.reviewStart(), 0, held);
    const std::int32_t last = std::min(engine.reviewStart() + engine.reviewLength(), held - 1);
    return {first, std::max(0, last - first + 1)};
}

bool Oscilloscope::openRecording(const QString& path) {
    if (m_fileReader->isReading()) {
        showMessage(
            QCoreApplication::translate("scope::Oscilloscope", "Ошибка чтения"),
            QCoreApplication::translate("scope::Oscilloscope", "Файл %1 не открыт:\nещё читается файл %2")
                .arg(shownPath(path), shownPath(m_fileReader->path())));
        return false;
    }
    // A running capture stops first, and a recording in progress ends, as "Стоп" would end it.
    m_captureSession->stop();
    m_controlPanel->leaveRecording();
    m_fileReader->start(path, SignalEngine::HeldCapacity);
    showReadProgress(path);
    return true;
}

bool Oscilloscope::fileBeingRead() const {
    return m_fileReader->isReading();
}

QProgressDialog* Oscilloscope::readProgress() const {
    return m_readProgress;
}

void Oscilloscope::showReadProgress(const QString& path) {
    auto* progress = new QProgressDialog(
        QCoreApplication::translate("scope::Oscilloscope", "Читается файл %1").arg(shownPath(path)),
        QCoreApplication::translate("scope::Oscilloscope", "Отмена"), 0, 1, window());
    progress->setObjectName(QStringLiteral("readProgress"));
    progress->setWindowTitle(QCoreApplication::translate("scope::Oscilloscope", "Открытие файла"));
    // Not modal: a modal progress dialog runs the event loop inside setValue, where the read's
    // end could arrive and take the dialog away under it; and a window that a modal dialog
    // blocks refuses to be closed, so the program could not be quit while a file is read. The
    // window's own refusals cover what modality would: a second read is refused with a box, and
    // a capture started meanwhile gives way to the file.
    progress->setAutoReset(false);
    progress->setAutoClose(false);
    progress->setMinimumDuration(ReadProgressDelayMs);
    QObject::connect(progress, &QProgressDialog::canceled, m_fileReader, &AudioFileReader::cancel);
    QObject::connect(m_fileReader, &AudioFileReader::progressed, progress,
                     [progress](std::int64_t done, std::int64_t total) {
                         progress->setMaximum(static_cast<int>(std::max<std::int64_t>(total, 1)));
                         progress->setValue(static_cast<int>(done));
                     });
    progress->setValue(0);
    m_readProgress = progress;
}

void Oscilloscope::recordingRead(const QString& path, const AudioReadResult& read) {
    // The dialog goes once this delivery is over, never under an event it may be delivering.
    if (m_readProgress != nullptr) {
        m_readProgress->hide();
        m_readProgress->deleteLater();
        m_readProgress = nullptr;
    }
    if (read.cancelled)
        return;
    if (!read.recording) {
        showMessage(QCoreApplication::translate("scope::Oscilloscope", "Ошибка чтения"),
                    QCoreApplication::translate("scope::Oscilloscope", "Файл %1 не открыт:\n%2")
                        .arg(shownPath(path), read.reason));
        return;
    }
    // A capture started while the file was read gives way to it too.
    m_captureSession->stop();
    m_controlPanel->leaveRecording();
    const AudioRecording& recording = *read.recording;
    m_engine->takeRecording(recording.left, recording.right);
    m_recording->setOrigin(Recording::Origin::File, QFileInfo(path).fileName().toStdString(), recording.rate);
    m_controlPanel->showOpenedRecording(recording.rate);
    // Shown whole at once, as "Всё" shows it.
    m_engine->selectSpan(0);
    requestReview(0);
    if (recording.headerPairs > recording.filePairs) {
        showMessage(QCoreApplication::translate("scope::Oscilloscope", "Файл обрезан"),
                    QCoreApplication::translate(
                        "scope::Oscilloscope",
                        "Файл %1 кончается раньше, чем указано в его заголовке: в нём %2 значений "
                        "из %3. Открыто то, что в нём есть.")
                        .arg(shownPath(path), pairCount(recording.filePairs))
                        .arg(recording.headerPairs));
    }
    if (recording.filePairs > static_cast<std::int64_t>(recording.left.size())) {
        showMessage(QCoreApplication::translate("scope::Oscilloscope", "Файл длиннее записи"),
                    QCoreApplication::translate(
                        "scope::Oscilloscope",
                        "В файле %1 значений; открыты первые %2, столько, сколько вмещает запись.")
                        .arg(pairCount(recording.filePairs))
                        .arg(recording.left.size()));
    }
}

void Oscilloscope::noteRecordingFromCapture() {
    m_recording->setOrigin(Recording::Origin::Capture, m_controlPanel->inputName().toStdString(),
                           m_captureSession->rate());
}

void Oscilloscope::saveRecording() {
    m_recordingExport->writeLeft(m_recording->left());
    m_recordingExport->writeRight(m_recording->right());
}

void Oscilloscope::saveRecordingAsWav() {
    if (m_recording->isEmpty() || m_recording->rate() <= 0) {
        showMessage(QCoreApplication::translate("scope::Oscilloscope", "Сохранение WAV"),
                    QCoreApplication::translate("scope::Oscilloscope",
                                                "Записи нет: запишите сигнал или откройте звуковой файл."));
        return;
    }
    const QString suggested =
        m_recordingExport->exportFolder() +
        QCoreApplication::translate("scope::Oscilloscope", "/Осцилограф %1.wav")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")));
    QString path = chooseWavPath(suggested);
    if (path.isEmpty())
        return;
    // The dialog asked about the name as typed, not about the one with the suffix.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".wav");
        if (QFileInfo::exists(path) && !confirmReplace({path}))
            return;
    }
    if (const auto reason =
            writeWavFile(path, m_recording->left(), m_recording->right(), m_recording->rate()))
        fileWriteFailed(path, *reason);
}

void Oscilloscope::exportSpanOnScreen() {
    const auto [first, count] = reviewPairs();
    if (!m_reviewShown || count == 0) {
        showMessage(QCoreApplication::translate("scope::Oscilloscope", "Экспорт части"),
                    QCoreApplication::translate(
                        "scope::Oscilloscope",
                        "На экране нет записи: покажите её кнопкой \"Всё\" или выберите часть мышью."));
        return;
    }
    const auto choice = chooseSpanExport(m_recordingExport->exportFolder() +
                                         QCoreApplication::translate("scope::Oscilloscope", "/Часть.csv"));
    if (!choice || choice->path.isEmpty())
        return;
    const auto at = static_cast<std::size_t>(first);
    const auto pairs = static_cast<std::size_t>(count);
    const auto left = m_recording->left().subspan(at, pairs);
    const auto right = m_recording->right().subspan(at, pairs);
    if (!choice->csv) {
        writeSpanFiles(choice->path, left, right);
        return;
    }
    if (QFileInfo::exists(choice->path) && !confirmReplace({choice->path}))
        return;
    const ExportWriteResult result = writeSpanCsv(choice->path, left, right, first, m_recording->rate());
    if (!result.ok)
        fileWriteFailed(choice->path, result.reason);
}

void Oscilloscope::writeSpanFiles(const QString& chosen, std::span<const std::int16_t> left,
                                  std::span<const std::int16_t> right) {
    // The two files of "Сохранить", named after the chosen file with L and R before the suffix;
    // the user is asked once about those of them that exist.
    const QFileInfo about(chosen);
    const QString stem = about.dir().filePath(about.completeBaseName());
    const std::pair<QString, std::span<const std::int16_t>> files[] = {
        {stem + QStringLiteral("L.txt"), left}, {stem + QStringLiteral("R.txt"), right}};
    QStringList existing;
    for (const auto& [path, samples] : files) {
        if (QFileInfo::exists(path))
            existing << path;
    }
    if (!existing.isEmpty() && !confirmReplace(existing))
        return;
    ExportList list;
    for (const auto& [path, samples] : files) {
        const ExportWriteResult result = writeExportFile(path, samples, list);
        if (!result.ok)
            fileWriteFailed(path, result.reason);
    }
}

Oscilloscope::~Oscilloscope() {
    // Capture stops before anything is released, so that no block can reach a part that
    // is gone; blocks reach the program only through the event loop, which has ended by now.
    // Everything that waits on the sound server is asked to end first, so that the bounded waits
    // below for the threads that talk to it run side by side rather than one after another.
    m_linksEnabled = false;
    // With the window going, a loss of settings from here on is left to main(), which prints it.
    setSettingsLossReport(nullptr);
    // A read under way ends first, and its progress with it, before any part it reports to goes:
    // nothing it posted is delivered any more, and the dialog never outlives the reader's links.
    QObject::disconnect(m_fileReader, nullptr, nullptr, nullptr);
    delete m_readProgress;
    m_readProgress = nullptr;
    delete m_fileReader;
    m_fileReader = nullptr;
    m_response->cancel();
    m_captureSession->stop();
    m_reviewTimer->stop();
    m_triggerExtras.reset();
    m_screenExtras.reset();
    // The generator stops before the capture session it takes its rate from is gone.
    m_generatorExtras.reset();

    delete m_scopeScreen;
    m_scopeScreen = nullptr;
    delete m_controlPanel;
    m_controlPanel = nullptr;
    delete m_syncLevelBar;
    m_syncLevelBar = nullptr;
    m_engine.reset();
    m_captureSession.reset();
    m_recordingExport.reset();
    m_tracePoints.reset();
    delete m_reviewTimer;
    m_reviewTimer = nullptr;
    m_help.reset();
    delete m_analysis;
    m_analysis = nullptr;
    // Waits for a measurement under way, which may still be making its library.
    delete m_response;
    m_response = nullptr;
    m_window.reset();
}

void Oscilloscope::startUp() {
    m_window->show();
    m_linksEnabled = true;
    // Start-up, once: the help window places itself first, then the panel fills its input list.
    m_help->startUp();
    m_controlPanel->startUp();
    sendScreenSize();
    m_screenExtras->startUp();
    m_triggerExtras->startUp();
    m_generatorExtras->startUp();
    if (m_settingsNotice)
        showMessage(QCoreApplication::translate("scope::Oscilloscope", "Настройки"), *m_settingsNotice);
}

void Oscilloscope::sendScreenSize() {
    m_engine->setScreenHeight(m_scopeScreen->pictureHeight());
    m_engine->setScreenWidth(m_scopeScreen->pictureWidth());
}

void Oscilloscope::sendSync() {
    // The level is the bar's position, read now, with its sign turned.
    m_engine->setSync(m_syncSlope, -m_syncLevelBar->value());
}

void Oscilloscope::requestReview(std::int32_t step) {
    m_tracePoints->newSweep();
    m_reviewStep = step;
    // A request while the timer waits only replaces the value: one review follows, with the last.
    if (!m_reviewTimer->isActive())
        m_reviewTimer->start();
}

void Oscilloscope::onMouseButton(MouseButtonAction action) {
    m_tracePoints->markSelection();
    m_controlPanel->mouseButton(action);
}

void Oscilloscope::deliverBlock(SampleBlock block) {
    // The history first: whoever follows the engine's sweeps finds the block's pairs in it.
    m_livePairs->append(block);
    m_engine->feedSamples(block);
}

void Oscilloscope::onBufferFull() {
    // The capture stops before the box is shown, so no further block arrives while it is open.
    m_captureSession->stop();
    // The box opens without an event loop of its own, so the block goes on to its end at once;
    // the engine raises this at most once a block.
    showMessage(bufferFullTitle(), bufferFullText());
}

void Oscilloscope::fileWriteFailed(const QString& path, const QString& reason) {
    showMessage(QCoreApplication::translate("scope::Oscilloscope", "Ошибка записи"),
                QCoreApplication::translate("scope::Oscilloscope", "Файл %1 не записан:\n%2")
                    .arg(shownPath(path), reason));
}

} // namespace scope
