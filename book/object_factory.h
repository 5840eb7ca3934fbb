#pragma once
// The two factory tables that turn a stored object type (0-24) into a page
// object and its data record. Each subsystem enters its kinds when it
// starts (RegisterObjectKind); the guide line (24) is built in. A type
// without an element creator is a kind not built yet: its data records are
// read as TKeptData, which keeps their bytes, and the object manager keeps
// such objects aside (TKeptObject) instead of putting them on the page, so
// that writing a page back loses none of them.

#include <cstdint>
#include <vector>

#include "book/object_records.h"

class TObjectElement;
class TWindow;

constexpr int kObjectTypeCount = 25;

// Takes the data record when it returns an object; none: the kind makes
// its default record.
using TObjectElementCreator = TObjectElement* (*)(TWindow* parent, const TObjectInfo& info, TData* data);
// A new data record with the kind's defaults.
using TObjectDataCreator = TData* (*)();
// Run for each object of the kind once its page is loaded and its bars
// are built (outside design mode), e.g. to place its window in the
// window order as its data asks.
using TObjectPageLoadedHook = void (*)(TObjectElement& object);

extern TObjectElementCreator ObjectElementFactory[kObjectTypeCount];
extern TObjectDataCreator ObjectDataFactory[kObjectTypeCount];
extern TObjectPageLoadedHook ObjectPageLoadedHooks[kObjectTypeCount];

// Enters a kind; nothing for a type outside 0-24. A null data creator
// leaves the kind's records kept as bytes.
void RegisterObjectKind(std::int16_t type, TObjectElementCreator element, TObjectDataCreator data,
                        TObjectPageLoadedHook pageLoaded = nullptr);
bool IsValidObjectType(std::int16_t type);
// Whether the type has an element creator.
bool IsObjectKindBuilt(std::int16_t type);

// The data record of a kind that is not built: its bytes as stored, head
// included, written back unchanged.
class TKeptData : public TData {
 public:
  // False for a record that is not framed (a length below the head or past
  // the bytes left); nothing is kept then.
  bool Read(TFieldReader& reader) override;
  // The head, then the kept bytes; a record never read is a bare head.
  bool Write(TFieldWriter& writer) override;
  void Assign(const TData* other) override;

  // The bytes after the 16-byte head.
  std::vector<std::uint8_t> Body;
};
