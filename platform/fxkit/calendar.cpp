// The calendar pop-up, and the answers that stand in for the user.
#include <QCalendarWidget>
#include <QDate>
#include <QDialog>
#include <QVBoxLayout>

#include "platform/fxkit/fxkit.h"
#include "platform/window/dialog_answers.h"
#include "platform/window/user.h"
#include "platform/window/window.h"

namespace {

platform::FxKitAnswers* currentAnswers = nullptr;

QDate ToDate(const SYSTEMTIME& t) {
  const QDate d(t.wYear, t.wMonth, t.wDay);
  return d.isValid() ? d : QDate::currentDate();
}

void TakeDate(SYSTEMTIME& t, const QDate& d) {
  t.wYear = static_cast<WORD>(d.year());
  t.wMonth = static_cast<WORD>(d.month());
  t.wDay = static_cast<WORD>(d.day());
  t.wDayOfWeek = static_cast<WORD>(d.dayOfWeek() % 7);
}

}  // namespace

int OpenCalendar(HWND owner, SYSTEMTIME* dateTime) {
  if (!dateTime) return 0;
  if (platform::FxKitAnswers* answers = platform::FxKitAnswers::Current()) {
    answers->CalendarStarts.push_back(*dateTime);
    const auto answer = answers->TakeCalendar();
    if (!answer || !*answer) return 0;
    TakeDate(*dateTime, ToDate(**answer));
    return 1;
  }
  if (platform::DialogAnswers::Current()) return 0;
  TWindow* window = platform::WindowFromHandle(owner);
  QWidget* parent = window && window->Widget() ? window->Widget()->window() : nullptr;
  QDialog popup(parent, Qt::Popup);
  auto* layout = new QVBoxLayout(&popup);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* calendar = new QCalendarWidget(&popup);
  calendar->setGridVisible(true);
  calendar->setSelectedDate(ToDate(*dateTime));
  layout->addWidget(calendar);
  QObject::connect(calendar, &QCalendarWidget::activated, &popup, &QDialog::accept);
  QObject::connect(calendar, &QCalendarWidget::clicked, &popup, &QDialog::accept);
  if (window && window->Widget()) {
    const QWidget* w = window->Widget();
    popup.move(w->mapToGlobal(QPoint(0, w->height())));
  }
  if (popup.exec() != QDialog::Accepted) return 0;
  TakeDate(*dateTime, calendar->selectedDate());
  return 1;
}

namespace platform {

FxKitAnswers::FxKitAnswers() : previous_(currentAnswers) { currentAnswers = this; }
FxKitAnswers::~FxKitAnswers() { currentAnswers = previous_; }
FxKitAnswers* FxKitAnswers::Current() { return currentAnswers; }

std::optional<UINT> FxKitAnswers::TakeMenu() {
  if (menus_.empty()) return std::nullopt;
  const UINT c = menus_.front();
  menus_.pop_front();
  return c;
}

std::optional<std::optional<SYSTEMTIME>> FxKitAnswers::TakeCalendar() {
  if (dates_.empty()) return std::nullopt;
  auto d = dates_.front();
  dates_.pop_front();
  return d;
}

}  // namespace platform
