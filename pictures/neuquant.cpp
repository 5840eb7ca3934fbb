/*
 * Reduces a 24-bit picture to an 8-bit one whose palette is learnt from the picture itself.
 * ReduceColorsNeuQuant checks the source block, then runs Learn, Finish and Map in that order on
 * one net. Learn pulls neurons towards sampled colours, with weights held at 16 times the colour
 * value. Finish scales the weights back, saves the palette and sorts the neurons by green. Map
 * depends on that sorting and on the green index, so its answers mean nothing before Finish has
 * run.
 */
#include "pictures/neuquant.h"

#include <cstdlib>

namespace {

constexpr int kCycles = 100;
constexpr int kNetBiasShift = 4;
constexpr int kIntBiasShift = 16;
constexpr int kBetaShift = 10;
constexpr int kBeta = (1 << kIntBiasShift) >> kBetaShift;         // 64
constexpr int kBetaGamma = (1 << kIntBiasShift) << (10 - kBetaShift);  // 65536
constexpr int kRadiusBiasShift = 6;
constexpr int kRadiusDecrement = 30;
constexpr int kInitAlpha = 1 << 10;
constexpr int kRadBias = 1 << 8;
constexpr int kAlphaRadBias = 1 << 18;
constexpr std::size_t kPrimes[] = {499, 491, 487};
constexpr std::size_t kLastPrime = 503;

}  // namespace

TNeuQuant::TNeuQuant(const BYTE* picture, std::size_t length, int colours, int sampleFactor)
    : netSize_(colours),
      maxNetPos_(colours - 1),
      initRadius_((colours >> 3) << kRadiusBiasShift),
      alphaDecrement_(30 + (sampleFactor - 1) / 3),
      picture_(picture),
      length_(length),
      sampleFactor_(sampleFactor) {
  for (int i = 0; i < netSize_; ++i) {
    // The net starts as an even grey ramp in the scaled weights: with 256 neurons the last one
    // starts at 255 * 4096 / 256 = 4080, which is grey 255.
    network_[i][0] = network_[i][1] = network_[i][2] = i * 4096 / netSize_;
    freq_[i] = 65536 / netSize_;
    bias_[i] = 0;
  }
}

// One pass finds two winners. The neuron closest in colour has its frequency and bias charged,
// while the one closest after bias is returned to be moved, so neurons that win often lose ground
// to the others.
int TNeuQuant::Contest(int blue, int green, int red) {
  int bestDistance = 0x7FFFFFFF, bestBiasDistance = 0x7FFFFFFF;
  int bestPos = -1, bestBiasPos = -1;
  for (int i = 0; i < netSize_; ++i) {
    const auto& n = network_[i];
    const int distance = std::abs(n[0] - blue) + std::abs(n[1] - green) + std::abs(n[2] - red);
    if (distance < bestDistance) {
      bestDistance = distance;
      bestPos = i;
    }
    const int biasDistance = distance - (bias_[i] >> (kIntBiasShift - kNetBiasShift));
    if (biasDistance < bestBiasDistance) {
      bestBiasDistance = biasDistance;
      bestBiasPos = i;
    }
    const int betaFreq = freq_[i] >> kBetaShift;
    freq_[i] -= betaFreq;
    bias_[i] += betaFreq << 10;
  }
  freq_[bestPos] += kBeta;
  // A win takes 65536 off the bias, which after the shift by 12 adds 16 to this neuron's biased
  // distance in later contests.
  bias_[bestPos] -= kBetaGamma;
  return bestBiasPos;
}

void TNeuQuant::AlterSingle(int alpha, int i, int blue, int green, int red) {
  auto& n = network_[i];
  // Moves the weight by alpha / 1024 of the gap: with alpha 512, a weight of 1000 and a sample of
  // 2000 it becomes 1500. At the starting alpha of 1024 it lands on the sample.
  n[0] -= alpha * (n[0] - blue) / kInitAlpha;
  n[1] -= alpha * (n[1] - green) / kInitAlpha;
  n[2] -= alpha * (n[2] - red) / kInitAlpha;
}

void TNeuQuant::AlterNeighbours(int rad, int i, int blue, int green, int red) {
  // Both bounds are exclusive, so the walk reaches at most rad - 1 neurons on each side, and the
  // clamps keep it inside the net.
  const int lo = std::max(i - rad, -1);
  const int hi = std::min(i + rad, netSize_);
  // m starts at 1 because entry 0 belongs to the winner, which AlterSingle has already moved.
  int j = i + 1, k = i - 1, m = 1;
  auto move = [&](std::array<int, 4>& n, int a) {
    n[0] -= a * (n[0] - blue) / kAlphaRadBias;
    n[1] -= a * (n[1] - green) / kAlphaRadBias;
    n[2] -= a * (n[2] - red) / kAlphaRadBias;
  };
  while ((j < hi || k > lo) && m < static_cast<int>(radPower_.size())) {
    const int a = radPower_[m++];
    if (j < hi) move(network_[j++], a);
    if (k > lo) move(network_[k--], a);
  }
}

void TNeuQuant::RadiusPowers(int rad, int alpha) {
  // The pull falls with the square of the distance: for rad 4, alpha 1024 and k 2 it is 1024 * (12
  // * 256 / 16) = 196608, three quarters of kAlphaRadBias. A rad of 0 skips the loop and with it
  // the division.
  for (int k = 0; k < rad && k < static_cast<int>(radPower_.size()); ++k)
    radPower_[k] = alpha * (((rad * rad - k * k) * kRadBias) / (rad * rad));
}

void TNeuQuant::Learn() {
  if (!picture_ || length_ < 3) return;
  const std::size_t samples = length_ / (3 * static_cast<std::size_t>(sampleFactor_));
  const std::size_t delta = std::max<std::size_t>(1, samples / kCycles);
  int alpha = kInitAlpha;
  int radius = initRadius_;
  int rad = radius >> kRadiusBiasShift;
  // With exclusive bounds a radius of 1 touches no neighbour, so it counts as none.
  if (rad <= 1) rad = 0;
  RadiusPowers(rad, alpha);
  std::size_t step = 3 * kLastPrime;
  // The length is a multiple of three here, so a step of three times a prime that does not divide
  // it visits each triple once before repeating.
  for (std::size_t prime : kPrimes)
    if (length_ % prime != 0) {
      step = 3 * prime;
      break;
    }
  std::size_t pix = 0;
  for (std::size_t i = 0; i < samples;) {
    const int blue = picture_[pix] << 4, green = picture_[pix + 1] << 4, red = picture_[pix + 2] << 4;
    const int j = Contest(blue, green, red);
    AlterSingle(alpha, j, blue, green, red);
    if (rad) AlterNeighbours(rad, j, blue, green, red);
    pix += step;
    while (pix >= length_) pix -= length_;
    ++i;
    if (i % delta == 0) {
      // Both shrink after every delta samples: with a decrement of 30, alpha goes from 1024 to
      // 990, and a radius of 2048 goes to 1980, which is 30 neurons.
      alpha -= alpha / alphaDecrement_;
      radius -= radius / kRadiusDecrement;
      rad = radius >> kRadiusBiasShift;
      if (rad <= 1) rad = 0;
      RadiusPowers(rad, alpha);
    }
  }
}

void TNeuQuant::Finish() {
  for (int i = 0; i < netSize_; ++i) {
    // Weights stay within 0 to 4080, so the shifted value fits a byte. A second call would shrink
    // the colours again.
    for (int c = 0; c < 3; ++c) network_[i][c] >>= kNetBiasShift;
    // BuildIndex reorders the neurons, so each carries its palette position with it.
    network_[i][3] = i;
    palette_[i] = RGBQUAD{static_cast<BYTE>(network_[i][0]), static_cast<BYTE>(network_[i][1]),
                          static_cast<BYTE>(network_[i][2]), 0};
  }
  BuildIndex();
}

void TNeuQuant::BuildIndex() {
  int previous = 0, start = 0;
  for (int i = 0; i < netSize_; ++i) {
    int smallPos = i, smallValue = network_[i][1];
    for (int j = i + 1; j < netSize_; ++j)
      if (network_[j][1] < smallValue) {
        smallPos = j;
        smallValue = network_[j][1];
      }
    if (smallPos != i) std::swap(network_[i], network_[smallPos]);
    if (smallValue != previous) {
      // A green value that occurs points at the middle of its run, and the gap after it at the
      // next run. Greens 10, 10, 20 give index 1 for 10, and 2 for 11 to 20.
      netIndex_[previous] = (start + i) >> 1;
      for (int j = previous + 1; j < smallValue; ++j) netIndex_[j] = i;
      previous = smallValue;
      start = i;
    }
  }
  netIndex_[previous] = (start + maxNetPos_) >> 1;
  for (int j = previous + 1; j < 256; ++j) netIndex_[j] = maxNetPos_;
}

int TNeuQuant::Map(int blue, int green, int red) const {
  // 1000 lies above the largest possible distance, 3 * 255 = 765, so the first neuron looked at is
  // accepted.
  int bestDistance = 1000, best = 0;
  int i = netIndex_[green], j = i - 1;
  auto consider = [&](const std::array<int, 4>& n, int greenDistance) {
    int distance = std::abs(greenDistance) + std::abs(n[0] - blue);
    if (distance < bestDistance) {
      distance += std::abs(n[2] - red);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = n[3];
      }
    }
  };
  while (i < netSize_ || j >= 0) {
    if (i < netSize_) {
      const int d = network_[i][1] - green;
      // The neurons are sorted by green, so once the green gap alone reaches the best distance,
      // nothing further this way can win.
      if (d >= bestDistance) i = netSize_;
      else consider(network_[i++], d);
    }
    if (j >= 0) {
      const int d = green - network_[j][1];
      if (d >= bestDistance) j = -1;
      else consider(network_[j--], d);
    }
  }
  return best;
}

HGLOBAL ReduceColorsNeuQuant(HGLOBAL dib, int colours, int bits, int sampleFactor) {
  if (!dib || bits > 8 || colours < 1 || colours > 256) return nullptr;
  if (GlobalSize(dib) < sizeof(BITMAPINFOHEADER)) return nullptr;
  const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  if (h->biSize != sizeof *h || h->biBitCount != 24 || h->biCompression != BI_RGB || h->biWidth <= 0 ||
      h->biHeight <= 0 || h->biClrUsed > 256)
    return nullptr;
  const std::size_t width = h->biWidth, height = h->biHeight;
  const std::size_t sourceRow = DibRowBytes(h->biWidth, 24), row = DibRowBytes(h->biWidth, 8);
  const std::size_t table24 = h->biClrUsed * 4;
  if (sizeof *h + table24 + sourceRow * height > GlobalSize(dib)) return nullptr;
  const BYTE* source = reinterpret_cast<const BYTE*>(h + 1) + table24;
  HGLOBAL block = GlobalAlloc(GHND, sizeof *h + 1024 + sourceRow * height);
  if (!block) return nullptr;
  auto* out = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
  out->biSize = sizeof *out;
  out->biWidth = h->biWidth;
  out->biHeight = h->biHeight;
  out->biPlanes = 1;
  out->biBitCount = 8;
  out->biCompression = BI_RGB;
  out->biSizeImage = static_cast<DWORD>(sourceRow * height);
  out->biXPelsPerMeter = out->biYPelsPerMeter = platform::kDibPixelsPerMeter;
  out->biClrUsed = 256;
  out->biClrImportant = 0;
  auto* table = reinterpret_cast<RGBQUAD*>(out + 1);
  BYTE* bits8 = reinterpret_cast<BYTE*>(table + 256);

  // A factor of at least 1 keeps Learn from dividing by zero.
  TNeuQuant net(source, width * height * 3, colours, std::max(sampleFactor, 1));
  net.Learn();
  net.Finish();
  for (std::size_t y = 0; y < height; ++y)
    for (std::size_t x = 0; x < width; ++x) {
      const BYTE* p = source + y * sourceRow + x * 3;
      bits8[y * row + x] = static_cast<BYTE>(net.Map(p[0], p[1], p[2]));
    }
  for (int i = 0; i < colours; ++i) table[i] = net.Colour(i);
  return block;
}
