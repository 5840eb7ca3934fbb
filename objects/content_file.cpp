#include "objects/content_file.h"

#include <string>

#include "book/object_element.h"
#include "media/media_files.h"

void ChooseContentFileFor(TObjectElement& object, std::uint32_t kinds) {
  std::string file;
  if (!RunMediaFileOpenDialog(object.Parent, kinds, file)) return;
  if (object.WriteBoundField(file)) object.SetContent(file);
}
