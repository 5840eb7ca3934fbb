#pragma once
// The content file of a page object: choosing it through the media file
// dialog, handing it out as the object's file reference, and showing the
// object's place anew once it changed.

#include <cstdint>
#include <string>

class TObjectElement;

// `kinds`: the media file kinds of the dialog's filter (kMediaPictures,
// ...). The chosen file reaches the object only when it could be written
// into the object's bound database field (always in design mode).
void ChooseContentFileFor(TObjectElement& object, std::uint32_t kinds);

// The one file reference of an object whose record names its file:
// `path` is the file resolved without registering it, `field` the name as
// stored. Always true.
bool ContentFileRef(const std::string& file, bool isLinked, bool& linked, std::string& path, std::string& field);
// A file reference resolved in place, without registering; both integers
// -1. Always true.
bool ResolveContentFileRef(std::string& path, int& a, int& b);

// Repaints (with erasing) the object's place on its page window, where the
// window exists.
void RepaintShownPlace(TObjectElement& object);
