#pragma once
// The embedded picture of the picture and button records, and what those
// records ask of the open book: a stored DIB that follows a has-picture
// byte (or, in records of older writers, simply a bitmap file header), and
// file names resolved through the book's path resolver.

#include <memory>
#include <string>

#include "base/field_io.h"
#include "platform/dib.h"

// The record flag that says the has-picture bytes are present.
constexpr std::uint32_t kHasPictureBytes = 0x4;

// Whether a bitmap file header ("BM") starts at the reader's position; the
// position stays. False when the reader cannot tell its position.
bool BitmapHeaderFollows(TFieldReader& reader);

// Reads an embedded picture: with the has-picture bytes the byte decides,
// without them the bitmap header test. The picture is none when none
// follows or its DIB is damaged; false only when the has-picture byte is
// missing or a DIB that was announced cannot be read.
bool ReadEmbeddedDib(TFieldReader& reader, bool hasPictureByte, std::unique_ptr<TDib>& picture);
// The has-picture byte and, when there is a picture, its DIB.
bool WriteEmbeddedDib(TFieldWriter& writer, const TDib* picture);

// The name resolved in place through the open book (nothing without one).
void ResolveBookPath(std::string& name, bool markUsed);

// A copy of a DIB, or none.
std::unique_ptr<TDib> CopyDib(const TDib* dib);
