#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "analysis/readings.h"
#include "analysis/spectrum.h"

namespace scope {

// How the analysis window writes its figures. Frequencies and periods carry six significant
// digits and their unit; a level reads in sample units, in % of full scale and in dBFS. The
// decimal separator is the comma, as everywhere in the program's Russian texts, and a figure
// that rounds to zero has no sign.

// `value` in QString::number's `format` ('f' or 'g') and `precision`, with a decimal comma and
// no sign on a zero: "0,00", not "-0,00".
QString decimalText(double value, char format, int precision);
// "1000,00 Гц", "—" for none.
QString frequencyText(std::optional<double> hz);
// "1,00000 мс" (с, мс or мкс), "—" for none.
QString periodText(std::optional<double> seconds);
// "-16384 · -50,00 % · -6,02 dBFS"; the dBFS figure is of the level's size, "-∞ dBFS" for 0.
QString levelText(double level, int decimals);
// As levelText, with volts in place of sample units where the channel has `voltsPerFullScale`:
// "-0,5000 В · -50,00 % · -6,02 dBFS".
QString levelText(double level, int decimals, std::optional<double> voltsPerFullScale);
// A channel's readings, one text per row of the readings table, in the order of readingNames();
// its levels in volts where the channel has `voltsPerFullScale`.
QStringList readingTexts(const ChannelReadings& readings,
                         std::optional<double> voltsPerFullScale = std::nullopt);
QStringList readingNames();
// "1000,01 Гц, -6,02 dBFS", "—" for none.
QString peakText(std::optional<SpectrumPeak> peak);

} // namespace scope
