#pragma once
// Helpers for the object manager tests: a page-object kind of their own
// entered into the factory for one test, markers with a colour to tell them
// apart, and byte patches of a written book.

#include <cstdint>
#include <memory>
#include <string>

#include "book/guide_line_marker.h"
#include "book/object_factory.h"
#include "book/object_manager.h"
#include "platform/file.h"
#include "tests/support/book_builder.h"

namespace booktest {

// A kind that records what the manager asks of it.
class TProbeObject : public TObjectElement {
 public:
  using TObjectElement::TObjectElement;
  void Refresh(bool erase) override {
    ++Refreshes;
    TObjectElement::Refresh(erase);
  }
  int Refreshes = 0;
  int PageLoadedCalls = 0;
};

inline TObjectElement* CreateProbe(TWindow* parent, const TObjectInfo& info, TData* data) {
  return new TProbeObject(parent, info, data);
}

// Enters a kind for the life of the scope; the tables are restored after.
class KindScope {
 public:
  KindScope(std::int16_t type, TObjectElementCreator element, TObjectDataCreator data,
            TObjectPageLoadedHook hook = nullptr)
      : type_(type),
        element_(ObjectElementFactory[type]),
        data_(ObjectDataFactory[type]),
        hook_(ObjectPageLoadedHooks[type]) {
    RegisterObjectKind(type, element, data, hook);
  }
  ~KindScope() {
    ObjectElementFactory[type_] = element_;
    ObjectDataFactory[type_] = data_;
    ObjectPageLoadedHooks[type_] = hook_;
  }
  KindScope(const KindScope&) = delete;
  KindScope& operator=(const KindScope&) = delete;

 private:
  std::int16_t type_;
  TObjectElementCreator element_;
  TObjectDataCreator data_;
  TObjectPageLoadedHook hook_;
};

// A guide line record with a colour of its own.
inline std::unique_ptr<TData> Line(COLORREF colour, bool vertical = false) {
  auto data = std::make_unique<TMarkerData>();
  data->LineColour = colour;
  data->Vertical = vertical ? 1 : 0;
  return data;
}

inline COLORREF LineColour(const TObjectElement* object) {
  const auto* data = object ? dynamic_cast<const TMarkerData*>(object->Data) : nullptr;
  return data ? data->LineColour : 0xFFFFFFFF;
}

// A guide line on the page (or shared, as the scope says).
inline void AddLine(TBookWriter& writer, std::int32_t id, const TRect& rect, COLORREF colour,
                    std::uint32_t scope = TProperty::kPageObject, std::int16_t layer = 6) {
  writer.AddObject(testsupport::ObjectHeader(TMarkerObject::kType, id, rect, scope, layer), Line(colour));
}

inline bool PatchFile(const std::string& path, std::int64_t at, const void* bytes, std::size_t count) {
  TFile file;
  return file.Open(path, TFile::ReadWrite | TFile::TypeBinary) && file.Seek(at) == at &&
         file.Write(bytes, count) == static_cast<long>(count) && file.Close();
}

inline std::int32_t ReadInt32At(const std::string& path, std::int64_t at) {
  TFile file;
  std::int32_t value = 0;
  if (!file.Open(path, TFile::ReadOnly | TFile::TypeBinary) || file.Seek(at) != at) return 0;
  std::uint8_t bytes[4] = {};
  file.Read(bytes, 4);
  for (int i = 3; i >= 0; --i) value = static_cast<std::int32_t>((static_cast<std::uint32_t>(value) << 8) | bytes[i]);
  return value;
}

inline bool PatchInt32(const std::string& path, std::int64_t at, std::int32_t value) {
  std::uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
  return PatchFile(path, at, bytes, 4);
}

}  // namespace booktest
