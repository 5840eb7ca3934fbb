// Decoding a 640 x 480 FLC of 100 frames, written by our writer: frames
// per second from the file and from the memory copy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "media/flic.h"
#include "platform/paths.h"

namespace {

// At 640 x 480, the square starts in the top left corner and still fits at frame 99, where it
// covers x 495 to 574 and y 297 to 376.
constexpr int kWidth = 640, kHeight = 480, kFrames = 100;

// A square that moves over bars that scroll, with a palette change now and then.
TDib Frame(int f) {
  TDib dib(kWidth, kHeight, 8);
  dib.Info()->biClrUsed = 256;
  // RGBQUAD lists blue, green, red. The integer division f / 25 changes the red values at frames
  // 25, 50 and 75 only, so the other frames keep their predecessor's palette.
  for (int i = 0; i < 256; ++i)
    dib.Colors()[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>((i * 5 + f / 25) % 256), 0};
  const std::size_t stride = DibRowBytes(kWidth, 8);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool square = x >= f * 5 && x < f * 5 + 80 && y >= f * 3 && y < f * 3 + 80;
      // Bar indices stay in 0 to 63 and the square uses 200 to 249, so the two never share a
      // palette entry.
      const BYTE bar = static_cast<BYTE>(((x + f * 2) / 16 + y / 32) % 64);
      // DIB rows run bottom up: y = 0 goes to the last row in memory, row 479.
      dib.Bits()[(kHeight - 1 - y) * stride + x] = square ? static_cast<BYTE>(200 + f % 50) : bar;
    }
  return dib;
}

const std::string& FlcPath() {
  static const std::string path = [] {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "zav_flic_bench.flc";
    const std::string windows = platform::ToWindowsPath(file.string());
    TDib first = Frame(0);
    TFLXWriter writer;
    bool ok = writer.Create(windows, 40, &first);
    // Create already took frame 0, so frames 1 to 99 make up the 100 that DecodeAll checks for.
    for (int f = 1; ok && f < kFrames; ++f) {
      TDib next = Frame(f);
      ok = writer.AddFrame(&next);
    }
    if (!ok || !writer.Close(&first)) std::fprintf(stderr, "flic_bench: the FLC could not be written\n");
    return windows;
  }();
  return path;
}

void DecodeAll(benchmark::State& state, bool memory) {
  TFLX flic(FlcPath(), memory);
  if (!flic.Ok || flic.FrameCount != kFrames) {
    state.SkipWithError("the FLC does not decode");
    return;
  }
  std::int64_t frames = 0;
  for (auto _ : state) {
    flic.Rewind();
    // One pass is a rewind plus 99 steps, counted as 100 frames.
    for (int f = 1; f < kFrames; ++f) flic.NextFrame();
    // Keeps the compiler from treating the decoded pixels as unused.
    benchmark::DoNotOptimize(flic.Frame->Bits());
    frames += kFrames;
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_DecodeFlcFromFile(benchmark::State& state) { DecodeAll(state, false); }
void BM_DecodeFlcFromMemory(benchmark::State& state) { DecodeAll(state, true); }

}  // namespace

BENCHMARK(BM_DecodeFlcFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFlcFromMemory)->Unit(benchmark::kMillisecond);
