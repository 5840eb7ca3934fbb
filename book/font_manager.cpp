#include "book/font_manager.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/field_io.h"
#include "base/files.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace {

constexpr int kFontFileAttempts = 1000;

bool CanUseFontDatabase() { return QGuiApplication::instance() != nullptr; }

std::vector<std::string> SystemFaces() {
  std::vector<std::string> faces;
  if (!CanUseFontDatabase()) return faces;
  for (const QString& family : QFontDatabase::families()) {
    std::string face = platform::Cp1252Lower(platform::Utf8ToCp1252(family.toStdString()));
    if (std::find(faces.begin(), faces.end(), face) == faces.end()) faces.push_back(std::move(face));
  }
  return faces;
}

}  // namespace

TFontManager::~TFontManager() {
  RemoveFonts();
  entries_.clear();
  if (!folder_.empty()) {
    std::error_code error;
    std::filesystem::remove_all(platform::ToLinuxPath(folder_), error);
  }
}

int TFontManager::RemoveFonts() {
  for (auto& entry : entries_) {
    if (entry->Path.empty() || !FileExists(entry->Path)) continue;
    if (entry->FontId >= 0 && CanUseFontDatabase()) QFontDatabase::removeApplicationFont(entry->FontId);
    entry->FontId = -1;
    DeleteFile(entry->Path.c_str());
  }
  return static_cast<int>(entries_.size());
}

bool TFontManager::InstallData(TFontEntry& entry, const std::string& data) {
  if (folder_.empty()) {
    // A folder only this user can enter, so no one can put a file of
    // their own in the font's place.
    std::string pattern = (platform::TempFolder() / "zavfonts-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return false;
    folder_ = WithBackslash(platform::ToWindowsPath(pattern));
  }
  TFile out;
  for (int n = 0; n < kFontFileAttempts && !out.IsOpen(); ++n) {
    entry.Path = folder_ + "zav" + std::to_string(n) + ".ttf";
    if (out.Open(entry.Path, TFile::WriteOnly | TFile::Create | TFile::Exclusive)) break;
    entry.Path.clear();
  }
  if (!out.IsOpen()) return false;
  const bool written = data.empty() || out.Write(data.data(), data.size()) == static_cast<long>(data.size());
  out.Close();
  if (!written) {
    DeleteFile(entry.Path.c_str());
    entry.Path.clear();
  }
  return written;
}

void TFontManager::ReadFonts(TFile& file, bool install) {
  RemoveFonts();
  entries_.clear();
  TFieldReader r(file);
  std::uint32_t magic = 0, count = 0;
  if (!r.UInt32(magic) || magic != kFontFileMagic || !r.UInt32(count)) return;
  systemFaces_ = SystemFaces();
  for (std::uint32_t i = 0; i < count; ++i) {
    auto entry = std::make_unique<TFontEntry>();
    std::uint32_t size = 0;
    if (!r.String(entry->Name) || !r.String(entry->Path) || !r.String(entry->FaceName) || !r.UInt32(size)) return;
    // A font cut short is no font: nothing of it is installed.
    if (size > r.Remaining()) return;
    std::string data(size, '\0');
    if (size && !r.Bytes(data.data(), size)) return;
    entry->Path.clear();
    const std::string face = platform::Cp1252Lower(entry->FaceName);
    if (size && install && CanUseFontDatabase() &&
        std::find(systemFaces_.begin(), systemFaces_.end(), face) == systemFaces_.end() &&
        InstallData(*entry, data)) {
      entry->FontId = QFontDatabase::addApplicationFont(QString::fromStdString(platform::ToLinuxPath(entry->Path)));
    }
    entries_.push_back(std::move(entry));
  }
}

void TFontManager::ReadFonts(const std::string& path, bool install) {
  TFile file;
  if (!file.Open(path, TFile::ReadOnly | TFile::ShareDenyWrite)) {
    RemoveFonts();
    entries_.clear();
    return;
  }
  ReadFonts(file, install);
}
