// The real file dialog on screen: Qt's own texts in the user's language
// (the application object loads Qt's translations for the locale) and the
// type box showing a filter's description as the caller gave it.
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/application.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/qt_translations.h"

namespace {

struct SeenDialog {
  QString cancel;
  QString open;
  QStringList types;
  QString shownType;
  QStringList patterns;  // what the file list is filtered by
};

QString WithoutMnemonic(QString text) { return text.remove('&'); }

// Shows the open dialog under the locale, reads it and cancels it.
SeenDialog LookAtOpenDialog(const QLocale& locale, platform::FileDialogRequest request) {
  const QLocale before;
  QLocale::setDefault(locale);
  SeenDialog seen;
  {
    TApplication app;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      poll.stop();
      if (auto* box = dialog->findChild<QDialogButtonBox*>()) {
        if (QPushButton* b = box->button(QDialogButtonBox::Cancel)) seen.cancel = WithoutMnemonic(b->text());
        if (QPushButton* b = box->button(QDialogButtonBox::Open)) seen.open = WithoutMnemonic(b->text());
      }
      if (auto* combo = dialog->findChild<QComboBox*>("fileTypeCombo")) {
        for (int i = 0; i < combo->count(); ++i) seen.types << combo->itemText(i);
        seen.shownType = combo->currentText();
      }
      if (auto* model = dialog->findChild<QFileSystemModel*>()) seen.patterns = model->nameFilters();
      dialog->reject();
    });
    poll.start(20);
    EXPECT_EQ(platform::RunFileChooser(request), platform::ChooserResult::Cancel);
  }
  QLocale::setDefault(before);
  platform::LoadQtTranslations();
  return seen;
}

platform::FileDialogRequest BookRequest(int filterIndex) {
  platform::FileDialogRequest r;
  r.filters = platform::SplitFilter("ZRT-Dateien (*.zrt)|*.zrt|Bilder|*.bmp;*.dib| Alle  Dateien |*.*|");
  r.filterIndex = filterIndex;
  r.initialDir = "/tmp";
  return r;
}

TEST(FileChooser, SpeaksTheLanguageOfTheLocaleAndEnglishWhereThereIsNoTranslation) {
  struct Case {
    QLocale locale;
    const char* cancel;
    const char* open;
  };
  const std::vector<Case> cases = {
      {QLocale(QLocale::German, QLocale::Germany), "Abbrechen", "Öffnen"},
      {QLocale::c(), "Cancel", "Open"},
      // Qt has no catalogue for Yoruba.
      {QLocale(QLocale::Yoruba, QLocale::Nigeria), "Cancel", "Open"},
  };
  for (const Case& c : cases) {
    const SeenDialog seen = LookAtOpenDialog(c.locale, BookRequest(1));
    EXPECT_EQ(seen.cancel.toStdString(), c.cancel) << c.locale.name().toStdString();
    EXPECT_EQ(seen.open.toStdString(), c.open) << c.locale.name().toStdString();
  }
}

TEST(FileChooser, ShowsEachDescriptionAsGivenAndFiltersByItsPatterns) {
  SeenDialog seen = LookAtOpenDialog(QLocale(QLocale::German, QLocale::Germany), BookRequest(1));
  EXPECT_EQ(seen.types.join('|').toStdString(), "ZRT-Dateien (*.zrt)|Bilder| Alle  Dateien ");
  EXPECT_EQ(seen.shownType.toStdString(), "ZRT-Dateien (*.zrt)");
  EXPECT_EQ(seen.patterns.join(' ').toStdString(), "*.zrt");

  seen = LookAtOpenDialog(QLocale::c(), BookRequest(2));
  EXPECT_EQ(seen.shownType.toStdString(), "Bilder");
  EXPECT_EQ(seen.patterns.join(' ').toStdString(), "*.bmp *.dib");
}

}  // namespace
