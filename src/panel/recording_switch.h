#pragma once

#include <QFrame>

#include <cstdint>

#include "core/slot.h"

class QButtonGroup;
class QRadioButton;

namespace scope {

// The recording switch: the "Пуск"/"Стоп" pair under "Запись сигнала" that turns holding the
// captured signal on and off, and remembers whether recording was ever switched on, so that
// the review buttons follow capture only once there is something to review.
// Call from the GUI thread only.
class TClassChildPanel_137BCF8 : public QFrame {
    Q_OBJECT
public:
    explicit TClassChildPanel_137BCF8(QWidget* parent = nullptr);

    // Input 0: recordStartRadio becomes usable when v is not 0. The panel passes 1 while
    // capture runs and 0 while it is stopped, so recording can be switched on only live.
    void enableStart(std::int32_t v);
    // Input 1: the capture state v (0 started, 1 stopped) goes on to reviewEnableOutput, but
    // only once recording has been used.
    void captureState(std::int32_t v);

    // Data point 0: 1 while recordStartRadio is selected, else 0.
    std::int32_t startSelected() const;
    // recordingUsedFlag: 1 from the first click on recordStartRadio on, never reset.
    std::int32_t recordingUsedFlag() const;

    // Output 0: the integer 1, after a click on recordStartRadio, once the flag holds 1.
    Slot<std::int32_t> startOutput;
    // Output 1: a click on recordStopRadio.
    Slot<> stopOutput;
    // Output 2: the capture state of input 1, to enable (non-zero) or disable the review
    // buttons and saving.
    Slot<std::int32_t> reviewEnableOutput;

private:
    void onStartClicked();

    QRadioButton* m_recordStartRadio;
    QRadioButton* m_recordStopRadio;
    QButtonGroup* m_group;
    std::int32_t m_recordingUsedFlag = 0;
};

} // namespace scope
