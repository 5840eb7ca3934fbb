#pragma once
// The field encodings (see field_io.h) as the free functions the file
// formats call, on a TFile or a TMemStream at its current position. Each
// returns whether the whole field was transferred; a failed read leaves its
// output unchanged.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/field_io.h"
#include "base/file_classes.h"
#include "base/mem_stream.h"
#include "platform/file.h"

bool WriteInt32(TFile& file, std::int32_t value);
bool ReadInt32(TFile& file, std::int32_t& value);
bool WriteRect(TFile& file, const TRect& rect);
bool ReadRect(TFile& file, TRect& rect);
bool WritePoint(TFile& file, const TPoint& point);
bool ReadPoint(TFile& file, TPoint& point);
bool WriteSize(TFile& file, const TSize& size);
bool ReadSize(TFile& file, TSize& size);
bool WriteString(TFile& file, std::string_view text);
bool ReadString(TFile& file, std::string& text);
bool WriteFontData(TFile& file, const TChooseFontDialog::TData& font);
bool ReadFontData(TFile& file, TChooseFontDialog::TData& font);
// False when there is no DIB.
bool WriteDib(TFile& file, const TDib* dib);
// A new movable block holding the packed DIB, or 0.
HGLOBAL ReadDib(TFile& file);

bool WriteInt32(TMemStream& stream, std::int32_t value);
bool ReadInt32(TMemStream& stream, std::int32_t& value);
bool WriteRect(TMemStream& stream, const TRect& rect);
bool ReadRect(TMemStream& stream, TRect& rect);
bool WritePoint(TMemStream& stream, const TPoint& point);
bool ReadPoint(TMemStream& stream, TPoint& point);
bool WriteSize(TMemStream& stream, const TSize& size);
bool ReadSize(TMemStream& stream, TSize& size);
bool WriteString(TMemStream& stream, std::string_view text);
bool ReadString(TMemStream& stream, std::string& text);
bool WriteFontData(TMemStream& stream, const TChooseFontDialog::TData& font);
bool ReadFontData(TMemStream& stream, TChooseFontDialog::TData& font);
bool WriteDib(TMemStream& stream, const TDib* dib);
HGLOBAL ReadDib(TMemStream& stream);

// Long strings (32-bit length) on a low-level file handle.
bool WriteLongString(int handle, std::string_view text);
bool ReadLongString(int handle, std::string& text);

// A string (16-bit length) through a buffered stream's block write and
// read; false on a short transfer and for a missing stream.
bool WriteStringToStream(std::FILE* stream, std::string_view text);
bool ReadStringFromStream(std::FILE* stream, std::string& text);

// The same encodings through a TBaseFile's Read and Write, which raise
// TReadWriteException when a write is short; a read never goes past the
// file's end (the field fails instead).
bool WriteString(TBaseFile& file, std::string_view text);
bool ReadString(TBaseFile& file, std::string& text);
bool WriteLongString(TBaseFile& file, std::string_view text);
bool ReadLongString(TBaseFile& file, std::string& text);
bool WriteFontData(TBaseFile& file, const TChooseFontDialog::TData& font);
bool ReadFontData(TBaseFile& file, TChooseFontDialog::TData& font);
bool WriteDib(TBaseFile& file, const TDib* dib);
HGLOBAL ReadDib(TBaseFile& file);

// The whole file into the text, cut at its first zero byte; false when the
// file does not exist or cannot be opened or read.
bool ReadTextFile(std::string_view path, std::string& text);
