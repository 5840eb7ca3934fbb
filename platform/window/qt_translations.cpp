#include "platform/window/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace platform {

namespace {
QPointer<QTranslator> loaded;
}  // namespace

bool LoadQtTranslations() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  if (loaded) {
    QCoreApplication::removeTranslator(loaded);
    delete loaded;
  }
  // "qt" gathers the catalogues of every Qt module; "qtbase" alone holds the
  // dialogs' and widgets' texts, for a system that has only that one.
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto* translator = new QTranslator(app);
  if (!translator->load(QLocale(), "qt", "_", folder) && !translator->load(QLocale(), "qtbase", "_", folder)) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  loaded = translator;
  return true;
}

}  // namespace platform
