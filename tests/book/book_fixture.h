#pragma once
// A stand-in for the open book (version, path modes, resolver, used files,
// menu-entry ids, database, object services) and byte helpers for stored
// records.

#include <map>
#include <string>
#include <vector>

#include "book/database_access.h"
#include "book/object_services.h"
#include "book/open_book.h"
#include "platform/dib.h"
#include "platform/text_codec.h"
#include "tests/support/record_io.h"

#include <QImage>

namespace booktest {

// The record byte helpers, under the names the book tests use.
using testsupport::Bytes;
using testsupport::Contents;
using testsupport::Dbl;
using testsupport::Fixed;
using testsupport::Le16;
using testsupport::Le32;
using testsupport::ReadFrom;
using testsupport::Str;
using testsupport::Written;
using testsupport::Zeros;

// The bytes of a bitmap file of a picture of that size in one colour, as the
// system's DIB writer stores it (what the picture front door reads).
inline std::string BitmapFileBytes(int width, int height, QRgb colour = qRgb(200, 40, 40)) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  TDib dib = platform::DibFromImage(image, 24);
  return Written([&](TFieldWriter& w) { return w.Dib(&dib); });
}

struct TUsedFile {
  std::string Path;
  int Mode;
  TUsedFileKind Kind;
  bool operator==(const TUsedFile&) const = default;
};

class TTestDatabase : public TDatabaseAccess {
 public:
  const TDatabaseField* FindField(std::string_view name) override {
    for (const auto& f : Fields)
      if (platform::EqualNoCase(f.Name, name)) return &f;
    return nullptr;
  }
  int FieldCount() const override { return static_cast<int>(Fields.size()); }
  const TDatabaseField* FieldAt(int i) const override { return &Fields[static_cast<std::size_t>(i)]; }
  bool CurrentRecord(std::int32_t& entry, std::int32_t& key) override {
    if (CurrentEntry < 0) return false;
    entry = CurrentEntry;
    key = OutsideKey;
    return true;
  }
  bool GetValue(std::int32_t entry, int index, std::string& value) override {
    auto it = Values.find({entry, index});
    if (it == Values.end()) return false;
    value = it->second;
    return true;
  }
  bool SetValue(std::int32_t entry, int index, const std::string& value) override {
    Values[{entry, index}] = value;
    return true;
  }
  const TOutsideConnection* OutsideConnection() const override { return Connection.Handle ? &Connection : nullptr; }
  void SetModified() override { Modified = true; }

  std::vector<TDatabaseField> Fields;
  std::map<std::pair<std::int32_t, int>, std::string> Values;
  std::int32_t CurrentEntry = -1;
  std::int32_t OutsideKey = -1;
  TOutsideConnection Connection;
  bool Modified = false;
};

struct TPosted {
  std::int32_t Sender;
  bool HadEvent;
  bool TestOnly;
};

class TTestObjectServices : public TPageObjectServices {
 public:
  bool PostEventActions(TSActionStructArrayManager& actions, std::int32_t sender, const TActionEvent* event,
                        bool testOnly) override {
    Posted.push_back({sender, event != nullptr, testOnly});
    for (const auto& a : actions)
      if (a->MatchesEvent(event)) return true;
    return false;
  }
  void TellTableViews(const std::string& field, const std::string& value) override {
    Told.push_back(field + "=" + value);
  }
  void StopTransition(std::int32_t id) override { Stopped.push_back(id); }

  std::vector<TPosted> Posted;
  std::vector<std::string> Told;
  std::vector<std::int32_t> Stopped;
};

class TTestBook : public TOpenBook {
 public:
  TTestBook(int major = 5, int minor = 9) : Major(major), Minor(minor) { previous_ = SetOpenBook(this); }
  ~TTestBook() override { SetOpenBook(previous_); }
  TTestBook(const TTestBook&) = delete;
  TTestBook& operator=(const TTestBook&) = delete;

  bool IsFileNewerThan(int major, int minor) const override {
    return static_cast<float>(Major) + static_cast<float>(Minor) / 10.0f >
           static_cast<float>(major) + static_cast<float>(minor) / 10.0f;
  }
  std::int16_t DefaultPathMode() const override { return PathMode; }
  void ResolvePath(std::string& path, int mode, bool markUsed) override {
    Resolved.push_back({path, mode, markUsed ? TUsedFileKind::File : TUsedFileKind::Folder});
    if (!ResolvePrefix.empty()) path = ResolvePrefix + path;
  }
  bool CollectingUsedFiles() const override { return Collecting; }
  void RegisterUsedFile(const std::string& path, int mode, TUsedFileKind kind) override {
    Used.push_back({path, mode, kind});
  }
  void RegisterDatabaseFiles(const std::string& name) override { DatabaseFiles.push_back(name); }
  std::int32_t NextMenuEntryId() override { return HasObjectManager ? ++EntryCounter : -1; }
  TSize PageSize() const override { return Page; }
  TDatabaseAccess* Database() override { return Db; }
  TPageObjectServices* PageObjects() override { return Objects; }

  int Major, Minor;
  std::int16_t PathMode = 1;
  std::string ResolvePrefix;
  // Resolve requests; Kind File marks a request that records the file.
  std::vector<TUsedFile> Resolved;
  bool Collecting = false;
  std::vector<TUsedFile> Used;
  std::vector<std::string> DatabaseFiles;
  bool HasObjectManager = true;
  std::int32_t EntryCounter = 100;
  TSize Page{640, 480};
  TDatabaseAccess* Db = nullptr;
  TPageObjectServices* Objects = nullptr;

 private:
  TOpenBook* previous_;
};

}  // namespace booktest
