#include "platform/fxkit/effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>

#include "platform/text_codec.h"

namespace platform::fx {

namespace {

enum Effect {
  kFade,
  kBarn,
  kBlinds,
  kCheckerBoard,
  kGradientWipe,
  kInset,
  kIris,
  kPixelate,
  kRadialWipe,
  kRandomBars,
  kRandomDissolve,
  kSlide,
  kSpiral,
  kStretch,
  kStrips,
  kWheel,
  kWipe,
  kZigzag,
  kEffectCount
};

constexpr std::array<const char*, kEffectCount> kNames = {
    "Fade",   "Barn",       "Blinds",         "CheckerBoard", "GradientWipe", "Inset",
    "Iris",   "Pixelate",   "RadialWipe",     "RandomBars",   "RandomDissolve", "Slide",
    "Spiral", "Stretch",    "Strips",         "Wheel",        "Wipe",         "Zigzag"};

// Cells of the block effects (spiral, zigzag) and the soft edge of the
// gradient wipe, as a part of the width.
constexpr int kCellColumns = 16;
constexpr int kCellRows = 12;
constexpr int kBlindsBands = 10;
constexpr double kGradientSoftness = 0.25;

std::uint16_t Rank(double v) {
  return static_cast<std::uint16_t>(std::clamp(v * 65536.0, 0.0, 65535.0));
}

// A fixed-seed generator, so that the random effects repeat.
struct Random {
  std::uint32_t state = 0x2545F491u;
  std::uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// The order of the cells of a columns x rows grid in a clockwise spiral from
// the top left corner inwards.
std::vector<int> SpiralOrder(int columns, int rows) {
  std::vector<int> order(static_cast<std::size_t>(columns * rows), 0);
  int top = 0, bottom = rows - 1, left = 0, right = columns - 1, n = 0;
  auto at = [&](int c, int r) -> int& { return order[static_cast<std::size_t>(r * columns + c)]; };
  while (top <= bottom && left <= right) {
    for (int c = left; c <= right; ++c) at(c, top) = n++;
    for (int r = top + 1; r <= bottom; ++r) at(right, r) = n++;
    if (top < bottom)
      for (int c = right - 1; c >= left; --c) at(c, bottom) = n++;
    if (left < right)
      for (int r = bottom - 1; r > top; --r) at(left, r) = n++;
    ++top, --bottom, ++left, --right;
  }
  return order;
}

// Per channel start + (end - start) * a / 256, two channels at a time.
inline std::uint32_t Blend(std::uint32_t s, std::uint32_t e, std::uint32_t a) {
  const std::uint32_t rb = (((s & 0xFF00FFu) * (256 - a) + (e & 0xFF00FFu) * a) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((s & 0x00FF00u) * (256 - a) + (e & 0x00FF00u) * a) >> 8) & 0x00FF00u;
  return 0xFF000000u | rb | g;
}

const std::uint32_t* Row(const QImage& image, int y) {
  return reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
}

}  // namespace

std::span<const char* const> EffectNames() { return {kNames.data(), kNames.size()}; }

int FindEffect(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (platform::EqualNoCase(kNames[i], name)) return static_cast<int>(i);
  return -1;
}

TEffectFrames::TEffectFrames(int effect, const QImage& start, const QImage& end) : effect_(effect) {
  // A missing picture is black.
  start_ = start.convertToFormat(QImage::Format_RGB32);
  if (start_.isNull()) {
    start_ = QImage(end.size(), QImage::Format_RGB32);
    start_.fill(Qt::black);
  }
  end_ = end.convertToFormat(QImage::Format_RGB32);
  if (end_.isNull()) {
    end_ = QImage(start_.size(), QImage::Format_RGB32);
    end_.fill(Qt::black);
  }
  if (end_.size() != start_.size())
    end_ = end_.scaled(start_.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  BuildRanks();
}

void TEffectFrames::BuildRanks() {
  const int w = start_.width();
  const int h = start_.height();
  if (w <= 0 || h <= 0) return;
  if (effect_ == kGradientWipe) {
    ranks_.resize(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) ranks_[static_cast<std::size_t>(x)] = Rank((x + 0.5) / w);
    return;
  }
  const bool masked = effect_ != kFade && effect_ != kPixelate && effect_ != kSlide && effect_ != kStretch &&
                      effect_ >= 0 && effect_ < kEffectCount;
  if (!masked) return;

  ranks_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  const double cx = w / 2.0, cy = h / 2.0;
  const double halfDiagonal = std::hypot(cx, cy);
  const int cellW = std::max(1, CeilDiv(w, kCellColumns));
  const int cellH = std::max(1, CeilDiv(h, kCellRows));
  const int columns = CeilDiv(w, cellW), rows = CeilDiv(h, cellH);
  std::vector<int> cells;
  if (effect_ == kSpiral) cells = SpiralOrder(columns, rows);
  std::vector<int> barOrder;
  if (effect_ == kRandomBars) {
    barOrder.resize(static_cast<std::size_t>(h));
    std::iota(barOrder.begin(), barOrder.end(), 0);
    Random random;
    for (int i = h - 1; i > 0; --i) std::swap(barOrder[static_cast<std::size_t>(i)],
                                              barOrder[random.Next() % static_cast<std::uint32_t>(i + 1)]);
  }
  Random dissolve;
  const int band = std::max(1, CeilDiv(h, kBlindsBands));
  const int checker = std::max(1, CeilDiv(w, 2 * 8));
  const int checkerRow = std::max(1, CeilDiv(h, 8));
  const int strip = std::max(1, CeilDiv(std::max(w, h), 24));
  const int strips = (w - 1) / strip + (h - 1) / strip + 1;

  for (int y = 0; y < h; ++y) {
    std::uint16_t* out = ranks_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    const double dy = y + 0.5 - cy;
    for (int x = 0; x < w; ++x) {
      const double dx = x + 0.5 - cx;
      double v = 0;
      switch (effect_) {
        case kWipe: v = (x + 0.5) / w; break;
        case kBarn: v = std::abs(dx) / cx; break;
        case kBlinds: v = ((y % band) + 0.5) / band; break;
        case kCheckerBoard: {
          const int shifted = x + ((y / checkerRow) % 2 ? checker : 0);
          v = ((shifted % (2 * checker)) + 0.5) / (2 * checker);
          break;
        }
        case kInset: v = std::max((x + 0.5) / w, (y + 0.5) / h); break;
        case kIris: v = std::hypot(dx, dy) / halfDiagonal; break;
        case kRadialWipe:
        case kWheel: {
          // Clockwise from twelve o'clock.
          double a = std::atan2(dx, -dy);
          if (a < 0) a += 2 * std::numbers::pi;
          v = a / (2 * std::numbers::pi);
          if (effect_ == kWheel) v = v * 4 - std::floor(v * 4);
          break;
        }
        case kRandomBars: v = (barOrder[static_cast<std::size_t>(y)] + 0.5) / h; break;
        case kRandomDissolve: v = (dissolve.Next() & 0xFFFF) / 65536.0; break;
        case kSpiral:
          v = (cells[static_cast<std::size_t>((y / cellH) * columns + x / cellW)] + 0.5) / (columns * rows);
          break;
        case kStrips: v = (x / strip + y / strip + 0.5) / strips; break;
        case kZigzag: {
          const int row = y / cellH;
          const int column = row % 2 ? columns - 1 - x / cellW : x / cellW;
          v = (row * columns + column + 0.5) / (columns * rows);
          break;
        }
        default: break;
      }
      out[x] = Rank(v);
    }
  }
}

void TEffectFrames::Draw(double progress, QImage& frame) const {
  const int w = start_.width();
  const int h = start_.height();
  if (frame.size() != start_.size() || frame.format() != QImage::Format_RGB32)
    frame = QImage(start_.size(), QImage::Format_RGB32);
  if (w <= 0 || h <= 0) return;
  const double p = std::isnan(progress) ? 1.0 : std::clamp(progress, 0.0, 1.0);
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
  auto out = [&](int y) { return reinterpret_cast<std::uint32_t*>(frame.scanLine(y)); };

  switch (effect_) {
    case kFade: {
      const auto a = static_cast<std::uint32_t>(std::lround(p * 256));
      for (int y = 0; y < h; ++y) {
        const std::uint32_t* s = Row(start_, y);
        const std::uint32_t* e = Row(end_, y);
        std::uint32_t* o = out(y);
        for (int x = 0; x < w; ++x) o[x] = Blend(s[x], e[x], a);
      }
      return;
    }
    case kGradientWipe: {
      // The edge runs from before the left side to past the right one, so
      // that both ends of the effect show one picture only.
      const double edge = p * (1 + kGradientSoftness);
      std::vector<std::uint32_t> alpha(static_cast<std::size_t>(w));
      for (int x = 0; x < w; ++x) {
        const double v = ranks_[static_cast<std::size_t>(x)] / 65536.0;
        alpha[static_cast<std::size_t>(x)] =
            static_cast<std::uint32_t>(std::lround(std::clamp((edge - v) / kGradientSoftness, 0.0, 1.0) * 256));
      }
      for (int y = 0; y < h; ++y) {
        const std::uint32_t* s = Row(start_, y);
        const std::uint32_t* e = Row(end_, y);
        std::uint32_t* o = out(y);
        for (int x = 0; x < w; ++x) o[x] = Blend(s[x], e[x], alpha[static_cast<std::size_t>(x)]);
      }
      return;
    }
    case kPixelate: {
      // Blocks grow on the start picture, then shrink on the end picture.
      const QImage& source = p < 0.5 ? start_ : end_;
      const int most = std::max(1, std::min(w, h) / 16);
      const int block = 1 + static_cast<int>(std::lround((1 - std::abs(2 * p - 1)) * (most - 1)));
      if (block == 1) {
        for (int y = 0; y < h; ++y) std::memcpy(out(y), Row(source, y), rowBytes);
        return;
      }
      std::vector<std::uint32_t> sums(static_cast<std::size_t>(CeilDiv(w, block)) * 3);
      for (int top = 0; top < h; top += block) {
        const int bottom = std::min(h, top + block);
        std::fill(sums.begin(), sums.end(), 0u);
        for (int y = top; y < bottom; ++y) {
          const std::uint32_t* s = Row(source, y);
          for (int x = 0; x < w; ++x) {
            std::uint32_t* sum = &sums[static_cast<std::size_t>(x / block) * 3];
            sum[0] += (s[x] >> 16) & 0xFF;
            sum[1] += (s[x] >> 8) & 0xFF;
            sum[2] += s[x] & 0xFF;
          }
        }
        std::uint32_t* first = out(top);
        for (int left = 0; left < w; left += block) {
          const int right = std::min(w, left + block);
          const std::uint32_t n = static_cast<std::uint32_t>((right - left) * (bottom - top));
          const std::uint32_t* sum = &sums[static_cast<std::size_t>(left / block) * 3];
          const std::uint32_t colour = 0xFF000000u | ((sum[0] / n) << 16) | ((sum[1] / n) << 8) | (sum[2] / n);
          std::fill(first + left, first + right, colour);
        }
        for (int y = top + 1; y < bottom; ++y) std::memcpy(out(y), first, rowBytes);
      }
      return;
    }
    case kSlide: {
      // The end picture comes in from the left over the start picture.
      const int shown = static_cast<int>(std::lround(p * w));
      for (int y = 0; y < h; ++y) {
        std::uint32_t* o = out(y);
        std::memcpy(o, Row(end_, y) + (w - shown), static_cast<std::size_t>(shown) * 4);
        std::memcpy(o + shown, Row(start_, y) + shown, static_cast<std::size_t>(w - shown) * 4);
      }
      return;
    }
    case kStretch: {
      // The end picture, squeezed into a band that widens from the middle.
      const int band = static_cast<int>(std::lround(p * w));
      const int left = (w - band) / 2;
      std::vector<int> from(static_cast<std::size_t>(band));
      for (int i = 0; i < band; ++i)
        from[static_cast<std::size_t>(i)] = std::min(w - 1, static_cast<int>((i + 0.5) * w / band));
      for (int y = 0; y < h; ++y) {
        const std::uint32_t* e = Row(end_, y);
        std::uint32_t* o = out(y);
        std::memcpy(o, Row(start_, y), rowBytes);
        for (int i = 0; i < band; ++i) o[left + i] = e[from[static_cast<std::size_t>(i)]];
      }
      return;
    }
    default:
      break;
  }

  if (ranks_.empty()) {
    // Not an effect: the end picture.
    for (int y = 0; y < h; ++y) std::memcpy(out(y), Row(end_, y), rowBytes);
    return;
  }
  const auto threshold = static_cast<std::uint32_t>(p * 65536.0);
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* s = Row(start_, y);
    const std::uint32_t* e = Row(end_, y);
    const std::uint16_t* r = ranks_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    std::uint32_t* o = out(y);
    for (int x = 0; x < w; ++x) o[x] = r[x] < threshold ? e[x] : s[x];
  }
}

QImage EffectFrame(std::string_view effect, const QImage& start, const QImage& end, double progress) {
  const TEffectFrames frames(FindEffect(effect), start, end);
  QImage frame;
  frames.Draw(progress, frame);
  return frame;
}

}  // namespace platform::fx
