#pragma once
// Animated GIFs of plain-coloured frames, written by the GIF writer, and
// FLCs of plain-coloured frames, for the animation objects' tests.

#include <cstdint>
#include <string>
#include <vector>

#include "media/flic.h"
#include "pictures/gif.h"
#include "platform/dib.h"
#include "platform/file.h"

namespace animtest {

// A w x h 8-bit picture all of index `index`; index i has colour colours[i]
// (COLORREF), the rest black.
inline TDib PlainPicture(int w, int h, int index, const std::vector<COLORREF>& colours) {
  TDib dib(w, h, 8);
  dib.Info()->biClrUsed = 256;
  for (std::size_t i = 0; i < colours.size(); ++i)
    dib.Colors()[i] = RGBQUAD{GetBValue(colours[i]), GetGValue(colours[i]), GetRValue(colours[i]), 0};
  for (std::size_t i = 0; i < DibRowBytes(w, 8) * static_cast<std::size_t>(h); ++i)
    dib.Bits()[i] = static_cast<BYTE>(index);
  return dib;
}

// Frame i shows colours[i + 1] (colours[0] is the background) and stays
// delays[i] ms; loopCount < 0 writes no looping block.
inline bool WriteGif(const std::string& windowsPath, int w, int h, const std::vector<COLORREF>& colours,
                     const std::vector<int>& delays, int loopCount) {
  TGIF writer;
  writer.HasGlobalTable = 1;
  writer.BackgroundColour = colours[0];
  if (loopCount < 0)
    writer.LoopingBlockWritten = 1;
  else
    writer.LoopCount = static_cast<std::uint16_t>(loopCount);
  const int file = platform::FileOpen(windowsPath, platform::kOpenWrite | platform::kOpenCreate | platform::kOpenTruncate);
  if (file < 0) return false;
  TDib first = PlainPicture(w, h, 1, colours);
  bool ok = writer.WriteHeader(file, w, h, 8, first.Handle());
  for (std::size_t i = 0; ok && i < delays.size(); ++i) {
    TDib frame = PlainPicture(w, h, static_cast<int>(i) + 1, colours);
    TGifFrameInfo info;
    info.Delay = delays[i];
    info.Disposal = 1;
    ok = writer.WriteFrameControl(file, info, frame.Handle()) && writer.WriteImage(file, info, frame.Handle());
  }
  ok = ok && writer.WriteTrailer(file);
  return platform::FileClose(file) && ok;
}

// Frame i all of index i + 1, coloured colours[i + 1].
inline bool WritePlainFlc(const std::string& windowsPath, int w, int h, const std::vector<COLORREF>& colours,
                          int frames, std::uint32_t speed) {
  std::vector<TDib> pictures;
  for (int i = 0; i < frames; ++i) pictures.push_back(PlainPicture(w, h, i + 1, colours));
  TFLXWriter writer;
  if (!writer.Create(windowsPath, speed, &pictures[0])) return false;
  for (int i = 1; i < frames; ++i)
    if (!writer.AddFrame(&pictures[static_cast<std::size_t>(i)])) return false;
  return writer.Close(&pictures[0]);
}

}  // namespace animtest
