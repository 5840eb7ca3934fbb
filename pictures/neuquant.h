#pragma once
// Colour reduction of 24-bit pictures by a self-organising neural net
// (NeuQuant): the net learns n colours from a sample of the pixels, then
// every pixel takes its nearest learnt colour.

#include <array>
#include <cstdint>

#include "platform/dib.h"
#include "platform/global_memory.h"

class TNeuQuant {
 public:
  // colours at most 256; a sample factor of 1 learns from every pixel.
  TNeuQuant(const BYTE* picture, std::size_t length, int colours, int sampleFactor);

  void Learn();
  // Unbiases the net and builds the green index; after it Map works.
  void Finish();
  // Index (the neuron's place before sorting) of the colour nearest to b, g, r.
  int Map(int blue, int green, int red) const;
  // The learnt colour of entry i (after Finish).
  RGBQUAD Colour(int i) const { return palette_[i]; }

 private:
  int Contest(int blue, int green, int red);
  void AlterSingle(int alpha, int i, int blue, int green, int red);
  void AlterNeighbours(int rad, int i, int blue, int green, int red);
  void RadiusPowers(int rad, int alpha);
  void BuildIndex();

  int netSize_;
  int maxNetPos_;
  int initRadius_;
  int alphaDecrement_;
  const BYTE* picture_;
  std::size_t length_;
  int sampleFactor_;
  std::array<std::array<int, 4>, 256> network_{};
  std::array<int, 256> netIndex_{};
  std::array<int, 256> bias_{};
  std::array<int, 256> freq_{};
  std::array<int, 32> radPower_{};
  std::array<RGBQUAD, 256> palette_{};
};

// A new 8-bit picture of the 24-bit source with n colours learnt by the
// net; null for a null block, bits above 8 or an unsuitable source.
HGLOBAL ReduceColorsNeuQuant(HGLOBAL dib, int colours, int bits, int sampleFactor);
