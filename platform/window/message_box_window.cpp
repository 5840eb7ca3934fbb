#include "platform/window/message_box_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <map>

#include "platform/text_codec.h"
#include "platform/window/window.h"

namespace platform {

const char* MessageBoxButtonText(int button) {
  switch (button) {
    case IDOK: return "OK";
    case IDCANCEL: return "Abbrechen";
    case IDABORT: return "&Abbrechen";
    case IDRETRY: return "&Wiederholen";
    case IDIGNORE: return "&Ignorieren";
    case IDYES: return "&Ja";
    case IDNO: return "&Nein";
    default: return "OK";
  }
}

int ScreenMessageBoxPresenter::Present(const MessageBoxRequest& r) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return MessageBoxDefaultButton(r.type);
  TWindow* owner = WindowFromHandle(r.owner);
  QMessageBox box(owner && owner->Widget() ? owner->Widget()->window() : nullptr);
  box.setWindowTitle(QString::fromStdString(Cp1252ToUtf8(r.caption)));
  box.setText(QString::fromStdString(Cp1252ToUtf8(r.text)));
  switch (r.Icon()) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  std::map<QAbstractButton*, int> ids;
  const int def = MessageBoxDefaultButton(r.type);
  const auto buttons = MessageBoxButtons(r.type);
  QPushButton* escape = nullptr;
  for (int id : buttons) {
    auto role = id == IDCANCEL || id == IDNO || id == IDABORT ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
    QPushButton* b = box.addButton(QString::fromUtf8(MessageBoxButtonText(id)), role);
    ids[b] = id;
    if (id == def) box.setDefaultButton(b);
    if (id == IDCANCEL || (buttons.size() == 1)) escape = b;
  }
  if (escape) box.setEscapeButton(escape);
  box.exec();
  auto it = ids.find(box.clickedButton());
  if (it != ids.end()) return it->second;
  return escape ? ids[escape] : def;
}

}  // namespace platform
