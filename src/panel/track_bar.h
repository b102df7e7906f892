#pragma once

#include <QSlider>

#include <cstdint>

namespace scope {

// A vertical track bar that reports its position only for the user's deliberate moves.
//
// positionReported goes out with the new position while the user drags the thumb (once for every
// position passed), when the user clicks the channel beside the thumb, and on Page Up and
// Page Down. The arrow keys and Home/End move the thumb silently; the next report carries the
// position the thumb has then. Releasing the thumb after a drag adds no report. Changing the
// position from the program (setValue) reports nothing either.
//
// By default the minimum is at the top, Up and Left move the thumb toward the minimum,
// the tick marks are on the right side, and a page is a fifth of the range.
class TrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TrackBar(QWidget* parent = nullptr);

    // Puts the minimum at the top (the default) or at the bottom.
    void setMinimumAtTop(bool atTop);
    bool minimumAtTop() const;

signals:
    // The position after a reported move.
    void positionReported(std::int32_t position);

protected:
    void sliderChange(SliderChange change) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onAction(int action);
};

} // namespace scope
