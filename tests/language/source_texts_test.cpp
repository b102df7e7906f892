#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A string literal of a source, its text between the quotes and the code before it on its way
// back to the previous literal (comments left out).
struct Literal {
    QString text;
    QString before;
    int line = 0;
};

// The string literals of a C++ source, with the code between each and the one before it.
std::vector<Literal> literalsOf(const QString& source) {
    std::vector<Literal> literals;
    QString code;
    int line = 1;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        const QChar next = i + 1 < source.size() ? source[i + 1] : QChar();
        if (c == u'\n')
            ++line;
        if (c == u'/' && next == u'/') {
            while (i < source.size() && source[i] != u'\n')
                ++i;
            --i;
            continue;
        }
        if (c == u'/' && next == u'*') {
            const qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? source.size() : end + 2;
            line += static_cast<int>(source.mid(i, stop - i).count(u'\n'));
            i = stop - 1;
            continue;
        }
        if (c == u'\'' && !(i > 0 && source[i - 1].isLetterOrNumber())) {
            qsizetype j = i + 1;
            while (j < source.size() && source[j] != u'\'')
                j += source[j] == u'\\' ? 2 : 1;
            i = j;
            continue;
        }
        if (c == u'"') {
            Literal literal;
            literal.line = line;
            qsizetype j = i + 1;
            while (j < source.size() && source[j] != u'"') {
                if (source[j] == u'\\' && j + 1 < source.size())
                    literal.text += source[j++];
                literal.text += source[j++];
            }
            literal.before = code;
            literals.push_back(literal);
            code.clear();
            i = j;
            continue;
        }
        code += c;
    }
    return literals;
}

const QRegularExpression Cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
// What may stand before a translated text: tr( or QT_TR_NOOP( before it, or translate( or
// QT_TRANSLATE_NOOP( before its context (the literal before it) and a comma between the two.
const QRegularExpression OpensText(QStringLiteral("\\b(tr|QT_TR_NOOP)\\s*\\(\\s*u?8?$"));
const QRegularExpression OpensContext(QStringLiteral("\\b(translate|QT_TRANSLATE_NOOP3?)\\s*\\(\\s*$"));
const QRegularExpression JoinsLiterals(QStringLiteral("^\\s*u?8?$"));
const QRegularExpression AfterContext(QStringLiteral("^\\s*,\\s*u?8?$"));

// The lines of `source` that hold Russian text outside the translation system.
std::vector<int> untranslatedLines(const QString& source) {
    std::vector<int> lines;
    const std::vector<Literal> literals = literalsOf(source);
    // Whether each literal belongs to a translated text, literals joined by whitespace alone
    // belonging to the same text.
    std::vector<bool> translated(literals.size(), false);
    std::vector<bool> context(literals.size(), false);
    for (std::size_t i = 0; i < literals.size(); ++i) {
        const QString& before = literals[i].before;
        const bool joined = i > 0 && JoinsLiterals.match(before).hasMatch();
        if (joined) {
            translated[i] = translated[i - 1];
            context[i] = context[i - 1];
        } else if (OpensText.match(before).hasMatch()) {
            translated[i] = true;
        } else if (OpensContext.match(before).hasMatch()) {
            context[i] = true;
        } else if (i > 0 && context[i - 1] && AfterContext.match(before).hasMatch()) {
            translated[i] = true;
        }
        if (!translated[i] && literals[i].text.contains(Cyrillic))
            lines.push_back(literals[i].line);
    }
    return lines;
}

struct ScanCase {
    const char* what;
    const char* source;
    std::vector<int> lines;
};

void PrintTo(const ScanCase& c, std::ostream* out) {
    *out << c.what;
}

class SourceScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(SourceScan, FindsRussianTextOutsideTheTranslationSystem) {
    EXPECT_EQ(untranslatedLines(QString::fromUtf8(GetParam().source)), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceScan,
    ::testing::Values(
        ScanCase{"literal", "auto a = QStringLiteral(\"Пуск\");", {1}},
        ScanCase{"tr", "auto a = tr(\"Пуск\");", {}},
        ScanCase{"qualified_tr", "auto a = ScreenExtras::tr(\"Л\");", {}},
        ScanCase{"translate", "auto a = QCoreApplication::translate(\"scope::X\", \"Пуск\");", {}},
        ScanCase{
            "translate_joined", "auto a = QCoreApplication::translate(\"scope::X\",\n \"Пу\"\n \"ск\");", {}},
        ScanCase{"noop",
                 "const char* a[] = {QT_TRANSLATE_NOOP(\"scope::X\", \"Пуск\"), QT_TR_NOOP(\"Стоп\")};",
                 {}},
        ScanCase{"second_argument", "auto a = tr(\"%1\").arg(\"Пуск\");", {1}},
        ScanCase{"context_only", "auto a = QCoreApplication::translate(\"Пуск\", \"x\");", {1}},
        ScanCase{"comment", "// \"Пуск\"\n/* \"Стоп\" */ auto a = 1;", {}},
        ScanCase{"joined_untranslated", "auto a = QStringLiteral(\"x\"\n \"Стоп\");", {2}},
        ScanCase{"quote_in_char", "auto q = '\"'; auto a = QStringLiteral(\"Стоп\");", {1}},
        ScanCase{"escaped_quote", "auto a = tr(\"a \\\"b\\\" Стоп\"); auto b = QString(\"Выход\");", {1}},
        ScanCase{"utf16", "auto a = QString::fromUtf16(u\"Стоп\");", {1}}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.what); });

// The command line's help is English text for a terminal, printed before any window or
// translation exists; it names the window's own buttons by their Russian names. The icon file's
// title is the program's name.
const QStringList Untranslated{QStringLiteral("app/command_line.cpp"), QStringLiteral("app/icon_files.cpp")};

TEST(SourceTexts, EveryRussianTextGoesThroughTheTranslationSystem) {
    const QString root = QStringLiteral(SCOPE_SOURCE_DIR "/src");
    QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int scanned = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = path.mid(root.size() + 1);
        if (Untranslated.contains(relative))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++scanned;
        for (const int line : untranslatedLines(QString::fromUtf8(file.readAll())))
            ADD_FAILURE() << relative.toStdString() << ":" << line << ": Russian text outside tr()";
    }
    EXPECT_GT(scanned, 0) << "no source found under " << root.toStdString();
}

} // namespace
