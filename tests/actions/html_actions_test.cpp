// The HTML-window action kinds on a presented book: each kind's command
// reaches the object's browser, the address of kind 63 (empty: a blank
// page), and nothing happens to an object of another kind.
#include <gtest/gtest.h>

#include <filesystem>

#include "actions/action_interpreter.h"
#include "book/web_library.h"
#include "platform/paths.h"
#include "objects/ie_object.h"
#include "objects/register_objects.h"
#include "tests/actions/actions_fixture.h"
#include "tests/players/web_test_util.h"
#include "tests/support/book_builder.h"

namespace {

namespace fs = std::filesystem;
using webtest::WaitFor;

class HtmlActions : public actionstest::ActionsBook {
 protected:
  static constexpr std::int32_t kHtml = 1;
  static constexpr std::int32_t kOther = 2;

  HtmlActions() {
    RegisterStandardObjects();
    platform::SetProgramFileForTests(fs::path(ZAV_TEST_BIN_DIR) / "zavrun32");
    LoadWebLibrary();
    webtest::WriteHtml(dir_.Path() / "eins.html", "#0000ff");
    webtest::WriteHtml(dir_.Path() / "zwei.html", "#00ff00");
  }

  presenttest::TBookPlan Plan() const override {
    presenttest::TBookPlan plan;
    plan.pages = 1;
    const std::string first = dir_.Win("eins.html");
    plan.fillPage = [first](int, TBookWriter& w) {
      auto data = std::make_unique<TIEData>();
      data->Address = first;
      w.AddObject(testsupport::ObjectHeader(TIEData::kType, kHtml, TRect(0, 0, 300, 200)), std::move(data));
      w.AddObject(testsupport::ObjectHeader(actionstest::kClickableType, kOther, TRect(400, 0, 500, 100)), nullptr);
    };
    return plan;
  }

  void Run(std::int16_t kind, std::int32_t target, const std::string& file = {}) {
    TActionStruct a = actionstest::Action(kind);
    a.TargetId = target;
    a.File1 = file;
    interpreter_.Run(*book_, a, -1);
  }
  QWebEngineView* View() {
    auto* html = dynamic_cast<TIEObject*>(book_->ObjectManager()->FindObject(kHtml));
    return html ? webtest::ViewOf(WebLibrary().GetHandle(html->ElementId)) : nullptr;
  }
  bool Shows(const char* name) {
    return WaitFor([&] { return View()->url().toString().endsWith(name) && !View()->page()->isLoading(); });
  }

  TActionInterpreter interpreter_{[](const std::string&) {}};
};

TEST_F(HtmlActions, EachKindDrivesTheBrowserOfAnHtmlWindowOnly) {
  ASSERT_NE(View(), nullptr);
  ASSERT_TRUE(Shows("eins.html"));

  // The text sizes.
  struct Size {
    std::int16_t kind;
    double factor;
  };
  for (const Size& s : {Size{64, 1.5}, Size{65, 1.25}, Size{66, 1.0}, Size{67, 0.8}, Size{68, 0.6}}) {
    Run(s.kind, kHtml);
    EXPECT_DOUBLE_EQ(View()->zoomFactor(), s.factor) << s.kind;
  }
  // Aimed at another object, or at none, nothing changes (printing among
  // them: aimed at the window it would open the print dialog).
  for (std::int16_t kind = 59; kind <= 70; ++kind) {
    Run(kind, kOther, "zwei.html");
    Run(kind, 99, "zwei.html");
  }
  EXPECT_DOUBLE_EQ(View()->zoomFactor(), 0.6);
  EXPECT_TRUE(View()->url().toString().endsWith("eins.html"));

  // The address, back, forward, refresh and stop.
  Run(63, kHtml, dir_.Win("zwei.html"));
  ASSERT_TRUE(Shows("zwei.html"));
  EXPECT_TRUE(WaitFor([&] { return webtest::Shows(View(), QPoint(150, 100), qRgb(0, 255, 0)); }));
  Run(70, kHtml);
  EXPECT_TRUE(Shows("eins.html"));
  Run(59, kHtml);
  EXPECT_TRUE(Shows("zwei.html"));
  Run(61, kHtml);
  Run(60, kHtml);
  EXPECT_TRUE(Shows("zwei.html"));
  // An empty address shows a blank page; the home page is one too.
  Run(63, kHtml, "");
  EXPECT_TRUE(Shows("about:blank"));
  Run(70, kHtml);
  ASSERT_TRUE(Shows("zwei.html"));
  Run(62, kHtml);
  EXPECT_TRUE(Shows("about:blank"));
}

}  // namespace
