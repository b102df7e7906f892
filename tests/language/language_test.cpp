/*
 * Checks how the program's language is chosen: from a locale name, from the environment variables
 * that hold one, and from a short language code. Two tables of cases feed parameterised tests, and
 * each case becomes a test with its own readable name. languageFromEnvironment() gets its
 * variables through a lookup function, so the cases need not change the environment of the test
 * process.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "language/language.h"

namespace scope {
namespace {

// A locale name as the system would give it, with the language it must lead to.
struct LocaleCase {
    const char* locale;
    Language language;
};

class LocaleLanguage : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleLanguage, RussianForARussianLocaleOrNoneEnglishForAnyOther) {
    EXPECT_EQ(languageOfLocale(QString::fromLatin1(GetParam().locale)), GetParam().language);
}

// The near misses matter here: "rue_SK" begins with "ru" but is another language, so comparing two
// letters is not enough, and "RU_ru" shows that case is ignored. "C", "POSIX" and an empty name
// tell no language and give Russian.
INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleLanguage,
    ::testing::Values(LocaleCase{"ru_RU.UTF-8", Language::Russian}, LocaleCase{"ru_RU", Language::Russian},
                      LocaleCase{"ru", Language::Russian}, LocaleCase{"ru_UA.KOI8-U", Language::Russian},
                      LocaleCase{"RU_ru", Language::Russian}, LocaleCase{"en_US", Language::English},
                      LocaleCase{"en_US.UTF-8", Language::English}, LocaleCase{"en", Language::English},
                      LocaleCase{"de_DE", Language::English}, LocaleCase{"de_DE@euro", Language::English},
                      LocaleCase{"uk_UA.UTF-8", Language::English}, LocaleCase{"rue_SK", Language::English},
                      LocaleCase{"C", Language::Russian}, LocaleCase{"C.UTF-8", Language::Russian},
                      LocaleCase{"POSIX", Language::Russian}, LocaleCase{"", Language::Russian}),
    [](const ::testing::TestParamInfo<LocaleCase>& info) {
        // GoogleTest wants names that are unique, not empty and made of letters, digits and
        // underscores. The empty locale is called "empty" and "de_DE@euro" becomes "de_DE_euro",
        // so two locales that differ only in punctuation would clash.
        std::string name = info.param.locale[0] == '\0' ? "empty" : info.param.locale;
        for (char& c : name) {
            // std::isalnum is undefined for negative values other than EOF, which a plain char may
            // hold, hence the cast.
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

// A variable left out of the map counts as unset, while one mapped to "" is set but empty. what
// also serves as the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct EnvironmentCase {
    const char* what;
    std::map<std::string, QByteArray> variables;
    Language language;
};

// GoogleTest finds this by its name and argument type, and prints the label in place of the raw
// bytes of the struct.
void PrintTo(const EnvironmentCase& c, std::ostream* out) {
    *out << c.what;
}

class EnvironmentLanguage : public ::testing::TestWithParam<EnvironmentCase> {};

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty names the locale.
TEST_P(EnvironmentLanguage, TheFirstLocaleVariableSetChooses) {
    const EnvironmentCase& c = GetParam();
    // Plays the part of the environment: a name missing from the map gives a null array, as
    // qgetenv() does for an unset variable.
    const auto variable = [&c](const char* name) {
        const auto found = c.variables.find(name);
        return found == c.variables.end() ? QByteArray() : found->second;
    };
    EXPECT_EQ(languageFromEnvironment(variable), c.language);
}

// A variable set to "C" still decides: LC_ALL=C gives Russian although LANG is en_US. An empty
// LC_ALL is passed over instead, and LANG=en_US then gives English.
INSTANTIATE_TEST_SUITE_P(
    Environments, EnvironmentLanguage,
    ::testing::Values(
        EnvironmentCase{"none_set", {}, Language::Russian},
        EnvironmentCase{"lang_russian", {{"LANG", "ru_RU.UTF-8"}}, Language::Russian},
        EnvironmentCase{"lang_english", {{"LANG", "en_US.UTF-8"}}, Language::English},
        EnvironmentCase{"lang_german", {{"LANG", "de_DE"}}, Language::English},
        EnvironmentCase{"lang_c", {{"LANG", "C"}}, Language::Russian},
        EnvironmentCase{"lang_posix", {{"LANG", "POSIX"}}, Language::Russian},
        EnvironmentCase{"lc_all_over_lang", {{"LC_ALL", "de_DE"}, {"LANG", "ru_RU"}}, Language::English},
        EnvironmentCase{"lc_all_c_over_lang", {{"LC_ALL", "C"}, {"LANG", "en_US"}}, Language::Russian},
        EnvironmentCase{
            "lc_messages_over_lang", {{"LC_MESSAGES", "ru_RU"}, {"LANG", "en_US"}}, Language::Russian},
        EnvironmentCase{"empty_lc_all_skipped", {{"LC_ALL", ""}, {"LANG", "en_US"}}, Language::English},
        EnvironmentCase{"lc_all_over_lc_messages",
                        {{"LC_ALL", "ru_RU"}, {"LC_MESSAGES", "en_US"}, {"LANG", "en_US"}},
                        Language::Russian}),
    [](const ::testing::TestParamInfo<EnvironmentCase>& info) { return std::string(info.param.what); });

TEST(LanguageNamed, TakesRuAndEnInAnyCaseAndNothingElse) {
    EXPECT_EQ(languageNamed(u"ru"), Language::Russian);
    EXPECT_EQ(languageNamed(u"EN"), Language::English);
    EXPECT_EQ(languageNamed(u"en"), Language::English);
    // Only the whole code counts. "ru_RU" is fine as a locale name but not here, and an unknown
    // code gives no value rather than a default language.
    for (const char16_t* other : {u"", u"de", u"english", u"ru_RU", u"r"})
        EXPECT_EQ(languageNamed(other), std::nullopt) << QString::fromUtf16(other).toStdString();
    EXPECT_EQ(languageCode(Language::Russian), QStringLiteral("ru"));
    EXPECT_EQ(languageCode(Language::English), QStringLiteral("en"));
}

} // namespace
} // namespace scope
