/*
 * Measures the two channels of a signal and shows their levels, spectra, XY picture and sine
 * distortion in a separate Qt window. Pairs reach m_left and m_right from the live history,
 * through refreshLive on a timer, or from a caller, through showReview; both paths fill m_result
 * and the two Spectrum objects and end in showResult, which formats them. m_result.source tells
 * which path the picture came from. m_liveFrom marks where in the history live measuring may
 * begin, so that a capture resumed after a stop, a review or a hidden spell does not mix with
 * older pairs.
 */
#include "analysis_view/analysis_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "analysis_view/distortion_texts.h"
#include "analysis_view/elided_label.h"
#include "analysis_view/reading_texts.h"
#include "analysis_view/spectrum_plot.h"
#include "analysis_view/xy_plot.h"
#include "settings/program_settings.h"

namespace scope {

namespace {

// Has to be one of the sizes buildSpectrumPage lists, the doublings of Spectrum::SmallestSize;
// otherwise findData gives -1, the box starts with nothing chosen and spectrumSize() reads 0.
constexpr std::int32_t DefaultSpectrumSize = 8192;
// Live averaging follows about this many refreshes, about a second.
constexpr std::int32_t LiveAveragedRuns = 5;
// The settings group and its keys.
const QString SettingsGroup = QStringLiteral("analysisWindow");
// Earlier runs stored their values under these strings, so a changed key leaves the remembered
// value unread.
const QString TabKey = QStringLiteral("tab");
const QString SizeKey = QStringLiteral("spectrumSize");
const QString WindowKey = QStringLiteral("spectrumWindow");
const QString AveragingKey = QStringLiteral("averaging");
const QString LogFrequencyKey = QStringLiteral("logFrequency");
const QString GeometryKey = QStringLiteral("geometry");

// Chooses the entry of `combo` whose data is `value`, if there is one.
void chooseData(QComboBox* combo, const QVariant& value) {
    // findData gives -1 for a value no entry has, such as a stored size that is not offered; the
    // box then keeps its choice.
    const int index = combo->findData(value);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

// The result views `values` without copying, so it is valid only until that vector changes. Of 3
// values, a count of 5 gives all 3 and a count of -1 gives none.
template <typename T> std::span<const T> lastOf(const std::vector<T>& values, std::int32_t count) {
    return std::span<const T>(values).last(
        std::min(values.size(), static_cast<std::size_t>(std::max(count, 0))));
}

} // namespace

// The order of the steps matters: buildDistortionTable reads the readings table's row header,
// spectrumSettingsChanged reads the boxes made by buildSpectrumPage, and restoreSettings limits
// the remembered tab by the number of tabs already added.
AnalysisWindow::AnalysisWindow(QWidget* owner, PairHistory& livePairs)
    : QWidget(owner, Qt::Window)
    , m_livePairs(livePairs) {
    setObjectName(QStringLiteral("analysisWindow"));
    setWindowTitle(tr("Анализ"));
    resize(600, 600);

    auto* layout = new QVBoxLayout(this);
    // One line whatever it says, so that the table and the tabs below never move.
    m_sourceLabel = new ElidedLabel(this);
    m_sourceLabel->setObjectName(QStringLiteral("analysisSource"));
    m_sourceLabel->setText(headerText());
    layout->addWidget(m_sourceLabel);
    buildReadingsTable();
    layout->addWidget(m_readingsTable);

    m_views = new QTabWidget(this);
    m_views->setObjectName(QStringLiteral("analysisViews"));
    // Without a frame round the pages: the style draws the frame's sides as lines the height of
    // the page, split across threads, whenever any text on a page changes, five times a second
    // while the signal is live.
    m_views->setDocumentMode(true);
    m_views->addTab(buildSpectrumPage(), tr("Спектр"));
    m_xyPlot = new XyPlot(m_views);
    m_xyPlot->setObjectName(QStringLiteral("xyPlot"));
    m_views->addTab(m_xyPlot, tr("XY (Л → X, П → Y)"));
    // The distortion of a sine has a tab of its own, so that the window fits a low screen.
    buildDistortionTable();
    m_views->addTab(m_distortionTable, tr("Искажения"));
    layout->addWidget(m_views, 1);

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(RefreshIntervalMs);
    // Qt's default coarse timer may be off by about 5 %, here some 10 ms a tick.
    m_refreshTimer->setTimerType(Qt::PreciseTimer);
    connect(m_refreshTimer, &QTimer::timeout, this, &AnalysisWindow::refreshLive);
    // Makes the first two Spectrum objects. The boxes signal only a changed choice, so restoring
    // settings equal to the defaults would leave the pointers null.
    spectrumSettingsChanged();
    restoreSettings();
    // Connected after restoreSettings, so that taking the remembered tab neither writes settings
    // nor tries to measure distortion.
    connect(m_views, &QTabWidget::currentChanged, this, &AnalysisWindow::rememberSettings);
    connect(m_views, &QTabWidget::currentChanged, this, &AnalysisWindow::distortionTabMayHaveComeForward);
    connect(m_logFrequencyCheck, &QCheckBox::toggled, this, &AnalysisWindow::rememberSettings);
}

// Does here what hideEvent does otherwise: once this body has ended, QWidget's own destructor no
// longer reaches this class's overrides, and the addReader call would go unmatched.
AnalysisWindow::~AnalysisWindow() {
    // The program may end with the window open.
    if (isVisible())
        rememberPlace();
    if (m_reading)
        m_livePairs.removeReader();
}

void AnalysisWindow::restoreSettings() {
    const ProgramSettings settings(SettingsGroup);
    m_views->setCurrentIndex(settings.integer(TabKey, 0, 0, m_views->count() - 1));
    // A box whose choice changes here calls spectrumSettingsChanged, which replaces the spectra at
    // once; nothing is written, because m_settingsRestored is still false.
    chooseData(m_sizeCombo,
               settings.integer(SizeKey, DefaultSpectrumSize, 0, std::numeric_limits<int>::max()));
    chooseData(m_windowCombo, settings.integer(WindowKey, static_cast<int>(SpectrumWindow::Hann), 0,
                                               std::numeric_limits<int>::max()));
    m_averagingCheck->setChecked(settings.flag(AveragingKey, false));
    m_logFrequencyCheck->setChecked(settings.flag(LogFrequencyKey, false));
    // A remembered place is taken only where the window fits the screen it opens on.
    m_placeRemembered = settings.restoreWindowPlace(GeometryKey, *this);
    m_settingsRestored = true;
}

void AnalysisWindow::rememberSettings() const {
    // While the window is built and its remembered settings taken, the controls pass through
    // states that are nobody's choice.
    if (!m_settingsRestored)
        return;
    ProgramSettings settings(SettingsGroup);
    settings.setValue(TabKey, m_views->currentIndex());
    settings.setValue(SizeKey, spectrumSize());
    settings.setValue(WindowKey, static_cast<int>(spectrumWindow()));
    settings.setValue(AveragingKey, averaging());
    settings.setValue(LogFrequencyKey, m_logFrequencyCheck->isChecked());
}

void AnalysisWindow::rememberPlace() const {
    // A window never shown has no place of its own yet: where it first opens is the main
    // window's choice.
    if (!m_everShown)
        return;
    ProgramSettings settings(SettingsGroup);
    settings.setValue(GeometryKey, saveGeometry());
}

// The row count comes from readingNames(), and showResult later takes one text per row from
// readingTexts(), so the two lists must agree in length and order.
void AnalysisWindow::buildReadingsTable() {
    const QStringList names = readingNames();
    m_readingsTable = new QTableWidget(static_cast<int>(names.size()), 2, this);
    m_readingsTable->setObjectName(QStringLiteral("readingsTable"));
    m_readingsTable->setHorizontalHeaderLabels({tr("Левый"), tr("Правый")});
    m_readingsTable->setVerticalHeaderLabels(names);
    m_readingsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_readingsTable->setFocusPolicy(Qt::NoFocus);
    m_readingsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Rows of a fixed height: with rows sized to their contents, every new figure would measure
    // the text of the whole table again.
    m_readingsTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_readingsTable->verticalHeader()->setDefaultSectionSize(m_readingsTable->fontMetrics().height() + 6);
    // Each cell gets its item now because showResult dereferences item(row, column), which is null
    // for a cell never given one.
    for (int row = 0; row < m_readingsTable->rowCount(); ++row)
        for (int column = 0; column < 2; ++column)
            m_readingsTable->setItem(row, column, new QTableWidgetItem(QStringLiteral("—")));
    m_readingsTable->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // No scroll bar is needed, as showEvent fixes the height to that of all the rows.
    m_readingsTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_readingsTable->setToolTip(tr("Уровни: в единицах отсчёта · в % полной шкалы (32768) · в dBFS"));
}

// Each entry of the two boxes carries its value as item data; the getters and the stored settings
// use that and not the shown text.
QWidget* AnalysisWindow::buildSpectrumPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* settings = new QHBoxLayout;
    settings->addWidget(new QLabel(tr("Точек:"), page));
    m_sizeCombo = new QComboBox(page);
    m_sizeCombo->setObjectName(QStringLiteral("spectrumSizeCombo"));
    for (std::int32_t size = Spectrum::SmallestSize; size <= Spectrum::LargestSize; size *= 2)
        m_sizeCombo->addItem(QString::number(size), size);
    // Chosen before the signals are connected below; spectrumSettingsChanged would otherwise run
    // now and read boxes that do not exist yet.
    m_sizeCombo->setCurrentIndex(m_sizeCombo->findData(DefaultSpectrumSize));
    settings->addWidget(m_sizeCombo);
    settings->addWidget(new QLabel(tr("Окно:"), page));
    m_windowCombo = new QComboBox(page);
    m_windowCombo->setObjectName(QStringLiteral("spectrumWindowCombo"));
    // The first entry put into an empty box becomes the current one, so Hann is the default here
    // as in restoreSettings.
    m_windowCombo->addItem(tr("Ханна"), static_cast<int>(SpectrumWindow::Hann));
    m_windowCombo->addItem(tr("Прямоугольное"), static_cast<int>(SpectrumWindow::Rectangular));
    m_windowCombo->addItem(tr("С плоской вершиной"), static_cast<int>(SpectrumWindow::FlatTop));
    settings->addWidget(m_windowCombo);
    m_averagingCheck = new QCheckBox(tr("Усреднение"), page);
    m_averagingCheck->setObjectName(QStringLiteral("averagingCheck"));
    settings->addWidget(m_averagingCheck);
    m_logFrequencyCheck = new QCheckBox(tr("Лог. частота"), page);
    m_logFrequencyCheck->setObjectName(QStringLiteral("logFrequencyCheck"));
    settings->addWidget(m_logFrequencyCheck);
    settings->addStretch(1);
    layout->addLayout(settings);
    m_peakLabel = new QLabel(page);
    m_peakLabel->setObjectName(QStringLiteral("spectrumPeak"));
    layout->addWidget(m_peakLabel);
    m_spectrumPlot = new SpectrumPlot(page);
    m_spectrumPlot->setObjectName(QStringLiteral("spectrumPlot"));
    layout->addWidget(m_spectrumPlot, 1);

    connect(m_sizeCombo, &QComboBox::currentIndexChanged, this, &AnalysisWindow::spectrumSettingsChanged);
    connect(m_windowCombo, &QComboBox::currentIndexChanged, this, &AnalysisWindow::spectrumSettingsChanged);
    connect(m_averagingCheck, &QCheckBox::toggled, this, &AnalysisWindow::spectrumSettingsChanged);
    // Goes straight to the plot: the frequency scale changes only the drawing, so nothing is
    // measured again.
    connect(m_logFrequencyCheck, &QCheckBox::toggled, m_spectrumPlot, &SpectrumPlot::setLogarithmicFrequency);
    return page;
}

std::int32_t AnalysisWindow::spectrumSize() const {
    return m_sizeCombo->currentData().toInt();
}

SpectrumWindow AnalysisWindow::spectrumWindow() const {
    return static_cast<SpectrumWindow>(m_windowCombo->currentData().toInt());
}

bool AnalysisWindow::averaging() const {
    return m_averagingCheck->isChecked();
}

// Size and window are given to a Spectrum when it is made, so a new choice makes two new objects
// and drops the runs averaged so far; switching averaging does the same. A review is measured
// again from the pairs kept in m_left and m_right. Otherwise a visible window refreshes without
// waiting for the timer.
void AnalysisWindow::spectrumSettingsChanged() {
    rememberSettings();
    m_leftSpectrum = std::make_unique<Spectrum>(spectrumSize(), spectrumWindow());
    m_rightSpectrum = std::make_unique<Spectrum>(spectrumSize(), spectrumWindow());
    if (m_result.source == Source::Review) {
        measureReview();
    } else {
        // The next refresh measures again even without new pairs.
        m_measuredUpTo.reset();
        if (isVisible())
            refreshLive();
    }
}

// m_liveFrom is left as it is, because refreshLive still needs it as the lower bound of the pairs
// it copies. Clearing the spectra keeps runs of a review or an earlier capture out of the
// averages.
void AnalysisWindow::startLive() {
    m_liveStopped = false;
    m_measuredUpTo.reset();
    m_leftSpectrum->clear();
    m_rightSpectrum->clear();
    m_result = Result{};
    m_result.source = Source::Live;
}

// Early returns keep an idle tick cheap. Past them, one copy long enough for both the sweep and
// the spectrum is taken, and each is measured over its own tail of that copy.
void AnalysisWindow::refreshLive() {
    if (!m_reading)
        return;
    const std::uint64_t appended = m_livePairs.appended();
    // A review or a stop stores the current count in m_liveFrom. With 50000 stored, the picture
    // stays while the count is 50000; at 50480 the live analysis restarts with just those 480
    // pairs.
    if (m_result.source != Source::Live || m_liveStopped) {
        if (appended == m_liveFrom)
            return;
        startLive();
    }
    // An empty m_measuredUpTo equals no count, which is how startLive and spectrumSettingsChanged
    // force a measurement.
    if (m_measuredUpTo == appended)
        return;
    m_measuredUpTo = appended;
    // Without a source, or with a length of 0 or less, the sweep is 1 pair; the upper limit is
    // 1048576.
    const std::int32_t sweep = std::clamp(sweepLengthSource ? sweepLengthSource() : 0, 1, LiveCapacity);
    const std::int32_t size = spectrumSize();
    const auto wanted = static_cast<std::uint64_t>(std::max(sweep, size));
    // The inner min stops the unsigned difference from wrapping early in a capture: with 500
    // appended and 8192 wanted the start is 0. With 10000 appended, 8192 wanted and m_liveFrom at
    // 4000, the difference is 1808, so the copy starts at 4000 and 6000 pairs are asked for.
    m_livePairs.copyChannels(std::max(m_liveFrom, appended - std::min(appended, wanted)), appended, m_left,
                             m_right);

    m_result.rate = rateSource ? rateSource() : 0;
    const auto sweepLeft = lastOf(m_left, sweep);
    const auto sweepRight = lastOf(m_right, sweep);
    // Taken from the view and not from `sweep`, as fewer pairs may be held soon after a start.
    m_result.measuredPairs = static_cast<std::int32_t>(sweepLeft.size());
    m_result.left = measureChannel(sweepLeft, m_result.rate);
    m_result.right = measureChannel(sweepRight, m_result.rate);
    // Set at each refresh, since measureReview sets 0 on the same objects and startLive does not
    // set it back.
    const std::int32_t runs = averaging() ? LiveAveragedRuns : 1;
    m_leftSpectrum->setAveragedRuns(runs);
    m_rightSpectrum->setAveragedRuns(runs);
    // Successive runs may overlap: at 48000 pairs a second, 190 ms brings 9120 pairs, so runs of
    // 8192 share none while runs of 16384 would share 7264.
    m_leftSpectrum->add(lastOf(m_left, size));
    m_rightSpectrum->add(lastOf(m_right, size));
    measureDistortions();
    m_xyPlot->setPairs(sweepLeft, sweepRight);
    showResult();
}

void AnalysisWindow::captureStopped() {
    // What came since the last refresh is measured first, which also takes up a capture that no
    // refresh has seen yet.
    refreshLive();
    // Leaves the header alone when nothing live is shown (the window is hidden, or a review stands
    // and no newer pair came) or when the stop was already noted.
    if (m_result.source != Source::Live || m_liveStopped)
        return;
    m_liveStopped = true;
    m_liveFrom = m_livePairs.appended();
    m_sourceLabel->setText(headerText());
}

void AnalysisWindow::showReview(std::span<const std::int16_t> left, std::span<const std::int16_t> right,
                                std::int32_t firstPair, std::int32_t rate) {
    // The copy lets spectrumSettingsChanged and distortionTabMayHaveComeForward measure the review
    // again later, without the caller's pairs.
    m_left.assign(left.begin(), left.end());
    m_right.assign(right.begin(), right.end());
    m_result = Result{};
    m_result.source = Source::Review;
    // Pairs captured so far no longer count as new; without this the next timer tick could replace
    // the review with the live picture.
    m_liveFrom = m_livePairs.appended();
    m_result.rate = rate;
    m_result.firstPair = firstPair;
    measureReview();
}

// The channels must be equally long: the left one alone sets the pair count, the branch taken and
// the end of the loop, while right.subspan(start, size) needs the same pairs to exist.
void AnalysisWindow::measureReview() {
    m_result.measuredPairs = static_cast<std::int32_t>(m_left.size());
    m_result.left = measureChannel(m_left, m_result.rate);
    m_result.right = measureChannel(m_right, m_result.rate);
    // Without averaging, the spectrum is of the window's first `size` pairs; with it, of every
    // run of `size` pairs in the window, each starting half a run after the one before.
    m_leftSpectrum->clear();
    m_rightSpectrum->clear();
    m_leftSpectrum->setAveragedRuns(0);
    m_rightSpectrum->setAveragedRuns(0);
    const auto size = static_cast<std::size_t>(spectrumSize());
    const std::span<const std::int16_t> left(m_left);
    const std::span<const std::int16_t> right(m_right);
    // A review no longer than `size` gives one run of all it has, even with averaging on.
    if (!averaging() || left.size() <= size) {
        m_leftSpectrum->add(left.first(std::min(size, left.size())));
        m_rightSpectrum->add(right.first(std::min(size, right.size())));
    } else {
        // With 20000 pairs and a size of 8192 the runs start at 0, 4096 and 8192; one from 12288
        // would end at 20480, so the last 3616 pairs enter no run.
        for (std::size_t start = 0; start + size <= left.size(); start += size / 2) {
            m_leftSpectrum->add(left.subspan(start, size));
            m_rightSpectrum->add(right.subspan(start, size));
        }
    }
    measureDistortions();
    m_xyPlot->setPairs(left, right);
    showResult();
}

// The volts affect only the texts, so the held result is shown again without measuring. With no
// result the cells are left as they are.
void AnalysisWindow::setCalibration(std::optional<double> leftVolts, std::optional<double> rightVolts) {
    m_leftVolts = leftVolts;
    m_rightVolts = rightVolts;
    if (m_result.source != Source::None)
        showResult();
}

// Reads m_result and the two spectra and measures no pairs itself, so it can be repeated at will.
// measureDistortions has to run before it when the pairs are new, or the distortion table would
// show the previous figures.
void AnalysisWindow::showResult() {
    m_result.spectrumRuns = m_leftSpectrum->runsAdded();
    m_result.leftPeak = m_leftSpectrum->highestPeak(m_result.rate);
    m_result.rightPeak = m_rightSpectrum->highestPeak(m_result.rate);
    showDistortions();

    m_sourceLabel->setText(headerText());
    const QStringList left = readingTexts(m_result.left, m_leftVolts);
    const QStringList right = readingTexts(m_result.right, m_rightVolts);
    for (int row = 0; row < m_readingsTable->rowCount(); ++row) {
        for (int column = 0; column < 2; ++column) {
            QTableWidgetItem* item = m_readingsTable->item(row, column);
            const QString& text = (column == 0 ? left : right).at(row);
            if (item->text() != text)
                item->setText(text);
        }
    }
    m_peakLabel->setText(
        tr("Пик: левый %1; правый %2").arg(peakText(m_result.leftPeak), peakText(m_result.rightPeak)));
    // The rate is a double, so this is no integer division: 48000 / 8192 gives 5.859375 Hz per
    // bin.
    const double binWidth = m_result.rate / spectrumSize();
    m_spectrumPlot->setSpectra(m_leftSpectrum->levelsDbfs(), m_rightSpectrum->levelsDbfs(), binWidth);
}

QString AnalysisWindow::headerText() const {
    const auto rateText = QString::number(m_result.rate, 'f', 0);
    switch (m_result.source) {
    case Source::None:
        break;
    case Source::Live:
        // Both texts take the same three arguments, so their placeholders must keep the same
        // meaning.
        return (m_liveStopped ? tr("Захват остановлен: последний живой сигнал, %1 Гц. Показания и XY: "
                                   "последняя развёртка (пар: %2); спектр: последние пары (%3).")
                              : tr("Живой сигнал, %1 Гц. Показания и XY: последняя развёртка "
                                   "(пар: %2); спектр: последние пары (%3)."))
            .arg(rateText)
            .arg(m_result.measuredPairs)
            .arg(spectrumSize());
    case Source::Review:
        // The pair numbers are inclusive: 500 pairs from 1000 read 1000–1499. The max keeps the
        // range of an empty review from ending before it starts.
        return tr("Просмотр записи, %1 Гц: пары %2–%3 (пар: %4).")
            .arg(rateText)
            .arg(m_result.firstPair)
            .arg(m_result.firstPair + std::max(m_result.measuredPairs, 1) - 1)
            .arg(m_result.measuredPairs);
    }
    return tr("Нет данных: запустите захват или просмотр записи.");
}

void AnalysisWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_everShown = true;
    // The table is as tall as its rows: no empty space, no scroll bar.
    m_readingsTable->setFixedHeight(m_readingsTable->horizontalHeader()->height() +
                                    m_readingsTable->verticalHeader()->length() +
                                    2 * m_readingsTable->frameWidth());
    // m_reading keeps addReader and removeReader in step, even if a show event comes while the
    // window is already a reader.
    if (!m_reading) {
        // Only pairs captured from now on are measured.
        m_livePairs.addReader();
        m_reading = true;
        m_liveFrom = m_livePairs.appended();
    }
    m_refreshTimer->start();
    emit shownChanged(true);
}

// A review survives hiding: its source stays Review, and its picture is there again on the next
// show until a new pair arrives.
void AnalysisWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    rememberPlace();
    m_refreshTimer->stop();
    if (m_reading) {
        m_livePairs.removeReader();
        m_reading = false;
    }
    // Pairs that came while hidden are not measured: the live analysis starts afresh when shown.
    if (m_result.source == Source::Live) {
        // With the source at None, setCalibration and measureDistortions leave the old pairs
        // alone, and the next new pairs go through startLive.
        m_result.source = Source::None;
        m_liveStopped = false;
        m_sourceLabel->setText(headerText());
    }
    emit shownChanged(false);
}

void AnalysisWindow::buildDistortionTable() {
    const QStringList names = distortionNames();
    m_distortionTable = new QTableWidget(static_cast<int>(names.size()), 2, this);
    m_distortionTable->setObjectName(QStringLiteral("distortionTable"));
    m_distortionTable->setVerticalHeaderLabels(names);
    // The readings table above names the channels of both.
    m_distortionTable->horizontalHeader()->hide();
    m_distortionTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_distortionTable->setFocusPolicy(Qt::NoFocus);
    m_distortionTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_distortionTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_distortionTable->verticalHeader()->setDefaultSectionSize(m_distortionTable->fontMetrics().height() + 6);
    // The row names line up with the readings table's, whatever their lengths.
    m_distortionTable->verticalHeader()->setMinimumWidth(
        m_readingsTable->verticalHeader()->sizeHint().width());
    // Each header gets the other's natural width as its minimum, so whichever is narrower grows to
    // match.
    m_readingsTable->verticalHeader()->setMinimumWidth(
        m_distortionTable->verticalHeader()->sizeHint().width());
    // showDistortions relies on these items being there, as showResult does in the readings table.
    for (int row = 0; row < m_distortionTable->rowCount(); ++row)
        for (int column = 0; column < 2; ++column)
            m_distortionTable->setItem(row, column, new QTableWidgetItem(QStringLiteral("—")));
    m_distortionTable->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_distortionTable->setToolTip(
        tr("Искажения синуса: основной тон найден по спектру, гармоники 2–10 ниже половины частоты "
           "дискретизации; SINAD — основной тон против всего остального"));
}

// The old values are dropped first, so that figures of earlier pairs do not stay in m_result
// beside newer readings while another tab is in front.
bool AnalysisWindow::measureDistortions() {
    m_result.leftDistortion.reset();
    m_result.rightDistortion.reset();
    if (m_views->currentWidget() != m_distortionTable || m_result.source == Source::None)
        return false;
    // Live, the last of the spectrum's pairs; of a review, its first.
    const std::size_t count =
        std::min({static_cast<std::size_t>(spectrumSize()), static_cast<std::size_t>(DistortionPairs),
                  m_left.size(), m_right.size()});
    // With 20000 live pairs held and a spectrum size of 8192, this is 11808; a size of 32768 is
    // cut to 16384 pairs, from 3616. The right channel uses the same start, so it must be as long
    // as the left.
    const std::size_t first = m_result.source == Source::Live ? m_left.size() - count : 0;
    m_result.leftDistortion =
        measureDistortion(std::span<const std::int16_t>(m_left).subspan(first, count), m_result.rate);
    m_result.rightDistortion =
        measureDistortion(std::span<const std::int16_t>(m_right).subspan(first, count), m_result.rate);
    return true;
}

// Works on the pairs already held, so the figures appear for a review or a stopped capture too.
// The signal comes for a change to any tab; measureDistortions returns false for the others.
void AnalysisWindow::distortionTabMayHaveComeForward() {
    if (measureDistortions())
        showDistortions();
}

// An empty optional becomes a dash in each row, so a refresh that measured no distortion also
// clears old figures from the table.
void AnalysisWindow::showDistortions() {
    const QStringList left = distortionTexts(m_result.leftDistortion);
    const QStringList right = distortionTexts(m_result.rightDistortion);
    for (int row = 0; row < m_distortionTable->rowCount(); ++row) {
        for (int column = 0; column < 2; ++column) {
            QTableWidgetItem* item = m_distortionTable->item(row, column);
            const QString& text = (column == 0 ? left : right).at(row);
            if (item->text() != text)
                item->setText(text);
        }
    }
}

} // namespace scope
