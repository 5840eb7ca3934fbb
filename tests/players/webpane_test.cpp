// The web-browser window library through the program's binding: element
// ids, the table's limit, creation without a parent, a page on pixels,
// hiding, the text sizes; and the binding's conditions for loading.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "book/flash_library.h"
#include "book/web_library.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/plugin.h"
#include "platform/window/window.h"
#include "tests/players/web_test_util.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using webtest::ViewOf;
using webtest::WaitFor;

void UseBuiltProgramFolder() { platform::SetProgramFileForTests(fs::path(ZAV_TEST_BIN_DIR) / "zavrun32"); }

class WebpaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseBuiltProgramFolder();
    LoadWebLibrary();
    web_ = &WebLibrary();
    ASSERT_TRUE(web_->IsLoaded());
  }
  void TearDown() override {
    for (int id : made_) web_->DeleteEle(id);
  }
  int Add() {
    const int id = web_->AddEle();
    if (id != -1) made_.push_back(id);
    return id;
  }

  TIE_Dll_Loader* web_ = nullptr;
  std::vector<int> made_;
};

TEST_F(WebpaneTest, IdsCountFromZeroAreNeverReusedAndTheTableHoldsAtMost249) {
  EXPECT_EQ(Add(), 0);
  EXPECT_EQ(Add(), 1);
  EXPECT_EQ(Add(), 2);
  EXPECT_TRUE(web_->DeleteEle(1));
  EXPECT_FALSE(web_->DeleteEle(1));
  EXPECT_EQ(Add(), 3);
  while (made_.size() < 250 && Add() != -1) {
  }
  // Three made first, one of them deleted: 249 live elements.
  EXPECT_EQ(made_.size(), 250u);
  EXPECT_EQ(web_->AddEle(), -1);
  EXPECT_TRUE(web_->DeleteEle(made_.back()));
  made_.pop_back();
  EXPECT_EQ(Add(), 250);
}

TEST_F(WebpaneTest, UnknownIdsAndElementsWithoutWindowAnswerZero) {
  const int id = Add();
  const TRect r(0, 0, 10, 10);
  // The browser's operations need the window; only printing answers 1.
  for (int unknown : {id, 77}) {
    EXPECT_FALSE(web_->Navigate2(unknown, "about:blank"));
    EXPECT_FALSE(web_->ShowEle(unknown, true));
    EXPECT_FALSE(web_->GoBack(unknown));
    EXPECT_FALSE(web_->ViewFontsLargest(unknown));
    EXPECT_EQ(web_->GetHandle(unknown), nullptr);
  }
  EXPECT_TRUE(web_->SetEleRect(id, &r));
  EXPECT_FALSE(web_->SetEleRect(77, &r));
  EXPECT_TRUE(web_->Print(id));
  EXPECT_FALSE(web_->Print(77));
}

TEST_F(WebpaneTest, CreatingWithoutParentSaysSoAndRemovesTheElement) {
  platform::MessageBoxRecorder boxes;
  const int id = Add();
  EXPECT_FALSE(web_->Create(id, 0, nullptr, nullptr, 5));
  EXPECT_EQ(boxes.TextsUtf8(), std::vector<std::string>{"Ungültiges Fenster"});
  EXPECT_FALSE(web_->DeleteEle(id));
  EXPECT_FALSE(web_->Create(77, 0, nullptr, nullptr, 5));
}

TEST_F(WebpaneTest, AViewShowsItsPageHidesInsideItsWindowAndZoomsInFiveSteps) {
  testsupport::TempDir dir;
  webtest::WriteHtml(dir.Path() / "rot.html", "#ff0000");
  TWindow host(nullptr, "Gastgeber");
  host.Attr.Style = WS_POPUP | WS_VISIBLE;
  host.Attr.W = 320;
  host.Attr.H = 240;
  ASSERT_TRUE(host.Create());
  const int id = Add();
  const TRect rect(10, 10, 210, 160);
  ASSERT_TRUE(web_->Create(id, 0, &rect, host.GetHandle(), 42));
  const HWND element = web_->GetHandle(id);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(GetDlgCtrlID(element), 42);
  EXPECT_EQ(GetParent(element), host.GetHandle());
  QWebEngineView* view = ViewOf(element);
  ASSERT_NE(view, nullptr);

  ASSERT_TRUE(web_->Navigate2(id, (dir.Path() / "rot.html").c_str()));
  EXPECT_TRUE(WaitFor([&] { return webtest::Shows(host.Widget(), QPoint(110, 85), qRgb(255, 0, 0)); }));
  // Searching is there, and goes nowhere.
  const QUrl shown = view->url();
  auto goSearch = platform::ResolveEntry<BOOL (*)(int)>(LoadLibrary("webpane.dll"), "IEXP_GoSearch");
  ASSERT_NE(goSearch, nullptr);
  EXPECT_EQ(goSearch(id), 1);
  EXPECT_EQ(goSearch(77), 0);
  platform::ProcessPendingMessages(50);
  EXPECT_EQ(view->url(), shown);

  // Hidden: the page goes, the element's window stays.
  ASSERT_TRUE(web_->ShowEle(id, false));
  EXPECT_FALSE(view->isVisible());
  EXPECT_TRUE(IsWindowVisible(element));
  ASSERT_TRUE(web_->ShowEle(id, true));
  EXPECT_TRUE(view->isVisible());

  // The size of the element follows the rectangle it is given.
  const TRect moved(0, 0, 100, 80);
  ASSERT_TRUE(web_->SetEleRect(id, &moved));
  WaitFor([&] { return view->width() == 100; }, 2000);
  EXPECT_EQ(view->size(), QSize(100, 80));

  // Smallest to largest.
  std::vector<double> factors;
  const std::vector<std::function<bool()>> steps = {
      [&] { return web_->ViewFontsSmallest(id); }, [&] { return web_->ViewFontsSmall(id); },
      [&] { return web_->ViewFontsMedium(id); }, [&] { return web_->ViewFontsLarge(id); },
      [&] { return web_->ViewFontsLargest(id); }};
  for (const auto& step : steps) {
    ASSERT_TRUE(step());
    factors.push_back(view->zoomFactor());
  }
  EXPECT_DOUBLE_EQ(factors[2], 1.0);
  for (std::size_t i = 1; i < factors.size(); ++i) EXPECT_GT(factors[i], factors[i - 1]);
}

TEST(WebBinding, EveryExportIsReachedAndTheEngineMustBeThereToo) {
  UseBuiltProgramFolder();
  testsupport::TempDir dir;
  // No helper process of the engine: not loaded even with the library.
  TIE_Dll_Loader without("webpane.dll", dir.Path() / "QtWebEngineProcess");
  EXPECT_FALSE(without.IsLoaded());
  EXPECT_EQ(without.AddEle(), -1);
  EXPECT_EQ(without.GetHandle(0), nullptr);
  EXPECT_FALSE(without.Navigate2(0, "about:blank"));
  ASSERT_TRUE(fs::exists(WebEngineHelperFile()));
  TIE_Dll_Loader with("webpane.dll", WebEngineHelperFile());
  ASSERT_TRUE(with.IsLoaded()) << platform::PluginError();
  const int id = with.AddEle();
  ASSERT_GE(id, 0);
  // A second loader of the same module shares its table.
  EXPECT_TRUE(with.DeleteEle(id));
  // Not in the program folder: not loaded.
  platform::SetProgramFileForTests(dir.Path() / "zavrun32");
  TIE_Dll_Loader elsewhere("webpane.dll", WebEngineHelperFile());
  EXPECT_FALSE(elsewhere.IsLoaded());
  UseBuiltProgramFolder();
}

TEST(FlashBinding, AMissingLibraryIsLookedForAgainAtTheNextUse) {
  testsupport::TempDir dir;
  platform::SetProgramFileForTests(dir.Path() / "zavrun32");
  TFlashPlayerWndLoader& flash = FlashPlayerLoader();
  flash.Free();
  EXPECT_FALSE(flash.Load());
  EXPECT_EQ(flash.CreateFlashpane, nullptr);
  const fs::path built = fs::path(ZAV_TEST_BIN_DIR) / "flashpane.so";
  fs::copy_file(built, dir.Path() / "flashpane.so");
  ASSERT_TRUE(flash.Load());
  std::vector<bool> bound = {
      flash.InitFlash != nullptr,          flash.ExitFlash != nullptr,
      flash.CreateFlashpane != nullptr,    flash.DeleteFlashpane != nullptr,
      flash.OpenFlashMovie != nullptr,     flash.GetFlashpane != nullptr,
      flash.SetFlashPlayStatus != nullptr, flash.SetFlashScaleMode != nullptr,
      flash.SetFlashpaneTransparency != nullptr, flash.SetFlashpaneParent != nullptr,
      flash.SetFlashMovieCurFrame != nullptr, flash.GetFlashMovieCurFrame != nullptr,
      flash.GetFlashMovieNumFrames != nullptr, flash.ShowFlashpane != nullptr,
      flash.SetFlashLoop != nullptr,       flash.SetFlashQuality != nullptr,
      flash.IsFlashPlaying != nullptr};
  EXPECT_EQ(bound, std::vector<bool>(17, true));
  flash.Free();
  UseBuiltProgramFolder();
}

}  // namespace
