/*
 * Drives an AnalysisWindow with synthetic 16-bit stereo signals and checks the measurements, table
 * cells, header and remembered settings it ends up with. Live tests append blocks to the
 * PairHistory the window was built on, then call refreshLive() or wait for the window to refresh
 * itself; review tests hand two sample vectors to showReview(). Both paths end in window.result(),
 * whose source tells which of them filled it. Live measuring needs the window shown, while a
 * review is measured even in a hidden one. Settings live in QSettings, shared between windows, so
 * they are cleared before the fixture builds its window.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLayout>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "analysis_view/analysis_window.h"
#include "analysis_view/elided_label.h"
#include "support/wait_until.h"

namespace scope {
namespace {

constexpr std::int32_t Rate = 48000;

struct Pairs {
    std::vector<std::int16_t> left;
    std::vector<std::int16_t> right;
};

// Rounds and clamps before the cast, because casting a double outside the int16 range is
// undefined. A sine of amplitude 50000 therefore comes out clipped at 32767 and -32768.
std::int16_t sample(double value) {
    return static_cast<std::int16_t>(std::clamp(std::nearbyint(value), -32768.0, 32767.0));
}

Pairs generate(std::size_t count, const std::function<double(double)>& left,
               const std::function<double(double)>& right) {
    Pairs pairs{std::vector<std::int16_t>(count), std::vector<std::int16_t>(count)};
    for (std::size_t i = 0; i < count; ++i) {
        // Taken from the index each time, so no rounding error builds up over a long signal.
        const double t = static_cast<double>(i) / Rate;
        pairs.left[i] = sample(left(t));
        pairs.right[i] = sample(right(t));
    }
    return pairs;
}

// The pairs as a captured block.
std::vector<StereoPair> block(const Pairs& pairs, std::size_t from, std::size_t count) {
    // Nothing checks the range: from + count must not pass the end of either vector. feed() keeps
    // to this by shortening its last block, so 9600 pairs go in as nine blocks of 1000 and one of
    // 600.
    std::vector<StereoPair> block;
    block.reserve(count);
    for (std::size_t i = from; i < from + count; ++i)
        block.push_back({pairs.left[i], pairs.right[i]});
    return block;
}

double sine(double amplitude, double hz, double t) {
    return amplitude * std::sin(2 * std::numbers::pi * hz * t + 0.4);
}

// Each test starts without remembered settings (the test main keeps them apart from the user's).
struct NoSettings {
    NoSettings() { QSettings().clear(); }
};

class AnalysisWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both sources are set only on the fixture's window, after its construction. The sweep is
        // read through the fixture at each call, so a later change to it is seen.
        window.rateSource = [] { return Rate; };
        window.sweepLengthSource = [this] { return sweep; };
    }
    // Appends the pairs to the history of the live pairs in blocks of 1000, as captured blocks
    // arrive.
    void feed(const Pairs& pairs) {
        for (std::size_t from = 0; from < pairs.left.size(); from += 1000)
            livePairs.append(block(pairs, from, std::min<std::size_t>(1000, pairs.left.size() - from)));
    }
    QString cell(int row, int column) const { return window.readingsTable()->item(row, column)->text(); }

    // Members are built in this order and destroyed in reverse: the settings are cleared before
    // the window can read them, and the history exists for as long as the window that refers to
    // it.
    NoSettings noSettings;
    PairHistory livePairs;
    AnalysisWindow window{nullptr, livePairs};
    std::int32_t sweep = 4800;
};

TEST_F(AnalysisWindowTest, LiveItMeasuresTheLastSweepAndShowsItInTheTable) {
    window.show();
    // A sine at 1 kHz on the left for a while, then 500 Hz; the right is silent. The last sweep
    // (4800 pairs, 50 periods) holds only the 500 Hz sine.
    feed(generate(
        20000, [](double t) { return sine(16000, 1000.0, t); }, [](double) { return 0.0; }));
    feed(generate(
        9600, [](double t) { return sine(8000, 500.0, t); }, [](double) { return 0.0; }));
    window.refreshLive();
    const auto& result = window.result();
    EXPECT_EQ(result.source, AnalysisWindow::Source::Live);
    EXPECT_EQ(result.measuredPairs, 4800);
    ASSERT_TRUE(result.left.frequencyHz.has_value());
    EXPECT_NEAR(*result.left.frequencyHz, 500.0, 500.0 * 1e-4);
    // At 96 pairs a period one sample falls within 0.0074 rad of the crest: about 7999.8, which
    // rounds to the full 8000.
    EXPECT_EQ(result.left.maximum, 8000);
    EXPECT_FALSE(result.right.frequencyHz.has_value());
    EXPECT_EQ(result.right.peakToPeak, 0);
    // The spectrum is of the last 8192 pairs: still all 500 Hz.
    ASSERT_TRUE(result.leftPeak.has_value());
    // Bins of 48000 / 8192 ≈ 5.86 Hz put the nearest ones at 498.05 and 503.91 Hz, so a tolerance
    // of 0.05 Hz is met only by a frequency read between bins.
    EXPECT_NEAR(result.leftPeak->frequencyHz, 500.0, 500.0 * 1e-4);
    EXPECT_NEAR(result.leftPeak->levelDbfs, 20 * std::log10(8000 / 32768.0), 0.01);
    EXPECT_FALSE(result.rightPeak.has_value());

    EXPECT_EQ(cell(0, 0), QStringLiteral("500,000 Гц"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("—"));
    EXPECT_EQ(cell(3, 0), QStringLiteral("8000 · 24,41 % · -12,25 dBFS"));
    // Silence: a mean of exactly zero reads without a sign.
    EXPECT_EQ(cell(5, 1), QStringLiteral("0,00 · 0,00 % · -∞ dBFS"));
}

TEST_F(AnalysisWindowTest, LiveReadingsRefreshByThemselvesOnlyWhenNewPairsCome) {
    window.show();
    // With averaging on, spectrumRuns goes up with each new live spectrum, which makes it a count
    // of the measurements made.
    window.findChild<QCheckBox*>(QStringLiteral("averagingCheck"))->setChecked(true);
    feed(generate(
        8192, [](double t) { return sine(10000, 1500.0, t); },
        [](double t) { return sine(10000, 750.0, t); }));
    ASSERT_TRUE(test::waitUntil([this] { return window.result().spectrumRuns == 1; }));
    // No new pairs: however long the window waits, nothing is measured again.
    window.refreshLive();
    EXPECT_EQ(window.result().spectrumRuns, 1);
    // The last 8192 pairs are then 7192 earlier ones and these 1000. Time starts at zero again
    // here, but 8192 pairs hold 256 whole periods of 1500 Hz and 128 of 750 Hz, so the sines join
    // without a phase jump.
    feed(generate(
        1000, [](double t) { return sine(10000, 1500.0, t); },
        [](double t) { return sine(10000, 750.0, t); }));
    ASSERT_TRUE(test::waitUntil([this] { return window.result().spectrumRuns == 2; }));
    ASSERT_TRUE(window.result().rightPeak.has_value());
    EXPECT_NEAR(window.result().rightPeak->frequencyHz, 750.0, 0.75);
}

TEST_F(AnalysisWindowTest, AHiddenWindowMeasuresNothingAndStartsAfreshWhenShown) {
    window.show();
    feed(generate(
        5000, [](double t) { return sine(10000, 1000.0, t); }, [](double) { return 100.0; }));
    window.refreshLive();
    ASSERT_EQ(window.result().source, AnalysisWindow::Source::Live);
    window.hide();
    EXPECT_EQ(window.result().source, AnalysisWindow::Source::None);
    window.refreshLive();
    EXPECT_EQ(window.result().source, AnalysisWindow::Source::None);

    window.show();
    // Fewer pairs than the sweep of 4800: were older pairs still counted, 2800 of them would fill
    // it up and the left maximum would be the old sine's instead of -300.
    feed(generate(
        2000, [](double) { return -300.0; }, [](double) { return 300.0; }));
    window.refreshLive();
    // Only what came after it was shown again.
    EXPECT_EQ(window.result().measuredPairs, 2000);
    EXPECT_EQ(window.result().left.maximum, -300);
}

struct KnownSignal {
    // Becomes part of the test's name, so only letters, digits and underscores will do, and each
    // must be unique within the suite.
    const char* name;
    std::function<double(double)> left;
    std::function<double(double)> right;
    // Says whether a frequency must be read at all; its value is not compared. The Noise case sets
    // it for its noise channel too, so true does not promise a repeating signal.
    bool leftPeriodic;
    bool rightPeriodic;
};

// AnalysisWindowTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class KnownSignals : public AnalysisWindowTest, public ::testing::WithParamInterface<KnownSignal> {};

// A review of one second of each: the readings are exact for the pairs given, and a frequency is
// read exactly where the signal is periodic.
TEST_P(KnownSignals, AReviewReadsEachChannelExactly) {
    const KnownSignal& c = GetParam();
    const Pairs pairs = generate(48000, c.left, c.right);
    // 1000 is where the first pair stands in the recording, reported back as firstPair. It is no
    // offset into the vectors, which are measured whole.
    window.showReview(pairs.left, pairs.right, 1000, Rate);
    const auto& result = window.result();
    EXPECT_EQ(result.source, AnalysisWindow::Source::Review);
    EXPECT_EQ(result.firstPair, 1000);
    EXPECT_EQ(result.measuredPairs, 48000);
    const auto check = [](const std::vector<std::int16_t>& samples, const ChannelReadings& readings,
                          bool periodic) {
        const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
        EXPECT_EQ(readings.minimum, *low);
        EXPECT_EQ(readings.maximum, *high);
        // The int16 operands are promoted to int, so a full swing of 32767 - -32768 = 65535 does
        // not overflow.
        EXPECT_EQ(readings.peakToPeak, *high - *low);
        // Each square is a whole number and the sum is at most 48000 · 2^30 ≈ 5.2e13, well under
        // 2^53, so it is exact in a double and the rms can be compared to within a few units in
        // the last place.
        double squares = 0;
        for (const std::int16_t s : samples)
            squares += static_cast<double>(s) * s;
        EXPECT_DOUBLE_EQ(readings.rms, std::sqrt(squares / static_cast<double>(samples.size())));
        EXPECT_EQ(readings.frequencyHz.has_value(), periodic);
    };
    check(pairs.left, result.left, c.leftPeriodic);
    check(pairs.right, result.right, c.rightPeriodic);
}

// The fixed seed gives the same noise on each run with one standard library. The distribution may
// differ between libraries, which does not matter here, as the expected readings are computed from
// the samples themselves.
std::mt19937 noiseSource(17);
std::normal_distribution<double> noise(0.0, 3000.0);

INSTANTIATE_TEST_SUITE_P(
    Signals, KnownSignals,
    ::testing::Values(KnownSignal{"SineAndSilence", [](double t) { return sine(20000, 440.0, t); },
                                  [](double) { return 0.0; }, true, false},
                      KnownSignal{"DirectCurrent", [](double) { return 12000.0; },
                                  [](double) { return -32768.0; }, false, false},
                      KnownSignal{"SquareAndClippedSine",
                                  [](double t) {
                                      return std::sin(2 * std::numbers::pi * 300.0 * t) >= 0 ? 30000 : -30000;
                                  },
                                  [](double t) { return sine(50000, 200.0, t); }, true, true},
                      KnownSignal{"Noise", [](double) { return noise(noiseSource); },
                                  [](double t) { return sine(100, 60.0, t); }, true, true}),
    [](const ::testing::TestParamInfo<KnownSignal>& info) { return std::string(info.param.name); });

TEST_F(AnalysisWindowTest, SpectrumSettingsMeasureTheReviewAgain) {
    const Pairs pairs = generate(
        48000, [](double t) { return sine(16000, 1234.5, t); },
        [](double t) { return sine(16000, 2345.6, t); });
    window.showReview(pairs.left, pairs.right, 0, Rate);
    EXPECT_EQ(window.result().spectrumRuns, 1);
    // Averaging takes every run of 8192 pairs, each half a run after the one before.
    window.findChild<QCheckBox*>(QStringLiteral("averagingCheck"))->setChecked(true);
    // 39808 / 4096 is 9.7, cut to 9 by the integer division, and the first run makes 10; pairs too
    // few for another full run are left out.
    EXPECT_EQ(window.result().spectrumRuns, (48000 - 8192) / 4096 + 1);
    auto* size = window.findChild<QComboBox*>(QStringLiteral("spectrumSizeCombo"));
    size->setCurrentIndex(size->findData(65536));
    EXPECT_EQ(window.spectrumSize(), 65536);
    EXPECT_EQ(window.result().spectrumRuns, 1); // shorter than a run: one, padded
    for (const int index : {0, 1, 2}) {
        auto* kind = window.findChild<QComboBox*>(QStringLiteral("spectrumWindowCombo"));
        kind->setCurrentIndex(index);
        ASSERT_TRUE(window.result().leftPeak.has_value());
        EXPECT_NEAR(window.result().leftPeak->frequencyHz, 1234.5, 1234.5 * 1e-3) << index;
        ASSERT_TRUE(window.result().rightPeak.has_value());
        EXPECT_NEAR(window.result().rightPeak->frequencyHz, 2345.6, 2345.6 * 1e-3) << index;
    }
}

TEST_F(AnalysisWindowTest, TheFirstBlockAfterAReviewReturnsToTheLiveSignal) {
    window.show();
    const Pairs recorded = generate(
        10000, [](double) { return 5.0; }, [](double) { return 6.0; });
    window.showReview(recorded.left, recorded.right, 0, Rate);
    // No live pair has come since the review, so this refresh must leave it in place.
    window.refreshLive();
    EXPECT_EQ(window.result().source, AnalysisWindow::Source::Review);
    feed(generate(
        3000, [](double) { return 7.0; }, [](double) { return 8.0; }));
    window.refreshLive();
    EXPECT_EQ(window.result().source, AnalysisWindow::Source::Live);
    EXPECT_EQ(window.result().measuredPairs, 3000);
    EXPECT_EQ(window.result().left.maximum, 7);
}

// The header, the table and the tabs where they are now, once the layout has placed them.
struct Layout {
    int headerHeight;
    int tableTop;
    int viewsTop;
    friend bool operator==(const Layout&, const Layout&) = default;
};

Layout layoutOf(AnalysisWindow& window) {
    // Qt puts layout work off until events are processed, so without these two calls the positions
    // could still be those from before the last change of text.
    window.layout()->activate();
    QCoreApplication::processEvents();
    return {window.header()->height(), window.readingsTable()->geometry().top(),
            window.views()->geometry().top()};
}

// Found by GoogleTest through argument-dependent lookup, so it must stay in the namespace of
// Layout; a failed comparison then prints the positions instead of raw bytes.
void PrintTo(const Layout& l, std::ostream* out) {
    *out << "header " << l.headerHeight << ", table at " << l.tableTop << ", tabs at " << l.viewsTop;
}

TEST_F(AnalysisWindowTest, TheHeaderSaysWhatIsShownOnOneLineAndNothingBelowItMoves) {
    window.resize(420, 600);
    window.show();
    const int windowWidth = window.width();
    const Layout empty = layoutOf(window);
    EXPECT_TRUE(window.header()->text().startsWith(QStringLiteral("Нет данных")));

    feed(generate(
        9600, [](double t) { return sine(8000, 500.0, t); }, [](double) { return 0.0; }));
    window.refreshLive();
    EXPECT_TRUE(window.header()->text().startsWith(QStringLiteral("Живой сигнал, 48000 Гц")))
        << window.header()->text().toStdString();
    EXPECT_EQ(layoutOf(window), empty);
    // The live text is longer than the window is wide: cut off on its one line, whole in the tip.
    EXPECT_TRUE(window.header()->shownText().endsWith(QStringLiteral("…")))
        << window.header()->shownText().toStdString();
    EXPECT_EQ(window.header()->toolTip(), window.header()->text());
    EXPECT_EQ(window.width(), windowWidth);

    // Capture stops: the last picture stays, and the header says so.
    window.captureStopped();
    EXPECT_EQ(window.result().source, AnalysisWindow::Source::Live);
    EXPECT_EQ(window.result().measuredPairs, 4800);
    EXPECT_TRUE(window.header()->text().startsWith(QStringLiteral("Захват остановлен")))
        << window.header()->text().toStdString();
    EXPECT_FALSE(window.header()->text().contains(QStringLiteral("Живой сигнал")));
    EXPECT_EQ(layoutOf(window), empty);

    const Pairs recorded = generate(
        3000, [](double) { return 5.0; }, [](double) { return 6.0; });
    window.showReview(recorded.left, recorded.right, 200, Rate);
    // The range includes its last pair: 200 + 3000 - 1 = 3199.
    EXPECT_EQ(window.header()->text(),
              QStringLiteral("Просмотр записи, 48000 Гц: пары 200–3199 (пар: 3000)."));
    EXPECT_EQ(layoutOf(window), empty);
    EXPECT_EQ(window.width(), windowWidth);
}

TEST_F(AnalysisWindowTest, AStoppedCaptureKeepsItsLastPictureUntilTheNextBlockStartsAfresh) {
    window.show();
    feed(generate(
        6000, [](double) { return 1000.0; }, [](double) { return -1000.0; }));
    // Pairs not yet measured when capture stops are measured then.
    window.captureStopped();
    EXPECT_EQ(window.result().left.maximum, 1000);
    window.refreshLive();
    EXPECT_TRUE(window.header()->text().startsWith(QStringLiteral("Захват остановлен")));

    feed(generate(
        2000, [](double) { return -50.0; }, [](double) { return 50.0; }));
    window.refreshLive();
    // A new capture: only its own pairs, and the header is live again.
    EXPECT_EQ(window.result().measuredPairs, 2000);
    EXPECT_EQ(window.result().left.maximum, -50);
    EXPECT_TRUE(window.header()->text().startsWith(QStringLiteral("Живой сигнал")));
}

TEST_F(AnalysisWindowTest, ItsSettingsAndPlaceAreRememberedForTheNextRun) {
    EXPECT_FALSE(window.placeRemembered());
    EXPECT_EQ(window.spectrumSize(), 8192);
    EXPECT_EQ(window.views()->currentIndex(), 0);
    window.findChild<QComboBox*>(QStringLiteral("spectrumSizeCombo"))->setCurrentIndex(0);
    const std::int32_t size = window.spectrumSize();
    ASSERT_NE(size, 8192);
    auto* kind = window.findChild<QComboBox*>(QStringLiteral("spectrumWindowCombo"));
    kind->setCurrentIndex(kind->findData(static_cast<int>(SpectrumWindow::FlatTop)));
    window.findChild<QCheckBox*>(QStringLiteral("averagingCheck"))->setChecked(true);
    window.findChild<QCheckBox*>(QStringLiteral("logFrequencyCheck"))->setChecked(true);
    window.views()->setCurrentIndex(1);
    window.show();
    window.setGeometry(130, 140, 520, 610);
    QCoreApplication::processEvents();
    const QRect place = window.geometry();
    window.hide();

    // Built while the first window still exists, so its settings must have reached QSettings by
    // the time it was hidden, not in its destructor.
    AnalysisWindow next(nullptr, livePairs);
    EXPECT_EQ(next.spectrumSize(), size);
    EXPECT_EQ(next.spectrumWindow(), SpectrumWindow::FlatTop);
    EXPECT_TRUE(next.averaging());
    EXPECT_TRUE(next.findChild<QCheckBox*>(QStringLiteral("logFrequencyCheck"))->isChecked());
    EXPECT_EQ(next.views()->currentIndex(), 1);
    EXPECT_TRUE(next.placeRemembered());
    EXPECT_EQ(next.geometry().size(), place.size());
    EXPECT_EQ(next.geometry().topLeft(), place.topLeft());
}

TEST_F(AnalysisWindowTest, SettingsThatNoLongerFitAreLeftAtTheirDefaults) {
    {
        // Each value fails in its own way: a size not offered, a number no SpectrumWindow has, a
        // tab past the last and bytes that hold no geometry. The scope closes the settings before
        // the new window reads them.
        QSettings settings;
        settings.beginGroup(QStringLiteral("analysisWindow"));
        settings.setValue(QStringLiteral("spectrumSize"), 1000);
        settings.setValue(QStringLiteral("spectrumWindow"), 77);
        settings.setValue(QStringLiteral("tab"), 9);
        settings.setValue(QStringLiteral("geometry"), QByteArray("not a geometry"));
    }
    AnalysisWindow next(nullptr, livePairs);
    EXPECT_EQ(next.spectrumSize(), 8192);
    EXPECT_EQ(next.spectrumWindow(), SpectrumWindow::Hann);
    // A tab past the last fails as any value out of its range does: the first tab is shown.
    EXPECT_EQ(next.views()->currentIndex(), 0);
    EXPECT_FALSE(next.placeRemembered());
}

} // namespace
} // namespace scope
