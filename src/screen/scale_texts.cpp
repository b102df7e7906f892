/*
 * Formats times, levels and frequencies for display. A value is first rounded to text with a
 * decimal point, then the unit prefix is judged from that text, and only at the end are zeros
 * trimmed and the language's separator put in, because the earlier steps parse or compare the
 * point.
 */
#include "screen/scale_texts.h"

#include "language/program_translation.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>

namespace scope {

namespace {

// The number of decimals that leave `digits` significant digits of `value` (not 0).
int decimalsFor(double value, int digits) {
    // The power of ten of the first digit: for 23.1 it is 1, so three digits leave one decimal;
    // for 0.05 it is -2, which gives four, "0.0500".
    const int leading = static_cast<int>(std::floor(std::log10(std::abs(value))));
    return std::max(0, digits - 1 - leading);
}

QString withComma(QString text, bool trimZeros) {
    // Without a point the zeros belong to the whole number, so "100" must stay as it is.
    if (trimZeros && text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // Rounding can leave a sign on nothing: -0.001 at two decimals is "-0.00", which becomes
    // "0.00".
    const bool zero =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'-' || c == u'0' || c == u'.'; });
    if (zero && text.startsWith(u'-'))
        text.remove(0, 1);
    return text.replace(u'.', decimalSeparator());
}

// Rounds `value` to `digits` significant digits and writes it in the 'f' format.
QString roundedText(double value, int digits) {
    // The logarithm of zero is infinite and could not be cast to int; non-finite values also read
    // "0".
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    return QString::number(value, 'f', decimalsFor(value, digits));
}

} // namespace

QString significantText(double value, int digits, bool trimZeros) {
    return withComma(roundedText(value, digits), trimZeros);
}

QString scaledText(double value, int digits, bool trimZeros, const UnitNames& units) {
    const std::array<std::pair<double, const char*>, 3> scales{
        {{1.0, units.base}, {1e-3, units.milli}, {1e-6, units.micro}}};
    // The largest unit in which the number, once rounded, still reads 0,1 or more: the rounding
    // decides, so that 99,96 мкс becomes 0,1 мс rather than 100 мкс.
    for (const auto& [scale, name] : scales) {
        const QString text = roundedText(value / scale, digits);
        // 0.05 V gives "0.0500", below 0.1, so the next scale makes it 50 мВ. The smallest unit
        // takes whatever is left, and zero stays in the base unit.
        if (std::abs(text.toDouble()) >= 0.1 || scale == scales.back().first || value == 0)
            return withComma(text, trimZeros) + u' ' + QCoreApplication::translate("scope::ScaleTexts", name);
    }
    return {};
}

QString timePerDivisionText(double pairs, std::int32_t rate) {
    const double perDivision = pairs / 10.0;
    if (rate <= 0)
        return significantText(perDivision, 3, true) +
               QCoreApplication::translate("scope::ScaleTexts", " пар/дел");
    // 96 pairs at 48000 per second make 9.6 / 48000 = 0.0002 s, written "0,2 мс/дел".
    return scaledText(perDivision / rate, 3, true, SecondUnits) +
           QCoreApplication::translate("scope::ScaleTexts", "/дел");
}

QString percentPerDivisionText(double percent) {
    return significantText(percent, 3, true) + QCoreApplication::translate("scope::ScaleTexts", " %/дел");
}

QString voltsPerDivisionText(double volts) {
    return scaledText(volts, 3, true, VoltUnits) + QCoreApplication::translate("scope::ScaleTexts", "/дел");
}

QString cursorTimeText(double seconds) {
    return scaledText(seconds, 4, false, SecondUnits);
}

QString frequencyReadoutText(double hertz) {
    if (std::abs(hertz) >= 1000)
        return withComma(QString::number(hertz, 'f', 0), false) +
               QCoreApplication::translate("scope::ScaleTexts", " Гц");
    return significantText(hertz, 4, false) + QCoreApplication::translate("scope::ScaleTexts", " Гц");
}

QString levelReadoutText(double sampleUnits, std::optional<double> voltsPerFullScale) {
    // With 2 V per full scale, 16384 units read "1,000 В"; uncalibrated they read "50,00 %".
    if (voltsPerFullScale)
        return scaledText(sampleUnits / FullScale * *voltsPerFullScale, 4, false, VoltUnits);
    return withComma(QString::number(sampleUnits / FullScale * 100.0, 'f', 2), false) + QStringLiteral(" %");
}

} // namespace scope
