#include "platform/dib.h"

#include <cstring>
#include <utility>

std::size_t DibColorCount(const BITMAPINFOHEADER& h) {
  if (h.biClrUsed) return h.biClrUsed;
  return h.biBitCount <= 8 ? (std::size_t{1} << h.biBitCount) : 0;
}

TDib::TDib(HGLOBAL packedDib) : block_(packedDib) {}

TDib::TDib(LONG width, LONG height, WORD bitCount) {
  BITMAPINFOHEADER h;
  h.biWidth = width;
  h.biHeight = height;
  h.biBitCount = bitCount;
  h.biSizeImage = static_cast<DWORD>(DibRowBytes(width, bitCount) * static_cast<std::size_t>(height < 0 ? -height : height));
  const std::size_t size = sizeof h + DibColorCount(h) * sizeof(RGBQUAD) + h.biSizeImage;
  block_ = GlobalAlloc(GHND, size);
  if (block_) std::memcpy(GlobalLock(block_), &h, sizeof h);
}

TDib::~TDib() {
  if (block_) GlobalFree(block_);
}

TDib::TDib(const TDib& other) {
  if (other.block_) {
    block_ = GlobalAlloc(GMEM_MOVEABLE, GlobalSize(other.block_));
    if (block_) std::memcpy(GlobalLock(block_), GlobalLock(other.block_), GlobalSize(other.block_));
  }
}

TDib& TDib::operator=(const TDib& other) {
  if (this != &other) *this = TDib(other);
  return *this;
}

TDib::TDib(TDib&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}

TDib& TDib::operator=(TDib&& other) noexcept {
  if (this != &other) {
    if (block_) GlobalFree(block_);
    block_ = std::exchange(other.block_, nullptr);
  }
  return *this;
}

HGLOBAL TDib::Release() { return std::exchange(block_, nullptr); }

const BITMAPINFOHEADER* TDib::Info() const {
  return block_ ? static_cast<const BITMAPINFOHEADER*>(GlobalLock(block_)) : nullptr;
}
BITMAPINFOHEADER* TDib::Info() { return block_ ? static_cast<BITMAPINFOHEADER*>(GlobalLock(block_)) : nullptr; }

const RGBQUAD* TDib::Colors() const {
  return IsOK() ? reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(Info()) + Info()->biSize) : nullptr;
}
RGBQUAD* TDib::Colors() {
  return IsOK() ? reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(Info()) + Info()->biSize) : nullptr;
}

const BYTE* TDib::Bits() const {
  return IsOK() ? reinterpret_cast<const BYTE*>(Colors() + NumColors()) +
                      (Info()->biCompression == BI_BITFIELDS ? 12 : 0)
                : nullptr;
}
BYTE* TDib::Bits() { return const_cast<BYTE*>(std::as_const(*this).Bits()); }
