#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "capture/capture_recorder.h"
#include "capture/sound_library.h"
#include "core/data_value.h"
#include "core/slot.h"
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

// The control panel: the strip of controls along the top of the main window (input choice,
// rate and sweep length, capture start and stop, channel and sync choice, recording switch,
// review buttons, gain, save, help and exit) with the capture component behind them. The main
// window talks to it only through the numbered inputs, outputs and data points below.
//
// Call every function from the GUI thread only. Captured blocks reach blockOutput on the GUI
// thread too: the capture component hands them over from the audio thread.
class ControlPanel : public QWidget {
    Q_OBJECT
public:
    // `owner` (the main window) owns the message boxes.
    ControlPanel(SoundLibrary& library, QWidget* owner, QWidget* parent = nullptr);
    ~ControlPanel() override;

    // Input 0: the start-up sequence, once: the default sweep length 44100 (shown and sent on
    // output 1), the sound library opened, the input list filled, and the
    // first channel mode sent.
    void startUp();
    // Input 1: processedRateLabel shows the value in decimal.
    void showRate(std::int32_t value);
    // Input 2: the stop sequence, as a click on stopButton.
    void stopRequest();
    // Input 3: a mouse button went down (0) or up (1) over the screen.
    void mouseButton(std::int32_t index);

    // Data input 0: the mouse x over the screen, for the span selector.
    std::function<std::int32_t()> mouseXSource;
    // Data point 0: the position of gainBar.
    std::int32_t gainPosition() const;

    // Output 0: one captured block, a stream value.
    Slot<const DataValue&> blockOutput;
    // Output 1: an accepted sweep length, in pairs.
    Slot<std::int32_t> sweepLengthOutput;
    // Output 2: a tick of rateTimer, once a second.
    Slot<> rateTickOutput;
    // Output 3: the sync mode, +1 ("-"), -1 ("+") or 0 ("Выкл"), as a real.
    Slot<double> syncModeOutput;
    // Output 4: the ChannelMode, L + 2R + 4Rec, as a real.
    Slot<double> channelModeOutput;
    // Output 5: a review step or the start of a review, in screen pixels.
    Slot<std::int32_t> reviewRequestOutput;
    // Output 6: the span to review, in screen pixels (0: the whole recording).
    Slot<std::int32_t> spanOutput;
    // Output 7: "Сохранить" was clicked.
    Slot<> saveOutput;
    // Output 8: "?" was clicked.
    Slot<> helpOutput;
    // Output 9: "Выход" was clicked.
    Slot<> exitOutput;

    // Shows a modal message box with the title and text. By default the box belongs to the
    // owner, has one OK button and no icon; tests put a recorder here.
    std::function<void(const QString& title, const QString& text)> showMessage;

    // The capture component (recording device 0). Its blocks go out on output 0.
    CaptureRecorder captureRecorder;

private:
    void buildControls();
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
    void showError(std::int32_t code);
    void onLostPairs(std::int64_t count);
    void showDefaultMessage(const QString& title, const QString& text);

    SoundLibrary& m_library;
    QWidget* m_owner;
    SpanSelector m_spanSelector;
    // The accepted sweep length in pairs, 444 until one is accepted.
    std::int32_t m_sweepLength = 444;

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
