/*
 * Maps language names, locale names and environment variables to one of two languages. A given
 * choice wins; otherwise the first non-empty variable is parsed as a locale name, and Russian is
 * the fallback.
 */
#include "language/language.h"

#include <QtGlobal>

namespace scope {

std::optional<Language> languageNamed(QStringView name) {
    if (name.compare(u"ru", Qt::CaseInsensitive) == 0)
        return Language::Russian;
    if (name.compare(u"en", Qt::CaseInsensitive) == 0)
        return Language::English;
    return std::nullopt;
}

QString languageCode(Language language) {
    return language == Language::Russian ? QStringLiteral("ru") : QStringLiteral("en");
}

Language languageOfLocale(QStringView localeName) {
    // The language is what comes before the territory, the codeset and the modifier.
    qsizetype end = 0;
    // For "ru_RU.UTF-8" the scan stops at index 2, leaving "ru"; a name without separators is kept
    // whole.
    while (end < localeName.size() && localeName[end] != u'_' && localeName[end] != u'.' &&
           localeName[end] != u'@')
        ++end;
    const QStringView language = localeName.left(end);
    // These matches are case-sensitive, so "c" would give English.
    if (language.isEmpty() || language == u"C" || language == u"POSIX")
        return Language::Russian;
    return language.compare(u"ru", Qt::CaseInsensitive) == 0 ? Language::Russian : Language::English;
}

Language languageFromEnvironment(const std::function<QByteArray(const char*)>& variable) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = variable(name);
        // The first non-empty value decides: LC_ALL=C gives Russian even when LANG is en_US.
        if (!value.isEmpty())
            return languageOfLocale(QString::fromLocal8Bit(value));
    }
    return Language::Russian;
}

Language languageFromEnvironment() {
    // qgetenv returns an empty array for an unset variable, so the loop skips it.
    return languageFromEnvironment([](const char* name) { return qgetenv(name); });
}

Language programLanguage(std::optional<Language> chosen) {
    return chosen ? *chosen : languageFromEnvironment();
}

} // namespace scope
