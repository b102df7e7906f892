#pragma once

#include "language/language.h"

class QTranslator;

namespace scope {

// Loads Qt's own Russian translation (qtbase_ru from Qt's translations folder) into `translator`
// and installs it in the application when `language` is Russian, so that Qt's dialogs and
// standard buttons speak the language of the window; in English, Qt's own texts are already
// the window's language, and nothing is loaded. Returns false, and leaves the application
// as it was, when the translation is not there (Debian's qt6-translations-l10n is not
// installed). The translator takes itself out of the application when it is destroyed. Call from
// the GUI thread, with the application object built.
bool installQtTranslation(QTranslator& translator, Language language = Language::Russian);

} // namespace scope
