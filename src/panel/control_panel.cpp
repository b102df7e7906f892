#include "panel/control_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <charconv>
#include <optional>
#include <utility>

#include "capture/sound_error_text.h"
#include "language/program_translation.h"
#include "panel/input_choice.h"
#include "panel/integer_edit.h"
#include "panel/message_box_queue.h"
#include "panel/recording_switch.h"
#include "panel/track_bar.h"

namespace scope {

namespace {

constexpr std::int32_t lengthDefault = 44100;
constexpr std::int32_t lengthMinimum = 444;

// The light green of the indicator labels: red 192, green 220, blue 192.
const QColor indicatorColour(192, 220, 192);

// The panel's fonts. The controls have fixed places and sizes, laid out for small text about 13
// pixels from line to line; a condensed sans face at 11 pixels, its letters set a little closer,
// keeps every caption within its place, so that "дискретизации" and "Синхронизация" still fit
// their labels on one line and every caption fits its control. The plain face stands in where
// the condensed one is not installed.
QFont panelFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    font.setLetterSpacing(QFont::PercentageSpacing, 97);
    font.setBold(bold);
    return font;
}

// The gain factor (101 - position) / 10 in its shortest decimal form: "10", "1", "1.1", "0.1".
QString gainText(std::int32_t position) {
    const double factor = (101.0 - static_cast<double>(position)) / 10.0;
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, factor);
    return QString::fromLatin1(digits, result.ptr - digits);
}

template <typename Widget>
Widget* place(Widget* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel* makeCaption(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
                    int height) {
    auto* label = place(new QLabel(text, parent), name, left, top, width, height);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

QLabel* makeIndicator(QWidget* parent, const char* name, const QString& text, Qt::Alignment alignment,
                      int left, int top, int width, int height) {
    auto* label = makeCaption(parent, name, text, left, top, width, height);
    label->setAlignment(alignment | Qt::AlignTop);
    // The colour fills the whole label, not only the part behind the text.
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, indicatorColour);
    label->setPalette(palette);
    // The panel paints in the button colour; the label paints its own window colour instead.
    label->setBackgroundRole(QPalette::Window);
    label->setAutoFillBackground(true);
    return label;
}

} // namespace

ControlPanel::ControlPanel(CaptureSession& session, QWidget* owner, QWidget* parent)
    : QWidget(parent)
    , m_session(session) {
    setObjectName(QStringLiteral("controlPanel"));
    resize(548, 101);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setFont(panelFont(11, false));

    auto* boxes = new MessageBoxQueue(owner);
    boxes->setParent(this);
    showMessage = [boxes](const QString& title, const QString& text) { boxes->show(title, text); };

    buildControls();
    joinControls();
    m_rateTimer->start();
}

ControlPanel::~ControlPanel() = default;

void ControlPanel::buildControls() {
    m_inputCombo = place(new QComboBox(this), "inputCombo", 85, 10, 120, 21);
    m_startButton = place(new QPushButton(tr("Пуск"), this), "startButton", 5, 3, 60, 18);
    m_stopButton = place(new QPushButton(tr("Стоп"), this), "stopButton", 5, 30, 60, 20);
    m_rateCaptionLabel = makeCaption(this, "rateCaptionLabel", tr("Частота дискретизации"), 215, 1, 79, 27);
    m_rateEdit = place(new IntegerEdit(this), "rateEdit", 210, 30, 50, 20);
    m_rateEdit->setText(QStringLiteral("44100"));
    m_processedRateLabel =
        makeIndicator(this, "processedRateLabel", QStringLiteral("0"), Qt::AlignLeft, 264, 33, 50, 15);
    m_lengthCaptionLabel = makeCaption(this, "lengthCaptionLabel", tr("Длина выборки"), 315, 0, 50, 30);
    m_lengthEdit = place(new IntegerEdit(this), "lengthEdit", 315, 30, 50, 20);
    m_lengthEdit->setText(QStringLiteral("44100"));
    m_displayCaptionLabel = makeCaption(this, "displayCaptionLabel", tr("Вывод на экран"), 90, 37, 95, 15);
    m_leftCheck = place(new QCheckBox(tr("Левый"), this), "leftCheck", 95, 55, 55, 20);
    m_rightCheck = place(new QCheckBox(tr("Правый"), this), "rightCheck", 95, 75, 60, 20);
    m_rightCheck->setChecked(true);
    m_syncCaptionLabel =
        makeCaption(this, "syncCaptionLabel", tr("Синхронизация    -      +   Выкл"), 0, 52, 85, 27);
    // The three sync buttons are the only radio buttons directly on the panel, so they form
    // one exclusive group by themselves.
    m_syncMinusRadio = place(new QRadioButton(this), "syncMinusRadio", 10, 80, 15, 20);
    m_syncPlusRadio = place(new QRadioButton(this), "syncPlusRadio", 30, 80, 15, 20);
    m_syncOffRadio = place(new QRadioButton(this), "syncOffRadio", 50, 80, 15, 20);
    m_syncOffRadio->setChecked(true);
    m_reviewCaptionLabel = makeCaption(this, "reviewCaptionLabel", tr("Просмотр записи"), 215, 55, 100, 15);
    m_fastBackButton = place(new QPushButton(QStringLiteral("<<"), this), "fastBackButton", 205, 75, 20, 20);
    m_backButton = place(new QPushButton(QStringLiteral("<"), this), "backButton", 225, 75, 20, 20);
    m_allButton = place(new QPushButton(tr("Всё"), this), "allButton", 245, 75, 35, 20);
    m_forwardButton = place(new QPushButton(QStringLiteral(">"), this), "forwardButton", 280, 75, 20, 20);
    m_fastForwardButton =
        place(new QPushButton(QStringLiteral(">>"), this), "fastForwardButton", 300, 75, 20, 20);
    m_recordCaptionLabel = makeCaption(this, "recordCaptionLabel", tr("Запись сигнала"), 335, 55, 110, 15);
    m_recordingSwitch = new RecordingSwitch(this);
    m_recordingSwitch->setGeometry(330, 70, 48, 27);
    m_saveButton = place(new QPushButton(tr("Сохранить"), this), "saveButton", 380, 75, 70, 20);
    m_exitButton = place(new QPushButton(tr("Выход"), this), "exitButton", 380, 5, 70, 25);
    m_exitButton->setFont(panelFont(14, true));
    m_gainBar = place(new TrackBar(this), "gainBar", 470, 0, 30, 100);
    m_gainBar->setRange(1, 100);
    m_gainBar->setValue(91);
    m_gainBar->setTickInterval(5);
    m_gainCaptionLabel = makeCaption(this, "gainCaptionLabel", tr("К ус."), 515, 50, 25, 15);
    m_gainLabel = makeIndicator(this, "gainLabel", QStringLiteral("1.0"), Qt::AlignHCenter, 515, 70, 25, 20);
    m_helpButton = place(new QPushButton(QStringLiteral("?"), this), "helpButton", 515, 5, 25, 20);
    m_helpButton->setFont(panelFont(13, true));

    for (QPushButton* button :
         {m_fastBackButton, m_backButton, m_allButton, m_forwardButton, m_fastForwardButton, m_saveButton})
        button->setEnabled(false);

    buildRateTimer();
}

void ControlPanel::buildRateTimer() {
    m_rateTimer = new QTimer(this);
    m_rateTimer->setObjectName(QStringLiteral("rateTimer"));
    m_rateTimer->setInterval(1000);
    // A coarse timer may fire up to 5 % early or late, which the counts would show as a rate
    // that is not there.
    m_rateTimer->setTimerType(Qt::PreciseTimer);
}

void ControlPanel::joinControls() {
    connect(&m_session, &CaptureSession::runningChanged, this, &ControlPanel::showCaptureState);
    // The library opened at the rate the field shows, as the window opens.
    connect(&m_session, &CaptureSession::openFailed, this,
            [this](std::int32_t code) { showError(code, m_rateEdit->value().value_or(0)); });
    connect(&m_session, &CaptureSession::inputsListed, this, &ControlPanel::fillInputList);
    connect(&m_session, &CaptureSession::ended, this, &ControlPanel::onCaptureEnded);
    connect(&m_session, &CaptureSession::stopAbandoned, this, &ControlPanel::onStopAbandoned);
    connect(&m_session, &CaptureSession::pairsLost, this, &ControlPanel::onLostPairs);

    connect(m_startButton, &QPushButton::clicked, this, &ControlPanel::startSequence);
    connect(m_stopButton, &QPushButton::clicked, &m_session, &CaptureSession::stop);
    connect(m_lengthEdit, &IntegerEdit::enterPressed, this, &ControlPanel::onLengthEnter);
    connect(m_rateTimer, &QTimer::timeout, this, &ControlPanel::rateTick);

    // Clicks only: a state set by the program sends nothing.
    connect(m_leftCheck, &QCheckBox::clicked, this, &ControlPanel::sendChannelMode);
    connect(m_rightCheck, &QCheckBox::clicked, this, &ControlPanel::sendChannelMode);
    connect(m_recordingSwitch, &RecordingSwitch::recordingStarted, this, &ControlPanel::sendChannelMode);
    connect(m_recordingSwitch, &RecordingSwitch::recordingStopped, this, &ControlPanel::sendChannelMode);
    connect(m_recordingSwitch, &RecordingSwitch::reviewEnabled, this, &ControlPanel::enableReview);

    for (QRadioButton* radio : {m_syncMinusRadio, m_syncPlusRadio, m_syncOffRadio})
        connect(radio, &QRadioButton::clicked, this, &ControlPanel::sendSyncMode);

    const std::pair<QPushButton*, std::int32_t> steps[] = {
        {m_fastBackButton, -100}, {m_backButton, -10}, {m_forwardButton, 10}, {m_fastForwardButton, 100}};
    for (const auto& [button, step] : steps)
        connect(button, &QPushButton::clicked, this, [this, step = step] { emit reviewRequested(step); });
    // The span goes first, so that the engine has it when the delayed review runs.
    connect(m_allButton, &QPushButton::clicked, this, [this] {
        emit spanSelected(0);
        emit reviewRequested(0);
    });

    m_spanSelector.mouseXSource = [this] { return mouseXSource ? mouseXSource() : 0; };
    m_spanSelector.onRelease = [this] {
        emit spanSelected(m_spanSelector.selectionWidth());
        emit reviewRequested(m_spanSelector.selectionStart());
    };

    connect(m_gainBar, &TrackBar::positionReported, this, &ControlPanel::showGain);

    connect(m_saveButton, &QPushButton::clicked, this, &ControlPanel::saveClicked);
    connect(m_helpButton, &QPushButton::clicked, this, &ControlPanel::helpClicked);
    connect(m_exitButton, &QPushButton::clicked, this, &ControlPanel::exitClicked);
}

void ControlPanel::startUp() {
    m_lengthEdit->setText(QString::number(lengthDefault));
    applyLength(lengthDefault);

    // The sound system answers in its own time: the list fills when it has, and a library that
    // cannot open (no server, no input) is reported then, while the window already answers.
    m_session.open();

    sendChannelMode();
}

void ControlPanel::fillInputList() {
    const int chosen = m_inputCombo->currentIndex();
    for (const std::string& name : m_session.inputs())
        m_inputCombo->addItem(QString::fromStdString(name));
    // Adding the first entry selects it; the list starts with no entry selected, so that a
    // start uses the default input until the user picks one.
    m_inputCombo->setCurrentIndex(chosen);
    applyInputChoice();
}

void ControlPanel::showRate(std::int32_t value) {
    m_processedRateLabel->setText(QString::number(value));
}

void ControlPanel::showProcessedCount(std::int32_t pairs) {
    const std::int32_t rate = m_rateMeter.tick(pairs);
    if (!m_reviewLengthShown)
        showRate(rate);
}

void ControlPanel::showReviewLength(std::int32_t pairs) {
    m_reviewLengthShown = true;
    showRate(pairs);
}

void ControlPanel::mouseButton(MouseButtonAction action) {
    m_spanSelector.input(action);
}

std::int32_t ControlPanel::gainPosition() const {
    return m_gainBar->value();
}

void ControlPanel::startSequence() {
    // The controls go to the running state at once; a start that fails comes back from the
    // session and returns them to the stopped state.
    m_session.start(m_rateEdit->value().value_or(0), m_inputCombo->currentIndex());
}

void ControlPanel::showCaptureState(bool running) {
    m_startButton->setEnabled(!running);
    m_recordingSwitch->setStartEnabled(running);
    m_recordingSwitch->setCaptureRunning(running);
    // A start begins the rate timer again, so that the first count covers a whole second, and
    // gives the indicator back to the rate; after a stop the next reading is of the stopped
    // capture alone: 0, unless a review's length is shown.
    if (running) {
        m_rateTimer->start();
        m_reviewLengthShown = false;
    }
    m_rateMeter.restart();
}

void ControlPanel::enableReview(bool enabled) {
    for (QPushButton* button :
         {m_fastForwardButton, m_forwardButton, m_backButton, m_fastBackButton, m_allButton, m_saveButton})
        button->setEnabled(enabled);
}

void ControlPanel::applyLength(std::int32_t length) {
    m_sweepLength = length >= lengthMinimum ? length : lengthMinimum;
    m_lengthEdit->setText(QString::number(m_sweepLength));
    emit sweepLengthAccepted(m_sweepLength);
}

QStringList ControlPanel::inputNames() const {
    QStringList names;
    for (int i = 0; i < m_inputCombo->count(); ++i)
        names << m_inputCombo->itemText(i);
    return names;
}

void ControlPanel::chooseInput(const QString& choice) {
    m_waitingChoice = choice;
    if (inputsListed())
        applyInputChoice();
}

void ControlPanel::applyInputChoice() {
    if (!m_waitingChoice)
        return;
    const QString choice = *std::exchange(m_waitingChoice, std::nullopt);
    const bool pressed = std::exchange(m_startWaits, false);
    const std::optional<int> index = findInput(choice, inputNames());
    if (!index) {
        emit inputRefused(choice);
        return;
    }
    m_inputCombo->setCurrentIndex(*index);
    if (pressed)
        pressStart();
}

void ControlPanel::typeRate(const QString& text) {
    m_rateEdit->setText(text);
}

void ControlPanel::enterSweepLength(const QString& text) {
    m_lengthEdit->setText(text);
    onLengthEnter();
}

void ControlPanel::pressStart() {
    if (m_waitingChoice) {
        m_startWaits = true;
        return;
    }
    m_startButton->click();
}

void ControlPanel::onLengthEnter() {
    if (const std::optional<std::int32_t> length = m_lengthEdit->value())
        applyLength(*length);
}

void ControlPanel::sendChannelMode() {
    emit channelModeChanged(ChannelMode{m_leftCheck->isChecked(), m_rightCheck->isChecked(),
                                        m_recordingSwitch->isRecordingSelected()});
}

void ControlPanel::sendSyncMode() {
    const SyncSlope slope = m_syncMinusRadio->isChecked()  ? SyncSlope::Falling
                            : m_syncPlusRadio->isChecked() ? SyncSlope::Rising
                                                           : SyncSlope::Off;
    emit syncSlopeChanged(slope);
}

void ControlPanel::showGain(std::int32_t position) {
    m_gainLabel->setText(gainText(position));
}

void ControlPanel::showError(std::int32_t code, std::int32_t rate) {
    showMessage(QString(), describeSoundError(m_session.library(), code, rate));
}

void ControlPanel::onCaptureEnded(const CaptureEnd& end) {
    switch (end.reason) {
    case CaptureEnd::Reason::StartFailed:
        showError(end.code, end.rate);
        return;
    case CaptureEnd::Reason::NoSignal:
        onNoSignal(end);
        return;
    case CaptureEnd::Reason::StreamEnded:
        onStreamEnded(end);
        return;
    }
}

void ControlPanel::onStreamEnded(const CaptureEnd& end) {
    // The session has already stopped and the controls have followed, as after "Стоп". What was
    // recorded stays in the engine, to be reviewed and saved, and is never continued.
    const std::int32_t code = end.code;
    endRecording();
    QString reason = plainSoundError(m_session.library().errorKind(code), end.rate);
    if (reason.isEmpty())
        reason = plainSoundError(SoundErrorKind::StreamLost, 0);
    showMessage(tr("Звук прервался"),
                tr("Вход «%1» больше не даёт звука. %2\nЗахват остановлен; записанный сигнал "
                   "сохранён.\n\nКод ошибки: %3")
                    .arg(inputName(), reason, errorLine(code)));
}

void ControlPanel::onNoSignal(const CaptureEnd& end) {
    showMessage(tr("Нет сигнала"),
                tr("Вход «%1» не дал ни одного отсчёта за %2 с после пуска на частоте %3 Гц. "
                   "Захват остановлен.\nПроверьте, что вход включён и работает на этой "
                   "частоте, или выберите другую частоту.")
                    .arg(inputName())
                    .arg(CaptureRecorder::NoSignalTimeoutMs / 1000)
                    .arg(end.rate));
}

QString ControlPanel::inputName() const {
    return m_session.input() >= 0 ? QString::fromStdString(m_session.inputName()) : tr("по умолчанию");
}

void ControlPanel::leaveRecording() {
    endRecording();
}

void ControlPanel::showOpenedRecording(std::int32_t rate) {
    m_rateEdit->setText(QString::number(rate));
    m_recordingSwitch->markRecordingHeld();
    enableReview(!m_session.isRunning());
}

void ControlPanel::endRecording() {
    // An interrupted recording is never continued: the switch goes to "Стоп", so that the next
    // "Пуск" only draws, the held pairs stay for review and saving, and a new recording starts
    // afresh with "Пуск" on the switch.
    if (!m_recordingSwitch->isRecordingSelected())
        return;
    m_recordingSwitch->showRecordingEnded();
    sendChannelMode();
}

void ControlPanel::onStopAbandoned() {
    showMessage(tr("Звуковой сервер не отвечает"),
                tr("Звуковой сервер не остановил захват за %1 с. Программа больше не ждёт его; "
                   "новый пуск начнётся, когда сервер снова ответит.")
                    .arg(CaptureRecorder::StopTimeoutMs / 1000));
}

QString ControlPanel::errorLine(std::int32_t code) const {
    QString line = QString::number(code);
    const std::string words = m_session.library().errorText(code);
    if (!words.empty())
        line += u' ' + QString::fromStdString(words);
    return line;
}

void ControlPanel::onLostPairs(const PairLoss& loss) {
    // While only displaying, the processed-rate label already shows the shortfall. A recording
    // with a gap in it would no longer be the signal, so it ends here, and the user is told.
    if (!m_recordingSwitch->isRecordingSelected())
        return;
    m_session.stop();
    endRecording();
    const std::int32_t rate = m_session.rate();
    const double seconds = rate > 0 ? static_cast<double>(loss.pairs) / rate : 0.0;
    // A server that drops pairs without saying how many leaves only the least that was lost.
    const QString amount = tr("потеряно пар отсчётов: %1%2 (%3 с при %4 Гц)")
                               .arg(loss.atLeast ? tr("не менее ") : QString())
                               .arg(loss.pairs)
                               .arg(QString::number(seconds, 'f', 3).replace(u'.', decimalSeparator()))
                               .arg(rate);
    const QString cause = loss.cause == LossCause::ProgramBehind
                              ? tr("Компьютер не успевает обрабатывать сигнал")
                              : tr("Звуковой сервер потерял или задержал часть сигнала");
    showMessage(tr("Потеря отсчётов"),
                tr("%1: %2. Запись остановлена; записанное до потери сохранено.").arg(cause, amount));
}

} // namespace scope
