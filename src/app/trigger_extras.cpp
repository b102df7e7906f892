/*
 * Builds the trigger submenu and keeps three things in step: the checked entries, the engine's
 * trigger options and the saved settings. A menu choice goes through choicesChanged() into
 * setOptions(), which is also where the command line and the remembered settings enter. From there
 * m_options is stored, shown in the menu, given to the engine and saved. The level marker runs
 * beside this: refreshMarker() works it out afresh from the options, the engine's level and the
 * channel's calibration whenever one of them may have changed. Nothing is saved until startUp()
 * has read the earlier choices.
 */
#include "app/trigger_extras.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <optional>

#include "app/screen_extras.h"
#include "capture/capture_session.h"
#include "engine/signal_engine.h"
#include "panel/track_bar.h"
#include "screen/scale_texts.h"
#include "screen/screen_overlay.h"
#include "settings/program_settings.h"

namespace scope {

namespace {

// The marker follows the level and the calibration this often, in milliseconds, besides at once
// on every report of the level bar.
constexpr int MarkerRefreshMs = 250;

const QString SettingsGroup = QStringLiteral("trigger");

// The names the settings keep, in the order of the enums.
const std::array<QString, 2> SourceNames{QStringLiteral("left"), QStringLiteral("right")};
const std::array<QString, 3> ModeNames{QStringLiteral("wait"), QStringLiteral("auto"),
                                       QStringLiteral("single")};

// A name that is not in the array gives index 0, so the first entry is the fallback: "single"
// among the modes gives 2, an unknown word gives 0, which is "wait". The index is cast straight to
// the enum by startUp().
template <std::size_t N> std::size_t indexOfName(const std::array<QString, N>& names, const QString& name) {
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? 0 : static_cast<std::size_t>(found - names.begin());
}

template <std::size_t N> QStringList listOf(const std::array<QString, N>& names) {
    return QStringList(names.begin(), names.end());
}

} // namespace

TriggerExtras::TriggerExtras(QWidget& window, SignalEngine& engine, CaptureSession& session,
                             ScreenExtras& screenExtras, TrackBar& syncLevelBar, QMenu& extrasMenu)
    : m_window(window)
    , m_engine(engine)
    , m_session(session)
    , m_screenExtras(screenExtras) {
    m_markerTimer = new QTimer(this);
    m_markerTimer->setInterval(MarkerRefreshMs);
    connect(m_markerTimer, &QTimer::timeout, this, &TriggerExtras::refreshMarker);
    // The menu has to exist before the connections below, because their handlers read
    // m_markerAction.
    buildMenu(extrasMenu);
    // Connected after the main window's own connection, so the engine has the level already.
    connect(&syncLevelBar, &TrackBar::positionReported, this, [this] {
        if (m_markerAction->isChecked())
            refreshMarker();
    });
    connect(&m_session, &CaptureSession::runningChanged, this, [this](bool running) {
        if (!running)
            return;
        // "Пуск" arms another single sweep, and the pairs of an earlier capture are no signal
        // of this one.
        m_engine.armTrigger();
        // This is the one place that ends a review's hold on the marker. It is cleared before the
        // refresh, which would otherwise leave the marker off.
        m_reviewShown = false;
        refreshMarker();
    });
}

TriggerExtras::~TriggerExtras() = default;

// The window owns the action and also gets it directly, so the shortcut does not depend on the
// submenu being open. An entry given a group becomes checkable; one without a group stays a plain
// command unless the caller changes that, as buildMenu() does for the marker.
QAction* TriggerExtras::addEntry(const QString& text, const QKeySequence& shortcut, const char* name,
                                 QActionGroup* group) {
    auto* action = new QAction(text, &m_window);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    m_window.addAction(action);
    m_menu->addAction(action);
    if (group != nullptr) {
        action->setCheckable(true);
        group->addAction(action);
    }
    return action;
}

void TriggerExtras::buildMenu(QMenu& extrasMenu) {
    m_menu = new QMenu(tr("Синхронизация"), &m_window);
    m_menu->setObjectName(QStringLiteral("triggerMenu"));
    extrasMenu.addMenu(m_menu);
    addChoiceEntries();
    m_menu->addSeparator();
    addPositionEntries();
    m_menu->addSeparator();
    m_markerAction = addEntry(tr("Метка уровня"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M),
                              "levelMarkerAction", nullptr);
    m_markerAction->setCheckable(true);
    // The initial checks are set before connectEntries(), so they reach no handler and cause no
    // engine call.
    showChoices();
    connectEntries();
}

void TriggerExtras::addChoiceEntries() {
    auto* sources = new QActionGroup(this);
    // The place in the array is the enum's value: sourceAction() and modeAction() index by it, and
    // choicesChanged() turns a mode's index back into a TriggerMode. A new entry must keep that
    // order.
    m_sourceActions = {addEntry(tr("По левому каналу"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L),
                                "triggerLeftAction", sources),
                       addEntry(tr("По правому каналу"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
                                "triggerRightAction", sources)};
    m_menu->addSeparator();
    auto* modes = new QActionGroup(this);
    m_modeActions = {
        addEntry(tr("Ждущий"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W), "triggerWaitAction", modes),
        addEntry(tr("Авто"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), "triggerAutoAction", modes),
        addEntry(tr("Однократный"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), "triggerSingleAction",
                 modes)};
    m_rearmAction = addEntry(tr("Взвести снова"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N),
                             "triggerRearmAction", nullptr);
}

void TriggerExtras::addPositionEntries() {
    // A position the command line gives outside these leaves none of them checked.
    auto* positions = new QActionGroup(this);
    // At most one position is checked, and none is allowed too, which a position such as 30 needs.
    positions->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const std::array<QString, MenuPositions.size()> texts{
        tr("Начало у левого края"), tr("Начало на четверти экрана"), tr("Начало в середине экрана")};
    const std::array<const char*, MenuPositions.size()> names{"triggerEdgeAction", "triggerQuarterAction",
                                                              "triggerMiddleAction"};
    for (std::size_t i = 0; i < MenuPositions.size(); ++i)
        m_positionActions[i] = addEntry(texts[i], QKeySequence(), names[i], positions);
    m_nextPositionAction = addEntry(tr("Сдвинуть начало"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
                                    "triggerNextPositionAction", nullptr);
}

void TriggerExtras::connectEntries() {
    // A change within a group toggles the old entry off and the new one on. Only the "on" is acted
    // upon, so one choice gives one update.
    const auto chosen = [this](bool on) {
        if (on)
            choicesChanged();
    };
    for (QAction* action : m_sourceActions)
        connect(action, &QAction::toggled, this, chosen);
    for (QAction* action : m_modeActions)
        connect(action, &QAction::toggled, this, chosen);
    for (QAction* action : m_positionActions)
        connect(action, &QAction::toggled, this, chosen);
    connect(m_nextPositionAction, &QAction::triggered, this, [this] {
        // The next of the menu's positions after the one chosen, round to the left edge.
        const auto next =
            std::upper_bound(MenuPositions.begin(), MenuPositions.end(), m_options.positionPercent);
        TriggerOptions options = m_options;
        // The search needs MenuPositions in ascending order. From 0 it gives 25, from 30 it gives
        // 50, and from 50 it finds nothing larger and returns to 0.
        options.positionPercent = next == MenuPositions.end() ? MenuPositions.front() : *next;
        setOptions(options);
    });
    connect(m_rearmAction, &QAction::triggered, this, [this] { m_engine.armTrigger(); });
    connect(m_markerAction, &QAction::toggled, this, [this](bool on) {
        if (on)
            m_markerTimer->start();
        else
            m_markerTimer->stop();
        // Refreshed at once, so that the marker does not wait for the timer's first tick, and so
        // that it is taken off when the timer has just been stopped.
        refreshMarker();
        remember();
    });
}

QAction* TriggerExtras::sourceAction(TriggerSource source) const {
    return m_sourceActions[static_cast<std::size_t>(source)];
}

QAction* TriggerExtras::modeAction(TriggerMode mode) const {
    return m_modeActions[static_cast<std::size_t>(mode)];
}

// 25 gives the second entry; 30 is not in the menu and gives a null pointer, which callers must
// check.
QAction* TriggerExtras::positionAction(std::int32_t percent) const {
    const auto found = std::find(MenuPositions.begin(), MenuPositions.end(), percent);
    return found == MenuPositions.end()
               ? nullptr
               : m_positionActions[static_cast<std::size_t>(found - MenuPositions.begin())];
}

// Every change of the options passes through here. m_options is stored first, since the steps
// after it read it, and the engine gets the clamped position: -5 becomes 0. Equal options are not
// filtered out, so a caller that wants the engine left alone compares first.
void TriggerExtras::setOptions(const TriggerOptions& options) {
    m_options = options;
    m_options.positionPercent =
        std::clamp(options.positionPercent, 0, TriggerOptions::MaximumPositionPercent);
    showChoices();
    m_engine.setTrigger(m_options);
    refreshMarker();
    remember();
}

// Goes through the entry's toggled signal, which starts or stops the timer and saves. Setting the
// state it already has emits nothing.
void TriggerExtras::setMarkerShown(bool shown) {
    m_markerAction->setChecked(shown);
}

void TriggerExtras::showChoices() {
    // setChecked() emits toggled synchronously. Without this flag choicesChanged() would read
    // half-updated entries and call setOptions() again from inside itself.
    m_showingChoices = true;
    sourceAction(m_options.source)->setChecked(true);
    modeAction(m_options.mode)->setChecked(true);
    // All are cleared first, because a position outside the menu checks no entry that would
    // displace the old one.
    for (QAction* action : m_positionActions)
        action->setChecked(false);
    if (QAction* position = positionAction(m_options.positionPercent))
        position->setChecked(true);
    m_rearmAction->setEnabled(m_options.mode == TriggerMode::Single);
    m_showingChoices = false;
}

void TriggerExtras::choicesChanged() {
    if (m_showingChoices)
        return;
    // Starts from the current options, so a position without an entry survives: at 30 percent, a
    // switch to the right channel finds no position checked and keeps 30.
    TriggerOptions options = m_options;
    options.source = m_sourceActions[1]->isChecked() ? TriggerSource::Right : TriggerSource::Left;
    for (std::size_t i = 0; i < m_modeActions.size(); ++i) {
        if (m_modeActions[i]->isChecked())
            options.mode = static_cast<TriggerMode>(i);
    }
    for (std::size_t i = 0; i < m_positionActions.size(); ++i) {
        if (m_positionActions[i]->isChecked())
            options.positionPercent = MenuPositions[i];
    }
    setOptions(options);
}

void TriggerExtras::reviewShown() {
    m_reviewShown = true;
    refreshMarker();
}

// The source picks both the letter and the calibration, so the same level can read differently
// after a change of channel.
QString TriggerExtras::markerText() const {
    const bool left = m_options.source == TriggerSource::Left;
    const auto volts =
        m_screenExtras.voltsPerFullScale(left ? ScreenExtras::Channel::Left : ScreenExtras::Channel::Right);
    return (left ? tr("Л") : tr("П")) + u' ' + levelReadoutText(m_engine.syncLevel(), volts);
}

void TriggerExtras::refreshMarker() {
    ScreenOverlay& overlay = *m_screenExtras.overlay();
    // An empty marker means none is shown. The position is handed over as a fraction of the sweep,
    // 25 percent as 0.25.
    std::optional<ScreenOverlay::LevelMarker> marker;
    if (m_markerAction->isChecked() && !m_reviewShown)
        marker = ScreenOverlay::LevelMarker{m_engine.syncLevel(), markerText(),
                                            static_cast<double>(m_options.positionPercent) / 100.0};
    // Without a change the screen is left alone: with the marker off it is never touched.
    if (marker == overlay.levelMarker())
        return;
    overlay.setLevelMarker(marker);
    m_screenExtras.overlayChanged();
}

void TriggerExtras::startUp() {
    TriggerOptions options;
    bool marker = false;
    {
        // The inner scope closes this settings object before setOptions() below leads to
        // remember(), which opens the same group for writing.
        const ProgramSettings settings(SettingsGroup);
        options.source = static_cast<TriggerSource>(
            indexOfName(SourceNames, settings.choice(QStringLiteral("source"), listOf(SourceNames), {})));
        options.mode = static_cast<TriggerMode>(
            indexOfName(ModeNames, settings.choice(QStringLiteral("mode"), listOf(ModeNames), {})));
        options.positionPercent =
            settings.integer(QStringLiteral("position"), 0, 0, TriggerOptions::MaximumPositionPercent);
        marker = settings.flag(QStringLiteral("marker"), false);
    }
    // Set after the reading and before the choices are applied: until then remember() returns at
    // once, so an earlier change cannot overwrite the stored values with defaults.
    m_started = true;
    // With every choice at its default the engine is left untouched.
    if (options != TriggerOptions{})
        setOptions(options);
    setMarkerShown(marker);
}

// Writes all four values each time, whichever one changed. Source and mode are kept as names,
// which indexOfName() turns back into enum values at the next start.
void TriggerExtras::remember() const {
    if (!m_started)
        return;
    ProgramSettings settings(SettingsGroup);
    settings.setValue(QStringLiteral("source"), SourceNames[static_cast<std::size_t>(m_options.source)]);
    settings.setValue(QStringLiteral("mode"), ModeNames[static_cast<std::size_t>(m_options.mode)]);
    settings.setValue(QStringLiteral("position"), m_options.positionPercent);
    settings.setValue(QStringLiteral("marker"), m_markerAction->isChecked());
}

} // namespace scope
