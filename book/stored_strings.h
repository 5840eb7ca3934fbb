#pragma once
// Stored string lists: a uint16 count and that many stored strings. Every
// record of a book that holds a list of texts stores it so.

#include "base/field_io.h"
#include "base/strings.h"

// Empties the list first. A count that the remaining bytes cannot hold is a
// damaged list: false, and the list stays empty.
bool ReadStoredStrings(TFieldReader& reader, TUSStrings& list);
// More than 65535 strings cannot be stored: false, nothing written.
bool WriteStoredStrings(TFieldWriter& writer, const TUSStrings& list);
