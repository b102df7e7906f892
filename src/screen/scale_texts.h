#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace scope {

// How the screen's divisions and cursors write their figures: the language's decimal separator (a
// comma in Russian, a point in English), no sign on a zero,
// and a unit prefix chosen so that the number reads from 0,1 to below 100 (0,2 мс, 23,1 мкс, 0,5 В,
// 50 мВ); seconds and volts are never written in a larger unit than the base one.

// `value` rounded to `digits` significant digits, with its unit prefix chosen as above among
// micro, milli and none (`units`: the three unit names, smallest first). With `trimZeros` the
// zeros after the decimal comma that the rounding leaves are dropped ("0,2", not "0,200").
// The names are the Russian ones, translated where they are written.
struct UnitNames {
    const char* micro;
    const char* milli;
    const char* base;
};
inline constexpr UnitNames SecondUnits{QT_TRANSLATE_NOOP("scope::ScaleTexts", "мкс"),
                                       QT_TRANSLATE_NOOP("scope::ScaleTexts", "мс"),
                                       QT_TRANSLATE_NOOP("scope::ScaleTexts", "с")};
inline constexpr UnitNames VoltUnits{QT_TRANSLATE_NOOP("scope::ScaleTexts", "мкВ"),
                                     QT_TRANSLATE_NOOP("scope::ScaleTexts", "мВ"),
                                     QT_TRANSLATE_NOOP("scope::ScaleTexts", "В")};
QString scaledText(double value, int digits, bool trimZeros, const UnitNames& units);
// `value` rounded to `digits` significant digits, without a unit.
QString significantText(double value, int digits, bool trimZeros);

// The time one division spans: a tenth of the screen's `pairs` at `rate` pairs per second, three
// significant digits ("0,2 мс/дел"); with no rate known, the pairs per division ("44,4 пар/дел").
QString timePerDivisionText(double pairs, std::int32_t rate);
// The level one division spans, an eighth of the screen's height: `percent` of full scale
// ("25 %/дел"), or volts where the channel is calibrated ("0,5 В/дел").
QString percentPerDivisionText(double percent);
QString voltsPerDivisionText(double volts);

// A time read by a cursor, four significant digits ("1,000 мс"); a frequency, four significant
// digits below 1000 Гц and whole hertz above ("480,0 Гц", "1000 Гц").
QString cursorTimeText(double seconds);
QString frequencyReadoutText(double hertz);
// A level in sample units as a cursor reads it: in % of full scale (32768 sample units) with two
// decimals, or in volts, four significant digits, where the channel has `voltsPerFullScale`.
QString levelReadoutText(double sampleUnits, std::optional<double> voltsPerFullScale);

// Sample units in a full scale: a sample of 32768 would be 100 %.
inline constexpr double FullScale = 32768.0;

} // namespace scope
