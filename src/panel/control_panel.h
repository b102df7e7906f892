#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

#include "capture/capture_session.h"
#include "engine/engine_types.h"
#include "panel/rate_meter.h"
#include "panel/span_selector.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace scope {

class IntegerEdit;
class RecordingSwitch;
class TrackBar;

// The strip of controls along the top of the main window: input choice, rate and sweep length,
// capture start and stop, channel and sync choice, recording switch, review buttons, gain, save,
// help and exit. Capture itself is the capture session's: the panel asks it to start and stop,
// and reads from it the state, the inputs, the input and rate in use and why a capture ended.
// Everything else the user does goes out on the signals below; the panel knows nothing of the
// engine.
//
// GUI thread only. Message boxes (a failed start, an input that went away, lost pairs while
// recording, a sound server that does not answer) are shown through showMessage.
class ControlPanel : public QWidget {
    Q_OBJECT
public:
    // `owner` (the main window) owns the message boxes. The session must outlive the panel.
    ControlPanel(CaptureSession& session, QWidget* owner, QWidget* parent = nullptr);
    ~ControlPanel() override;

    // Runs once, when the window opens: shows and sends the default sweep length (44100 pairs),
    // has the session open the sound library, and sends the channel mode. It returns without
    // waiting for the sound system: a failure to open shows a box with the code and what it
    // means when it comes, and the input list is filled, with no entry chosen (a start then uses
    // the default input), when the session has it.
    void startUp();
    // Shows a value on the processed-rate indicator as it is, in decimal.
    void showRate(std::int32_t value);
    // Takes the pairs processed since the last rate tick and shows the processed rate on the
    // indicator: pairs per second over the last few ticks (RateMeter), unless a review's length
    // is shown there.
    void showProcessedCount(std::int32_t pairs);
    // Shows the pairs a review put on the screen on the processed-rate indicator, where they stay
    // until capture starts again: the rate ticks of the stopped capture leave them there.
    void showReviewLength(std::int32_t pairs);
    // A mouse button went down or up over the screen; drives the span selection.
    void mouseButton(MouseButtonAction action);
    // Before another recording takes the place of the held one: a recording in progress ends as
    // "Стоп" on the switch would end it.
    void leaveRecording();
    // A recording made at `rate` pairs per second was opened: the rate field shows its rate, and
    // the review buttons and saving work on it, as after a recording.
    void showOpenedRecording(std::int32_t rate);

    // What the user does with the controls, for the command line's settings: the entries of the
    // input list; choosing an input; typing text into the rate field; typing text into the
    // sweep length field and pressing Enter; and pressing "Пуск" (when it is enabled).
    QStringList inputNames() const;
    // Whether the input list has been filled.
    bool inputsListed() const { return m_session.inputsKnown(); }
    // The name of the input the running or the last capture uses, or "по умолчанию" when it uses
    // the default input.
    QString inputName() const;
    // Chooses the entry that `choice` names (its index, or its whole name; findInput) as a pick
    // in the list would: at once when the list is filled, otherwise when it is, and a
    // pressStart() made meanwhile waits for the choice. When the list has no such entry, nothing
    // is chosen, a waiting press is dropped and inputRefused(choice) goes out.
    void chooseInput(const QString& choice);
    void typeRate(const QString& text);
    void enterSweepLength(const QString& text);
    void pressStart();

    // The mouse x over the screen, in screen pixels, read when a span selection ends.
    std::function<std::int32_t()> mouseXSource;
    // The gain bar's position, 1 (gain 10) to 100 (gain 0.1).
    std::int32_t gainPosition() const;

    // Shows a message box with the title and text. By default the box belongs to the owner, has
    // one OK button and no icon, and opens without an event loop of its own, after any box still
    // open (MessageBoxQueue); tests put a recorder here.
    std::function<void(const QString& title, const QString& text)> showMessage;

signals:
    // An accepted sweep length, in pairs (444 at least).
    void sweepLengthAccepted(std::int32_t pairs);
    // A tick of the rate timer, once a second; the timer starts over with every start.
    void rateTick();
    // The sync slope the sync buttons choose: Falling for "-", Rising for "+", Off for "Выкл".
    void syncSlopeChanged(SyncSlope slope);
    // The channels shown and whether the recording switch is on "Пуск".
    void channelModeChanged(ChannelMode mode);
    // A review step, or the start of a review, in screen pixels.
    void reviewRequested(std::int32_t step);
    // The span to review, in screen pixels (0: the whole recording).
    void spanSelected(std::int32_t pixels);
    // An input chosen with chooseInput() is not in the list.
    void inputRefused(const QString& choice);
    // "Сохранить", "?" and "Выход" were clicked.
    void saveClicked();
    void helpClicked();
    void exitClicked();

private:
    void buildControls();
    void buildRateTimer();
    void joinControls();

    void startSequence();
    void showCaptureState(bool running);
    void enableReview(bool enabled);
    void applyLength(std::int32_t length);
    void onLengthEnter();
    void sendChannelMode();
    void sendSyncMode();
    void showGain(std::int32_t position);
    QString errorLine(std::int32_t code) const;
    void showError(std::int32_t code, std::int32_t rate);
    void fillInputList();
    void applyInputChoice();
    void onCaptureEnded(const CaptureEnd& end);
    void onStreamEnded(const CaptureEnd& end);
    void onStopAbandoned();
    void onLostPairs(const PairLoss& loss);
    void onNoSignal(const CaptureEnd& end);
    void endRecording();

    CaptureSession& m_session;
    SpanSelector m_spanSelector;
    // The accepted sweep length in pairs, 444 until one is accepted.
    std::int32_t m_sweepLength = 444;
    RateMeter m_rateMeter;
    // The indicator shows a review's length, from the review until the next start.
    bool m_reviewLengthShown = false;
    // An input chosen before the list was filled, and a press of "Пуск" that waits for it.
    std::optional<QString> m_waitingChoice;
    bool m_startWaits = false;

    // The controls, all owned by the panel as their Qt parent.
    QComboBox* m_inputCombo = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QLabel* m_rateCaptionLabel = nullptr;
    IntegerEdit* m_rateEdit = nullptr;
    QLabel* m_processedRateLabel = nullptr;
    QLabel* m_lengthCaptionLabel = nullptr;
    IntegerEdit* m_lengthEdit = nullptr;
    QLabel* m_displayCaptionLabel = nullptr;
    QCheckBox* m_leftCheck = nullptr;
    QCheckBox* m_rightCheck = nullptr;
    QLabel* m_syncCaptionLabel = nullptr;
    QRadioButton* m_syncMinusRadio = nullptr;
    QRadioButton* m_syncPlusRadio = nullptr;
    QRadioButton* m_syncOffRadio = nullptr;
    QLabel* m_reviewCaptionLabel = nullptr;
    QPushButton* m_fastBackButton = nullptr;
    QPushButton* m_backButton = nullptr;
    QPushButton* m_allButton = nullptr;
    QPushButton* m_forwardButton = nullptr;
    QPushButton* m_fastForwardButton = nullptr;
    QLabel* m_recordCaptionLabel = nullptr;
    RecordingSwitch* m_recordingSwitch = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_exitButton = nullptr;
    TrackBar* m_gainBar = nullptr;
    QLabel* m_gainCaptionLabel = nullptr;
    QLabel* m_gainLabel = nullptr;
    QPushButton* m_helpButton = nullptr;
    QTimer* m_rateTimer = nullptr;
};

} // namespace scope
