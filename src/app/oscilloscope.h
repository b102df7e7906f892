#pragma once

#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "engine/engine_types.h"

class QAction;
class QKeySequence;
class QMenu;
class QProgressDialog;
class QTimer;
class QWidget;

namespace scope {

class MainWindow;
class ScopeScreen;
class TrackBar;
class TracePoints;
class Recording;
class RecordingExport;
class SoundLibrary;
class SignalEngine;
class ControlPanel;
class CaptureSession;
class HelpGuide;
class AnalysisWindow;
class ResponseWindow;
class PairHistory;
class AudioFileReader;
class ScreenExtras;
class TriggerExtras;
class GeneratorExtras;
struct AudioReadResult;

// The main window: builds the window, the screen, the sync level bar, the signal engine, the
// capture session, the trace points, the recording export and the review timer, hosts the control
// panel, the help window and the analysis window, and joins them all. The analysis window and
// anything else beyond the controls of the window itself are reached from the extras menu: the
// context menu of the control panel's free area, whose entries have shortcuts of their own. Every join that a
// user action or a captured block can set off does nothing until startUp() enables the links, so that nothing
// half-built ever runs.
//
// Call from the GUI thread only. Captured blocks reach it on that thread too: the capture
// session hands them over from the audio thread.
class Oscilloscope {
public:
    // `library` is what the capture session captures through and the generator plays through.
    // The window shares it with the capture's and the playback's control threads: a call that a
    // hung server holds up when the window goes keeps its reference, and with it the library.
    // `programFolder` is the folder of the program file, where a copy of its own saves its files.
    Oscilloscope(const std::shared_ptr<SoundLibrary>& library, const QString& programFolder);
    // A library that the caller keeps alive until those threads are done with it (tests).
    Oscilloscope(SoundLibrary& library, const QString& programFolder);
    // Stops capture first, then releases the parts in the order they were built, the
    // window last.
    ~Oscilloscope();
    Oscilloscope(const Oscilloscope&) = delete;
    Oscilloscope& operator=(const Oscilloscope&) = delete;

    // Shows the window, enables the links and starts the parts that place or fill themselves.
    void startUp();
    bool linksEnabled() const { return m_linksEnabled; }

    // Message boxes owned by the main window go through here; tests replace it to watch them. By
    // default each opens without an event loop of its own, after any box still open, so that a
    // block's delivery or an engine call that ends in a box returns at once (MessageBoxQueue).
    std::function<void(const QString& title, const QString& text)> showMessage;

    // Makes the sound library a response measurement runs with, on the measurement's own thread
    // as it starts; that thread owns it: by default the library the sound system
    // chooses; main() gives the command line's choice, tests their own.
    std::function<std::unique_ptr<SoundLibrary>()> makeMeasurementLibrary;

    // Paths asked of the user through file dialogs; tests put their own answers here. An empty
    // path, or nothing, means the user cancelled.
    std::function<QString(const QString& suggested)> chooseWavPath;
    std::function<QString(const QString& folder)> chooseAudioFile;
    struct SpanExportChoice {
        QString path;
        bool csv = true; // one CSV file; false: the two files of "Сохранить", L and R after the name
    };
    std::function<std::optional<SpanExportChoice>(const QString& suggested)> chooseSpanExport;
    // Asked before an export whose dialog did not ask replaces files that exist; true replaces
    // them. Tests put their own answer here.
    std::function<bool(const QStringList& existing)> confirmReplace;

    // Opens an audio file as the held recording, in place of the one held, and shows it whole;
    // a capture that runs is stopped first. The file is read on a thread of its own, so the
    // window answers meanwhile (a long read shows its progress and can be cancelled), and it is
    // taken once it has been read. A file that cannot be read, or holds no pair, is told with its
    // name and the reason, and leaves the held recording as it was. Returns whether the read
    // started: not while another file is being read.
    bool openRecording(const QString& path);
    // From openRecording() until the file has been taken or refused.
    bool fileBeingRead() const;
    // The progress of the read in progress; null when no file is being read.
    QProgressDialog* readProgress() const;
    // "Сохранить": writes the held recording's two text files.
    void saveRecording();
    // Asks for a path and saves the held recording there as a 16-bit stereo WAV file.
    void saveRecordingAsWav();
    // Asks for a path and a format and writes the pairs of the review on the screen.
    void exportSpanOnScreen();

    // The buffer-full message, exactly as the user sees it.
    static QString bufferFullTitle();
    static QString bufferFullText();

    MainWindow* window() const { return m_window.get(); }
    ScopeScreen* scopeScreen() const { return m_scopeScreen; }
    TrackBar* syncLevelBar() const { return m_syncLevelBar; }
    ControlPanel* controlPanel() const { return m_controlPanel; }
    HelpGuide* help() const { return m_help.get(); }
    AnalysisWindow* analysis() const { return m_analysis; }
    ResponseWindow* response() const { return m_response; }
    // The context menu of the control panel's free area, and its entry that shows and hides the
    // analysis window.
    QMenu* extrasMenu() const { return m_extrasMenu; }
    QAction* analysisAction() const { return m_analysisAction; }
    // Shows the frequency and phase response window and brings it to the front.
    QAction* responseAction() const { return m_responseAction; }
    QAction* saveWavAction() const { return m_saveWavAction; }
    QAction* openAction() const { return m_openAction; }
    QAction* exportSpanAction() const { return m_exportSpanAction; }
    SignalEngine* engine() const { return m_engine.get(); }
    CaptureSession* captureSession() const { return m_captureSession.get(); }
    QTimer* reviewTimer() const { return m_reviewTimer; }
    // The divisions, cursors, hold and calibration of the extras menu.
    ScreenExtras* screenExtras() const { return m_screenExtras.get(); }
    TriggerExtras* triggerExtras() const { return m_triggerExtras.get(); }
    // The generator window and its menu entry.
    GeneratorExtras* generatorExtras() const { return m_generatorExtras.get(); }

private:
    // The construction steps: first the parts, each a child of the window unless owned here,
    // then the joins between them.
    void buildWindow();
    void buildSyncLevelBar();
    void buildReviewTimer();
    void joinEngine();
    void joinCaptureSession();
    void joinControlPanel();
    void joinRecordingExport();
    void joinScreenAndWindow();
    void buildExtrasMenu();
    void joinAnalysis();
    void placeAnalysisBesideWindow();
    void analysisShown(bool shown);
    void sendReviewToAnalysis();
    void buildFileChoosers();
    QAction* addExtraAction(const QString& text, const QKeySequence& shortcut, const char* name);
    // The pairs of the review on the screen that the recording holds: first pair and count.
    std::pair<std::int32_t, std::int32_t> reviewPairs() const;
    // A join that is inert until the links are enabled.
    template <typename F> auto link(F target);

    void sendScreenSize();
    void sendSync();
    void requestReview(std::int32_t step);
    void onMouseButton(MouseButtonAction action);
    void deliverBlock(SampleBlock block);
    void onBufferFull();
    // The recording comes from the chosen input at the capture's rate.
    void noteRecordingFromCapture();
    void fileWriteFailed(const QString& path, const QString& reason);
    void showReadProgress(const QString& path);
    void recordingRead(const QString& path, const AudioReadResult& read);
    void writeSpanFiles(const QString& chosen, std::span<const std::int16_t> left,
                        std::span<const std::int16_t> right);

    // The one history of the live pairs that the analysis and the cursors read; it outlives the
    // windows that read it.
    std::unique_ptr<PairHistory> m_livePairs;
    std::unique_ptr<MainWindow> m_window;
    ScopeScreen* m_scopeScreen = nullptr;   // child of the main window
    ControlPanel* m_controlPanel = nullptr; // child of the main window
    TrackBar* m_syncLevelBar = nullptr;     // child of the main window
    // The held recording, which the engine records into and everything that saves or measures
    // a recording reads.
    std::unique_ptr<Recording> m_recording;
    std::unique_ptr<SignalEngine> m_engine;
    std::unique_ptr<CaptureSession> m_captureSession;
    std::unique_ptr<RecordingExport> m_recordingExport;
    std::unique_ptr<TracePoints> m_tracePoints;
    QTimer* m_reviewTimer = nullptr; // child of the main window
    std::unique_ptr<HelpGuide> m_help;
    std::unique_ptr<ScreenExtras> m_screenExtras;
    std::unique_ptr<TriggerExtras> m_triggerExtras;
    std::unique_ptr<GeneratorExtras> m_generatorExtras;
    AnalysisWindow* m_analysis = nullptr;      // a window of its own, owned by the main window
    ResponseWindow* m_response = nullptr;      // a window of its own, owned by the main window
    QMenu* m_extrasMenu = nullptr;             // child of the main window
    QAction* m_analysisAction = nullptr;       // child of the main window
    QAction* m_responseAction = nullptr;       // child of the main window
    QAction* m_saveWavAction = nullptr;        // child of the main window
    QAction* m_openAction = nullptr;           // child of the main window
    QAction* m_exportSpanAction = nullptr;     // child of the main window
    AudioFileReader* m_fileReader = nullptr;   // child of the main window
    QProgressDialog* m_readProgress = nullptr; // child of the main window, while a file is read

    SyncSlope m_syncSlope = SyncSlope::Off; // the last slope the sync buttons chose
    std::int32_t m_reviewStep = 0;          // the last review request, in pixels
    bool m_linksEnabled = false;
    bool m_analysisPlaced = false;
    bool m_reviewShown = false; // the screen shows a review, not the live signal
    // What to tell of a settings file set aside at start-up, once the window is shown.
    std::optional<QString> m_settingsNotice;
};

} // namespace scope
