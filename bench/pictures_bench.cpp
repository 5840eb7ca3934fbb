// Reading a 4000 x 3000 24-bit bitmap file (36 MB of pixels) into a packed
// DIB, from a file written once into the temporary folder.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pictures/bmp.h"
#include "platform/file.h"
#include "platform/paths.h"

namespace {

constexpr std::int32_t kWidth = 4000;
constexpr std::int32_t kHeight = 3000;

// The file's Windows path; written on the first call, removed at exit.
const std::string& BenchFile() {
  static const std::string path = [] {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "zav_pictures_bench.bmp";
    _TDIB picture(kWidth, kHeight, 24);
    std::uint32_t x = 12345;
    for (std::int32_t i = 0; i < picture.ImageSize; ++i) {
      x = x * 1103515245u + 12345u;
      picture.BitsPtr[i] = static_cast<BYTE>(x >> 24);
    }
    const std::string win = platform::ToWindowsPath(file.string());
    const int out = platform::FileOpen(win, platform::kOpenWrite | platform::kOpenCreate | platform::kOpenTruncate);
    picture.Write(out, picture.DibHandle);
    platform::FileClose(out);
    std::atexit([] { std::filesystem::remove(std::filesystem::temp_directory_path() / "zav_pictures_bench.bmp"); });
    return win;
  }();
  return path;
}

void BM_ReadBmp24(benchmark::State& state) {
  const std::string& file = BenchFile();
  for (auto _ : state) {
    _TDIB dib;
    const int result = dib.Load(file);
    if (result != kPictureOk) {
      state.SkipWithError("the bitmap did not load");
      break;
    }
    benchmark::DoNotOptimize(dib.BitsPtr);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kWidth) * kHeight * 3);
}
BENCHMARK(BM_ReadBmp24)->Unit(benchmark::kMillisecond);

}  // namespace
