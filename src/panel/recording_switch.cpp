#include "panel/recording_switch.h"

#include <QButtonGroup>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleOption>

#include <algorithm>

namespace scope {

namespace {

// The switch's two 15-pixel buttons stand 30 pixels high in a panel of 27, inside its bevel.
// This style draws each button's mark and caption centred in the part of the button that the
// bevel leaves visible, with a 13-pixel mark, so that the lower button is not cut.
class SwitchButtonStyle : public QProxyStyle {
public:
    explicit SwitchButtonStyle(QFrame* panel)
        : m_panel(panel) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_ExclusiveIndicatorWidth || metric == PM_ExclusiveIndicatorHeight)
            return 13;
        if (metric == PM_RadioButtonLabelSpacing)
            return 4;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        // The base style places the mark and caption in the whole button; it is handed the
        // visible part instead.
        if (element == CE_RadioButton && widget) {
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                QStyleOptionButton visible(*button);
                visible.rect = visibleRect(*widget, button->rect);
                QProxyStyle::drawControl(element, &visible, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override {
        switch (element) {
        case SE_RadioButtonIndicator:
        case SE_RadioButtonContents:
        case SE_RadioButtonFocusRect:
        case SE_RadioButtonClickRect:
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option); button && widget) {
                QStyleOptionButton visible(*button);
                visible.rect = visibleRect(*widget, button->rect);
                return QProxyStyle::subElementRect(element, &visible, widget);
            }
            break;
        default:
            break;
        }
        return QProxyStyle::subElementRect(element, option, widget);
    }

private:
    // The part of `rect` (in the button's pixels) that lies inside the panel's bevel.
    QRect visibleRect(const QWidget& button, const QRect& rect) const {
        const QRect inside = m_panel->contentsRect().translated(-button.pos());
        const QRect visible = rect.intersected(inside);
        return visible.isEmpty() ? rect : visible;
    }

    QFrame* m_panel;
};

} // namespace

RecordingSwitch::RecordingSwitch(QWidget* parent)
    : QFrame(parent)
    , m_recordStartRadio(new QRadioButton(tr("Пуск"), this))
    , m_recordStopRadio(new QRadioButton(tr("Стоп"), this))
    , m_group(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("recordingSwitch"));
    // A raised bevel one pixel wide; the frame's own margin stands for the panel-coloured
    // border around it.
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    m_recordStartRadio->setObjectName(QStringLiteral("recordStartRadio"));
    m_recordStartRadio->setGeometry(0, 0, 45, 15);
    m_recordStartRadio->setEnabled(false);
    m_recordStopRadio->setObjectName(QStringLiteral("recordStopRadio"));
    m_recordStopRadio->setGeometry(0, 15, 45, 15);
    m_recordStopRadio->setChecked(true);

    // The switch's own group keeps it apart from the sync buttons on the control panel.
    // Created after the buttons, so that, as a child of the panel, it is released after them.
    auto* style = new SwitchButtonStyle(this);
    style->setParent(this);
    m_recordStartRadio->setStyle(style);
    m_recordStopRadio->setStyle(style);

    m_group->setExclusive(true);
    m_group->addButton(m_recordStartRadio);
    m_group->addButton(m_recordStopRadio);

    connect(m_recordStartRadio, &QRadioButton::clicked, this, &RecordingSwitch::onStartClicked);
    connect(m_recordStopRadio, &QRadioButton::clicked, this, &RecordingSwitch::recordingStopped);
}

void RecordingSwitch::setStartEnabled(bool enabled) {
    m_recordStartRadio->setEnabled(enabled);
}

void RecordingSwitch::setCaptureRunning(bool running) {
    if (m_recordingUsed)
        emit reviewEnabled(!running);
}

void RecordingSwitch::markRecordingHeld() {
    m_recordingUsed = true;
}

void RecordingSwitch::showRecordingEnded() {
    m_recordStopRadio->setChecked(true);
}

bool RecordingSwitch::isRecordingSelected() const {
    return m_recordStartRadio->isChecked();
}

bool RecordingSwitch::recordingUsed() const {
    return m_recordingUsed;
}

void RecordingSwitch::onStartClicked() {
    m_recordingUsed = true;
    emit recordingStarted();
}

} // namespace scope
