/*
 * Reads and writes a DIB stored inline in a record; reading goes by a has-picture byte or a peeked
 * bitmap header, while writing puts out the byte in either case, so its output has to be read with
 * hasPictureByte true.
 */
#include "objects/stored_pictures.h"

#include "book/open_book.h"

bool BitmapHeaderFollows(TFieldReader& reader) {
  const std::int64_t position = reader.Position();
  // Fewer than two bytes left means no picture; otherwise the seek below takes back the two-byte
  // peek, whether or not the read succeeded.
  if (position < 0 || reader.Remaining() < 2) return false;
  std::uint16_t type = 0;
  const bool read = reader.UInt16(type);
  reader.SeekTo(position);
  return read && type == kBitmapFileType;
}

bool ReadEmbeddedDib(TFieldReader& reader, bool hasPictureByte, std::unique_ptr<TDib>& picture) {
  picture.reset();
  bool follows = false;
  if (hasPictureByte) {
    std::uint8_t has = 0;
    if (!reader.UInt8(has)) return false;
    follows = has != 0;
  } else {
    follows = BitmapHeaderFollows(reader);
  }
  if (!follows) return true;
  HGLOBAL block = reader.Dib();
  if (!block) return false;
  picture = std::make_unique<TDib>(block);
  if (!picture->IsOK()) picture.reset();
  return true;
}

bool WriteEmbeddedDib(TFieldWriter& writer, const TDib* picture) {
  const bool has = picture && picture->IsOK();
  return writer.UInt8(has ? 1 : 0) && (!has || writer.Dib(picture));
}

void ResolveBookPath(std::string& name, bool markUsed) {
  if (TOpenBook* book = OpenBook()) book->ResolvePath(name, -1, markUsed);
}

std::unique_ptr<TDib> CopyDib(const TDib* dib) {
  return dib && dib->IsOK() ? std::make_unique<TDib>(*dib) : nullptr;
}
