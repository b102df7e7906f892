#pragma once

#include <QFrame>

#include <cstdint>

class QButtonGroup;
class QRadioButton;

namespace scope {

// The recording switch: the "Пуск"/"Стоп" pair under "Запись сигнала" that turns holding the
// captured signal on and off, and remembers whether recording was ever switched on, so that
// the review buttons follow capture only once there is something to review.
// Call from the GUI thread only.
class RecordingSwitch : public QFrame {
    Q_OBJECT
public:
    explicit RecordingSwitch(QWidget* parent = nullptr);

    // Makes recordStartRadio usable or not. The panel allows it only while capture runs, so
    // recording can be switched on only live.
    void setStartEnabled(bool enabled);
    // Tells the switch whether capture runs. Once recording has been used, a stopped capture
    // enables the review buttons and saving (reviewEnabled(true)) and a running one
    // disables them; before that, nothing is passed on, as there is nothing to review.
    void setCaptureRunning(bool running);

    // Moves the switch to "Стоп" without a click, so that nothing is sent: the program ended the
    // recording (a gap, a lost input) and the caller passes that on.
    void showRecordingEnded();
    // A recording is held that was not recorded here (an opened file): from now on the review
    // buttons follow capture, as after a recording.
    void markRecordingHeld();

    // True while recordStartRadio is selected: captured pairs are being held.
    bool isRecordingSelected() const;
    // True from the first click on recordStartRadio on; never reset.
    bool recordingUsed() const;

signals:
    // Recording was switched on (a click on recordStartRadio).
    void recordingStarted();
    // Recording was switched off (a click on recordStopRadio).
    void recordingStopped();
    // Enables (true) or disables the review buttons and saving.
    void reviewEnabled(bool enabled);

private:
    void onStartClicked();

    QRadioButton* m_recordStartRadio;
    QRadioButton* m_recordStopRadio;
    QButtonGroup* m_group;
    bool m_recordingUsed = false;
};

} // namespace scope
