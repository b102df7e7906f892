#pragma once

#include <QObject>

#include <array>
#include <cstdint>

#include "engine/engine_types.h"

class QAction;
class QActionGroup;
class QMenu;
class QTimer;
class QWidget;

namespace scope {

class CaptureSession;
class ScreenExtras;
class SignalEngine;
class TrackBar;

// The extras menu's "Синхронизация": which channel's crossings start a sweep, what the sweep
// does while none comes ("Ждущий", "Авто", "Однократный", with "Взвести снова" for another single
// sweep, which "Пуск" also gives), where on the screen the sweep starts (the left edge, a quarter
// or the middle: the pairs before the crossing are drawn left of it), and the sync level's marker
// at the screen's edge with the level in units. The defaults (the left channel, "Ждущий", the left
// edge, no marker) leave the engine, the screen and the live path as they are without this class.
//
// The choices are remembered between runs in the program's settings (group "trigger").
//
// GUI thread only.
class TriggerExtras : public QObject {
    Q_OBJECT
public:
    // The sweep's start positions the menu offers, in percent of the sweep from the left edge.
    static constexpr std::array<std::int32_t, 3> MenuPositions{0, 25, 50};

    TriggerExtras(QWidget& window, SignalEngine& engine, CaptureSession& session, ScreenExtras& screenExtras,
                  TrackBar& syncLevelBar, QMenu& extrasMenu);
    ~TriggerExtras() override;
    TriggerExtras(const TriggerExtras&) = delete;
    TriggerExtras& operator=(const TriggerExtras&) = delete;

    // Takes up the remembered choices; call once the window's links are enabled.
    void startUp();
    // A review is on the screen: the level bar shifts it, and the marker gives way.
    void reviewShown();

    // Sets every option at once, as the menu would; a position outside the menu's leaves none of
    // its entries checked.
    void setOptions(const TriggerOptions& options);
    const TriggerOptions& options() const { return m_options; }
    void setMarkerShown(bool shown);

    QMenu* menu() const { return m_menu; }
    QAction* sourceAction(TriggerSource source) const;
    QAction* modeAction(TriggerMode mode) const;
    // The entry of one of MenuPositions, or nothing.
    QAction* positionAction(std::int32_t percent) const;
    QAction* nextPositionAction() const { return m_nextPositionAction; }
    QAction* rearmAction() const { return m_rearmAction; }
    QAction* markerAction() const { return m_markerAction; }

    // The marker's text for the level the engine has now, as the overlay shows it.
    QString markerText() const;
    // Puts the marker on the screen or takes it off, as the choices and the level are now.
    void refreshMarker();

private:
    void buildMenu(QMenu& extrasMenu);
    void addChoiceEntries();
    void addPositionEntries();
    void connectEntries();
    QAction* addEntry(const QString& text, const QKeySequence& shortcut, const char* name,
                      QActionGroup* group);
    void choicesChanged();
    void showChoices();
    void remember() const;

    QWidget& m_window;
    SignalEngine& m_engine;
    CaptureSession& m_session;
    ScreenExtras& m_screenExtras;
    QMenu* m_menu = nullptr; // child of the window, as every entry
    std::array<QAction*, 2> m_sourceActions{};
    std::array<QAction*, 3> m_modeActions{};
    std::array<QAction*, MenuPositions.size()> m_positionActions{};
    QAction* m_nextPositionAction = nullptr;
    QAction* m_rearmAction = nullptr;
    QAction* m_markerAction = nullptr;
    QTimer* m_markerTimer = nullptr; // child of this
    TriggerOptions m_options;
    bool m_reviewShown = false;
    bool m_showingChoices = false; // the entries are being set to the options, not by the user
    bool m_started = false;
};

} // namespace scope
