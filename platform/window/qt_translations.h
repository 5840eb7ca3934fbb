#pragma once
// Qt's own texts (the buttons and labels of its dialogs, the context menus
// of edit boxes) in the user's language: the catalogue of Qt's translations
// for the locale, QLocale() (the system's, from LANG and LC_*, unless one was
// set as the default). Where there is none, Qt's English stays.

namespace platform {

// Puts the catalogue for the locale of now in place of the one loaded
// before; true when there was one. Needs a QCoreApplication.
bool LoadQtTranslations();

}  // namespace platform
