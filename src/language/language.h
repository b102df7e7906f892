#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace scope {

// The languages the program speaks. Its texts are written in Russian; English comes from the
// program's translation.
enum class Language { Russian, English };

// The language a --language value names: "ru" or "en", in any case; nothing for anything else.
std::optional<Language> languageNamed(QStringView name);
// The two-letter code of `language` ("ru", "en"), as in the names of the translation files.
QString languageCode(Language language);

// The language for a POSIX locale name such as "ru_RU.UTF-8", "en_US" or "de_DE@euro": Russian
// when it names Russian, or names no language at all ("", "C", "POSIX", "C.UTF-8"); English when
// it names any other language.
Language languageOfLocale(QStringView localeName);

// The language the user's environment asks for, read as the C library reads the language of its
// messages: the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty names the
// locale; with none of them set, the locale is "C". `variable` gives a variable's value (empty
// when it is not set).
Language languageFromEnvironment(const std::function<QByteArray(const char*)>& variable);
// The same for this process's own environment.
Language languageFromEnvironment();

// The language to speak: `chosen` (the --language option) when there is one, else the
// environment's.
Language programLanguage(std::optional<Language> chosen);

} // namespace scope
