#include "analysis_view/reading_texts.h"

#include <cmath>

namespace scope {

namespace {

const QString None = QStringLiteral("—");

// Six significant digits, fixed point.
QString significant(double value) {
    const double size = std::abs(value);
    const int wholeDigits = size >= 1 ? static_cast<int>(std::floor(std::log10(size))) + 1 : 1;
    return QString::number(value, 'f', std::max(0, 6 - wholeDigits));
}

} // namespace

QString frequencyText(std::optional<double> hz) {
    return hz ? significant(*hz) + QStringLiteral(" Гц") : None;
}

QString periodText(std::optional<double> seconds) {
    if (!seconds)
        return None;
    if (*seconds >= 1)
        return significant(*seconds) + QStringLiteral(" с");
    if (*seconds >= 1e-3)
        return significant(*seconds * 1e3) + QStringLiteral(" мс");
    return significant(*seconds * 1e6) + QStringLiteral(" мкс");
}

QString levelText(double level, int decimals) {
    const double dbfs = levelDbfs(std::abs(level));
    const QString dbText = std::isinf(dbfs) ? QStringLiteral("-∞") : QString::number(dbfs, 'f', 2);
    return QStringLiteral("%1 · %2 % · %3 dBFS")
        .arg(QString::number(level, 'f', decimals), QString::number(levelPercent(level), 'f', 2), dbText);
}

QStringList readingNames() {
    return {QStringLiteral("Частота"),  QStringLiteral("Период"), QStringLiteral("Минимум"),
            QStringLiteral("Максимум"), QStringLiteral("Размах"), QStringLiteral("Среднее (DC)"),
            QStringLiteral("СКЗ (RMS)")};
}

QStringList readingTexts(const ChannelReadings& readings) {
    return {frequencyText(readings.frequencyHz), periodText(readings.periodSeconds),
            levelText(readings.minimum, 0),      levelText(readings.maximum, 0),
            levelText(readings.peakToPeak, 0),   levelText(readings.mean, 2),
            levelText(readings.rms, 1)};
}

QString peakText(std::optional<SpectrumPeak> peak) {
    if (!peak)
        return None;
    return QStringLiteral("%1, %2 dBFS")
        .arg(frequencyText(peak->frequencyHz), QString::number(peak->levelDbfs, 'f', 2));
}

} // namespace scope
