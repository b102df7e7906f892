/*
 * Compares the English help guide with the Russian one and checks which language the guide takes
 * when the caller names none. outline() cuts a guide down to the indents and numbers of its
 * numbered lines, so texts in two languages can be compared by structure alone. The other tests
 * read the text itself, and the last one installs a translation for a short scope to see the
 * default change and come back.
 */
#include <QRegularExpression>
#include <QStringList>
#include <QTranslator>

#include <gtest/gtest.h>

#include <utility>

#include "help/help_guide_text.h"
#include "language/program_translation.h"

namespace scope {
namespace {

// The numbered lines of a guide, each as its indent and number ("  1", "     1.1", ...).
QStringList outline(const QString& guide) {
    // The capture keeps the leading spaces, so a wrong indent fails the comparison just as a wrong
    // number does. The dot after a heading's number stays outside it: "  1. Start" gives "  1".
    const QRegularExpression numbered(QStringLiteral("^( *\\d+(?:\\.\\d+)*)\\.? "));
    QStringList found;
    for (const QString& line : guide.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = numbered.match(line);
        if (match.hasMatch())
            found.append(match.captured(1));
    }
    return found;
}

TEST(EnglishHelpGuide, FollowsTheOutlineOfTheRussianOne) {
    const QStringList russian = outline(helpGuideText(QStringLiteral("PortAudio"), Language::Russian));
    // Two empty outlines would compare equal and prove nothing.
    ASSERT_FALSE(russian.isEmpty());
    EXPECT_EQ(outline(helpGuideText(QStringLiteral("PortAudio"), Language::English)), russian);
}

TEST(EnglishHelpGuide, IsEnglishAndNamesTheLibraryInUseOnItsFirstLine) {
    const QString guide = helpGuideText(QStringLiteral("PulseAudio"), Language::English);
    // U+0400 to U+04FF is the Cyrillic block, so a single Russian letter left in the text fails
    // the test.
    EXPECT_FALSE(guide.contains(QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04FF}]"))));
    EXPECT_EQ(guide.section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("The program takes sound in through the PulseAudio library."));
    // The buttons and entries it names are the window's English ones.
    for (const char* name :
         {"\"Start\"", "\"Stop\"", "\"All\"", "\"Save\"", "\"Gain\"", "\"Analysis\"",
          "\"Open audio file...\"", "\"Grid\"", "\"Cursors\"", "\"Hold\"", "\"Calibration...\""})
        EXPECT_TRUE(guide.contains(QString::fromUtf8(name))) << name;
}

// The guide comes in the language of the program's translation installed.
TEST(HelpGuideLanguage, FollowsTheTranslationInstalled) {
    const QString russian = helpGuideText(QStringLiteral("PortAudio"), Language::Russian);
    const QString english = helpGuideText(QStringLiteral("PortAudio"), Language::English);
    ASSERT_NE(russian, english);
    EXPECT_EQ(helpGuideText(QStringLiteral("PortAudio")), russian);
    {
        // The translator lives only in this block. Its destructor takes it out of the application,
        // which brings the Russian text back for the last check.
        QTranslator translator;
        ASSERT_TRUE(installProgramTranslation(translator, Language::English));
        EXPECT_EQ(helpGuideText(QStringLiteral("PortAudio")), english);
    }
    EXPECT_EQ(helpGuideText(QStringLiteral("PortAudio")), russian);
}

} // namespace
} // namespace scope
