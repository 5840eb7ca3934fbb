// The transition effects at 1024 x 768: the frames each effect draws per
// second (counter "fps"; the presentation needs the display's 60), and
// what preparing an effect for two pictures costs once per transition.

#include <benchmark/benchmark.h>

#include <QImage>
#include <string>

#include "platform/fxkit/effects.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kFramesPerTransition = 60;

QImage Picture(bool end) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (int y = 0; y < kHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = 0; x < kWidth; ++x)
      row[x] = end ? qRgb(x & 0xFF, y & 0xFF, 200) : qRgb(250 - (x & 0x7F), (x ^ y) & 0xFF, y & 0xFF);
  }
  return image;
}

void Frames(benchmark::State& state, int effect) {
  const platform::fx::TEffectFrames frames(effect, Picture(false), Picture(true));
  QImage frame;
  int n = 0;
  for (auto _ : state) {
    frames.Draw(static_cast<double>(n) / kFramesPerTransition, frame);
    benchmark::DoNotOptimize(frame.constBits());
    n = (n + 1) % (kFramesPerTransition + 1);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Prepare(benchmark::State& state, int effect) {
  const QImage start = Picture(false), end = Picture(true);
  for (auto _ : state) {
    const platform::fx::TEffectFrames frames(effect, start, end);
    benchmark::DoNotOptimize(&frames);
  }
}

// The list of effects is the library's, so the benchmarks are made from it.
const bool registered = [] {
  const auto names = platform::fx::EffectNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int effect = static_cast<int>(i);
    benchmark::RegisterBenchmark((std::string("Frames/") + names[i]).c_str(),
                                 [effect](benchmark::State& s) { Frames(s, effect); })
        ->Unit(benchmark::kMillisecond);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int effect = static_cast<int>(i);
    benchmark::RegisterBenchmark((std::string("Prepare/") + names[i]).c_str(),
                                 [effect](benchmark::State& s) { Prepare(s, effect); })
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
