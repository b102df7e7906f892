/*
 * Checks the program's count phrases, two captions and the decimal separator in Russian and in
 * English. The fixture installs English over the Russian translator of the test main; a
 * QTranslator takes itself off the application when it is destroyed, so later tests see Russian
 * again. One set of count tables serves both languages, since the source text stays the same and
 * the installed translator picks the plural form.
 */
#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include "language/program_translation.h"

namespace scope {
namespace {

// The test main installs the Russian translation, as the program does when it speaks Russian;
// English is installed over it for a test's time.
class English : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so a translation that did not
    // install is not followed by a row of mismatched texts.
    void SetUp() override { ASSERT_TRUE(installProgramTranslation(m_english, Language::English)); }
    QTranslator m_english;
};

struct CountCase {
    int count;
    const char* russian;
    const char* english;
};

// Russian goes by the last digit, except that 11 to 14 take the form for many: 21 gives "пара" and
// 22 "пары", but 11, 12, 14 and 111 give "пар". English has its singular for 1 alone.
constexpr CountCase PairCounts[] = {
    {0, "0 пар", "0 pairs"},
    {1, "1 пара", "1 pair"},
    {2, "2 пары", "2 pairs"},
    {4, "4 пары", "4 pairs"},
    {5, "5 пар", "5 pairs"},
    {11, "11 пар", "11 pairs"},
    {12, "12 пар", "12 pairs"},
    {14, "14 пар", "14 pairs"},
    {21, "21 пара", "21 pairs"},
    {22, "22 пары", "22 pairs"},
    {101, "101 пара", "101 pairs"},
    {111, "111 пар", "111 pairs"},
    {1000001, "1000001 пара", "1000001 pairs"},
};
constexpr CountCase ChannelCounts[] = {
    {1, "1 канал", "1 channel"},     {2, "2 канала", "2 channels"},    {3, "3 канала", "3 channels"},
    {4, "4 канала", "4 channels"},   {5, "5 каналов", "5 channels"},   {11, "11 каналов", "11 channels"},
    {21, "21 канал", "21 channels"}, {24, "24 канала", "24 channels"},
};

// Context and source text together are the lookup key, so both must match the translated entry;
// the count replaces %n and selects the form.
QString pairs(int count) {
    return QCoreApplication::translate("scope::Oscilloscope", "%n пар", nullptr, count);
}
QString channels(int count) {
    return QCoreApplication::translate("scope::AudioFile", "%n каналов", nullptr, count);
}

TEST(RussianTranslation, CountsTakeTheFormOfTheirNumber) {
    for (const CountCase& c : PairCounts)
        EXPECT_EQ(pairs(c.count), QString::fromUtf8(c.russian)) << c.count;
    for (const CountCase& c : ChannelCounts)
        EXPECT_EQ(channels(c.count), QString::fromUtf8(c.russian)) << c.count;
}

TEST_F(English, CountsTakeTheFormOfTheirNumber) {
    for (const CountCase& c : PairCounts)
        EXPECT_EQ(pairs(c.count), QString::fromUtf8(c.english)) << c.count;
    for (const CountCase& c : ChannelCounts)
        EXPECT_EQ(channels(c.count), QString::fromUtf8(c.english)) << c.count;
}

TEST(RussianTranslation, LeavesTheRussianTextsAsWrittenWithADecimalComma) {
    EXPECT_EQ(QCoreApplication::translate("scope::ControlPanel", "Пуск"), QStringLiteral("Пуск"));
    EXPECT_EQ(decimalSeparator(), QChar(u','));
}

TEST_F(English, GivesEnglishTextsWithADecimalPoint) {
    EXPECT_EQ(QCoreApplication::translate("scope::ControlPanel", "Пуск"), QStringLiteral("Start"));
    EXPECT_EQ(QCoreApplication::translate("scope::AnalysisWindow", "Анализ"), QStringLiteral("Analysis"));
    EXPECT_EQ(decimalSeparator(), QChar(u'.'));
}

// Once the English translator is gone, the texts are Russian again.
TEST(EnglishTranslation, EndsWithItsTranslator) {
    {
        QTranslator english;
        ASSERT_TRUE(installProgramTranslation(english, Language::English));
        EXPECT_EQ(decimalSeparator(), QChar(u'.'));
    }
    EXPECT_EQ(QCoreApplication::translate("scope::ControlPanel", "Пуск"), QStringLiteral("Пуск"));
    EXPECT_EQ(decimalSeparator(), QChar(u','));
}

} // namespace
} // namespace scope
