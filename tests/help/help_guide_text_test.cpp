/*
 * Follows the Russian help guide from its stored bytes to the finished text: the resource's
 * encoding and line ends, the decoding of small inputs, then the wording and numbering of what
 * helpGuideText() returns. guideLines() cuts that text into lines, and several tests find their
 * line by its indent and number. Renumbering or indenting the guide anew therefore affects those
 * tests as well as the one that checks the outline.
 */
#include "help/help_guide_text.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace scope {
namespace {

// Blank lines stay in the list as empty strings, so an index here is the line's place in the
// guide. The split is at line feeds alone, and a stray carriage return would remain at the end of
// its line.
QStringList guideLines() {
    return helpGuideText().split(QLatin1Char('\n'));
}

// One input for the decoder with the text it must give; name only labels a failure.
struct DecodeCase {
    const char* name;
    QByteArray bytes;
    QString expected;
};

// Windows-1251 byte values below are taken from the code page's table:
// 0xC0 А, 0xE1 б, 0xE2 в, 0xA8 Ё, 0xB8 ё.
TEST(DecodeHelpResource, FollowsTheResourceRules) {
    // Arrays that hold a NUL are given a length, because the constructor would otherwise stop at
    // it. In the first case the 9 bytes are the 8 written ones and the literal's own closing NUL.
    // The result "A\nB" shows both that CRLF becomes one line feed and that the C after the NUL is
    // dropped.
    const DecodeCase cases[] = {
        {"stops at the first NUL", QByteArray("A\r\nB\0C\r\n", 9), QStringLiteral("A\nB")},
        {"leading NUL gives nothing", QByteArray("\0after", 6), QString()},
        {"no NUL takes everything", QByteArray("no nul"), QStringLiteral("no nul")},
        {"blank lines kept", QByteArray("x\r\n\r\ny"), QStringLiteral("x\n\ny")},
        {"lone CR is a line break", QByteArray("x\ry"), QStringLiteral("x\ny")},
        {"Cyrillic letters", QByteArray("\xC0\xE1\xE2"), QStringLiteral(u"Абв")},
        {"yo letters", QByteArray("\xA8\xB8"), QStringLiteral(u"Ёё")},
    };
    for (const DecodeCase& c : cases)
        EXPECT_EQ(decodeHelpResource(c.bytes), c.expected) << c.name;
}

TEST(HelpResource, IsWindows1251WithCrlfAndOneTrailingNul) {
    const QByteArray bytes = helpResourceBytes();
    // back() may not be called on an empty array, so the test has to end here if there are no
    // bytes.
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes.back(), '\0');
    // With the last byte a NUL and only one in all, none can stand inside the text, where decoding
    // would stop and cut the guide short.
    EXPECT_EQ(bytes.count('\0'), 1);
    // Equal counts mean that each line feed follows a carriage return. The next check does the
    // same for carriage returns, so neither occurs alone.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n"));
    EXPECT_GT(bytes.count("\r\n"), 30);
    // "Работа" in Windows-1251.
    EXPECT_TRUE(bytes.contains(QByteArray("\xD0\xE0\xE1\xEE\xF2\xE0")));
    // No UTF-8 lead byte of a Cyrillic letter followed by its continuation.
    EXPECT_FALSE(bytes.contains(QByteArray("\xD0\xA0")));
}

TEST(HelpResource, DecodesToTheUtf8SourceText) {
    QFile source(QStringLiteral(HELP_TEXT_UTF8_PATH));
    // Opened without the Text flag, so line ends are compared as they stand in the file. The
    // source must use bare line feeds to match the decoded guide.
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString expected = QString::fromUtf8(source.readAll());
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(helpGuideText(), expected);
}

TEST(HelpGuideText, HasNoCarriageReturn) {
    const QString text = helpGuideText();
    ASSERT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains(QLatin1Char('\r')));
}

TEST(HelpGuideText, ContainsTheKnownTerms) {
    const QString text = helpGuideText();
    // The quotation marks are part of the searched text, so a name that appears only without them
    // does not count.
    const char16_t* const terms[] = {
        u"PortAudio",
        u"Работа с осцилографом",
        u"Запуск",
        u"\"Пуск\"",
        u"\"Стоп\"",
        u"\"Ограничения\"",
        u"\"Частота дискретизации\"",
        u"\"К ус.\"",
        u"\"Всё\"",
        u"\"Сохранить\"",
        u"\"SoundL.txt\"",
        u"\"SoundR.txt\"",
        u"444",
        u"4410000",
    };
    for (const char16_t* term : terms)
        EXPECT_TRUE(text.contains(QString::fromUtf16(term))) << QString::fromUtf16(term).toStdString();
}

TEST(HelpGuideText, TheFirstLineNamesTheLibraryInUseAndNothingElseChanges) {
    const QString asWritten = helpGuideText();
    // The name is put in as given, not picked from a list of known libraries, which is why an
    // invented one is tried too.
    for (const QString& name :
         {QStringLiteral("PulseAudio"), QStringLiteral("PortAudio"), QStringLiteral("Fake")}) {
        const QStringList lines = helpGuideText(name).split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0],
                  QStringLiteral(u"Программа использует для ввода звука библиотеку ") + name + u'.');
        // mid(1) drops the first line on both sides, so any change past the library's line shows
        // up here.
        EXPECT_EQ(lines.mid(1), asWritten.split(QLatin1Char('\n')).mid(1)) << name.toStdString();
    }
}

TEST(HelpGuideText, StartsWithTheLibraryLineAndTheTitle) {
    const QStringList lines = guideLines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("PortAudio")));
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_EQ(lines[2], QString(15, QLatin1Char(' ')) + QStringLiteral(u"Работа с осцилографом"));
    EXPECT_EQ(lines[3], QStringLiteral(u"  1. Запуск"));
}

TEST(HelpGuideText, SectionHeadingsAreIndentedTwoSpaces) {
    const QStringList lines = guideLines();
    const char16_t* const headings[] = {
        u"  1. Запуск",
        u"  2. Просмотр сигнала",
        u"  3. Запись сигнала",
        u"  4. Просмотр записи",
    };
    // QStringList::contains() compares whole lines, so a heading with another indent or with text
    // after it is not found.
    for (const char16_t* heading : headings)
        EXPECT_TRUE(lines.contains(QString::fromUtf16(heading))) << QString::fromUtf16(heading).toStdString();
}

// Every numbered line is indented by its depth: 2, 5, 9 and 15 spaces, and
// the outline holds exactly the expected items, each once, in order.
TEST(HelpGuideText, NumberingFollowsTheOutline) {
    const std::map<int, int> indentOfDepth = {{1, 2}, {2, 5}, {3, 9}, {4, 15}};
    const QStringList expected = {
        "1",   "1.1", "1.2", "1.3",   "1.4",   "1.5",     "1.5.1",   "1.5.2",   "2",   "2.1",
        "2.2", "2.3", "2.4", "2.4.1", "2.4.2", "2.4.2.1", "2.4.2.2", "2.4.2.3", "3",   "3.1",
        "3.2", "3.3", "4",   "4.1",   "4.2",   "4.3",     "4.4",     "4.5",     "4.6", "5",
        "6",   "6.1", "6.2", "6.3",   "6.4",   "6.5",     "7",       "7.1",     "7.2", "7.3",
        "7.4", "8",   "8.1", "8.2",   "8.3",   "8.4",     "8.5",
    };
    // The indent and the number are captured apart, so that one can be checked against the other.
    // The dot after the number is optional but a space must follow: "  1. Запуск" gives two spaces
    // and "1".
    const QRegularExpression numbered(QStringLiteral("^( *)(\\d+(?:\\.\\d+)*)\\.? "));

    QStringList found;
    for (const QString& line : guideLines()) {
        const QRegularExpressionMatch match = numbered.match(line);
        if (!match.hasMatch())
            continue;
        const QString number = match.captured(2);
        const int depth = static_cast<int>(number.count(QLatin1Char('.'))) + 1;
        // at() below throws for a depth that the map lacks, so a fifth level ends the test here
        // and prints the line. A deeper outline needs a new entry in the map.
        ASSERT_EQ(indentOfDepth.count(depth), 1u) << line.toStdString();
        EXPECT_EQ(match.capturedLength(1), indentOfDepth.at(depth)) << line.toStdString();
        found.append(number);
    }
    // Comparing the lists as a whole catches a missing, repeated or misplaced number, which the
    // checks on single lines would let pass.
    EXPECT_EQ(found, expected);
}

TEST(HelpGuideText, SectionFiveTellsWhereTheRecordingIsSaved) {
    // Stays empty when no line opens with this number, and then the checks below fail. All the
    // names must stand on that one line, as section 5 has no items under it.
    QString saving;
    for (const QString& line : guideLines()) {
        if (line.startsWith(QStringLiteral("  5. ")))
            saving = line;
    }
    EXPECT_TRUE(saving.contains(QStringLiteral(u"\"Сохранить\"")));
    EXPECT_TRUE(saving.contains(QStringLiteral("\"SoundL.txt\"")));
    EXPECT_TRUE(saving.contains(QStringLiteral("\"SoundR.txt\"")));
}

// The analysis window is found from the guide: its menu entry, its shortcut and its option.
TEST(HelpGuideText, TellsHowToOpenTheAnalysis) {
    QString opening;
    for (const QString& line : guideLines()) {
        // Five spaces are the indent of the second level, and the space after the number keeps a
        // line numbered 6.10 from matching.
        if (line.startsWith(QStringLiteral("     6.1 ")))
            opening = line;
    }
    EXPECT_TRUE(opening.contains(QStringLiteral(u"\"Анализ\"")));
    EXPECT_TRUE(opening.contains(QStringLiteral("Ctrl+M")));
    EXPECT_TRUE(opening.contains(QStringLiteral("--analysis")));
}

// And the audio files: every entry, its shortcut, the drop and the option.
TEST(HelpGuideText, TellsHowToReachTheAudioFiles) {
    QString entries;
    for (const QString& line : guideLines()) {
        if (line.startsWith(QStringLiteral("     7.1 ")))
            entries = line;
    }
    // The line numbered 7.1 has to hold all four; finding them elsewhere in the guide is not
    // enough.
    for (const char* text : {"Ctrl+O", "Ctrl+S", "Ctrl+E", "--open"})
        EXPECT_TRUE(entries.contains(QString::fromLatin1(text))) << text;
}

// The program never loses samples silently while recording: the guide says
// that such a loss stops the capture with a message.
TEST(HelpGuideText, WarnsThatLostSamplesStopTheRecording) {
    QString item;
    for (const QString& line : guideLines()) {
        // The nine spaces are the indent of the third level. A changed indent leaves item empty,
        // and the test stops before it looks for the words.
        if (line.startsWith(QStringLiteral("         2.4.1 ")))
            item = line;
    }
    ASSERT_FALSE(item.isEmpty());
    EXPECT_TRUE(item.contains(QStringLiteral(u"во время записи")));
    EXPECT_TRUE(item.contains(QStringLiteral(u"останавливается")));
    EXPECT_TRUE(item.contains(QStringLiteral(u"сообщение")));
}

// And the screen's extras: each entry with its shortcut and option.
TEST(HelpGuideText, TellsHowToReachTheDivisionsCursorsHoldAndCalibration) {
    // Joining the lines gives the whole guide again, as these entries need not share a line. Each
    // searched text must still stand unbroken, with its shortcut and options in this order.
    const QString guide = guideLines().join(QLatin1Char('\n'));
    for (const char16_t* text : {u"\"Сетка\" (Ctrl+G, --grid)", u"\"Курсоры\" (Ctrl+K, --cursors)",
                                 u"\"Стоп-кадр\" (Ctrl+H, --hold)", u"(Ctrl+L, --left-volts, --right-volts)"})
        EXPECT_TRUE(guide.contains(QString::fromUtf16(text))) << QString::fromUtf16(text).toStdString();
}

} // namespace
} // namespace scope
