// A stand-in for the Photo CD library with the first six entry points and
// two later ones (the seventh is missing), for the binding's tests. Every
// call is appended as a line to the file named by ZAV_FAKE_PCD_LOG.
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstdarg>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int palettesMade = 0;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
  const char* name = std::getenv("ZAV_FAKE_PCD_LOG");
  if (!name) return;
  if (std::FILE* f = std::fopen(name, "a")) {
    va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

__attribute__((destructor)) void Unloaded() { Log("unload"); }

}  // namespace

EXPORT int PCDcreatePalette(const unsigned char* table, int a, int b, int c, int d, int e, int f, int g, int h,
                            int i, int j, void** palette) {
  char hex[97] = "none";
  if (table)
    for (int k = 0; k < 48; ++k) std::snprintf(hex + 2 * k, 3, "%02x", table[k]);
  *palette = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1000 + ++palettesMade));
  Log("create %s %d %d %d %d %d %d %d %d %d %d -> %d", hex, a, b, c, d, e, f, g, h, i, j, 0x1000 + palettesMade);
  return 1;
}

EXPORT int PCDfreePalette(void* palette) {
  Log("free %d", static_cast<int>(reinterpret_cast<std::uintptr_t>(palette)));
  return 1;
}

EXPORT int PCDfreeBitmap() { return 1; }
EXPORT int PCDclose() { return 1; }
EXPORT int PCDopen() { return 1; }
EXPORT int PCDgetRotation() { return 1; }
// No PCDsetTransform: the binding stops there.
EXPORT int PCDsetResolution() { return 1; }
EXPORT int PCDloadImage() { return 1; }
