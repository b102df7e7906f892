/*
 * Pins down the exact strings distortionTexts() makes from a set of ratios. A table of cases feeds
 * one parameterised test that compares whole lists, so a row that is wrong, missing or out of
 * place fails it, and a last test ties the number of rows to distortionNames().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "analysis_view/distortion_texts.h"

namespace scope {
namespace {

// Each ratio is an amplitude relative to the sine, so 0.5 reads 50,00 % and 20 · log10(0.5) =
// -6,02 dB. The third and fourth rows turn the sign round: noise of 0.1 gives 20,00 dB, and the
// second argument appears again as 6,02 dB.
DistortionReadings readings(double thd, double thdNoise, double noise) {
    DistortionReadings r;
    r.thdRatio = thd;
    r.thdNoiseRatio = thdNoise;
    r.noiseRatio = noise;
    return r;
}

struct TextCase {
    const char* name;
    // Empty stands for no sine found, which turns each row to a dash.
    std::optional<DistortionReadings> readings;
    QStringList texts;
};

class DistortionTextsTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(DistortionTextsTest, WritesEachRow) {
    EXPECT_EQ(distortionTexts(GetParam().readings), GetParam().texts);
}

// Four significant digits in %, two decimals in dB, a decimal comma; no sine, no figures.
INSTANTIATE_TEST_SUITE_P(
    Readings, DistortionTextsTest,
    ::testing::Values(
        TextCase{"OnePercent",
                 readings(0.0100499, 0.01005, 0.0001),
                 {QStringLiteral("1,005 % · -39,96 дБ"), QStringLiteral("1,005 % · -39,96 дБ"),
                  QStringLiteral("80,00 дБ"), QStringLiteral("39,96 дБ")}},
        TextCase{"QuantisationFloor",
                 readings(1.2346e-6, 1.2476e-5, 1.2476e-5),
                 {QStringLiteral("0,0001235 % · -118,17 дБ"), QStringLiteral("0,001248 % · -98,08 дБ"),
                  QStringLiteral("98,08 дБ"), QStringLiteral("98,08 дБ")}},
        TextCase{"Large",
                 readings(0.4834, 0.5, 0.1),
                 {QStringLiteral("48,34 % · -6,31 дБ"), QStringLiteral("50,00 % · -6,02 дБ"),
                  QStringLiteral("20,00 дБ"), QStringLiteral("6,02 дБ")}},
        TextCase{"NothingButTheSine",
                 readings(0, 0, 0),
                 {QStringLiteral("0,00 % · -∞ дБ"), QStringLiteral("0,00 % · -∞ дБ"), QStringLiteral("∞ дБ"),
                  QStringLiteral("∞ дБ")}},
        TextCase{"NoSine",
                 std::nullopt,
                 {QStringLiteral("—"), QStringLiteral("—"), QStringLiteral("—"), QStringLiteral("—")}}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(DistortionTextsTest, NamesOneRowPerText) {
    EXPECT_EQ(distortionNames().size(), distortionTexts(std::nullopt).size());
    EXPECT_EQ(distortionNames().front(), QStringLiteral("КНИ (THD)"));
}

} // namespace
} // namespace scope
