#pragma once
// The transition effects: how a frame between a start and an end picture
// looks at a progress from 0 (the start picture) to 1 (the end picture).
// A frame depends on nothing but the two pictures, the effect and the
// progress; the random effects use a fixed seed, so the same arguments
// always give the same frame.

#include <QImage>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace platform::fx {

// The effect names in the library's order, as books store them.
std::span<const char* const> EffectNames();
// The index of the effect named `name` (any case) in EffectNames(); -1
// for a name that is not offered.
int FindEffect(std::string_view name);

// One effect prepared for two pictures of one size: what does not change
// from frame to frame (the order in which pixels turn over) is worked out
// once, so that each frame is a single pass over the pixels.
class TEffectFrames {
 public:
  // Both pictures are converted to 32-bit pixels; the end picture is
  // scaled to the start picture's size when the two differ.
  TEffectFrames(int effect, const QImage& start, const QImage& end);

  // The frame at `progress` (clamped to 0..1) into `frame`, which is made
  // the pictures' size and format when it is not.
  void Draw(double progress, QImage& frame) const;
  QSize Size() const { return start_.size(); }

 private:
  void BuildRanks();

  int effect_;
  QImage start_;
  QImage end_;
  // Per pixel (or per column, for the soft wipe): the progress times 65536
  // from which the pixel shows the end picture.
  std::vector<std::uint16_t> ranks_;
};

// The frame of the effect named `effect` at `progress`; for a name that is
// not offered, the end picture.
QImage EffectFrame(std::string_view effect, const QImage& start, const QImage& end, double progress);

}  // namespace platform::fx
