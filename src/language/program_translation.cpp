#include "language/program_translation.h"

#include <QCoreApplication>
#include <QTranslator>

// The translations live in a static library, whose resource registration the linker would drop
// because nothing refers to it; this reference keeps it. The macro must be used outside any
// namespace.
static void registerTranslationsResource() {
    Q_INIT_RESOURCE(translations);
}

namespace scope {

bool installProgramTranslation(QTranslator& translator, Language language) {
    static const bool registered = (registerTranslationsResource(), true);
    Q_UNUSED(registered);
    const QString name = QStringLiteral("oscilloscope_") + languageCode(language);
    if (!translator.load(name, QString::fromLatin1(kTranslationsResourceFolder)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

Language currentLanguage() {
    const QString code =
        QCoreApplication::translate("scope::Language", "ru", "the code of the language the program speaks");
    return languageNamed(code).value_or(Language::Russian);
}

QLocale numberLocale() {
    QLocale locale = decimalSeparator() == u',' ? QLocale(QLocale::Russian, QLocale::Russia)
                                                : QLocale(QLocale::English, QLocale::UnitedStates);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QChar decimalSeparator() {
    const QString separator = QCoreApplication::translate("scope::Numbers", ",", "decimal separator");
    return separator.isEmpty() ? QChar(u',') : separator.front();
}

} // namespace scope
