#include "platform/clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <cstring>
#include <filesystem>
#include <map>

#include "platform/dib.h"
#include "platform/global_memory.h"
#include "platform/text_codec.h"

namespace {

constexpr const char* kGnomeCopiedFiles = "x-special/gnome-copied-files";

bool isOpen = false;
// What SetClipboardData gathers until the clipboard closes: one change of
// the system clipboard for all formats.
QMimeData* pending = nullptr;
bool changed = false;
// The blocks GetClipboardData handed out, freed with the next change.
std::map<UINT, HGLOBAL> handedOut;

QClipboard* Clipboard() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

void FreeHandedOut() {
  for (auto& [format, block] : handedOut) GlobalFree(block);
  handedOut.clear();
}

HGLOBAL BlockOf(const void* bytes, std::size_t size) {
  HGLOBAL block = GlobalAlloc(GHND, size);
  if (!block) return nullptr;
  if (size) std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  return block;
}

QMimeData& Pending() {
  if (!pending) pending = new QMimeData;
  return *pending;
}

}  // namespace

BOOL OpenClipboard(HWND) {
  if (isOpen || !Clipboard()) return 0;
  isOpen = true;
  changed = false;
  return 1;
}

BOOL CloseClipboard() {
  if (!isOpen) return 0;
  isOpen = false;
  if (changed) {
    FreeHandedOut();
    // The clipboard takes the data over.
    if (QClipboard* clipboard = Clipboard()) clipboard->setMimeData(pending ? pending : new QMimeData);
    pending = nullptr;
  }
  changed = false;
  return 1;
}

BOOL EmptyClipboard() {
  if (!isOpen) return 0;
  delete pending;
  pending = new QMimeData;
  changed = true;
  return 1;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL data) {
  if (!isOpen || !data) return nullptr;
  const auto* bytes = static_cast<const char*>(GlobalLock(data));
  const std::size_t size = GlobalSize(data);
  bool taken = false;
  if (format == CF_TEXT && bytes) {
    const std::string text(bytes, strnlen(bytes, size));
    Pending().setText(QString::fromStdString(platform::Cp1252ToUtf8(text)));
    taken = true;
  } else if (format == CF_DIB && bytes) {
    TDib dib(BlockOf(bytes, size));
    if (dib.IsOK()) {
      Pending().setImageData(platform::DibToImage(dib));
      taken = true;
    }
  }
  GlobalUnlock(data);
  if (!taken) return nullptr;
  GlobalFree(data);
  changed = true;
  return data;
}

HGLOBAL GetClipboardData(UINT format) {
  QClipboard* clipboard = Clipboard();
  if (!clipboard) return nullptr;
  const QMimeData* mime = clipboard->mimeData();
  if (!mime) return nullptr;
  HGLOBAL block = nullptr;
  if (format == CF_TEXT && mime->hasText()) {
    const std::string text = platform::Utf8ToCp1252(mime->text().toStdString());
    block = BlockOf(text.c_str(), text.size() + 1);
  } else if (format == CF_DIB && mime->hasImage()) {
    TDib dib = platform::DibFromImage(qvariant_cast<QImage>(mime->imageData()));
    if (dib.IsOK()) block = dib.Release();
  }
  if (!block) return nullptr;
  if (auto it = handedOut.find(format); it != handedOut.end()) GlobalFree(it->second);
  handedOut[format] = block;
  return block;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  QClipboard* clipboard = Clipboard();
  const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
  if (!mime) return 0;
  switch (format) {
    case CF_TEXT:
      return mime->hasText();
    case CF_DIB:
      return mime->hasImage();
    case CF_HDROP:
      return mime->hasUrls();
    default:
      return 0;
  }
}

namespace platform {

bool SetClipboardFile(const std::string& linuxPath) {
  std::error_code error;
  if (linuxPath.empty() || !std::filesystem::exists(linuxPath, error)) return false;
  QClipboard* clipboard = Clipboard();
  if (!clipboard) return false;
  const QString absolute =
      QString::fromStdString(std::filesystem::absolute(linuxPath, error).lexically_normal().string());
  const QUrl url = QUrl::fromLocalFile(absolute);
  auto* mime = new QMimeData;
  mime->setUrls({url});
  mime->setData(kGnomeCopiedFiles, QByteArray("copy\n") + url.toEncoded());
  mime->setText(absolute);
  FreeHandedOut();
  clipboard->setMimeData(mime);
  return true;
}

std::string ClipboardFileList(bool* copied) {
  if (copied) *copied = false;
  QClipboard* clipboard = Clipboard();
  const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
  if (!mime) return {};
  if (copied) *copied = mime->data(kGnomeCopiedFiles).startsWith("copy\n");
  std::string list;
  for (const QUrl& url : mime->urls()) {
    if (!list.empty()) list += '\n';
    list += url.toLocalFile().toStdString();
  }
  return list;
}

}  // namespace platform
