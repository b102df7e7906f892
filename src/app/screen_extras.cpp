/*
 * Adds a grid, cursors with a readout, a held picture and channel calibration to the scope screen.
 * Menu actions drive it: their toggles update the overlay and decide whether the live sweeps are
 * followed. While they are, the engine's new-sweep callback and the session's blocks feed
 * m_sweeps, and the cursors look up samples there; in a review they read the engine's recording
 * instead. A hold moves from pending to taken at a sweep's end, and to resolved once the block
 * holding that end has been appended. Nothing is saved until startUp() has run, which reads the
 * remembered choices first.
 */
#include "app/screen_extras.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "analysis/calibration.h"
#include "analysis/readings.h"
#include "analysis_view/analysis_window.h"
#include "capture/capture_session.h"
#include "engine/signal_engine.h"
#include "language/program_translation.h"
#include "panel/control_panel.h"
#include "screen/scale_texts.h"
#include "screen/scope_screen.h"
#include "screen/screen_overlay.h"
#include "settings/program_settings.h"

namespace scope {

namespace {

// The readout follows the live signal this often, in milliseconds.
constexpr int RefreshIntervalMs = 200;
// A sweep length of 0 stands for this many pairs, as in the engine.
constexpr std::int32_t DefaultSweepLength = 444;
// The screen spans 65536 sample units from top to bottom at a gain factor of 1.
constexpr double ScreenSpan = 65536.0;
// The screen's height covers minus to plus full scale, 65536 units against a full scale of 32768,
// so all the rows together make 200 percent at a gain factor of 1.
constexpr double PercentPerDivision = 100.0 * ScreenSpan / FullScale / ScreenOverlay::Rows;
// Keyboard steps of a cursor, in pixels: one, and ten with Shift.
constexpr int FineStep = 1;
constexpr int CoarseStep = 10;

// The group and the keys below name values already stored on users' machines; under another name
// the remembered choices would no longer be found.
const QString SettingsGroup = QStringLiteral("screen");

// Translated through ScreenExtras::tr, so that these free functions share the translation context
// of the class.
QString channelLetter(ScreenExtras::Channel channel) {
    return channel == ScreenExtras::Channel::Left ? ScreenExtras::tr("Л") : ScreenExtras::tr("П");
}

QString settingsKey(ScreenExtras::Channel channel) {
    return channel == ScreenExtras::Channel::Left ? QStringLiteral("leftVoltsFullScale")
                                                  : QStringLiteral("rightVoltsFullScale");
}

// A voltage typed by the user: digits with a decimal comma or point; nothing unless positive.
std::optional<double> typedVolts(const QString& text) {
    bool ok = false;
    // A comma is read as a point, so "1,5" gives 1.5. A text with both, such as "1.234,5", becomes
    // "1.234.5" and fails to parse.
    const double volts = QString(text.trimmed()).replace(u',', u'.').toDouble(&ok);
    if (!ok || !(volts >= LowestVoltsPerFullScale && volts <= HighestVoltsPerFullScale))
        return std::nullopt;
    return volts;
}

// The dialog parses this text again on OK, so a calibration that goes through it keeps the digits
// written here and no more. An uncalibrated channel gives an empty field.
QString voltsFieldText(std::optional<double> volts) {
    return volts ? significantText(*volts, 6, true) : QString();
}

} // namespace

// The actions are built before the sweep callback is joined, since the handlers that callback and
// its signals lead to read the actions' checked state. Until startUp() the object draws what it is
// told to but saves nothing.
ScreenExtras::ScreenExtras(QWidget& window, ScopeScreen& screen, SignalEngine& engine, PairHistory& livePairs,
                           CaptureSession& session, ControlPanel& panel, AnalysisWindow& analysis,
                           QMenu& menu)
    : m_window(window)
    , m_screen(screen)
    , m_engine(engine)
    , m_livePairs(livePairs)
    , m_session(session)
    , m_panel(panel)
    , m_analysis(analysis)
    , m_overlay(new ScreenOverlay(screen))
    , m_sweeps(livePairs) {
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(RefreshIntervalMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &ScreenExtras::refresh);
    // A moved cursor needs new numbers at once, without waiting for the timer, and its new place
    // is stored.
    connect(m_overlay, &ScreenOverlay::cursorsMoved, this, [this] {
        refresh();
        remember();
    });
    // The menu action calls through this member when it is triggered, so a replacement set after
    // construction takes effect.
    askCalibration = [this] { showCalibrationDialog(); };
    buildActions(menu);
    joinSweeps();
}

ScreenExtras::~ScreenExtras() {
    // The feed is cut first, then the reader's place in the history is given back if one is held,
    // so that addReader and removeReader stay paired.
    QObject::disconnect(m_feed);
    if (m_tracking)
        m_livePairs.removeReader();
}

void ScreenExtras::buildActions(QMenu& menu) {
    const auto add = [&](const QString& text, const QKeySequence& shortcut, const char* name,
                         bool checkable) {
        auto* action = new QAction(text, &m_window);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        action->setCheckable(checkable);
        // Added to the window as well as to the menu, so the shortcut belongs to the window itself
        // and does not depend on the menu.
        m_window.addAction(action);
        menu.addAction(action);
        return action;
    };
    menu.addSeparator();
    m_gridAction = add(tr("Сетка"), QKeySequence(Qt::CTRL | Qt::Key_G), "gridAction", true);
    m_cursorsAction = add(tr("Курсоры"), QKeySequence(Qt::CTRL | Qt::Key_K), "cursorsAction", true);
    m_holdAction = add(tr("Стоп-кадр"), QKeySequence(Qt::CTRL | Qt::Key_H), "holdAction", true);
    m_calibrationAction =
        add(tr("Калибровка…"), QKeySequence(Qt::CTRL | Qt::Key_L), "calibrationAction", false);
    // These follow toggled rather than triggered, so setChecked() from code, as in restore() or
    // when a review ends a hold, runs the same handlers as a click.
    connect(m_gridAction, &QAction::toggled, this, &ScreenExtras::showGrid);
    connect(m_cursorsAction, &QAction::toggled, this, &ScreenExtras::showCursors);
    connect(m_holdAction, &QAction::toggled, this, &ScreenExtras::holdChanged);
    connect(m_calibrationAction, &QAction::triggered, this, [this] {
        // Before startUp() the stored calibration has not been read, and the dialog would show
        // empty fields for calibrated channels.
        if (m_started)
            askCalibration();
    });

    // Alt with the arrows moves the cursors taken last, by a pixel, and by ten with Shift.
    const std::pair<Qt::Key, int> moves[] = {
        {Qt::Key_Left, -1}, {Qt::Key_Right, 1}, {Qt::Key_Up, -1}, {Qt::Key_Down, 1}};
    // Eight actions with no menu entry, two for each arrow. Alt+Shift+Left, for example, has
    // direction -1 and the coarse step, which makes a step of -10 pixels.
    for (const auto& [key, direction] : moves) {
        for (const bool coarse : {false, true}) {
            auto* action = new QAction(this);
            const auto modifiers = coarse ? Qt::ALT | Qt::SHIFT : Qt::ALT;
            action->setShortcut(QKeySequence(modifiers | key));
            m_window.addAction(action);
            const int step = direction * (coarse ? CoarseStep : FineStep);
            const bool across = key == Qt::Key_Left || key == Qt::Key_Right;
            connect(action, &QAction::triggered, this, [this, step, across] {
                // The shortcuts stay registered while the cursors are hidden, so hidden cursors
                // must be kept from moving here.
                if (!m_cursorsAction->isChecked())
                    return;
                if (across)
                    m_overlay->moveActiveTime(step);
                else
                    m_overlay->moveActiveLevel(step);
            });
        }
    }
}

void ScreenExtras::joinSweeps() {
    // The engine tells of each sweep's end before the screen is cleared for the next; the
    // screen's own drawing runs after it, as before.
    auto drawNewSweep = std::move(m_engine.onNewSweep);
    // The handler that was on the engine is moved into this one and called without a check, so it
    // has to be installed before this object is built. Assigning onNewSweep later would replace
    // this wrapper and stop the sweep ends from arriving.
    m_engine.onNewSweep = [this, drawNewSweep = std::move(drawNewSweep)] {
        // This has to precede drawNewSweep(): a pending hold copies the screen here, while the
        // finished sweep is still on it.
        if (m_tracking)
            sweepEnding();
        // The complete sweep is kept, for a stop that comes while a hold waits for the next.
        m_screen.keepPicture();
        drawNewSweep();
        // Read after the drawing has done its clearing, so any later clear makes the counts differ
        // and shows that the last picture is no longer this sweep.
        m_sweepEndClear = m_screen.clearCount();
    };
    connect(&m_session, &CaptureSession::runningChanged, this, &ScreenExtras::captureRunning);
    // The time per division and the pairs under the cursors both depend on the sweep length.
    connect(&m_panel, &ControlPanel::sweepLengthAccepted, this, [this] {
        if (m_overlay->shown())
            refresh();
    });
}

void ScreenExtras::startUp() {
    // Set before restore(), because the changes restore() makes write the settings back through
    // remember(), which does nothing until this is true.
    m_started = true;
    restore();
}

void ScreenExtras::showGrid(bool on) {
    m_overlay->setGridShown(on);
    updateOverlay();
    remember();
}

void ScreenExtras::showCursors(bool on) {
    m_overlay->setCursorsShown(on);
    updateOverlay();
    updateTracking();
    remember();
}

void ScreenExtras::updateOverlay() {
    // With nothing to show the overlay leaves the screen, which then paints as it does without it.
    m_screen.setOverlay(m_overlay->shown() ? m_overlay : nullptr);
    // This also runs when the overlay is shown already, as when cursors join the grid; starting a
    // running timer only restarts its interval.
    if (m_overlay->shown()) {
        refresh();
        m_refreshTimer->start();
    } else {
        m_refreshTimer->stop();
    }
}

// Following the sweeps has three independent reasons: cursors, a hold, and the calibration dialog.
// It ends only when the last of them goes, so each caller changes its own state first and then
// calls this.
void ScreenExtras::updateTracking() {
    const bool needed = m_cursorsAction->isChecked() || m_holdAction->isChecked() || m_calibrating;
    // Leaving when nothing changes keeps one addReader for each removeReader, and keeps the sweeps
    // already gathered when a second reason joins the first.
    if (needed == m_tracking)
        return;
    m_tracking = needed;
    // Harmless when nothing is connected, as on the first call.
    QObject::disconnect(m_feed);
    if (!needed) {
        m_livePairs.removeReader();
        return;
    }
    m_livePairs.addReader();
    // Connected after the main window's own connection, so each block reaches the history and
    // the engine first.
    m_sweeps.clear();
    m_feed = connect(&m_session, &CaptureSession::blockArrived, this, &ScreenExtras::blockTaken);
}

// Switching on has two outcomes. While a sweep is being drawn live, the hold stays pending and
// sweepEnding() completes it; otherwise the present picture is held at once. The flags are cleared
// either way, so an earlier hold leaves nothing behind.
void ScreenExtras::holdChanged(bool on) {
    m_holdPending = false;
    m_holdTaken = false;
    m_holdResolved = false;
    if (!on) {
        // With the flags cleared above, blockTaken() appends again if the cursors or the dialog
        // still need the sweeps.
        m_screen.release();
        updateTracking();
        refresh();
        return;
    }
    // Tracking comes before the hold is made pending, because the engine's callback reaches
    // sweepEnding() only while m_tracking is set.
    updateTracking();
    // A single sweep kept by the engine is complete already; no sweep end is coming for it.
    if (m_session.isRunning() && !m_review.shown && !m_engine.singleSweepHeld()) {
        // The picture is held when the sweep being drawn is complete.
        m_holdPending = true;
        return;
    }
    // Nothing more is drawn live: what is on the screen is held as it is.
    m_screen.hold(m_screen.surface().copy());
    refresh();
}

// Called from the engine's callback while the ended sweep is still on the screen. The sweep that
// completes a hold is still reported to m_sweeps below; those after it return early, so the last
// complete sweep there stays the held one.
void ScreenExtras::sweepEnding() {
    // A held picture keeps the sweep it shows; the sweeps after it are not followed.
    if (m_holdTaken)
        return;
    // The flag is dropped and the picture held in one go. A refresh() in between would see a hold
    // that is neither pending nor on the screen, and would switch the action off.
    if (m_holdPending) {
        m_holdPending = false;
        m_holdTaken = true;
        // A copy is held, so that the next sweep's drawing does not reach the held picture.
        m_screen.hold(m_screen.surface().copy());
    }
    m_sweeps.sweepEnded(m_engine.processedCount(), m_engine.sweepPosition());
}

void ScreenExtras::blockTaken(SampleBlock block) {
    if (m_holdResolved)
        return;
    // A single sweep the engine keeps ended with the first pair it passed over; from then on no
    // sweep is being drawn.
    const bool kept = m_engine.singleSweepHeld();
    // Told once for each kept sweep, by remembering the state of the block before. With 5000 pairs
    // processed and 201 of them after the sweep, the end is told at 5000 - 201 + 1 = 4800, the
    // count that includes the first pair passed over.
    if (kept && !m_singleSweepTold)
        m_sweeps.sweepEnded(m_engine.processedCount() - m_engine.pairsAfterSingleSweep() + 1,
                            m_engine.sweepPosition());
    m_singleSweepTold = kept;
    m_sweeps.blockTaken(block.size(), m_engine.processedCount(), kept ? 0 : m_engine.sweepPosition());
    // Resolved only after the append above. The sweep's end was told while the engine worked
    // through this block, so the block's pairs must reach m_sweeps before the sweep is set apart.
    m_holdResolved = m_holdTaken;
    if (!m_holdResolved)
        return;
    // The held picture's sweep is kept apart, since the history goes on without it, and the
    // readout reads it at once: the held picture and its readout never change after this.
    m_sweeps.keepComplete();
    if (m_overlay->shown())
        refresh();
}

void ScreenExtras::captureRunning(bool running) {
    // A new capture ends the review view, so times, levels and samples are read from the live
    // sweep again.
    if (running) {
        m_review.shown = false;
        if (m_overlay->shown())
            refresh();
        return;
    }
    // A capture that stops while the hold waits for a sweep's end holds the last complete
    // sweep: the one the screen wiped at the last sweep end, unless the one on it is complete
    // or nothing has been wiped since. Only before any sweep has ended is a part of one held.
    if (m_holdPending) {
        m_holdPending = false;
        const bool drawnWhole =
            m_engine.sweepPosition() >= m_engine.sweepLength() || m_engine.singleSweepHeld();
        const bool lastIsSweep = m_sweepEndClear == m_screen.clearCount() && !m_screen.lastPicture().isNull();
        m_screen.hold(!drawnWhole && lastIsSweep ? m_screen.lastPicture().copy() : m_screen.surface().copy());
        if (m_overlay->shown())
            refresh();
    }
}

// Copies the window, gain and shift the review was drawn with, so it must be called after the
// drawing. Later changes of the panel do not alter how this picture is read.
void ScreenExtras::reviewShown(std::int32_t rate) {
    m_review.shown = true;
    m_review.start = m_engine.reviewStart();
    m_review.length = m_engine.reviewLength();
    m_review.rate = rate;
    // Position 91 gives a factor of 1, position 1 gives 10 and position 100 gives 0.1.
    m_review.gainFactor = static_cast<double>(101 - m_panel.gainPosition()) / 10.0;
    m_review.shift = m_engine.syncLevel();
    // A review is drawn to be seen: a held picture gives way to it.
    if (m_holdAction->isChecked())
        m_holdAction->setChecked(false);
    if (m_overlay->shown())
        refresh();
}

// Turns a row back into a level. Live, on a picture 512 rows high, row 0 is 32767 and row 256 is
// 32767 - 32768 = -1. In a review the shift comes off before the gain is divided out: with a shift
// of 1000 and a factor of 2, row 256 gives -500.5.
double ScreenExtras::levelAtRow(int row) const {
    const int height = m_screen.pictureHeight();
    if (height <= 0)
        return 0;
    const double units = static_cast<double>(row) * ScreenSpan / height;
    if (!m_review.shown)
        return 32767.0 - units;
    return (32767.0 - m_review.shift - units) / m_review.gainFactor;
}

void ScreenExtras::readCursors() {
    Readout readout;
    readout.review = m_review.shown;
    const int width = m_screen.pictureWidth();
    // The default stands in for 0 here, as the span below scales columns to pairs and a zero would
    // put both cursors on pair 0.
    const std::int32_t sweep = m_engine.sweepLength() != 0 ? m_engine.sweepLength() : DefaultSweepLength;
    const std::int64_t span = m_review.shown ? m_review.length : sweep;
    readout.rate = m_review.shown ? m_review.rate : m_session.rate();
    const Recording& recording = m_engine.recording();
    const std::array<ScreenOverlay::Cursor, 2> times{ScreenOverlay::Cursor::Time1,
                                                     ScreenOverlay::Cursor::Time2};
    for (std::size_t i = 0; i < 2; ++i) {
        // Held in 64 bits so that the product with the span cannot overflow. On a screen 800
        // pixels wide with 444 pairs across, column 400 is pair 400 * 444 / 800 = 222.
        const std::int64_t column = m_overlay->pixel(times[i]);
        // The pair whose column the cursor is on: the column rule run backwards.
        const std::int64_t position =
            width > 0 ? std::llround(static_cast<double>(column * span) / width) : 0;
        if (m_review.shown) {
            // Indices count from the start of the recording, not of the window. One past the
            // recorded pairs leaves the value empty, which the readout shows as a dash.
            const std::int64_t index = m_review.start + position;
            readout.pairs[i] = index;
            if (index < recording.pairCount())
                readout.values[i] = SweepPairs::Pair{recording.left()[static_cast<std::size_t>(index)],
                                                     recording.right()[static_cast<std::size_t>(index)]};
        } else {
            readout.pairs[i] = position;
            const auto at = static_cast<std::int32_t>(position);
            // Once a hold is taken, the samples come from the complete sweep it shows, not from
            // the one the engine may be drawing since.
            readout.values[i] = m_holdTaken ? m_sweeps.lastComplete(at) : m_sweeps.onScreen(at);
        }
        // With no known rate the seconds stay 0, and readoutLines() shows counts of pairs instead.
        readout.seconds[i] = readout.rate > 0 ? static_cast<double>(readout.pairs[i]) / readout.rate : 0.0;
    }
    readout.levels[0] = levelAtRow(m_overlay->pixel(ScreenOverlay::Cursor::Level1));
    readout.levels[1] = levelAtRow(m_overlay->pixel(ScreenOverlay::Cursor::Level2));
    m_readout = readout;
}

// The review's gain stretches the picture, so a division covers less: a factor of 2 halves the
// percentage. Once either channel is calibrated both are listed, each in its own unit. At 25
// percent per division and 2 V at full scale, a channel reads 0.25 * 2 = 0.5 V.
QString ScreenExtras::levelDivisionText() const {
    const double percent = PercentPerDivision / (m_review.shown ? m_review.gainFactor : 1.0);
    if (!m_volts[0] && !m_volts[1])
        return percentPerDivisionText(percent);
    QStringList parts;
    for (const Channel channel : {Channel::Left, Channel::Right}) {
        const auto volts = voltsPerFullScale(channel);
        parts << channelLetter(channel) + u' ' +
                     (volts ? voltsPerDivisionText(percent / 100.0 * *volts)
                            : percentPerDivisionText(percent));
    }
    return parts.join(QStringLiteral(" · "));
}

QStringList ScreenExtras::readoutLines() const {
    const Readout& r = m_readout;
    const auto time = [&r](double seconds, std::int64_t pairs) {
        return r.rate > 0 ? cursorTimeText(seconds) : tr("%1 пар").arg(pairs);
    };
    // The differences keep their sign, so they are negative when the second cursor is left of the
    // first. Two cursors on the same pair have no frequency and get a dash; 441 pairs apart at
    // 44100 per second is 0.01 s, or 100 Hz.
    const std::int64_t deltaPairs = r.pairs[1] - r.pairs[0];
    const double delta = r.seconds[1] - r.seconds[0];
    QStringList lines;
    lines << QStringLiteral("t1 = %1   t2 = %2")
                 .arg(time(r.seconds[0], r.pairs[0]), time(r.seconds[1], r.pairs[1]));
    lines << QStringLiteral("Δt = %1   1/Δt = %2")
                 .arg(time(delta, deltaPairs), r.rate > 0 && deltaPairs != 0
                                                   ? frequencyReadoutText(1.0 / delta)
                                                   : QStringLiteral("—"));
    const ChannelMode mode = m_engine.channelMode();
    for (const Channel channel : {Channel::Left, Channel::Right}) {
        // A channel the engine's mode leaves out gets no line of samples.
        if (!(channel == Channel::Left ? mode.left : mode.right))
            continue;
        QStringList values;
        for (const auto& value : r.values) {
            if (!value)
                values << QStringLiteral("—");
            else
                values << levelReadoutText(channel == Channel::Left ? value->left : value->right,
                                           voltsPerFullScale(channel));
        }
        lines << QStringLiteral("%1: %2 · %3").arg(channelLetter(channel), values[0], values[1]);
    }
    const auto levels = [&](std::optional<double> volts) {
        return QStringLiteral("v1 = %1   v2 = %2   Δv = %3")
            .arg(levelReadoutText(r.levels[0], volts), levelReadoutText(r.levels[1], volts),
                 levelReadoutText(r.levels[1] - r.levels[0], volts));
    };
    // The levels are given first without a calibration, then once more for each calibrated
    // channel, since the same row stands for different voltages on the two.
    lines << levels(std::nullopt);
    for (const Channel channel : {Channel::Left, Channel::Right}) {
        if (const auto volts = voltsPerFullScale(channel))
            lines << channelLetter(channel) + QStringLiteral(" ") + levels(volts);
    }
    return lines;
}

// Runs on the timer and after changes of state. Letting a lost hold go here calls holdChanged(),
// which calls this again; by then the action is unchecked, so the nesting stops there. A pending
// hold is left alone, as nothing is held for it yet.
void ScreenExtras::refresh() {
    // A resize lets a held picture go.
    if (m_holdAction->isChecked() && !m_holdPending && !m_screen.held())
        m_holdAction->setChecked(false);
    if (m_overlay->gridShown()) {
        const std::int32_t sweep = m_engine.sweepLength() != 0 ? m_engine.sweepLength() : DefaultSweepLength;
        const QString span = reviewSpanText();
        m_overlay->setGridTexts(m_review.shown ? timePerDivisionText(m_review.length, m_review.rate)
                                               : timePerDivisionText(sweep, m_session.rate()),
                                levelDivisionText(), span);
    }
    if (m_overlay->cursorsShown()) {
        // The lines are made from m_readout, so the cursors are read first. While the cursors are
        // hidden, readout() keeps its last values.
        readCursors();
        m_overlay->setReadout(readoutLines());
    }
}

// The last pair is limited to what the engine holds: a window from 1000 with length 444 in 1300
// held pairs ends at 1299, not 1444. It never falls below the start. Outside a review, or without
// a rate, the text is empty.
QString ScreenExtras::reviewSpanText() const {
    if (!m_review.shown || m_review.rate <= 0)
        return {};
    // The first and the last pair on the screen, in seconds from the recording's start, to the
    // microsecond.
    const std::int32_t last =
        std::max(std::min(m_review.start + m_review.length, m_engine.heldCount() - 1), m_review.start);
    // Pair 66150 at 44100 pairs per second gives 1.5 s, written with six decimals and the user's
    // decimal separator.
    const auto seconds = [this](std::int32_t pair) {
        return QString::number(static_cast<double>(pair) / m_review.rate, 'f', 6)
            .replace(u'.', decimalSeparator());
    };
    return tr("%1 … %2 с").arg(seconds(m_review.start), seconds(last));
}

// Returns copies, so a measurement does not depend on the engine's storage after this.
SweepPairs::Sweep ScreenExtras::pairsOnScreen() const {
    if (!m_review.shown)
        return m_sweeps.sweepOnScreen();
    SweepPairs::Sweep sweep;
    const std::int32_t held = m_engine.heldCount();
    const std::int32_t first = std::clamp(m_review.start, 0, held);
    const std::int32_t last = std::min(m_review.start + m_review.length, held - 1);
    const auto from = static_cast<std::size_t>(first);
    // Both ends count: from 1000 to 1444 is 445 pairs. With nothing held, first is 0 and last is
    // -1, which gives 0 pairs and an empty sweep.
    const auto count = static_cast<std::size_t>(std::max(0, last - first + 1));
    const auto left = m_engine.heldLeftSamples().subspan(from, count);
    const auto right = m_engine.heldRightSamples().subspan(from, count);
    sweep.left.assign(left.begin(), left.end());
    sweep.right.assign(right.begin(), right.end());
    return sweep;
}

std::optional<double> ScreenExtras::voltsPerFullScale(Channel channel) const {
    // The enum value is the index: Left is 0 and Right is 1, here and in the dialog's array of
    // fields.
    return m_volts[static_cast<std::size_t>(channel)];
}

void ScreenExtras::setVoltsPerFullScale(Channel channel, std::optional<double> volts) {
    // A value out of range, or a NaN, removes the channel's calibration instead of being clamped
    // or keeping the old one.
    if (volts && !(*volts >= LowestVoltsPerFullScale && *volts <= HighestVoltsPerFullScale))
        volts.reset();
    m_volts[static_cast<std::size_t>(channel)] = volts;
    calibrationChanged();
}

// The common end of every change to m_volts: the setter, the dialog and restore() all pass here,
// so the analysis window, the settings and the readout stay in step.
void ScreenExtras::calibrationChanged() {
    m_analysis.setCalibration(m_volts[0], m_volts[1]);
    remember();
    if (m_overlay->shown())
        refresh();
}

// Changes nothing, so the dialog can try a value before the user accepts it. The call is qualified
// with scope:: because the member function of the same name hides the free one.
std::optional<double> ScreenExtras::measureOnScreen(Channel channel, KnownLevel kind, double volts) const {
    const SweepPairs::Sweep sweep = pairsOnScreen();
    const auto& samples = channel == Channel::Left ? sweep.left : sweep.right;
    // Only the levels are used, which do not depend on the rate.
    return scope::voltsPerFullScale(measureChannel(samples, 1.0), kind, volts);
}

std::optional<double> ScreenExtras::calibrateFromScreen(Channel channel, KnownLevel kind, double volts) {
    const auto found = measureOnScreen(channel, kind, volts);
    // When no level is found, the channel keeps the calibration it had.
    if (found)
        setVoltsPerFullScale(channel, found);
    return found;
}

void ScreenExtras::remember() const {
    // Writing before the stored values have been read would replace them with the defaults.
    if (!m_started)
        return;
    ProgramSettings settings(SettingsGroup);
    settings.setValue(QStringLiteral("grid"), m_gridAction->isChecked());
    settings.setValue(QStringLiteral("cursors"), m_cursorsAction->isChecked());
    // restore() turns a list index straight into a Cursor, so this order has to match the values
    // of that enum.
    QVariantList places;
    for (const auto cursor : {ScreenOverlay::Cursor::Time1, ScreenOverlay::Cursor::Time2,
                              ScreenOverlay::Cursor::Level1, ScreenOverlay::Cursor::Level2})
        places << m_overlay->position(cursor);
    settings.setValue(QStringLiteral("cursorPlaces"), places);
    for (const Channel channel : {Channel::Left, Channel::Right}) {
        // An uncalibrated channel has its key removed; otherwise the old voltage would come back
        // on the next run.
        if (const auto volts = voltsPerFullScale(channel))
            settings.setValue(settingsKey(channel), *volts);
        else
            settings.remove(settingsKey(channel));
    }
}

void ScreenExtras::restore() {
    // All values are read into locals before any is applied. calibrationChanged() below saves the
    // settings while both actions are still unchecked, and the setChecked() calls after it save
    // the real choices again.
    std::optional<std::vector<double>> places;
    bool grid = false;
    bool cursors = false;
    {
        const ProgramSettings settings(SettingsGroup);
        // The cursors' places are fractions of the screen's width and height.
        places = settings.reals(QStringLiteral("cursorPlaces"), 4, 0.0, 1.0);
        grid = settings.flag(QStringLiteral("grid"), false);
        cursors = settings.flag(QStringLiteral("cursors"), false);
        for (const Channel channel : {Channel::Left, Channel::Right})
            m_volts[static_cast<std::size_t>(channel)] = settings.optionalReal(
                settingsKey(channel), LowestVoltsPerFullScale, HighestVoltsPerFullScale);
    }
    // With no places read, the overlay keeps the positions it already has.
    if (places) {
        for (int i = 0; i < 4; ++i)
            m_overlay->setPosition(static_cast<ScreenOverlay::Cursor>(i),
                                   (*places)[static_cast<std::size_t>(i)]);
    }
    calibrationChanged();
    // toggled comes only on a change, so a remembered "off" leaves the overlay untouched.
    m_gridAction->setChecked(grid);
    m_cursorsAction->setChecked(cursors);
}

std::array<QLineEdit*, 2> ScreenExtras::addVoltsFields(QDialog& dialog, QVBoxLayout& layout) const {
    auto* form = new QFormLayout;
    std::array<QLineEdit*, 2> fields{};
    for (const Channel channel : {Channel::Left, Channel::Right}) {
        auto* field = new QLineEdit(voltsFieldText(voltsPerFullScale(channel)), &dialog);
        field->setObjectName(channel == Channel::Left ? QStringLiteral("leftVoltsEdit")
                                                      : QStringLiteral("rightVoltsEdit"));
        field->setPlaceholderText(tr("не откалиброван"));
        form->addRow(channel == Channel::Left ? tr("Левый канал, В на полную шкалу:")
                                              : tr("Правый канал, В на полную шкалу:"),
                     field);
        fields[static_cast<std::size_t>(channel)] = field;
    }
    layout.addLayout(form);
    return fields;
}

// The result only fills the channel's text field. The calibration itself changes when the dialog
// is accepted, so a value found here can still be edited or cancelled.
void ScreenExtras::addKnownSignal(QDialog& dialog, QVBoxLayout& layout,
                                  const std::array<QLineEdit*, 2>& fields) {
    auto* known = new QGroupBox(tr("По известному сигналу на экране"), &dialog);
    auto* knownForm = new QFormLayout(known);
    auto* channelCombo = new QComboBox(known);
    channelCombo->setObjectName(QStringLiteral("knownChannelCombo"));
    // The order of the items matters here and in the next combo box: the click handler takes index
    // 0 as the left channel and as peak to peak.
    channelCombo->addItems({tr("левый"), tr("правый")});
    auto* kindCombo = new QComboBox(known);
    kindCombo->setObjectName(QStringLiteral("knownKindCombo"));
    kindCombo->addItems({tr("размах"), tr("СКЗ (RMS)")});
    auto* voltsEdit = new QLineEdit(known);
    voltsEdit->setObjectName(QStringLiteral("knownVoltsEdit"));
    auto* findButton = new QPushButton(tr("Найти"), known);
    findButton->setObjectName(QStringLiteral("findButton"));
    auto* findResult = new QLabel(known);
    findResult->setObjectName(QStringLiteral("findResult"));
    knownForm->addRow(tr("Канал:"), channelCombo);
    knownForm->addRow(tr("Что известно:"), kindCombo);
    knownForm->addRow(tr("Вольт:"), voltsEdit);
    knownForm->addRow(findButton, findResult);
    layout.addWidget(known);
    // Everything is captured by value, the array of fields included, because the handler runs
    // after this function has returned. The screen is measured at the moment of the click.
    connect(findButton, &QPushButton::clicked, &dialog, [=, this] {
        const auto volts = typedVolts(voltsEdit->text());
        const Channel channel = channelCombo->currentIndex() == 0 ? Channel::Left : Channel::Right;
        const KnownLevel kind = kindCombo->currentIndex() == 0 ? KnownLevel::PeakToPeak : KnownLevel::Rms;
        const auto found = volts ? measureOnScreen(channel, kind, *volts) : std::nullopt;
        if (!volts)
            findResult->setText(tr("Введите напряжение больше нуля."));
        else if (!found)
            findResult->setText(tr("На экране нет сигнала этого канала."));
        else
            findResult->clear();
        if (found)
            fields[static_cast<std::size_t>(channel)]->setText(voltsFieldText(found));
    });
}

void ScreenExtras::showCalibrationDialog() {
    // Made on the heap and opened without blocking, so this function returns while the dialog is
    // still up; the dialog deletes itself once closed.
    auto* dialog = new QDialog(&m_window);
    dialog->setObjectName(QStringLiteral("calibrationDialog"));
    dialog->setWindowTitle(tr("Калибровка"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    const std::array<QLineEdit*, 2> fields = addVoltsFields(*dialog, *layout);
    addKnownSignal(*dialog, *layout, fields);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The fields can still be read here, since deletion on close is deferred to the event loop.
    // Cancel never comes this way and leaves both channels as they were.
    connect(dialog, &QDialog::accepted, this, [this, fields] {
        // An empty field, or one without a positive number, leaves its channel uncalibrated.
        for (const Channel channel : {Channel::Left, Channel::Right})
            m_volts[static_cast<std::size_t>(channel)] =
                typedVolts(fields[static_cast<std::size_t>(channel)]->text());
        calibrationChanged();
    });
    // While the dialog is open the live sweeps are followed, so that a known signal can be found on them.
    m_calibrating = true;
    updateTracking();
    // finished is sent for OK and Cancel alike, so the dialog's claim on the live sweeps is
    // dropped either way; cursors or a hold may still keep them followed.
    connect(dialog, &QDialog::finished, this, [this] {
        m_calibrating = false;
        updateTracking();
    });
    dialog->open();
}

} // namespace scope
