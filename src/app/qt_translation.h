#pragma once

class QTranslator;

namespace scope {

// Loads Qt's own Russian translation (qtbase_ru from Qt's translations folder) into `translator`
// and installs it in the application, so that Qt's dialogs and standard buttons speak the
// language of the window. Returns false, and leaves the application as it was, when the
// translation is not there (Debian's qt6-translations-l10n is not installed). The translator
// takes itself out of the application when it is destroyed. Call from the GUI thread, with the
// application object built.
bool installQtTranslation(QTranslator& translator);

} // namespace scope
