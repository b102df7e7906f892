#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/playback_player.h"
#include "generator/generator_settings.h"
#include "generator/signal_generator.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace scope {

// The generator window ("Генератор"): what each output channel plays, the output it plays on
// and at what rate, and the start and stop. It plays through the sound library with a
// PlaybackPlayer, computing the pairs with a SignalGenerator on the GUI thread; a change of a
// setting is heard at once (after the player's ring and the sound system's buffer), a start and a
// stop fade over 5 ms. An underrun of the playback and a failure are told with a box, as capture
// losses are; the choices are remembered in QSettings.
//
// GUI thread only.
class GeneratorWindow : public QWidget {
    Q_OBJECT
public:
    // The window shares the library with its player, whose own thread makes the playback calls
    // and keeps the library alive while a call that a hung server holds up is left behind.
    explicit GeneratorWindow(std::shared_ptr<SoundLibrary> library, QWidget* parent = nullptr);
    // A library that the caller keeps alive until the player's thread is done with it.
    explicit GeneratorWindow(SoundLibrary& library, QWidget* parent = nullptr);
    ~GeneratorWindow() override;

    // The rate of the capture, for "as the capture's"; 0 when there is none yet.
    std::function<std::int32_t()> captureRate;
    // Shows a box; the program gives its MessageBoxQueue.
    std::function<void(const QString& title, const QString& text)> showMessage;

    // The settings on the window, and new ones for it (a playback takes them at once).
    GeneratorSettings settings() const;
    void setSettings(const GeneratorSettings& settings);
    // Chooses the output by its name for the next start; false when the library has no such
    // output (the list is read again first). Before the list has come, the name waits for it.
    void chooseOutput(const QString& name);
    // The output chosen (empty: the default one).
    QString outputName() const;
    // The rate a start plays at: the capture's, or the window's own.
    std::int32_t playbackRate() const;
    void setOwnRate(std::int32_t rate);
    void setRateAsCapture(bool asCapture);

    // Starts playing the settings on the window (once the output list has come, when an output
    // was chosen by name), or stops with a fade.
    void start();
    void stop();
    bool isPlaying() const;
    // Reads the library's outputs again.
    void refreshOutputs();

    // Takes up the remembered choices, and keeps them from now on.
    void restoreSettings();

    static QString underrunTitle();

signals:
    // The playback started or stopped (after its fade has played out).
    void playingChanged(bool playing);
    void shownChanged(bool shown);
    // The outputs were listed (tests wait for it).
    void outputsRefreshed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct ChannelControls {
        QGroupBox* box = nullptr;
        QComboBox* waveform = nullptr;
        QDoubleSpinBox* frequency = nullptr;
        QDoubleSpinBox* level = nullptr;
        QComboBox* levelUnit = nullptr;
        QDoubleSpinBox* offset = nullptr;
        QDoubleSpinBox* duty = nullptr;
        QDoubleSpinBox* sweepFrom = nullptr;
        QDoubleSpinBox* sweepTo = nullptr;
        QDoubleSpinBox* sweepSeconds = nullptr;
        QCheckBox* sweepRepeats = nullptr;
        std::vector<QWidget*> periodicRows;
        std::vector<QWidget*> sweepRows;
        std::vector<QWidget*> levelRows;
        QWidget* dutyRow = nullptr;
    };

    ChannelControls buildChannel(const QString& title);
    void addSweepRows(ChannelControls& controls, QFormLayout* form);
    void addLevelRows(ChannelControls& controls, QFormLayout* form);
    void joinChannel(const ChannelControls& controls);
    void buildRightChannelPhase();
    QFormLayout* buildOutputRows();
    QHBoxLayout* buildButtons();
    void joinControls();
    ChannelSettings channelSettings(const ChannelControls& controls) const;
    void showChannel(ChannelControls& controls, const ChannelSettings& channel);
    void updateRows();
    void settingsEdited();
    void setFrequencyLimit(std::int32_t rate);
    void outputsListed(const std::vector<std::string>& names, std::int32_t code);
    void playbackEnded();
    void underrun(const PlaybackUnderrun& underrun);
    void startFailed(std::int32_t code);
    void streamEnded(std::int32_t code);
    void saveSettings() const;
    void message(const QString& title, const QString& text);
    // Why a frequency cannot be played at `rate`, in the words of a refused start.
    static QString frequencyRangeText(std::int32_t rate);

    std::shared_ptr<SoundLibrary> m_library;
    PlaybackPlayer m_player;
    std::optional<SignalGenerator> m_generator;
    std::array<ChannelControls, 2> m_channels;
    QCheckBox* m_rightAsLeft = nullptr;
    QDoubleSpinBox* m_phase = nullptr;
    QComboBox* m_output = nullptr;
    QRadioButton* m_rateAsCapture = nullptr;
    QRadioButton* m_rateOwn = nullptr;
    QSpinBox* m_ownRate = nullptr;
    QPushButton* m_startButton = nullptr;
    QLabel* m_status = nullptr;
    // The library's outputs, in its order, and a name chosen before they came.
    std::vector<std::string> m_outputs;
    std::optional<QString> m_wantedOutput;
    // A start waits for the output list when an output was asked for by name.
    bool m_startWhenListed = false;
    bool m_playing = false;
    bool m_stopping = false;
    // One underrun box a playback: the status line counts the rest.
    bool m_underrunTold = false;
    std::int64_t m_underrunPairs = 0;
    std::int64_t m_underflows = 0;
    bool m_restoring = false;
    bool m_remembering = false;
};

} // namespace scope
