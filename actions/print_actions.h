#pragma once
// The print kinds: a document file through the program registered for it
// (22), the document of a rich-text object (23), the picture of a picture
// object or the current picture of a slide window (27), a picture file
// (28) and the visible page (30). The picture kinds keep their print
// settings, with what the user changed in the set-up dialog, in one slot
// each from one print to the next while the prints come from one sender.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "actions/action_interpreter.h"
#include "book/print_settings.h"
#include "platform/global_memory.h"

TActionEnd RunPrintDocumentFile(TActionCall& call);
TActionEnd RunPrintObjectDocument(TActionCall& call);
TActionEnd RunPrintObjectPicture(TActionCall& call);
TActionEnd RunPrintPictureFile(TActionCall& call);
TActionEnd RunPrintPage(TActionCall& call);

enum class TPrintSlot { ObjectPicture, SlidePicture, PictureFile, Page };

struct TPrintSlotState {
  TBasePrintOutInfo Settings;
  std::optional<std::int32_t> Sender;  // none until a print filled it
};

// The slot as the next print finds it.
const TPrintSlotState& PrintSlot(TPrintSlot slot);
// Empties every slot.
void ResetPrintSlots();

// The temporary copies of embedded documents handed to a printing program;
// they are deleted when the program ends.
const std::vector<std::string>& PrintTempFiles();
void DeletePrintTempFiles();

// The slide window's current picture (a packed DIB the caller frees), or
// none; the slide-window kind installs it.
class TObjectElement;
using TSlidePictureAccess = HGLOBAL (*)(TObjectElement& object);
TSlidePictureAccess SetSlidePictureAccess(TSlidePictureAccess access);

// The print of the picture with the slot's settings: the set-up dialog,
// then, on OK, the printer's dialog and the job. False when nothing was
// printed.
bool PrintPictureOfSlot(TActionCall& call, TPrintSlot slot, HGLOBAL packedDib);
