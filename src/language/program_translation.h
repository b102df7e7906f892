#pragma once

#include "language/language.h"

#include <QLocale>

class QTranslator;

namespace scope {

// Where the program's translations are built into it: oscilloscope_ru.qm (the plural forms of the
// Russian texts, which are written in the program itself) and oscilloscope_en.qm (every text in
// English).
inline constexpr char kTranslationsResourceFolder[] = ":/i18n";

// Loads the program's translation into `language` into `translator` and installs it in the
// application. Returns false, and leaves the application as it was, when the translation cannot
// be loaded. The translator takes itself out of the application when it is destroyed. Call from
// the GUI thread, with the application object built.
bool installProgramTranslation(QTranslator& translator, Language language);

// The language of the program's translation installed last and still installed: English while
// the English translation is installed, Russian otherwise.
Language currentLanguage();

// The decimal separator of the program's language, as the figures of the window write it: a comma
// in Russian, a point in English.
QChar decimalSeparator();

// The locale that the number fields of the program's windows write and read their figures in:
// Russian or English as the program speaks, so with the decimal separator above, and without
// group separators.
QLocale numberLocale();

} // namespace scope
