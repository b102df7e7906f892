#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "analysis/calibration.h"
#include "engine/engine_types.h"
#include "engine/pair_history.h"
#include "engine/sweep_pairs.h"

class QAction;
class QDialog;
class QLineEdit;
class QMenu;
class QTimer;
class QVBoxLayout;
class QWidget;

namespace scope {

class AnalysisWindow;
class CaptureSession;
class ControlPanel;
class ScopeScreen;
class ScreenOverlay;
class SignalEngine;

// What the extras menu adds to the screen: the divisions ("Сетка"), the cursors ("Курсоры"), the
// held picture ("Стоп-кадр") and each channel's calibration ("Калибровка…"). With none of them on,
// the screen, the engine and the live path are what they are without this class: the overlay is
// taken off the screen, and the captured blocks are not looked at.
//
// The readouts read the pairs on the screen: live, the sweeps the engine draws, read from the
// history of the live pairs while the cursors or a hold need them (SweepPairs, told by the engine
// of every sweep's end and of each captured block after the engine); in a review, the recording.
//
// The divisions, the cursors, their places and the calibration are remembered between runs in
// the program's settings (group "screen"); a held picture is not, since it is of one moment.
//
// GUI thread only.
class ScreenExtras : public QObject {
    Q_OBJECT
public:
    enum class Channel : std::uint8_t { Left, Right };

    // What the cursors read, as numbers: times in seconds (live, from the sweep's start; in a
    // review, from the recording's), pairs (live, positions on the sweep; in a review, indices in
    // the recording), each channel's sample at each time cursor where the screen holds it, and the
    // levels of the level cursors in sample units.
    struct Readout {
        bool review = false;
        std::int32_t rate = 0;
        std::array<std::int64_t, 2> pairs{};
        std::array<double, 2> seconds{};
        std::array<std::optional<SweepPairs::Pair>, 2> values;
        std::array<double, 2> levels{};
    };

    // `livePairs` has every captured block appended before the engine takes it, and outlives this.
    ScreenExtras(QWidget& window, ScopeScreen& screen, SignalEngine& engine, PairHistory& livePairs,
                 CaptureSession& session, ControlPanel& panel, AnalysisWindow& analysis, QMenu& menu);
    ~ScreenExtras() override;
    ScreenExtras(const ScreenExtras&) = delete;
    ScreenExtras& operator=(const ScreenExtras&) = delete;

    // Takes up the remembered choices; call once the window's links are enabled.
    void startUp();
    // A review was drawn, of a recording made at `rate` pairs per second.
    void reviewShown(std::int32_t rate);

    QAction* gridAction() const { return m_gridAction; }
    QAction* cursorsAction() const { return m_cursorsAction; }
    QAction* holdAction() const { return m_holdAction; }
    QAction* calibrationAction() const { return m_calibrationAction; }
    ScreenOverlay* overlay() const { return m_overlay; }

    // Volts at full scale (32768 sample units) of a channel; nothing while it is not calibrated.
    std::optional<double> voltsPerFullScale(Channel channel) const;
    void setVoltsPerFullScale(Channel channel, std::optional<double> volts);
    // Calibrates a channel from the signal on the screen, which reads `volts` as `kind`. Returns
    // the volts at full scale found, or nothing when the screen shows no signal of that channel.
    std::optional<double> calibrateFromScreen(Channel channel, KnownLevel kind, double volts);
    // The calibration dialog; tests put their own here. By default it asks the user.
    std::function<void()> askCalibration;

    // Reads the cursors and the scale now and puts them on the screen.
    void refresh();
    // Something else on the overlay changed: it is put on the screen, or taken off, as it shows
    // anything or nothing.
    void overlayChanged() { updateOverlay(); }
    const Readout& readout() const { return m_readout; }

private:
    void buildActions(QMenu& menu);
    void joinSweeps();
    void showGrid(bool on);
    void showCursors(bool on);
    void holdChanged(bool on);
    void updateOverlay();
    void updateTracking();
    void blockTaken(SampleBlock block);
    void sweepEnding();
    void captureRunning(bool running);
    void readCursors();
    QString levelDivisionText() const;
    QString reviewSpanText() const;
    QStringList readoutLines() const;
    // The level in sample units of a row of the screen, as the picture on it maps levels.
    double levelAtRow(int row) const;
    SweepPairs::Sweep pairsOnScreen() const;
    // The calibration that makes the channel's signal on the screen read `volts` as `kind`.
    std::optional<double> measureOnScreen(Channel channel, KnownLevel kind, double volts) const;
    void remember() const;
    void restore();
    void showCalibrationDialog();
    // The calibration dialog's parts: a volts field for each channel, and the known signal that
    // fills one of them.
    std::array<QLineEdit*, 2> addVoltsFields(QDialog& dialog, QVBoxLayout& layout) const;
    void addKnownSignal(QDialog& dialog, QVBoxLayout& layout, const std::array<QLineEdit*, 2>& fields);
    void calibrationChanged();

    QWidget& m_window;
    ScopeScreen& m_screen;
    SignalEngine& m_engine;
    PairHistory& m_livePairs;
    CaptureSession& m_session;
    ControlPanel& m_panel;
    AnalysisWindow& m_analysis;
    ScreenOverlay* m_overlay = nullptr; // child of the screen
    QAction* m_gridAction = nullptr;    // children of the window
    QAction* m_cursorsAction = nullptr;
    QAction* m_holdAction = nullptr;
    QAction* m_calibrationAction = nullptr;
    QTimer* m_refreshTimer = nullptr; // child of this
    // Reads m_livePairs.
    SweepPairs m_sweeps;
    QMetaObject::Connection m_feed; // the captured blocks, while the sweeps are followed
    bool m_tracking = false;        // the sweeps are followed, as a reader of the live pairs
    bool m_started = false;

    // The review on the screen: its window in the recording and how it maps levels to rows.
    struct ReviewView {
        bool shown = false;
        std::int32_t start = 0;
        std::int32_t length = 0; // the window's length, in pairs: its last index is start + length
        std::int32_t rate = 0;
        double gainFactor = 1.0;
        std::int32_t shift = 0;
    } m_review;

    // The hold waits for the sweep being drawn to end; once it has, the picture is held.
    bool m_holdPending = false;
    bool m_holdTaken = false;    // the held picture's sweep end has been told to m_sweeps
    bool m_holdResolved = false; // and the block it ended in has been appended: the sweeps stop
    bool m_calibrating = false;  // the calibration dialog is open
    // The screen's clear count just after the last sweep end: while it is the count still, the
    // screen's last picture is that sweep, complete.
    std::uint64_t m_sweepEndClear = 0;
    bool m_singleSweepTold = false; // the end of the single sweep the engine keeps is told to m_sweeps
    std::array<std::optional<double>, 2> m_volts;
    Readout m_readout;
};

} // namespace scope
