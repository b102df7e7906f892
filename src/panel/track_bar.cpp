#include "panel/track_bar.h"

#include <QKeyEvent>

#include <algorithm>

namespace scope {

TrackBar::TrackBar(QWidget* parent)
    : QSlider(Qt::Vertical, parent) {
    setMinimumAtTop(true);
    setTickPosition(QSlider::TicksRight);
    setSingleStep(1);
    connect(this, &QAbstractSlider::actionTriggered, this, &TrackBar::onAction);
}

void TrackBar::setMinimumAtTop(bool atTop) {
    // A vertical slider has its minimum at the bottom unless its appearance is inverted. The
    // controls are inverted with it, so that Up and Page Up always move the thumb up.
    setInvertedAppearance(atTop);
    setInvertedControls(atTop);
}

bool TrackBar::minimumAtTop() const {
    return invertedAppearance();
}

void TrackBar::sliderChange(SliderChange change) {
    if (change == SliderRangeChange)
        setPageStep(std::max(1, (maximum() - minimum()) / 5));
    QSlider::sliderChange(change);
}

void TrackBar::keyPressEvent(QKeyEvent* event) {
    // Left moves toward the minimum and Right toward the maximum, as Up and Down do, whichever
    // way the bar is turned; the slider would otherwise turn them round with the controls.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Left) {
            triggerAction(SliderSingleStepSub);
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Right) {
            triggerAction(SliderSingleStepAdd);
            event->accept();
            return;
        }
    }
    QSlider::keyPressEvent(event);
}

void TrackBar::onAction(int action) {
    switch (action) {
    case SliderMove:
    case SliderPageStepAdd:
    case SliderPageStepSub:
        // The slider has already moved its position for the action; the value follows later.
        emit positionReported(sliderPosition());
        break;
    default:
        break;
    }
}

} // namespace scope
