/*
 * Checks the texts for the scales and the cursor readouts against tables of exact strings, with
 * their decimal comma and Russian units. Per-division texts round to three significant digits and
 * drop trailing zeros, while cursor readouts keep four digits, zeros included.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "screen/scale_texts.h"

namespace scope {
namespace {

// The pairs cover ten divisions: 444 pairs at 44100 a second are 44.4 a division, or 1.007 ms,
// which reads 1,01 мс. With a rate of 0 there is no time to give, and the text counts pairs
// instead, with its whole part uncut.
struct TimeCase {
    double pairs;
    std::int32_t rate;
    const char* text;
};

// The unit changes where the rounded number would fall below 0,1: 99,96 мкс reads 0,1 мс.
const TimeCase timeCases[] = {
    {444, 44100, "1,01 мс/дел"},    {960, 48000, "2 мс/дел"},      {444, 192000, "0,231 мс/дел"},
    {44100, 44100, "0,1 с/дел"},    {47.98, 48000, "0,1 мс/дел"},  {47.9712, 48000, "99,9 мкс/дел"},
    {47980, 48000, "0,1 с/дел"},    {47952, 48000, "99,9 мс/дел"}, {1, 192000, "0,521 мкс/дел"},
    {4410000, 4410, "100 с/дел"},   {96, 48000, "0,2 мс/дел"},     {444, 0, "44,4 пар/дел"},
    {4410000, 0, "441000 пар/дел"},
};

TEST(ScaleTexts, TimePerDivisionTakesItsUnitAtTheBoundaries) {
    for (const TimeCase& c : timeCases)
        EXPECT_EQ(timePerDivisionText(c.pairs, c.rate).toStdString(), c.text) << c.pairs << " at " << c.rate;
}

struct LevelCase {
    double value;
    bool volts;
    const char* text;
};

// Rounding comes before the choice of unit here too: 0.09996 V would round to 100 мВ and so reads
// 0,1 В, while 0.0999 V stays at 99,9 мВ.
const LevelCase levelCases[] = {
    {25, false, "25 %/дел"},         {25 / 9.1, false, "2,75 %/дел"}, {0.5, true, "0,5 В/дел"},
    {0.05, true, "50 мВ/дел"},       {0.0999, true, "99,9 мВ/дел"},   {0.09996, true, "0,1 В/дел"},
    {6.25e-5, true, "62,5 мкВ/дел"}, {2.5, true, "2,5 В/дел"},        {250, true, "250 В/дел"},
};

TEST(ScaleTexts, LevelPerDivisionReadsInPercentOrInVolts) {
    for (const LevelCase& c : levelCases) {
        const QString text = c.volts ? voltsPerDivisionText(c.value) : percentPerDivisionText(c.value);
        EXPECT_EQ(text.toStdString(), c.text) << c.value;
    }
}

TEST(ScaleTexts, CursorReadoutsKeepFourSignificantDigits) {
    EXPECT_EQ(cursorTimeText(0.001).toStdString(), "1,000 мс");
    EXPECT_EQ(cursorTimeText(1.0 / 48).toStdString(), "20,83 мс");
    EXPECT_EQ(cursorTimeText(1.5).toStdString(), "1,500 с");
    EXPECT_EQ(cursorTimeText(1.0 / 48000).toStdString(), "20,83 мкс");
    EXPECT_EQ(cursorTimeText(-0.001).toStdString(), "-1,000 мс");
    EXPECT_EQ(cursorTimeText(0).toStdString(), "0 с");
    EXPECT_EQ(frequencyReadoutText(1000).toStdString(), "1000 Гц");
    // Four digits are a minimum for the whole part: it is never cut, only the decimals go.
    EXPECT_EQ(frequencyReadoutText(48000.4).toStdString(), "48000 Гц");
    EXPECT_EQ(frequencyReadoutText(480).toStdString(), "480,0 Гц");
    EXPECT_EQ(frequencyReadoutText(47.99).toStdString(), "47,99 Гц");
    // Levels are sample values out of 32768: 16384 is half, or 50 %. The second argument is the
    // voltage of full scale, so 100 of 32768 at 2 V is 6.104 mV.
    EXPECT_EQ(levelReadoutText(16384, std::nullopt).toStdString(), "50,00 %");
    EXPECT_EQ(levelReadoutText(-8192, 2.0).toStdString(), "-0,5000 В");
    EXPECT_EQ(levelReadoutText(100, 2.0).toStdString(), "6,104 мВ");
    // A value that rounds to zero loses its minus sign.
    EXPECT_EQ(levelReadoutText(-0.001, std::nullopt).toStdString(), "0,00 %");
}

} // namespace
} // namespace scope
