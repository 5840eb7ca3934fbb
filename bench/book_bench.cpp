// The presentation's two speed goals, on Qt's offscreen platform: opening
// a 100-page book until its first page is painted, and a page change
// between two pages of 50 text objects each, painted.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/window_helpers.h"
#include "book/background.h"
#include "book/book_struct.h"
#include "book/book_writer.h"
#include "book/object_window.h"
#include "objects/register_objects.h"
#include "objects/text_object.h"
#include "platform/paths.h"
#include "platform/window/frame_window.h"

namespace {

namespace fs = std::filesystem;

void AddText(TBookWriter& w, const TRect& rect, const std::string& text) {
  TObjectInfo info;
  info.Set(TTextData::kType, w.Objects().ObjectDirectory.LastObjectId + 1, -1, nullptr);
  info.Placement.Rect = rect;
  auto data = std::make_unique<TTextData>();
  data->Text = text;
  data->LoadResources();
  w.AddObject(info, std::move(data));
}

// A book of `pages` pages with `texts` text objects on each, written once.
std::string WriteBook(const char* name, int pages, int texts) {
  const fs::path file = fs::temp_directory_path() / name;
  const std::string path = platform::ToWindowsPath(file.string());
  TBookWriter writer;
  TBookStructOptions& o = writer.Book().Options;
  o.WindowPlacement.Rect = TRect(0, 0, 640, 480);
  o.Flags1 |= kOptRuntimeBook;
  if (!writer.Create(path)) return {};
  for (int page = 0; page < pages; ++page) {
    writer.NewPage();
    TBackground b;
    b.Kind = TBackground::kGradientDown;
    b.Colour1 = 0x804010;
    b.Colour2 = 0xF0D8B0;
    b.BuildBrush();
    writer.Objects().PageBackground = b;
    for (int i = 0; i < texts; ++i)
      AddText(writer, TRect(10 + (i % 5) * 125, 10 + (i / 5) * 46, 125 + (i % 5) * 125, 50 + (i / 5) * 46),
              "Seite " + std::to_string(page + 1) + ", Text " + std::to_string(i + 1));
    if (!writer.WritePage(page + 1)) return {};
  }
  if (!writer.Finish()) return {};
  return path;
}

// The page window in its frame, as the program has it; the frame paints.
struct TPresentation {
  explicit TPresentation(const std::string& book) {
    page = new TObjectWindow(nullptr, book.c_str());
    frame = std::make_unique<TFrameWindow>(nullptr, "Rahmen", page);
    frame->Attr.W = 660;
    frame->Attr.H = 500;
    frame->Create();
    frame->ShowWindow(SW_SHOW);
    if (CurrentBook) CurrentBook->SystemTimer->Stop();
  }
  QImage Paint() { return frame->Widget()->grab().toImage(); }
  std::unique_ptr<TFrameWindow> frame;
  TObjectWindow* page = nullptr;  // the frame's
};

void BM_OpenBookUntilFirstPagePainted(benchmark::State& state) {
  static const std::string book = WriteBook("zav_book_bench_100.zrt", 100, 10);
  if (book.empty()) {
    state.SkipWithError("the book could not be written");
    return;
  }
  for (auto _ : state) {
    TPresentation shown(book);
    benchmark::DoNotOptimize(shown.Paint());
    state.PauseTiming();
    shown.frame.reset();
    PumpAllMessages();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenBookUntilFirstPagePainted)->Unit(benchmark::kMillisecond);

void BM_PageChangeBetweenTextPages(benchmark::State& state) {
  static const std::string book = WriteBook("zav_book_bench_texts.zrt", 2, 50);
  if (book.empty()) {
    state.SkipWithError("the book could not be written");
    return;
  }
  TPresentation shown(book);
  if (!CurrentBook) {
    state.SkipWithError("the book did not open");
    return;
  }
  shown.Paint();
  for (auto _ : state) {
    CurrentBook->GotoPage(1 - CurrentBook->CurrentPage, true, -1, true, nullptr);
    benchmark::DoNotOptimize(shown.Paint());
  }
}
BENCHMARK(BM_PageChangeBetweenTextPages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  RegisterStandardObjects();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const char* name : {"zav_book_bench_100.zrt", "zav_book_bench_texts.zrt"})
    fs::remove(fs::temp_directory_path() / name);
  return 0;
}
