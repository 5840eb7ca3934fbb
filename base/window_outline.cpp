#include "base/window_outline.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/field_io.h"
#include "base/files.h"
#include "platform/file.h"
#include "platform/gdi/objects.h"
#include "platform/window/user.h"

namespace {

constexpr std::size_t kMagicLength = 6;
constexpr std::size_t kPointSize = 8;

}  // namespace

bool LoadWindowRegion(std::string_view path, HWND window) {
  if (path.empty() || !FileExists(path)) return false;
  TFile file(path, TFile::ReadOnly | TFile::ShareDenyWrite);
  if (!file.IsOpen()) return false;
  TFieldReader reader(file);
  char magic[kMagicLength];
  if (!reader.Bytes(magic, sizeof magic) || std::memcmp(magic, kOutlineMagic, kMagicLength) != 0) return false;
  std::int32_t unused = 0, count = 0;
  if (!reader.Int32(unused) || !reader.Int32(count)) return false;
  // The count comes from the file: it can ask for no more points than follow.
  if (count < 3 || static_cast<std::uint64_t>(count) > reader.Remaining() / kPointSize) return false;
  std::vector<TPoint> points(static_cast<std::size_t>(count));
  for (auto& p : points)
    if (!reader.Int32(p.x) || !reader.Int32(p.y)) return false;
  auto* region = new TRegion(points.data(), count, WINDING);
  if (!SetWindowRgn(window, region, TRUE)) {
    delete region;
    return false;
  }
  return true;
}
