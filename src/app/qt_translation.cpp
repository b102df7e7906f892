#include "app/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace scope {

bool installQtTranslation(QTranslator& translator, Language language) {
    // Qt's file dialogs, message box buttons and questions speak the window's language. Qt's own
    // texts are written in English, and its English translation holds nothing to load.
    if (language == Language::English)
        return true;
    if (!translator.load(QStringLiteral("qtbase_") + languageCode(language),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

} // namespace scope
