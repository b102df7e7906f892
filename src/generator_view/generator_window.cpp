/*
 * Lets the user set up a two-channel test signal, plays it and remembers the choices. The builders
 * create the fields, and nearly every edit of the signal ends in settingsEdited, which shows the
 * rows that matter, hands the new settings to a running generator and saves them. start() checks
 * the settings against the playback rate, makes a fresh generator and gives the player a callback
 * that draws pairs from it; stop() only begins the fade, and playbackEnded finishes the job.
 * Output lists and failures come back as signals of the player. m_wantedOutput holds a name until
 * a list arrives, and nothing is saved before restoreSettings has run.
 */
#include "generator_view/generator_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "fields/number_field.h"
#include "generator/generator_line.h"
#include "language/program_translation.h"
#include "settings/program_settings.h"

namespace scope {

namespace {

// The waveforms in the order of the choice box.
constexpr std::array<Waveform, 9> WaveformOrder{Waveform::Off,       Waveform::Sine,     Waveform::Square,
                                                Waveform::Triangle,  Waveform::Sawtooth, Waveform::WhiteNoise,
                                                Waveform::PinkNoise, Waveform::Dc,       Waveform::Sweep};

// The highest frequency the fields take, in hertz: half the highest rate a sound card offers. A
// start checks the settings against the rate it plays at.
constexpr double HighestFieldHz = 96000.0;
// The bottom of the decibel scale, also used for a level of zero, which has no logarithm. At full
// scale 32767 it is a factor of 0.000001, about 0.03 of a sample unit, so the waveform itself
// rounds to silence.
constexpr double LowestDbfs = -120.0;
// Both the first value of the rate field and the fallback when no rate has been stored.
constexpr std::int32_t DefaultOwnRate = 48000;

// saveSettings and restoreSettings must open the same group, or the choices would not be found
// again.
const char* const SettingsGroup = "generator";

// The waveforms that take the frequency field. A sweep has its own two frequencies, and noise and
// a constant level have none.
bool isPeriodic(Waveform waveform) {
    return waveform == Waveform::Sine || waveform == Waveform::Square || waveform == Waveform::Triangle ||
           waveform == Waveform::Sawtooth;
}

// A frequency field with three decimals, so one step of its last digit is one millihertz and
// milliHertz() loses nothing the user can enter.
QDoubleSpinBox* hertzField(QWidget* parent) {
    auto* field = new NumberField(parent);
    field->setDecimals(3);
    field->setRange(static_cast<double>(LowestFrequencyMilliHz) / 1000.0, HighestFieldHz);
    field->setSuffix(GeneratorWindow::tr(" Гц"));
    // The value changes only when the entry is finished. Otherwise typing 1000 during playback
    // would play 1, 10 and 100 Hz on the way.
    field->setKeyboardTracking(false);
    return field;
}

// Whether every frequency of `settings` lies within what the fields take.
bool fitsFields(const GeneratorSettings& settings) {
    // 96000 Hz becomes 96000000 mHz; a remembered 96000001 is refused, since the field would
    // quietly cut it down to its limit.
    constexpr auto highest = static_cast<std::int64_t>(HighestFieldHz * 1000.0);
    // Every frequency of both channels counts, even one that the chosen waveform does not use,
    // because showChannel puts them all into fields.
    for (const ChannelSettings* channel : {&settings.left, &settings.right}) {
        for (const std::int64_t milliHz :
             {channel->frequencyMilliHz, channel->sweepFromMilliHz, channel->sweepToMilliHz})
            if (milliHz > highest)
                return false;
    }
    return true;
}

// Rounds instead of casting: a decimal such as 0.001 has no exact binary form, so a product can
// land just below the whole number and a cast would lose a millihertz.
std::int64_t milliHertz(const QDoubleSpinBox* field) {
    return std::llround(field->value() * 1000.0);
}

} // namespace

GeneratorWindow::GeneratorWindow(SoundLibrary& library, QWidget* parent)
    : GeneratorWindow(borrowLibrary(library), parent) {}

// Builds all the widgets before joining the window's own signals. m_library is declared ahead of
// m_player in the class, so it is already set when the player is made from it.
GeneratorWindow::GeneratorWindow(std::shared_ptr<SoundLibrary> library, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_library(std::move(library))
    , m_player(m_library) {
    setObjectName(QStringLiteral("generatorWindow"));
    setWindowTitle(tr("Генератор"));
    // The number fields write and read figures as the rest of the program does.
    setLocale(numberLocale());
    auto* layout = new QVBoxLayout(this);
    auto* channels = new QHBoxLayout;
    m_channels[0] = buildChannel(tr("Левый канал"));
    m_channels[1] = buildChannel(tr("Правый канал"));
    // Needs the right channel's box and form, so it comes after both buildChannel calls.
    buildRightChannelPhase();
    channels->addWidget(m_channels[0].box);
    channels->addWidget(m_channels[1].box);
    layout->addLayout(channels);
    layout->addLayout(buildOutputRows());
    layout->addLayout(buildButtons());
    // Needs the buttons, output and rate fields made by the builders above. The refusal messages
    // that follow likewise need m_status to exist.
    joinControls();
    // A figure a field refuses is told on the status line, with the range it takes.
    for (NumberField* field : findChildren<NumberField*>())
        connect(field, &NumberField::refused, m_status, &QLabel::setText);

    // The signals have had no reason to fire yet, so the rows that the first waveform does not use
    // are hidden here by hand.
    updateRows();
}

GeneratorWindow::~GeneratorWindow() = default;

// Makes one channel's box and returns the pointers to its widgets; the widgets belong to the box,
// so copying the returned struct is harmless to them.
GeneratorWindow::ChannelControls GeneratorWindow::buildChannel(const QString& title) {
    ChannelControls controls;
    controls.box = new QGroupBox(title, this);
    auto* form = new QFormLayout(controls.box);
    controls.waveform = new QComboBox(controls.box);
    // These names must stand in the order of WaveformOrder, because the row number is the index
    // into it: row 3 is the triangle in both. A name added in one place only would shift the
    // choices after it.
    for (const QString& name :
         {tr("Выключен"), tr("Синус"), tr("Меандр"), tr("Треугольник"), tr("Пила"), tr("Белый шум"),
          tr("Розовый шум"), tr("Постоянное напряжение"), tr("Качание частоты")})
        controls.waveform->addItem(name);
    form->addRow(tr("Сигнал:"), controls.waveform);

    controls.frequency = hertzField(controls.box);
    controls.frequency->setValue(1000.0);
    form->addRow(tr("Частота:"), controls.frequency);
    // The label is kept beside its field, since hiding the field alone would leave the label
    // standing. labelForField finds it only once the row has been added.
    controls.periodicRows = {controls.frequency, form->labelForField(controls.frequency)};
    addSweepRows(controls, form);
    addLevelRows(controls, form);

    controls.duty = new NumberField(controls.box);
    controls.duty->setRange(0.0, 100.0);
    controls.duty->setDecimals(1);
    controls.duty->setValue(50.0);
    controls.duty->setSuffix(tr(" %"));
    controls.duty->setKeyboardTracking(false);
    form->addRow(tr("Коэффициент заполнения:"), controls.duty);
    controls.dutyRow = controls.duty;
    // Joined last, after the first values are set. A change signal before that would reach
    // updateRows while m_rightAsLeft is still null and m_channels is not filled.
    joinChannel(controls);
    return controls;
}

// Adds what only the right channel has. Neither widget is in a row list, so updateRows leaves both
// visible when the channel copies the left one.
void GeneratorWindow::buildRightChannelPhase() {
    // The cast holds because buildChannel gives each box a QFormLayout as its layout.
    auto* rightForm = static_cast<QFormLayout*>(m_channels[1].box->layout());
    m_rightAsLeft = new QCheckBox(tr("как левый"), m_channels[1].box);
    m_rightAsLeft->setObjectName(QStringLiteral("rightAsLeft"));
    // Row 0 puts the choice above the waveform, which it disables when checked.
    rightForm->insertRow(0, m_rightAsLeft);
    m_phase = new NumberField(m_channels[1].box);
    m_phase->setObjectName(QStringLiteral("rightPhase"));
    m_phase->setRange(0.0, 360.0);
    m_phase->setDecimals(1);
    m_phase->setSuffix(tr("°"));
    m_phase->setKeyboardTracking(false);
    rightForm->addRow(tr("Фаза относительно левого:"), m_phase);
}

QFormLayout* GeneratorWindow::buildOutputRows() {
    auto* outputForm = new QFormLayout;
    m_output = new QComboBox(this);
    m_output->setObjectName(QStringLiteral("output"));
    // Row 0 is the default output and stays so when outputsListed refills the box; outputName()
    // and start() count on it.
    m_output->addItem(tr("По умолчанию"));
    outputForm->addRow(tr("Выход:"), m_output);
    auto* rateRow = new QHBoxLayout;
    m_rateAsCapture = new QRadioButton(tr("как у захвата"), this);
    m_rateAsCapture->setObjectName(QStringLiteral("rateAsCapture"));
    m_rateOwn = new QRadioButton(tr("своя:"), this);
    m_rateOwn->setObjectName(QStringLiteral("rateOwn"));
    // The exclusive group lets exactly one of the two be checked, so checking one clears the
    // other.
    auto* rateGroup = new QButtonGroup(this);
    rateGroup->addButton(m_rateAsCapture);
    rateGroup->addButton(m_rateOwn);
    m_rateAsCapture->setChecked(true);
    m_ownRate = new QSpinBox(this);
    m_ownRate->setObjectName(QStringLiteral("ownRate"));
    m_ownRate->setRange(1000, 384000);
    m_ownRate->setValue(DefaultOwnRate);
    m_ownRate->setSuffix(tr(" Гц"));
    rateRow->addWidget(m_rateAsCapture);
    rateRow->addWidget(m_rateOwn);
    rateRow->addWidget(m_ownRate);
    rateRow->addStretch();
    outputForm->addRow(tr("Частота дискретизации:"), rateRow);
    return outputForm;
}

QHBoxLayout* GeneratorWindow::buildButtons() {
    auto* buttons = new QHBoxLayout;
    m_startButton = new QPushButton(tr("Пуск"), this);
    m_startButton->setObjectName(QStringLiteral("generatorStart"));
    m_status = new QLabel(tr("Остановлен"), this);
    m_status->setObjectName(QStringLiteral("generatorStatus"));
    buttons->addWidget(m_startButton);
    buttons->addWidget(m_status, 1);
    return buttons;
}

// Joins the controls that the two channels do not own, and the player's signals. The output and
// the rate are only saved when changed: a running playback keeps the ones it started with.
void GeneratorWindow::joinControls() {
    connect(m_startButton, &QPushButton::clicked, this, [this] { m_playing ? stop() : start(); });
    connect(m_rightAsLeft, &QCheckBox::toggled, this, &GeneratorWindow::settingsEdited);
    connect(m_phase, &QDoubleSpinBox::valueChanged, this, &GeneratorWindow::settingsEdited);
    connect(m_output, &QComboBox::currentIndexChanged, this, [this] { saveSettings(); });
    // One button of the pair is enough to watch, since choosing either one toggles it.
    connect(m_rateAsCapture, &QRadioButton::toggled, this, [this] {
        m_ownRate->setEnabled(m_rateOwn->isChecked());
        saveSettings();
    });
    connect(m_ownRate, &QSpinBox::valueChanged, this, [this] { saveSettings(); });
    // The capture's rate was checked before the signal was joined, so the handler has not run and
    // the field is disabled here to match.
    m_ownRate->setEnabled(false);

    connect(&m_player, &PlaybackPlayer::outputsListed, this, &GeneratorWindow::outputsListed);
    connect(&m_player, &PlaybackPlayer::finished, this, &GeneratorWindow::playbackEnded);
    connect(&m_player, &PlaybackPlayer::underrun, this, &GeneratorWindow::underrun);
    connect(&m_player, &PlaybackPlayer::startFailed, this, &GeneratorWindow::startFailed);
    connect(&m_player, &PlaybackPlayer::streamEnded, this, &GeneratorWindow::streamEnded);
}

void GeneratorWindow::addSweepRows(ChannelControls& controls, QFormLayout* form) {
    controls.sweepFrom = hertzField(controls.box);
    controls.sweepFrom->setValue(20.0);
    controls.sweepTo = hertzField(controls.box);
    controls.sweepTo->setValue(20000.0);
    controls.sweepSeconds = new NumberField(controls.box);
    controls.sweepSeconds->setRange(0.001, 86400.0);
    controls.sweepSeconds->setDecimals(3);
    controls.sweepSeconds->setValue(10.0);
    controls.sweepSeconds->setSuffix(tr(" с"));
    controls.sweepSeconds->setKeyboardTracking(false);
    controls.sweepRepeats = new QCheckBox(tr("повторять"), controls.box);
    form->addRow(tr("От:"), controls.sweepFrom);
    form->addRow(tr("До:"), controls.sweepTo);
    form->addRow(tr("Длительность:"), controls.sweepSeconds);
    form->addRow(QString(), controls.sweepRepeats);
    controls.sweepRows = {controls.sweepFrom,    form->labelForField(controls.sweepFrom),
                          controls.sweepTo,      form->labelForField(controls.sweepTo),
                          controls.sweepSeconds, form->labelForField(controls.sweepSeconds),
                          controls.sweepRepeats};
}

// Puts the level and its unit into one row widget, so that both can be shown or hidden together.
void GeneratorWindow::addLevelRows(ChannelControls& controls, QFormLayout* form) {
    auto* levelRow = new QWidget(controls.box);
    auto* levelLayout = new QHBoxLayout(levelRow);
    levelLayout->setContentsMargins(0, 0, 0, 0);
    controls.level = new NumberField(levelRow);
    controls.level->setDecimals(2);
    // The range comes before the value: a spin box starts at 0 to 99.99, which would turn -6 into
    // 0.
    controls.level->setRange(LowestDbfs, 0.0);
    controls.level->setValue(-6.0);
    controls.level->setKeyboardTracking(false);
    controls.levelUnit = new QComboBox(levelRow);
    // The order matters: row 0 is decibels and row 1 percent in joinChannel, channelSettings and
    // showChannel.
    controls.levelUnit->addItem(tr("дБ ПШ"));
    controls.levelUnit->addItem(tr("% ПШ"));
    levelLayout->addWidget(controls.level, 1);
    levelLayout->addWidget(controls.levelUnit);
    form->addRow(tr("Уровень:"), levelRow);

    controls.offset = new NumberField(controls.box);
    controls.offset->setRange(-100.0, 100.0);
    controls.offset->setDecimals(2);
    controls.offset->setSuffix(tr(" %"));
    controls.offset->setKeyboardTracking(false);
    form->addRow(tr("Смещение:"), controls.offset);
    // The offset goes with the level, so both show for every waveform except Off.
    controls.levelRows = {levelRow, form->labelForField(levelRow), controls.offset,
                          form->labelForField(controls.offset)};
}

// Joins the channel's fields to settingsEdited. A change of unit is special, as it must also
// convert the level.
void GeneratorWindow::joinChannel(const ChannelControls& controls) {
    connect(controls.waveform, &QComboBox::currentIndexChanged, this, &GeneratorWindow::settingsEdited);
    for (QDoubleSpinBox* field : {controls.frequency, controls.level, controls.offset, controls.duty,
                                  controls.sweepFrom, controls.sweepTo, controls.sweepSeconds})
        connect(field, &QDoubleSpinBox::valueChanged, this, &GeneratorWindow::settingsEdited);
    connect(controls.sweepRepeats, &QCheckBox::toggled, this, &GeneratorWindow::settingsEdited);
    // The pointer is copied for the lambda, which runs long after the `controls` of buildChannel
    // is gone.
    QDoubleSpinBox* level = controls.level;
    connect(controls.levelUnit, &QComboBox::currentIndexChanged, this, [this, level](int unit) {
        // The level keeps its size across the change of unit.
        const double value = level->value();
        // The value is read before setRange, which would clamp it to the new range. The blocker
        // hides the steps between, so the new unit and the converted level reach settingsEdited
        // together.
        const QSignalBlocker blocker(level);
        if (unit == 1) {
            level->setRange(0.0, 100.0);
            // -6 dBFS gives 100 × 10^(-0.3), shown as 50.12 %.
            level->setValue(100.0 * std::pow(10.0, value / 20.0));
        } else {
            level->setRange(LowestDbfs, 0.0);
            // 50 % gives 20 × log10(0.5), shown as -6.02 dBFS. Zero goes straight to the lowest
            // level, and tiny percentages are held there too.
            level->setValue(value > 0.0 ? std::max(20.0 * std::log10(value / 100.0), LowestDbfs)
                                        : LowestDbfs);
        }
        settingsEdited();
    });
}

ChannelSettings GeneratorWindow::channelSettings(const ChannelControls& controls) const {
    ChannelSettings channel;
    // A combo box with no selection has index -1, which is read as row 0, Off, and not as an index
    // outside the array.
    channel.waveform =
        WaveformOrder[static_cast<std::size_t>(std::max(controls.waveform->currentIndex(), 0))];
    channel.frequencyMilliHz = milliHertz(controls.frequency);
    channel.level = controls.level->value();
    channel.levelUnit = controls.levelUnit->currentIndex() == 1 ? LevelUnit::Percent : LevelUnit::Dbfs;
    channel.offsetPercent = controls.offset->value();
    channel.dutyPercent = controls.duty->value();
    channel.sweepFromMilliHz = milliHertz(controls.sweepFrom);
    channel.sweepToMilliHz = milliHertz(controls.sweepTo);
    channel.sweepSeconds = controls.sweepSeconds->value();
    channel.sweepRepeats = controls.sweepRepeats->isChecked();
    return channel;
}

// Reads the right channel's own fields even while it plays as the left; the flag travels beside
// them, so unchecking it brings them back.
GeneratorSettings GeneratorWindow::settings() const {
    GeneratorSettings settings;
    settings.left = channelSettings(m_channels[0]);
    settings.right = channelSettings(m_channels[1]);
    settings.rightAsLeft = m_rightAsLeft->isChecked();
    settings.rightPhaseDegrees = m_phase->value();
    return settings;
}

// Fills one channel's fields. It emits a change for each of them unless the caller blocks their
// signals, as setSettings does.
void GeneratorWindow::showChannel(ChannelControls& controls, const ChannelSettings& channel) {
    const auto found = std::find(WaveformOrder.begin(), WaveformOrder.end(), channel.waveform);
    controls.waveform->setCurrentIndex(static_cast<int>(found - WaveformOrder.begin()));
    controls.frequency->setValue(static_cast<double>(channel.frequencyMilliHz) / 1000.0);
    // setSettings blocks this signal, so the conversion in joinChannel does not run on a level
    // that is already in the new unit. The range is therefore set here, and before the value: 70 %
    // put into -120 to 0 would become 0.
    controls.levelUnit->setCurrentIndex(channel.levelUnit == LevelUnit::Percent ? 1 : 0);
    if (channel.levelUnit == LevelUnit::Percent)
        controls.level->setRange(0.0, 100.0);
    else
        controls.level->setRange(LowestDbfs, 0.0);
    controls.level->setValue(channel.level);
    controls.offset->setValue(channel.offsetPercent);
    controls.duty->setValue(channel.dutyPercent);
    controls.sweepFrom->setValue(static_cast<double>(channel.sweepFromMilliHz) / 1000.0);
    controls.sweepTo->setValue(static_cast<double>(channel.sweepToMilliHz) / 1000.0);
    controls.sweepSeconds->setValue(channel.sweepSeconds);
    controls.sweepRepeats->setChecked(channel.sweepRepeats);
}

// Shows a whole set of settings and then handles it as one edit. During playback it can thus be
// refused like any other edit, and the fields then return to what plays.
void GeneratorWindow::setSettings(const GeneratorSettings& settings) {
    {
        // One change for the whole set, not one per field.
        const QSignalBlocker blockers[] = {QSignalBlocker(m_rightAsLeft), QSignalBlocker(m_phase)};
        std::vector<std::unique_ptr<QSignalBlocker>> fieldBlockers;
        for (ChannelControls& controls : m_channels)
            for (QObject* field : std::initializer_list<QObject*>{
                     controls.waveform, controls.frequency, controls.level, controls.levelUnit,
                     controls.offset, controls.duty, controls.sweepFrom, controls.sweepTo,
                     controls.sweepSeconds, controls.sweepRepeats})
                fieldBlockers.push_back(std::make_unique<QSignalBlocker>(field));
        showChannel(m_channels[0], settings.left);
        showChannel(m_channels[1], settings.right);
        m_rightAsLeft->setChecked(settings.rightAsLeft);
        m_phase->setValue(settings.rightPhaseDegrees);
    }
    // Called after the blockers are gone, standing in for all the signals they held back.
    settingsEdited();
}

// Shows only the rows that the chosen waveform uses. Hidden fields keep their values, so they
// reappear unchanged.
void GeneratorWindow::updateRows() {
    for (std::size_t index = 0; index < m_channels.size(); ++index) {
        ChannelControls& controls = m_channels[index];
        const bool copied = index == 1 && m_rightAsLeft->isChecked();
        // A right channel that copies the left counts as Off here, which hides its own rows; its
        // real choice stays in the disabled box.
        const Waveform waveform = copied ? Waveform::Off : channelSettings(controls).waveform;
        controls.waveform->setEnabled(!copied);
        for (QWidget* row : controls.periodicRows)
            row->setVisible(isPeriodic(waveform));
        for (QWidget* row : controls.sweepRows)
            row->setVisible(waveform == Waveform::Sweep);
        for (QWidget* row : controls.levelRows)
            row->setVisible(waveform != Waveform::Off);
        controls.dutyRow->setVisible(waveform == Waveform::Square);
        if (auto* form = static_cast<QFormLayout*>(controls.box->layout());
            form->labelForField(controls.duty))
            form->labelForField(controls.duty)->setVisible(waveform == Waveform::Square);
    }
}

// The common end of every change of the signal, by hand or by setSettings. While nothing plays, or
// during the fade out, the settings are only shown and saved; a frequency too high for the rate is
// then found at the next start.
void GeneratorWindow::settingsEdited() {
    updateRows();
    if (m_generator && m_playing && !m_stopping) {
        // What the rate in use cannot play is refused while playing as at a start, and the
        // fields go back to what plays: the window never shows one signal and plays another.
        const GeneratorSettings wanted = settings();
        if (settingsProblem(wanted, m_generator->rate()) == SettingsProblem::FrequencyOutOfRange) {
            // This comes back into settingsEdited with the settings already playing, which pass
            // the check and are saved there. The refused ones are never stored, hence the return
            // below.
            setSettings(m_generator->settings());
            message(tr("Генератор"), frequencyRangeText(m_generator->rate()));
            return;
        }
        m_generator->setSettings(wanted);
    }
    saveSettings();
}

// Divides by 2.0 to keep the half of an odd rate: 11025 Hz gives 5512.5.
QString GeneratorWindow::frequencyRangeText(std::int32_t rate) {
    return tr("Частота должна быть от 0,01 Гц до половины частоты дискретизации (%1 Гц).")
        .arg(QString::number(rate / 2.0));
}

// Falls back on the window's own rate when no captureRate is set or it gives 0, even with the
// capture's rate chosen. The result counts at start(), since a generator keeps its rate for the
// whole playback.
std::int32_t GeneratorWindow::playbackRate() const {
    if (m_rateOwn->isChecked())
        return m_ownRate->value();
    const std::int32_t rate = captureRate ? captureRate() : 0;
    return rate > 0 ? rate : m_ownRate->value();
}

// The spin box holds the value within 1000 to 384000.
void GeneratorWindow::setOwnRate(std::int32_t rate) {
    m_ownRate->setValue(rate);
}

void GeneratorWindow::setRateAsCapture(bool asCapture) {
    (asCapture ? m_rateAsCapture : m_rateOwn)->setChecked(true);
}

// Only asks for the list; the answer arrives at outputsListed.
void GeneratorWindow::refreshOutputs() {
    m_player.listOutputs();
}

// The name is kept until the list comes, and a start() before that waits for it.
void GeneratorWindow::chooseOutput(const QString& name) {
    m_wantedOutput = name;
    refreshOutputs();
}

// The default output is told as an empty string, not as its translated text, so the remembered
// choice does not depend on the language.
QString GeneratorWindow::outputName() const {
    return m_output->currentIndex() > 0 ? m_output->currentText() : QString();
}

// Refills the output box and keeps the choice by name, since the same output may stand in another
// row of the new list. A name asked for goes before the one now selected.
void GeneratorWindow::outputsListed(const std::vector<std::string>& names, std::int32_t code) {
    const QString current = m_wantedOutput.value_or(outputName());
    m_outputs = names;
    {
        // Without the blocker, clearing and refilling would save passing choices, such as the
        // default, as the user's own.
        const QSignalBlocker blocker(m_output);
        m_output->clear();
        m_output->addItem(tr("По умолчанию"));
        for (const std::string& name : names)
            m_output->addItem(QString::fromStdString(name));
        // findText gives -1 for a name that is gone, and the next line then selects row 0. The
        // user is told only if the name was asked for, not when a selected output vanishes from
        // the list.
        const int found = current.isEmpty() ? 0 : m_output->findText(current);
        m_output->setCurrentIndex(std::max(found, 0));
        if (found < 0 && m_wantedOutput) {
            message(tr("Генератор"), tr("Нет выхода \"%1\"; выбран выход по умолчанию.").arg(current));
            // A start that waited for this output does not play on another one.
            m_startWhenListed = false;
        }
    }
    // A list asked for while the window is hidden (its settings restored at start-up) fails in
    // silence: the capture already tells a sound server that is not there, and one box is enough.
    // Once the window is shown, or a start waits for the list, the failure is the user's to know.
    if (code != 0 && names.empty() && (isVisible() || m_startWhenListed))
        message(tr("Генератор"),
                tr("Список выходов недоступен: %1").arg(QString::fromStdString(m_library->errorText(code))));
    // Must precede both calls below: saveSettings leaves the stored output alone while a name is
    // pending, and start() would go back to waiting.
    m_wantedOutput.reset();
    saveSettings();
    emit outputsRefreshed();
    // The flag is cleared before start() runs, so one request starts the playback once.
    if (std::exchange(m_startWhenListed, false))
        start();
}

// Does nothing while a playback is on, its fade out included.
void GeneratorWindow::start() {
    if (m_playing)
        return;
    // An output asked for by name is known once the list has come.
    if (m_wantedOutput) {
        // The list was requested when the name was set, so outputsListed will come and take this
        // up.
        m_startWhenListed = true;
        return;
    }
    const std::int32_t rate = playbackRate();
    const GeneratorSettings wanted = settings();
    // Only a frequency the rate cannot carry stops the start; other problems are left to the
    // generator, which clamps them.
    if (settingsProblem(wanted, rate) == SettingsProblem::FrequencyOutOfRange) {
        message(tr("Генератор"), frequencyRangeText(rate));
        return;
    }
    // A new generator for each playback, as its rate is fixed when it is made. It is set up and
    // started before the player, so the first pairs drawn belong to the fade in.
    m_generator.emplace(rate);
    m_generator->setSettings(wanted);
    m_generator->start();
    m_playing = true;
    m_stopping = false;
    m_underrunTold = false;
    m_underrunPairs = 0;
    m_underflows = 0;
    m_startButton->setText(tr("Стоп"));
    m_status->setText(tr("Играет: %1 Гц").arg(rate));
    // The player counts outputs without the default row: row 1 goes as 0, and the default as -1.
    // The callback's result turns false once the fade out has ended.
    m_player.start(rate, m_output->currentIndex() - 1, [this](std::int16_t* samples, std::size_t pairs) {
        return m_generator->generate(samples, pairs);
    });
    emit playingChanged(true);
}

// Starts the fade and returns while isPlaying() is still true; the end comes through
// playbackEnded. A second call during the fade is ignored, so the fade does not begin again.
void GeneratorWindow::stop() {
    if (!m_playing || m_stopping)
        return;
    m_stopping = true;
    m_generator->beginStop();
    m_status->setText(tr("Остановка…"));
    // A player that is no longer running (its start failed meanwhile) has nothing to fade.
    if (!m_player.isRunning())
        playbackEnded();
}

bool GeneratorWindow::isPlaying() const {
    return m_playing;
}

// Reached from the player's finished signal and directly from stop(). The check lets the first
// call do the work, so playingChanged(false) is not sent twice for one playback.
void GeneratorWindow::playbackEnded() {
    if (!m_playing)
        return;
    m_player.stop();
    m_playing = false;
    m_stopping = false;
    m_startButton->setText(tr("Пуск"));
    m_status->setText(tr("Остановлен"));
    emit playingChanged(false);
}

QString GeneratorWindow::underrunTitle() {
    return tr("Генератор: пропуск воспроизведения");
}

// Keeps two totals, as the causes are counted in different units: pairs of silence when the
// program was late, and occurrences when the sound system was.
void GeneratorWindow::underrun(const PlaybackUnderrun& underrun) {
    QString text;
    if (underrun.cause == LossCause::ProgramBehind) {
        // The total takes the full count; only the number put into the text is held to 1000000000,
        // because the plural form takes an int.
        m_underrunPairs += underrun.count;
        text = tr("Программа не успела рассчитать сигнал: вместо %n пар(ы) отсчётов прозвучала тишина.",
                  nullptr, static_cast<int>(std::min<std::int64_t>(underrun.count, 1000000000)));
    } else {
        m_underflows += underrun.count;
        text = tr("Звуковая система не получила сигнал вовремя (%n раз(а)) и воспроизвела тишину.", nullptr,
                  static_cast<int>(underrun.count));
    }
    m_status->setText(tr("Играет с пропусками: %1 пар тишины, %2 срывов звуковой системы")
                          .arg(m_underrunPairs)
                          .arg(m_underflows));
    if (!m_underrunTold) {
        // Set before the box is shown, so an underrun that arrives meanwhile goes only to the
        // status line. start() clears it for the next playback.
        m_underrunTold = true;
        message(underrunTitle(), text + QLatin1Char('\n') +
                                     tr("Генератор продолжает работу; о следующих пропусках сообщает строка "
                                        "состояния окна генератора."));
    }
}

// The window is back in its stopped state before the signal and the box go out, so whoever reacts
// to them finds isPlaying() false and may start again.
void GeneratorWindow::startFailed(std::int32_t code) {
    m_playing = false;
    m_stopping = false;
    m_startButton->setText(tr("Пуск"));
    m_status->setText(tr("Остановлен"));
    emit playingChanged(false);
    message(tr("Генератор"), tr("Воспроизведение не запустилось (код %1): %2")
                                 .arg(code)
                                 .arg(QString::fromStdString(m_library->errorText(code))));
}

// As startFailed, for a playback that was already running when the sound system ended it.
void GeneratorWindow::streamEnded(std::int32_t code) {
    m_playing = false;
    m_stopping = false;
    m_startButton->setText(tr("Пуск"));
    m_status->setText(tr("Остановлен"));
    emit playingChanged(false);
    message(tr("Генератор"), tr("Воспроизведение прервано звуковой системой (код %1): %2")
                                 .arg(code)
                                 .arg(QString::fromStdString(m_library->errorText(code))));
}

// Without a showMessage callback the text is dropped, and the window works on without boxes.
void GeneratorWindow::message(const QString& title, const QString& text) {
    if (showMessage)
        showMessage(title, text);
}

// Reads every stored value first, then applies them to the fields, then turns saving on. If the
// signal line is missing or not usable, the fields keep their values, and the rate and output are
// still restored.
void GeneratorWindow::restoreSettings() {
    LineResult remembered;
    bool rightAsLeft = false;
    QString output;
    bool asCapture = true;
    std::int32_t ownRate = DefaultOwnRate;
    {
        const ProgramSettings store{QString::fromLatin1(SettingsGroup)};
        // The right channel's own settings are kept while it plays as the left, so the signal line
        // is remembered with them and the choice apart. The line is read as the command line's
        // is, every value checked; one whose frequencies the fields cannot show is not taken.
        remembered = parseGeneratorLine(store.text(QStringLiteral("signal")).toStdString());
        if (remembered.settings && !fitsFields(*remembered.settings))
            remembered.settings.reset();
        rightAsLeft = store.flag(QStringLiteral("rightAsLeft"), false);
        output = store.text(QStringLiteral("output"));
        asCapture = store.flag(QStringLiteral("rateAsCapture"), true);
        ownRate =
            store.integer(QStringLiteral("ownRate"), DefaultOwnRate, static_cast<int>(m_ownRate->minimum()),
                          static_cast<int>(m_ownRate->maximum()));
    }
    // The setters below end in saveSettings, which would otherwise write a half-restored window
    // back to the store.
    m_restoring = true;
    if (remembered.settings) {
        GeneratorSettings settings = *remembered.settings;
        settings.rightAsLeft = rightAsLeft;
        setSettings(settings);
    }
    setRateAsCapture(asCapture);
    setOwnRate(ownRate);
    m_restoring = false;
    // Turned on before the list is requested, so that the save in outputsListed counts.
    m_remembering = true;
    if (!output.isEmpty())
        m_wantedOutput = output;
    refreshOutputs();
}

// Does nothing until restoreSettings has run, so the first values of the fields cannot overwrite
// the stored choices.
void GeneratorWindow::saveSettings() const {
    if (!m_remembering || m_restoring)
        return;
    ProgramSettings store{QString::fromLatin1(SettingsGroup)};
    GeneratorSettings remembered = settings();
    store.setValue(QStringLiteral("rightAsLeft"), remembered.rightAsLeft);
    // The flag has its own key and is cleared in the line, so that the line describes the right
    // channel's own signal and not a copy of the left.
    remembered.rightAsLeft = false;
    store.setValue(QStringLiteral("signal"), QString::fromStdString(formatGeneratorLine(remembered)));
    // While a name still waits for the list, the box does not show it yet; saving now would
    // replace the remembered output with whatever is selected.
    if (!m_wantedOutput)
        store.setValue(QStringLiteral("output"), outputName());
    store.setValue(QStringLiteral("rateAsCapture"), m_rateAsCapture->isChecked());
    store.setValue(QStringLiteral("ownRate"), m_ownRate->value());
}

// Lists the outputs at each showing, so that devices connected while the window was hidden appear.
void GeneratorWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshOutputs();
    emit shownChanged(true);
}

void GeneratorWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit shownChanged(false);
}

} // namespace scope
