#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "analysis/distortion.h"
#include "analysis/readings.h"
#include "analysis/spectrum.h"
#include "engine/pair_history.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTableWidget;
class QTabWidget;
class QTimer;

namespace scope {

class ElidedLabel;
class SpectrumPlot;
class XyPlot;

// The analysis window ("Анализ"): readings of each channel, their spectra and the XY view, of
// what the main window shows. A second top-level window, non-modal and resizable; closing it
// only hides it.
//
// Live, it measures the pairs captured while it is shown, read from the history of the live pairs:
// the readings and the XY view over the last sweep's worth of pairs, the spectrum over the last
// `size` pairs, about five times a second and only when new pairs came. In review, it measures
// the pairs given to showReview, once. While hidden it computes nothing and is no reader of the
// history. When capture stops, the live picture stays and the header says that it is the last
// one; the first pairs after it, or after a review, start the live analysis afresh.
//
// Its view and spectrum settings and its place on the screen are kept between runs in the
// program's settings (group "analysisWindow"), written as they change and when it closes.
//
// GUI thread only.
class AnalysisWindow : public QWidget {
    Q_OBJECT
public:
    // The live analysis is refreshed this often at most, in milliseconds: a little more than five
    // times a second, so that the figures can be followed while the window costs little.
    static constexpr int RefreshIntervalMs = 190;
    // The most pairs the live analysis looks back over: a sweep longer than this is measured
    // over its last this many pairs.
    static constexpr std::int32_t LiveCapacity = 1 << 20;

    enum class Source : std::uint8_t { None, Live, Review };
    // What the window shows now.
    struct Result {
        Source source = Source::None;
        double rate = 0;                // pairs per second
        std::int32_t firstPair = 0;     // of a review, in the recording
        std::int32_t measuredPairs = 0; // by the readings and the XY view
        std::int32_t spectrumRuns = 0;  // averaged into the spectra shown
        ChannelReadings left;
        ChannelReadings right;
        std::optional<SpectrumPeak> leftPeak;
        std::optional<SpectrumPeak> rightPeak;
        // Of the spectrum's pairs, at most DistortionPairs of them; measured only while the
        // distortion tab is shown (the sine fits behind them cost more than everything else the
        // window measures), and at once when it comes to the front.
        std::optional<DistortionReadings> leftDistortion;
        std::optional<DistortionReadings> rightDistortion;
    };
    // The most pairs the distortion is measured over: the last ones of the spectrum's, live, and
    // the first ones of a review, so that a refresh takes a few tens of milliseconds at most.
    static constexpr std::int32_t DistortionPairs = 16384;

    // `owner` (the main window) keeps the window, which stays a window of its own. `livePairs`
    // has every captured block appended as it arrives, and outlives the window.
    AnalysisWindow(QWidget* owner, PairHistory& livePairs);
    ~AnalysisWindow() override;

    // The capture's rate in pairs per second and the sweep length in pairs, asked at each live
    // refresh.
    std::function<std::int32_t()> rateSource;
    std::function<std::int32_t()> sweepLengthSource;

    // The review window's pairs, from pair `firstPair` of a recording made at `rate`, measured
    // now. The window keeps its own copy.
    void showReview(std::span<const std::int16_t> left, std::span<const std::int16_t> right,
                    std::int32_t firstPair, std::int32_t rate);
    // Measures the newest live pairs now, if any came since the last time; the first after a
    // review or a stop start the live analysis afresh.
    void refreshLive();
    // Capture has stopped: the live picture is measured up to the last pair and kept, marked as
    // the last one; the next block starts the live analysis afresh.
    void captureStopped();
    // Volts at full scale (32768 sample units) of each channel, where it is calibrated: its levels
    // then read in volts first.
    void setCalibration(std::optional<double> leftVolts, std::optional<double> rightVolts);
    // Whether a place on the screen was remembered from an earlier run and taken at start.
    bool placeRemembered() const { return m_placeRemembered; }

    const Result& result() const { return m_result; }
    std::int32_t spectrumSize() const;
    SpectrumWindow spectrumWindow() const;
    bool averaging() const;
    SpectrumPlot* spectrumPlot() const { return m_spectrumPlot; }
    XyPlot* xyPlot() const { return m_xyPlot; }
    QTableWidget* readingsTable() const { return m_readingsTable; }
    QTableWidget* distortionTable() const { return m_distortionTable; }
    ElidedLabel* header() const { return m_sourceLabel; }
    QTabWidget* views() const { return m_views; }

signals:
    // The window came on screen (true: shown, or restored) or went off it (false: hidden, closed
    // or minimised; isHidden() is false only for the last).
    void shownChanged(bool shown);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildReadingsTable();
    void buildDistortionTable();
    // Measures the distortion of the pairs held, if its tab is shown; true if it did.
    bool measureDistortions();
    void distortionTabMayHaveComeForward();
    void showDistortions();
    QWidget* buildSpectrumPage();
    void spectrumSettingsChanged();
    void measureReview();
    void showResult();
    QString headerText() const;
    void restoreSettings();
    void rememberSettings() const;
    void rememberPlace() const;

    void startLive();

    PairHistory& m_livePairs;
    bool m_reading = false;       // a reader of m_livePairs, while shown
    std::uint64_t m_liveFrom = 0; // the number of the first pair the live analysis may measure
    // The history's count of appended pairs when last measured; nothing to measure again at once.
    std::optional<std::uint64_t> m_measuredUpTo;
    std::vector<std::int16_t> m_left; // the pairs measured: live, the newest; in review, the window's
    std::vector<std::int16_t> m_right;
    std::unique_ptr<Spectrum> m_leftSpectrum;
    std::unique_ptr<Spectrum> m_rightSpectrum;
    Result m_result;
    // The live picture is of a capture that has stopped.
    bool m_liveStopped = false;
    bool m_placeRemembered = false;
    bool m_settingsRestored = false;
    bool m_everShown = false;
    std::optional<double> m_leftVolts;
    std::optional<double> m_rightVolts;

    ElidedLabel* m_sourceLabel = nullptr;
    QTableWidget* m_readingsTable = nullptr;
    QTableWidget* m_distortionTable = nullptr; // THD, THD+N, SNR and SINAD of each channel
    QTabWidget* m_views = nullptr;
    QComboBox* m_sizeCombo = nullptr;
    QComboBox* m_windowCombo = nullptr;
    QCheckBox* m_averagingCheck = nullptr;
    QCheckBox* m_logFrequencyCheck = nullptr;
    QLabel* m_peakLabel = nullptr;
    SpectrumPlot* m_spectrumPlot = nullptr;
    XyPlot* m_xyPlot = nullptr;
    QTimer* m_refreshTimer = nullptr;
};

} // namespace scope
