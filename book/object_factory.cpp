#include "book/object_factory.h"

#include "book/guide_line_marker.h"

namespace {

TData* CreateKeptData() { return new TKeptData(); }

}  // namespace

TObjectElementCreator ObjectElementFactory[kObjectTypeCount] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, CreateMarkerObject,
};

TObjectDataCreator ObjectDataFactory[kObjectTypeCount] = {
    CreateKeptData, CreateKeptData, CreateKeptData, CreateKeptData, CreateKeptData,
    CreateKeptData, CreateKeptData, CreateKeptData, CreateKeptData, CreateKeptData,
    CreateKeptData, CreateKeptData, CreateKeptData, CreateKeptData, CreateKeptData,
    CreateKeptData, CreateKeptData, CreateKeptData, CreateKeptData, CreateKeptData,
    CreateKeptData, CreateKeptData, CreateKeptData, CreateKeptData, CreateMarkerData,
};

TObjectPageLoadedHook ObjectPageLoadedHooks[kObjectTypeCount] = {};

bool IsValidObjectType(std::int16_t type) { return type >= 0 && type < kObjectTypeCount; }

bool IsObjectKindBuilt(std::int16_t type) { return IsValidObjectType(type) && ObjectElementFactory[type]; }

void RegisterObjectKind(std::int16_t type, TObjectElementCreator element, TObjectDataCreator data,
                        TObjectPageLoadedHook pageLoaded) {
  if (!IsValidObjectType(type)) return;
  ObjectElementFactory[type] = element;
  ObjectDataFactory[type] = data ? data : CreateKeptData;
  ObjectPageLoadedHooks[type] = pageLoaded;
}

// --- kept records ---------------------------------------------------------------

bool TKeptData::Read(TFieldReader& reader) {
  Body.clear();
  InitDefaults();
  TData head;
  if (!head.Read(reader)) return false;
  if (head.RecordLength < kHeadSize ||
      static_cast<std::uint64_t>(head.RecordLength - kHeadSize) > reader.Remaining())
    return false;
  std::vector<std::uint8_t> body(static_cast<std::size_t>(head.RecordLength - kHeadSize));
  if (!reader.Bytes(body.data(), body.size())) return false;
  TData::Assign(&head);
  Body = std::move(body);
  return true;
}

bool TKeptData::Write(TFieldWriter& writer) {
  RecordLength = static_cast<std::int32_t>(kHeadSize + Body.size());
  return TData::Write(writer) && writer.Bytes(Body.data(), Body.size());
}

void TKeptData::Assign(const TData* other) {
  if (!other || other == this) return;
  TData::Assign(other);
  if (const auto* kept = dynamic_cast<const TKeptData*>(other)) Body = kept->Body;
}
