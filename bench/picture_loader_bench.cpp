// A 4000 x 3000 JPEG and PNG read through the picture loader hub, and the
// same JPEG decoded by djpeg (a process that writes its PPM to /dev/null)
// for comparison. The files are written once into the temporary folder.

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures/jpeg.h"
#include "pictures/picture_loader.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Smooth shading with some texture, like a photograph rather than noise.
std::vector<BYTE> Photo() {
  std::vector<BYTE> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
  // The fixed seed gives the same picture in every run, so results can be compared. The generator
  // relies on unsigned arithmetic wrapping around.
  std::uint32_t x = 12345;
  for (int y = 0; y < kHeight; ++y)
    for (int i = 0; i < kWidth; ++i) {
      x = x * 1103515245u + 12345u;
      BYTE* p = &rgb[(static_cast<std::size_t>(y) * kWidth + i) * 3];
      // The top four bits give noise of 0 to 15.
      const int noise = static_cast<int>(x >> 28);
      // The sum can pass 255 near the right edge and wraps there: i = 3999 gives 254, and with
      // noise 15 the byte becomes 13.
      p[0] = static_cast<BYTE>((i * 255 / kWidth + noise) & 0xFF);
      p[1] = static_cast<BYTE>((y * 255 / kHeight + noise) & 0xFF);
      p[2] = static_cast<BYTE>(((i + y) / 31 * 7 + noise) & 0xFF);
    }
  return rgb;
}

// Ties both picture files to one object's lifetime: the constructor writes them from the same
// pixels and the destructor removes them.
struct Files {
  fs::path jpeg = fs::temp_directory_path() / "zav_loader_bench.jpg";
  fs::path png = fs::temp_directory_path() / "zav_loader_bench.png";
  std::string jpegWin, pngWin;
  Files() {
    const std::vector<BYTE> rgb = Photo();
    jpegWin = platform::ToWindowsPath(jpeg.string());
    pngWin = platform::ToWindowsPath(png.string());
    WriteJpegFromRgb(jpegWin, kWidth, kHeight, rgb.data(), 90);
    png_image image;
    // libpng wants the control structure zeroed and its version set before the call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng that the rows are packed without padding, as Photo lays them
    // out.
    png_image_write_to_file(&image, png.c_str(), 0, rgb.data(), 0, nullptr);
  }
  ~Files() {
    fs::remove(jpeg);
    fs::remove(png);
  }
};

const Files& BenchFiles() {
  // Built on the first call, so the pictures are written only when a benchmark asks for them, and
  // destroyed at exit.
  static const Files files;
  return files;
}

void Load(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    HGLOBAL dib = LoadPictureByExtension(path.c_str());
    if (!dib) {
      state.SkipWithError("the picture did not load");
      break;
    }
    // The release is inside the timed loop; without it each iteration would leave another whole
    // picture in memory.
    GlobalFree(dib);
  }
  // Items are pixels, 12,000,000 for each iteration.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kWidth) * kHeight);
}

void BM_HubJpeg(benchmark::State& state) { Load(state, BenchFiles().jpegWin); }
BENCHMARK(BM_HubJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Djpeg(benchmark::State& state) {
  // Calling BenchFiles here keeps the writing of the files out of the timed loop. The quotes let
  // the path contain spaces.
  const std::string command = "djpeg -outfile /dev/null '" + BenchFiles().jpeg.string() + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("djpeg failed (libjpeg-turbo-progs)");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kWidth) * kHeight);
}
// The decoding happens in a child process, whose CPU time is not the benchmark's own, so only
// wall-clock time can be compared with the hub.
BENCHMARK(BM_Djpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HubPng(benchmark::State& state) { Load(state, BenchFiles().pngWin); }
BENCHMARK(BM_HubPng)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
