/*
 * Checks the text form of the generator's settings in both directions. A line is parsed either to
 * settings or to an error that carries a kind and the text at fault, and good settings are
 * formatted and parsed again to prove that nothing is lost. Frequencies are held as whole
 * millihertz, so they compare exactly. The parser is given no sample rate, so the limit of half
 * the rate is left to settingsProblem, which the last test applies to parsed settings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/generator_line.h"

namespace scope {
namespace {

// Sets the four fields that the rows vary and leaves the rest at their defaults. Where a line
// gives no frequency or level, the rows expect 1000000 mHz and -6 dBFS, as for "right=pink".
ChannelSettings wave(Waveform waveform, std::int64_t milliHz, double level,
                     LevelUnit unit = LevelUnit::Dbfs) {
    ChannelSettings channel;
    channel.waveform = waveform;
    channel.frequencyMilliHz = milliHz;
    channel.level = level;
    channel.levelUnit = unit;
    return channel;
}

TEST(GeneratorLineTest, GoodLinesGiveTheirSettings) {
    struct Case {
        const char* line;
        GeneratorSettings expected;
    };
    // Each block builds its own settings from the defaults, so a row also checks that the parser
    // left untouched what the line does not mention.
    std::vector<Case> cases;
    {
        GeneratorSettings s;
        s.left = wave(Waveform::Sine, 1000000, -6);
        s.right = wave(Waveform::Square, 450000, -12);
        cases.push_back({"left=sine:1000:-6,right=square:450:-12", s});
    }
    {
        // 0.01 Hz is 10 mHz. The percent sign after the level selects its unit, while in an option
        // it changes nothing: "offset=5" further down means 5 percent as well.
        GeneratorSettings s;
        s.right = wave(Waveform::Triangle, 10, 50, LevelUnit::Percent);
        s.right.offsetPercent = -10;
        cases.push_back({"right=triangle:0.01:50%:offset=-10%", s});
    }
    {
        // Letter case is ignored and "dB" may be spelled out; three decimals of a hertz survive,
        // 1234.567 becoming 1234567 mHz.
        GeneratorSettings s;
        s.left = wave(Waveform::Square, 1234567, -3);
        s.left.dutyPercent = 25;
        cases.push_back({"LEFT=Square:1234.567:-3dB:duty=25", s});
    }
    {
        // "right=left" sets a flag and copies nothing: the right channel's own settings are
        // expected to stay at their defaults.
        GeneratorSettings s;
        s.left = wave(Waveform::Sawtooth, 20000000, -6);
        s.rightAsLeft = true;
        s.rightPhaseDegrees = 90;
        cases.push_back({"left=sawtooth:20000,right=left:phase=90", s});
    }
    {
        // The sweep's values come in a fixed order: start, end, seconds, level. So 20:20000:2.5:-1
        // is 20 Hz to 20 kHz in 2.5 s at -1 dBFS.
        GeneratorSettings s;
        s.left = wave(Waveform::Sweep, 1000000, -1);
        s.left.sweepFromMilliHz = 20000;
        s.left.sweepToMilliHz = 20000000;
        s.left.sweepSeconds = 2.5;
        s.left.sweepRepeats = true;
        s.right = wave(Waveform::PinkNoise, 1000000, -6);
        cases.push_back({"left=sweep:20:20000:2.5:-1:repeat,right=pink", s});
    }
    {
        // Dc and noise have no frequency, so their first value is already the level.
        GeneratorSettings s;
        s.left = wave(Waveform::Dc, 1000000, 30, LevelUnit::Percent);
        s.right = wave(Waveform::WhiteNoise, 1000000, -20);
        s.right.offsetPercent = 5;
        cases.push_back({"left=dc:30%,right=white:-20:offset=5", s});
    }
    {
        GeneratorSettings s;
        s.right = wave(Waveform::Sine, 997000, 0);
        s.rightPhaseDegrees = 180;
        cases.push_back({"left=off,right=sine:997:0:phase=180", s});
    }
    {
        // An off right channel keeps its phase for when it plays again.
        GeneratorSettings s;
        s.left = wave(Waveform::Sine, 440000, -6);
        s.rightPhaseDegrees = 45;
        cases.push_back({"left=sine:440,right=off:phase=45", s});
    }
    for (const Case& c : cases) {
        const LineResult result = parseGeneratorLine(c.line);
        // Stops the test here, since reading an empty optional on the next line would be
        // undefined.
        ASSERT_TRUE(result.settings.has_value()) << c.line << ": " << result.error.part;
        EXPECT_EQ(*result.settings, c.expected) << c.line;
        // The signal line written back reads as the same settings.
        const std::string written = formatGeneratorLine(*result.settings);
        // The settings are compared and not the text, because different spellings such as "-3dB"
        // and "-3" mean the same.
        const LineResult again = parseGeneratorLine(written);
        ASSERT_TRUE(again.settings.has_value()) << written;
        EXPECT_EQ(*again.settings, c.expected) << written;
    }
}

TEST(GeneratorLineTest, BadLinesSayWhatIsWrongAndWhere) {
    struct Case {
        const char* line;
        LineErrorKind kind;
        // The smallest piece that shows the fault, or the whole line when a part is empty.
        const char* part;
    };
    // The rows separate faults that lie close together. "1k" is no number, 1000.0001 has a fourth
    // decimal that millihertz cannot hold, and 96000.001 is one millihertz too high. An option
    // known to the parser but wrong for that waveform or channel is NotApplicable, such as duty on
    // a sine, while "volume=3" is UnknownOption.
    const Case cases[] = {
        {"", LineErrorKind::Empty, ""},
        {"middle=sine:1000", LineErrorKind::BadChannel, "middle=sine:1000"},
        {"left", LineErrorKind::BadChannel, "left"},
        {"left=sine:1000,left=off", LineErrorKind::RepeatedChannel, "left=off"},
        {"left=off,right=off,left=off", LineErrorKind::RepeatedChannel, "left=off,right=off,left=off"},
        {"left=noise", LineErrorKind::UnknownWaveform, "noise"},
        {"left=sine", LineErrorKind::MissingValue, "sine"},
        {"left=sweep:20:20000", LineErrorKind::MissingValue, "sweep:20:20000"},
        {"left=dc", LineErrorKind::MissingValue, "dc"},
        {"left=sine:1k", LineErrorKind::BadNumber, "1k"},
        {"left=sine:1000.0001", LineErrorKind::TooPrecise, "1000.0001"},
        {"left=sine:1234567890", LineErrorKind::OutOfRange, "1234567890"},
        {"left=sine:96000.001", LineErrorKind::OutOfRange, "96000.001"},
        {"left=sine:1000:-120.01", LineErrorKind::OutOfRange, "-120.01"},
        {"left=sine:1000:-130db", LineErrorKind::OutOfRange, "-130db"},
        {"left=sine:1000:-6.125", LineErrorKind::TooPrecise, "-6.125"},
        {"left=sine:1000:12.345%", LineErrorKind::TooPrecise, "12.345%"},
        {"left=square:100:duty=33.33", LineErrorKind::TooPrecise, "duty=33.33"},
        {"left=sine:100:offset=1.005", LineErrorKind::TooPrecise, "offset=1.005"},
        {"right=sine:100:phase=90.25", LineErrorKind::TooPrecise, "phase=90.25"},
        {"left=sweep:20:20000:1.0005", LineErrorKind::TooPrecise, "1.0005"},
        {"left=sine:1000,", LineErrorKind::EmptyPart, "left=sine:1000,"},
        {",left=sine:1000", LineErrorKind::EmptyPart, ",left=sine:1000"},
        {"left=sine:1000,,right=off", LineErrorKind::EmptyPart, "left=sine:1000,,right=off"},
        {"left=sine:-5", LineErrorKind::BadNumber, "-5"},
        {"left=sine:0.009", LineErrorKind::OutOfRange, "0.009"},
        {"left=sine:1000:+3", LineErrorKind::OutOfRange, "+3"},
        {"left=sine:1000:120%", LineErrorKind::OutOfRange, "120%"},
        {"left=sine:1000:loud", LineErrorKind::BadNumber, "loud"},
        {"left=sine:1000:1e1", LineErrorKind::BadNumber, "1e1"},
        {"left=sine:1000:-6:-3", LineErrorKind::UnknownOption, "-3"},
        {"left=sine:1000:-6:volume=3", LineErrorKind::UnknownOption, "volume=3"},
        {"left=sine:1000:-6:duty=30", LineErrorKind::NotApplicable, "duty=30"},
        {"left=sine:1000:phase=90", LineErrorKind::NotApplicable, "phase=90"},
        {"left=square:100:duty=101", LineErrorKind::OutOfRange, "duty=101"},
        {"left=sine:100:offset=-150%", LineErrorKind::OutOfRange, "offset=-150%"},
        {"right=sine:100:phase=400", LineErrorKind::OutOfRange, "phase=400"},
        {"left=sine:100:repeat", LineErrorKind::NotApplicable, "repeat"},
        {"left=sweep:20:20000:0", LineErrorKind::OutOfRange, "0"},
        {"left=left", LineErrorKind::NotApplicable, "left"},
        {"right=left:offset=5", LineErrorKind::NotApplicable, "offset=5"},
        {"left=off:-6", LineErrorKind::UnknownOption, "-6"},
        {"right=off:offset=5", LineErrorKind::NotApplicable, "offset=5"},
        {"left=off:phase=90", LineErrorKind::NotApplicable, "phase=90"},
        {"left=sine:1000 ", LineErrorKind::BadNumber, "1000 "},
    };
    for (const Case& c : cases) {
        const LineResult result = parseGeneratorLine(c.line);
        EXPECT_FALSE(result.settings.has_value()) << c.line;
        // These two kinds carry the allowed range; limits left equal to each other would fail
        // here.
        if (c.kind == LineErrorKind::OutOfRange || c.kind == LineErrorKind::TooPrecise) {
            EXPECT_LT(result.error.limits.lowest, result.error.limits.highest) << c.line;
        }
        EXPECT_EQ(result.error.kind, c.kind) << c.line;
        EXPECT_EQ(result.error.part, c.part) << c.line;
    }
}

// Values at the ends of their ranges and with all the places the window keeps are taken exactly.
TEST(GeneratorLineTest, ValuesAtTheirLimitsAreTakenExactly) {
    // The doubles are compared exactly, so the parser must reach the same nearest double as the
    // compiler does for 33.3 or -99.99. The frequencies are the ends of the range, 0.01 Hz and
    // 96000 Hz.
    const LineResult result =
        parseGeneratorLine("left=square:0.01:-120:duty=33.3:offset=-99.99,right=sine:96000:100%:phase=359.9");
    ASSERT_TRUE(result.settings.has_value()) << result.error.part;
    EXPECT_EQ(result.settings->left.frequencyMilliHz, 10);
    EXPECT_EQ(result.settings->left.level, -120.0);
    EXPECT_EQ(result.settings->left.dutyPercent, 33.3);
    EXPECT_EQ(result.settings->left.offsetPercent, -99.99);
    EXPECT_EQ(result.settings->right.frequencyMilliHz, 96000000);
    EXPECT_EQ(result.settings->right.level, 100.0);
    EXPECT_EQ(result.settings->rightPhaseDegrees, 359.9);
}

TEST(GeneratorLineTest, TheHighestFrequencyIsHalfTheRate) {
    const LineResult result = parseGeneratorLine("left=sine:24000.001,right=sweep:20:24000:1");
    ASSERT_TRUE(result.settings.has_value());
    // Half of 48000 is 24000 Hz, which the left exceeds by one millihertz; at a rate of 48002 the
    // limit is 24001 Hz and both channels fit.
    EXPECT_EQ(settingsProblem(*result.settings, 48000), SettingsProblem::FrequencyOutOfRange);
    EXPECT_EQ(settingsProblem(*result.settings, 48002), SettingsProblem::None);
    GeneratorSettings settings = *result.settings;
    settings.left.frequencyMilliHz = 24000000;
    EXPECT_EQ(settingsProblem(settings, 48000), SettingsProblem::None);
    // The left is now exactly at the limit and accepted, so this error can come only from the end
    // of the right channel's sweep.
    settings.right.sweepToMilliHz = 24000001;
    EXPECT_EQ(settingsProblem(settings, 48000), SettingsProblem::FrequencyOutOfRange);
}

} // namespace
} // namespace scope
