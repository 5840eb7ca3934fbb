/*
 * Serves bytes from a buffer and refills it from the file when it is used up, asking for no more
 * than Limit allows.
 */
#include "pictures/read_ahead.h"

#include <algorithm>

#include "platform/file.h"

int ReadAheadByte(TReadAhead& reader, int file) {
  if (reader.Next >= reader.Count) {
    std::size_t wanted = TReadAhead::kBufferSize;
    if (reader.Limit >= 0) wanted = static_cast<std::size_t>(std::min<std::int64_t>(reader.Limit, wanted));
    const long got = wanted ? platform::FileRead(file, reader.Buffer, wanted) : 0;
    reader.Next = 0;
    // A failed read is treated like the end of the file.
    reader.Count = got > 0 ? static_cast<std::size_t>(got) : 0;
    if (reader.Limit >= 0) reader.Limit -= static_cast<std::int64_t>(reader.Count);
    if (reader.Count == 0) return -1;
  }
  return reader.Buffer[reader.Next++];
}
