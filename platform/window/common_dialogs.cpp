#include "platform/window/common_dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <cstring>

#include "platform/gdi/objects.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/window/dialog_answers.h"
#include "platform/window/window.h"
#include "platform/window/window_font.h"
#include "platform/window/window_impl.h"

namespace {
DWORD lastError = 0;

QWidget* OwnerWidget(HWND owner) {
  TWindow* w = platform::WindowFromHandle(owner);
  return w && w->Widget() ? w->Widget()->window() : nullptr;
}

QColor ToColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromColor(const QColor& c) {
  return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

bool HasWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// What the system's font dialog reports of the font chosen: every font here
// serves screen and printer alike.
WORD FontTypeOf(const LOGFONT& font) {
  WORD type = SCREEN_FONTTYPE | PRINTER_FONTTYPE;
  type |= font.lfWeight >= FW_BOLD ? BOLD_FONTTYPE : REGULAR_FONTTYPE;
  if (font.lfItalic) type |= ITALIC_FONTTYPE;
  return type;
}
}  // namespace

DWORD CommDlgExtendedError() { return lastError; }

namespace platform {

using detail::FromQt;
using detail::ToQt;

std::vector<std::pair<std::string, std::string>> SplitFilter(const std::string& filter) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : filter) {
    if (c == '|') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  std::vector<std::pair<std::string, std::string>> out;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) out.emplace_back(parts[i], parts[i + 1]);
  return out;
}

ChooserResult RunFileChooser(FileDialogRequest& r) {
  lastError = 0;
  if (DialogAnswers* answers = DialogAnswers::Current()) {
    answers->FileRequests.push_back(r);
    auto a = answers->TakeCommon(CommonDialogKind::File);
    if (!a || !a->ok) {
      if (a && a->failWithError) lastError = FNERR_INVALIDFILENAME;
      return a && a->failWithError ? ChooserResult::Error : ChooserResult::Cancel;
    }
    r.fileName = a->path;
    return ChooserResult::Ok;
  }
  if (!HasWidgets()) {
    lastError = CDERR_DIALOGFAILURE;
    return ChooserResult::Error;
  }
  QFileDialog dialog(OwnerWidget(r.owner), ToQt(r.title));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(r.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(r.open && (r.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!r.open && !(r.flags & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  // The type box shows a filter's description as the book gives it; most
  // name their patterns already ("ZRT-Dateien (*.zrt)").
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  QStringList filters;
  for (const auto& [desc, patterns] : r.filters) {
    QString p = ToQt(patterns);
    p.replace(';', ' ');
    filters << ToQt(desc) + " (" + p + ")";
  }
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int i = r.filterIndex >= 1 && r.filterIndex <= filters.size() ? r.filterIndex - 1 : 0;
    dialog.selectNameFilter(filters[i]);
    // Qt's own cut of the patterns also folds blanks; the box shows each
    // description byte for byte.
    if (auto* types = dialog.findChild<QComboBox*>("fileTypeCombo"); types && types->count() == filters.size())
      for (int k = 0; k < types->count(); ++k) types->setItemText(k, ToQt(r.filters[static_cast<std::size_t>(k)].first));
  }
  std::string dir = r.initialDir;
  std::string name = r.fileName;
  if (const auto slash = name.find_last_of('\\'); slash != std::string::npos) {
    if (dir.empty()) dir = name.substr(0, slash);
    name = name.substr(slash + 1);
  }
  if (!dir.empty()) dialog.setDirectory(QString::fromStdString(ToLinuxPath(dir)));
  if (!name.empty()) dialog.selectFile(ToQt(name));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return ChooserResult::Cancel;
  std::string chosen = ToWindowsPath(dialog.selectedFiles().first().toStdString());
  // The default extension goes onto a name typed without one; "*" names none.
  const auto base = chosen.find_last_of('\\');
  const std::string leaf = base == std::string::npos ? chosen : chosen.substr(base + 1);
  if (!r.defaultExt.empty() && r.defaultExt != "*" && leaf.find('.') == std::string::npos)
    chosen += "." + r.defaultExt;
  r.fileName = chosen;
  return ChooserResult::Ok;
}

ChooserResult RunColorChooser(ColorDialogRequest& r) {
  lastError = 0;
  if (DialogAnswers* answers = DialogAnswers::Current()) {
    answers->ColorRequests.push_back(r);
    auto a = answers->TakeCommon(CommonDialogKind::Color);
    if (!a || !a->ok) return a && a->failWithError ? ChooserResult::Error : ChooserResult::Cancel;
    r.color = a->color;
    for (const auto& [i, c] : a->customColors)
      if (i >= 0 && i < 16) r.custom[static_cast<std::size_t>(i)] = c;
    return ChooserResult::Ok;
  }
  if (!HasWidgets()) return ChooserResult::Error;
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ToColor(r.custom[static_cast<std::size_t>(i)]));
  QColorDialog dialog(ToColor(r.color), OwnerWidget(r.owner));
  dialog.setOption(QColorDialog::DontUseNativeDialog, true);
  const bool ok = dialog.exec() == QDialog::Accepted;
  for (int i = 0; i < 16; ++i) r.custom[static_cast<std::size_t>(i)] = FromColor(QColorDialog::customColor(i));
  if (!ok) return ChooserResult::Cancel;
  r.color = FromColor(dialog.selectedColor());
  return ChooserResult::Ok;
}

ChooserResult RunFontChooser(FontDialogRequest& r) {
  lastError = 0;
  if (DialogAnswers* answers = DialogAnswers::Current()) {
    answers->FontRequests.push_back(r);
    auto a = answers->TakeCommon(CommonDialogKind::Font);
    if (!a || !a->ok) return a && a->failWithError ? ChooserResult::Error : ChooserResult::Cancel;
    r.font = a->font;
    r.pointSize = a->pointSize;
    r.color = a->color;
    r.fontType = FontTypeOf(r.font);
    return ChooserResult::Ok;
  }
  if (!HasWidgets()) return ChooserResult::Error;
  QFontDialog dialog(OwnerWidget(r.owner));
  dialog.setOption(QFontDialog::DontUseNativeDialog, true);
  if (r.flags & CF_SCALABLEONLY) dialog.setOption(QFontDialog::ScalableFonts, true);
  if (r.flags & CF_INITTOLOGFONTSTRUCT) dialog.setCurrentFont(QFontFromLogFont(r.font));
  if (dialog.exec() != QDialog::Accepted) return ChooserResult::Cancel;
  int tenths = 0;
  r.font = LogFontFromFont(dialog.selectedFont(), &tenths);
  r.pointSize = tenths;
  r.fontType = FontTypeOf(r.font);
  return ChooserResult::Ok;
}

ChooserResult RunFolderChooser(FolderDialogRequest& r) {
  lastError = 0;
  if (DialogAnswers* answers = DialogAnswers::Current()) {
    answers->FolderRequests.push_back(r);
    auto a = answers->TakeCommon(CommonDialogKind::Folder);
    if (!a || !a->ok) return a && a->failWithError ? ChooserResult::Error : ChooserResult::Cancel;
    r.folder = a->path;
    return ChooserResult::Ok;
  }
  if (!HasWidgets()) return ChooserResult::Error;
  QFileDialog dialog(OwnerWidget(r.owner), ToQt(r.title));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setFileMode(QFileDialog::Directory);
  if (!r.folder.empty()) dialog.setDirectory(QString::fromStdString(ToLinuxPath(r.folder)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return ChooserResult::Cancel;
  r.folder = ToWindowsPath(dialog.selectedFiles().first().toStdString());
  return ChooserResult::Ok;
}

}  // namespace platform
