/*
 * Helpers shared by page objects whose content is a file; they keep no state and work through the
 * object's virtual methods or on the caller's strings.
 */
#include "objects/content_file.h"

#include "book/object_element.h"
#include "media/media_files.h"
#include "objects/stored_pictures.h"

void ChooseContentFileFor(TObjectElement& object, std::uint32_t kinds) {
  std::string file;
  if (!RunMediaFileOpenDialog(object.Parent, kinds, file)) return;
  if (object.WriteBoundField(file)) object.SetContent(file);
}

bool ContentFileRef(const std::string& file, bool isLinked, bool& linked, std::string& path, std::string& field) {
  linked = isLinked;
  path = file;
  ResolveBookPath(path, false);
  field = file;
  return true;
}

bool ResolveContentFileRef(std::string& path, int& a, int& b) {
  a = b = -1;
  ResolveBookPath(path, false);
  return true;
}

void RepaintShownPlace(TObjectElement& object) {
  if (!object.Parent || !object.Parent->GetHandle()) return;
  TRect shown;
  object.GetDisplayRect(shown);
  TPoint scroll;
  object.GetScrollOrigin(scroll);
  // The display rectangle lies in page coordinates and the window wants its own, so a left edge of
  // 100 scrolled by 30 is invalidated at 70.
  object.Parent->InvalidateRect(shown.OffsetBy(-scroll.x, -scroll.y), true);
}
