/*
 * Checks the wording of the readings: the functions that write one figure with its unit, the list
 * readingTexts() makes for one channel, and decimalText(), which handles the comma and the sign of
 * zero. The figures go through a parameter table in which the text is already made, while the
 * lists are checked row by row, once in sample counts and once in volts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <optional>

#include "analysis_view/reading_texts.h"

namespace scope {
namespace {

struct TextCase {
    const char* name;
    // Made while the parameters are built, before any test body runs, so the test itself only
    // compares.
    QString text;
    const char* expected;
};

class ReadingText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReadingText, CarriesItsUnitAndSixSignificantDigits) {
    EXPECT_EQ(GetParam().text.toStdString(), GetParam().expected);
}

// Levels are taken against 32768, so 32767 is 99,997 % and rounds to 100,00 %. A mean of -0.001 is
// written as 0,00, yet its dBFS comes from the unrounded value: 20 · log10(0.001 / 32768) =
// -150,31.
INSTANTIATE_TEST_SUITE_P(
    Figures, ReadingText,
    ::testing::Values(TextCase{"Kilohertz", frequencyText(1000.004), "1000,00 Гц"},
                      TextCase{"Hertz", frequencyText(49.99871), "49,9987 Гц"},
                      TextCase{"TensOfKilohertz", frequencyText(21345.6789), "21345,7 Гц"},
                      TextCase{"NoFrequency", frequencyText(std::nullopt), "—"},
                      TextCase{"Seconds", periodText(2.5), "2,50000 с"},
                      TextCase{"Milliseconds", periodText(0.001), "1,00000 мс"},
                      TextCase{"Microseconds", periodText(0.0000456), "45,6000 мкс"},
                      TextCase{"NoPeriod", periodText(std::nullopt), "—"},
                      TextCase{"HalfScaleDown", levelText(-16384, 0), "-16384 · -50,00 % · -6,02 dBFS"},
                      TextCase{"FullScaleUp", levelText(32767, 0), "32767 · 100,00 % · 0,00 dBFS"},
                      TextCase{"Zero", levelText(0, 2), "0,00 · 0,00 % · -∞ dBFS"},
                      TextCase{"PeakToPeakOfFullScale", levelText(65535, 0), "65535 · 200,00 % · 6,02 dBFS"},
                      TextCase{"Peak", peakText(SpectrumPeak{1000.012, -6.0206}), "1000,01 Гц, -6,02 dBFS"},
                      TextCase{"NoPeak", peakText(std::nullopt), "—"},
                      TextCase{"TinyNegativeMean", levelText(-0.001, 2), "0,00 · 0,00 % · -150,31 dBFS"},
                      TextCase{"PeakAtFullScale", peakText(SpectrumPeak{50.0, -0.0004}),
                               "50,0000 Гц, 0,00 dBFS"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(ReadingTexts, GiveOneTextPerNamedRowInOrder) {
    // The fields need not agree with each other; they differ so that two swapped rows would show.
    ChannelReadings readings;
    readings.minimum = -3;
    readings.maximum = 5;
    readings.peakToPeak = 8;
    readings.mean = 1.25;
    readings.rms = 3.5;
    readings.frequencyHz = 440.0;
    readings.periodSeconds = 1 / 440.0;
    const QStringList texts = readingTexts(readings);
    ASSERT_EQ(texts.size(), readingNames().size());
    EXPECT_EQ(texts.at(0), QStringLiteral("440,000 Гц"));
    EXPECT_EQ(texts.at(1), QStringLiteral("2,27273 мс"));
    EXPECT_TRUE(texts.at(2).startsWith(QStringLiteral("-3 ·")));
    EXPECT_TRUE(texts.at(3).startsWith(QStringLiteral("5 ·")));
    EXPECT_TRUE(texts.at(4).startsWith(QStringLiteral("8 ·")));
    EXPECT_TRUE(texts.at(5).startsWith(QStringLiteral("1,25 ·")));
    EXPECT_TRUE(texts.at(6).startsWith(QStringLiteral("3,5 ·")));
}

struct DecimalCase {
    double value;
    char format;
    int precision;
    const char* expected;
};

TEST(DecimalText, UsesTheCommaAndNeverSignsAZero) {
    // The sign goes only when the rounded figure is zero: -0.004 to two decimals loses it, -0.006
    // becomes -0,01, and -1e-9 in 'g' format keeps its digit and so its sign.
    const DecimalCase cases[] = {
        {-0.004, 'f', 2, "0,00"},   {-0.0, 'f', 0, "0"},       {-0.4, 'f', 0, "0"},
        {-0.006, 'f', 2, "-0,01"},  {1.5, 'g', 3, "1,5"},      {-2.24, 'f', 1, "-2,2"},
        {12345.0, 'f', 0, "12345"}, {-1e-9, 'g', 3, "-1e-09"},
    };
    for (const DecimalCase& c : cases)
        EXPECT_EQ(decimalText(c.value, c.format, c.precision).toStdString(), c.expected) << c.value;
}

TEST(ReadingTexts, ACalibratedChannelReadsItsLevelsInVolts) {
    ChannelReadings readings;
    readings.minimum = -16384;
    readings.maximum = 16384;
    readings.peakToPeak = 32768;
    readings.rms = 16384 / std::sqrt(2.0);
    // The second argument is the voltage of full scale: -16384 / 32768 · 2.0 = -1,000 V. Only the
    // first figure changes; percent and dBFS remain relative to 32768.
    const QStringList volts = readingTexts(readings, 2.0);
    EXPECT_EQ(volts[2].toStdString(), "-1,000 В · -50,00 % · -6,02 dBFS");
    EXPECT_EQ(volts[4].toStdString(), "2,000 В · 100,00 % · 0,00 dBFS");
    EXPECT_EQ(volts[6].toStdString(), "0,7071 В · 35,36 % · -9,03 dBFS");
    EXPECT_EQ(readingTexts(readings)[2].toStdString(), "-16384 · -50,00 % · -6,02 dBFS");
}

} // namespace
} // namespace scope
