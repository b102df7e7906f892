#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "capture/capture_recorder.h"
#include "capture/sound_library.h"
#include "core/slot.h"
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
// help and exit, with the capture component behind them. The main window joins the panel through
// the functions and output slots below; the panel knows nothing of the engine.
//
// Every function and output: GUI thread only. Captured blocks reach blockOutput on the GUI thread
// too, handed over by the capture component from the audio thread. Message boxes (a failed
// start, an input that went away, lost pairs while recording, a sound server that does not
// answer) are shown through showMessage.
class ControlPanel : public QWidget {
    Q_OBJECT
public:
    // `owner` (the main window) owns the message boxes. The library must outlive the panel.
    ControlPanel(SoundLibrary& library, QWidget* owner, QWidget* parent = nullptr);
    ~ControlPanel() override;

    // Runs once, when the window opens: shows and sends the default sweep length (44100 pairs),
    // opens the sound library (a failure shows a box with the code and what it means), fills the
    // input list with no entry chosen (a start then uses the default input), and sends the
    // channel mode.
    void startUp();
    // Shows a value on the processed-rate indicator as it is, in decimal.
    void showRate(std::int32_t value);
    // Takes the pairs processed since the last rate tick and shows the processed rate on the
    // indicator: pairs per second over the last few ticks (RateMeter).
    void showProcessedCount(std::int32_t pairs);
    // Stops capture as a click on "Стоп" does; the engine asks for it when recording ends.
    void stopRequest();
    // A mouse button went down (0) or up (1) over the screen; drives the span selection.
    void mouseButton(std::int32_t index);

    // The mouse x over the screen, in screen pixels, read when a span selection ends.
    std::function<std::int32_t()> mouseXSource;
    // The gain bar's position, 1 (gain 10) to 100 (gain 0.1).
    std::int32_t gainPosition() const;

    // One captured block of whole pairs.
    Slot<SampleBlock> blockOutput;
    // An accepted sweep length, in pairs (444 at least).
    Slot<std::int32_t> sweepLengthOutput;
    // A tick of the rate timer, once a second; the timer starts over with every start.
    Slot<> rateTickOutput;
    // The sync slope the sync buttons choose: Falling for "-", Rising for "+", Off for "Выкл".
    Slot<SyncSlope> syncModeOutput;
    // The channels shown and whether the recording switch is on "Пуск".
    Slot<ChannelMode> channelModeOutput;
    // A review step, or the start of a review, in screen pixels.
    Slot<std::int32_t> reviewRequestOutput;
    // The span to review, in screen pixels (0: the whole recording).
    Slot<std::int32_t> spanOutput;
    // "Сохранить" was clicked.
    Slot<> saveOutput;
    // "?" was clicked.
    Slot<> helpOutput;
    // "Выход" was clicked.
    Slot<> exitOutput;

    // Shows a modal message box with the title and text. By default the box belongs to the
    // owner, has one OK button and no icon; tests put a recorder here.
    std::function<void(const QString& title, const QString& text)> showMessage;

    // The capture component; its blocks go out on blockOutput.
    CaptureRecorder captureRecorder;

private:
    void buildControls();
    void buildRateTimer();
    void joinControls();

    void startSequence();
    void stopSequence();
    void showCaptureState(bool running);
    void enableReview(bool enabled);
    void applyLength(std::int32_t length);
    void onLengthEnter();
    void sendChannelMode();
    void sendSyncMode();
    void showGain(std::int32_t position);
    QString errorLine(std::int32_t code) const;
    void showError(std::int32_t code);
    void onStartFailed(std::int32_t code);
    void onStreamEnded(std::int32_t code);
    void onStopAbandoned();
    void onLostPairs(const PairLoss& loss);
    void onNoSignal();
    void endRecording();
    QString inputName() const;
    void showDefaultMessage(const QString& title, const QString& text);

    SoundLibrary& m_library;
    QWidget* m_owner;
    SpanSelector m_spanSelector;
    // The accepted sweep length in pairs, 444 until one is accepted.
    std::int32_t m_sweepLength = 444;
    // The rate the running or last capture was started at, in pairs per second.
    std::int32_t m_captureRate = 0;
    RateMeter m_rateMeter;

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
