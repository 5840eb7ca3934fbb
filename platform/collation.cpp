#include "platform/collation.h"

#include <QCollator>
#include <QLocale>

#include "platform/text_codec.h"

namespace platform {
namespace {

QCollator& Collator(bool caseSensitive) {
  // One collator per thread: a collator is not to be shared between threads.
  thread_local QCollator collators[2] = {QCollator(), QCollator()};
  thread_local bool made = false;
  if (!made) {
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
    for (int i = 0; i < 2; ++i) {
      collators[i].setLocale(locale);
      collators[i].setCaseSensitivity(i ? Qt::CaseSensitive : Qt::CaseInsensitive);
    }
    made = true;
  }
  return collators[caseSensitive ? 1 : 0];
}

QString ToQString(std::string_view cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }

}  // namespace

int CompareInUserOrder(std::string_view a, std::string_view b, bool caseSensitive) {
  const int r = Collator(caseSensitive).compare(ToQString(a), ToQString(b));
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

}  // namespace platform

int lstrcmp(const char* a, const char* b) {
  if (!a || !b) return a ? 1 : b ? -1 : 0;
  return platform::CompareInUserOrder(a, b, true);
}

int lstrcmpi(const char* a, const char* b) {
  if (!a || !b) return a ? 1 : b ? -1 : 0;
  return platform::CompareInUserOrder(a, b, false);
}
