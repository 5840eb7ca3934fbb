#pragma once
// The file references of page-object kinds while no live object answers
// for them (a search through the whole book reads stored headers only).

#include <cstdint>
#include <string>

// A linked rich-text document's plain text in place of its file name; the
// objects subsystem installs it (the reader lives with the rich-text
// kinds). Both outputs become -1.
using TLinkedPlainTextReader = bool (*)(std::string& path, std::int32_t& a, std::int32_t& b);
// Installs the reader, giving back the previous one.
TLinkedPlainTextReader SetLinkedPlainTextReader(TLinkedPlainTextReader reader);

// The reference `path` of an object of kind `type`, resolved in place as
// that kind does it: the document kinds read the document's plain text,
// the file kinds resolve the name through the book, the web kinds leave
// addresses; false for kinds without file references.
bool ResolveFileRefForType(std::int16_t type, std::string& path, std::int32_t& a, std::int32_t& b);
