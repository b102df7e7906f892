/*
 * Turns the distortion figures of one channel into table texts, and supplies the row names.
 * distortionNames and distortionTexts must list the same rows in the same order, since the table
 * matches them by index.
 */
#include "analysis_view/distortion_texts.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

#include "analysis_view/reading_texts.h"

namespace scope {

namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("DistortionTexts", text);
}

// A ratio in dB, "∞" where it is infinite.
QString decibelText(double db) {
    const QString figure =
        std::isinf(db) ? (db > 0 ? QStringLiteral("∞") : QStringLiteral("-∞")) : decimalText(db, 'f', 2);
    return translated(QT_TRANSLATE_NOOP("DistortionTexts", "%1 дБ")).arg(figure);
}

// A ratio in % with four significant digits and at least two decimals, and in dB.
QString ratioText(double percent, double db) {
    // The exponent sets the decimals: 0.0123 has floor(log10) of -2 and gets 5, while 12.3 gets 2.
    // Zero skips the logarithm, which would be minus infinity.
    const int decimals =
        percent > 0 ? std::clamp(3 - static_cast<int>(std::floor(std::log10(percent))), 2, 8) : 2;
    return translated(QT_TRANSLATE_NOOP("DistortionTexts", "%1 % · %2"))
        .arg(decimalText(percent, 'f', decimals), decibelText(db));
}

} // namespace

QStringList distortionNames() {
    return {translated(QT_TRANSLATE_NOOP("DistortionTexts", "КНИ (THD)")),
            translated(QT_TRANSLATE_NOOP("DistortionTexts", "КНИ+Ш (THD+N)")),
            translated(QT_TRANSLATE_NOOP("DistortionTexts", "С/Ш (SNR)")),
            translated(QT_TRANSLATE_NOOP("DistortionTexts", "SINAD"))};
}

QStringList distortionTexts(const std::optional<DistortionReadings>& readings) {
    // One dash per row of distortionNames, so that a caller can index the list whether or not
    // anything was measured.
    if (!readings) {
        const QString none = QStringLiteral("—");
        return {none, none, none, none};
    }
    return {ratioText(readings->thdPercent(), readings->thdDb()),
            ratioText(readings->thdNoisePercent(), readings->thdNoiseDb()), decibelText(readings->snrDb()),
            decibelText(readings->sinadDb())};
}

} // namespace scope
