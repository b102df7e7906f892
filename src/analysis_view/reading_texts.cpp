/*
 * Turns measured numbers into the texts of the analysis window. The numbers go through
 * decimalText(), which drops the sign of a zero and puts in the decimal separator; the other
 * functions pick the precision and add units. A value that could not be measured comes as an empty
 * optional and reads as a dash.
 */
#include "analysis_view/reading_texts.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

#include "language/program_translation.h"
#include "screen/scale_texts.h"

namespace scope {

namespace {

const QString None = QStringLiteral("—");

// Six significant digits, fixed point.
QString significant(double value) {
    const double size = std::abs(value);
    // 1000 has four whole digits and so gets two decimals, "1000,00". Below 1 the zero before the
    // separator counts as the one whole digit, which gives five decimals and keeps log10 away from
    // 0.
    const int wholeDigits = size >= 1 ? static_cast<int>(std::floor(std::log10(size))) + 1 : 1;
    return decimalText(value, 'f', std::max(0, 6 - wholeDigits));
}

} // namespace

QString decimalText(double value, char format, int precision) {
    QString text = QString::number(value, format, precision);
    // "-0.00" holds nothing but signs, zeros and points and loses its minus; "-0.05" keeps it. The
    // test looks for a point, so it has to come before the separator is replaced.
    const bool zero =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'-' || c == u'0' || c == u'.'; });
    if (zero && text.startsWith(u'-'))
        text.remove(0, 1);
    return text.replace(u'.', decimalSeparator());
}

QString frequencyText(std::optional<double> hz) {
    return hz ? significant(*hz) + QCoreApplication::translate("scope::ReadingTexts", " Гц") : None;
}

QString periodText(std::optional<double> seconds) {
    if (!seconds)
        return None;
    if (*seconds >= 1)
        return significant(*seconds) + QCoreApplication::translate("scope::ReadingTexts", " с");
    // 0.001 s still reads as milliseconds, "1,00000"; 0.00025 s goes on to microseconds,
    // "250,000".
    if (*seconds >= 1e-3)
        return significant(*seconds * 1e3) + QCoreApplication::translate("scope::ReadingTexts", " мс");
    return significant(*seconds * 1e6) + QCoreApplication::translate("scope::ReadingTexts", " мкс");
}

QString levelText(double level, int decimals) {
    const double dbfs = levelDbfs(std::abs(level));
    // A level of 0 has no finite decibel figure, so the infinity is written by hand.
    const QString dbText = std::isinf(dbfs) ? QStringLiteral("-∞") : decimalText(dbfs, 'f', 2);
    return QStringLiteral("%1 · %2 % · %3 dBFS")
        .arg(decimalText(level, 'f', decimals), decimalText(levelPercent(level), 'f', 2), dbText);
}

QString levelText(double level, int decimals, std::optional<double> voltsPerFullScale) {
    // `decimals` counts only for sample units; in volts levelReadoutText() writes the figure.
    if (!voltsPerFullScale)
        return levelText(level, decimals);
    const double dbfs = levelDbfs(std::abs(level));
    const QString dbText = std::isinf(dbfs) ? QStringLiteral("-∞") : decimalText(dbfs, 'f', 2);
    return QStringLiteral("%1 · %2 % · %3 dBFS")
        .arg(levelReadoutText(level, voltsPerFullScale), decimalText(levelPercent(level), 'f', 2), dbText);
}

QStringList readingNames() {
    return {QCoreApplication::translate("scope::ReadingTexts", "Частота"),
            QCoreApplication::translate("scope::ReadingTexts", "Период"),
            QCoreApplication::translate("scope::ReadingTexts", "Минимум"),
            QCoreApplication::translate("scope::ReadingTexts", "Максимум"),
            QCoreApplication::translate("scope::ReadingTexts", "Размах"),
            QCoreApplication::translate("scope::ReadingTexts", "Среднее (DC)"),
            QCoreApplication::translate("scope::ReadingTexts", "СКЗ (RMS)")};
}

// The order has to stay that of readingNames(), since the two lists are matched by row.
QStringList readingTexts(const ChannelReadings& readings, std::optional<double> volts) {
    return {frequencyText(readings.frequencyHz),      periodText(readings.periodSeconds),
            levelText(readings.minimum, 0, volts),    levelText(readings.maximum, 0, volts),
            levelText(readings.peakToPeak, 0, volts), levelText(readings.mean, 2, volts),
            levelText(readings.rms, 1, volts)};
}

QString peakText(std::optional<SpectrumPeak> peak) {
    if (!peak)
        return None;
    return QStringLiteral("%1, %2 dBFS")
        .arg(frequencyText(peak->frequencyHz), decimalText(peak->levelDbfs, 'f', 2));
}

} // namespace scope
