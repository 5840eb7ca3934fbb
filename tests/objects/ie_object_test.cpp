// The HTML-window object: its record byte for byte, the browser element's
// rectangle, the object without the web plug-in, and on a presented book:
// its page on pixels, the scroll bars pushed out of sight, and clicks in
// the browser that become the object's events before the browser sees
// them.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>

#include "base/mem_stream.h"
#include "book/web_library.h"
#include "objects/ie_object.h"
#include "objects/register_objects.h"
#include "platform/paths.h"
#include "platform/window/dialog_answers.h"
#include "tests/actions/actions_fixture.h"
#include "tests/players/web_test_util.h"
#include "tests/support/book_builder.h"
#include "tests/support/record_io.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;
using webtest::ViewOf;
using webtest::WaitFor;

TEST(IEData, TheRecordIsFramedWithItsAddressAndSixteenCarriedBytes) {
  TIEData data;
  EXPECT_EQ(data.Flags, 0x1000u);
  EXPECT_TRUE(data.Address.empty());
  data.Address = "C:\\WEB\\Start.htm";
  data.Flags = 0x1003;
  for (std::size_t i = 0; i < data.Reserved.size(); ++i) data.Reserved[i] = static_cast<std::uint8_t>(i + 1);
  TMemStream out;
  out.Open();
  TFieldWriter writer(out);
  ASSERT_TRUE(data.Write(writer));
  std::string reserved;
  for (int i = 1; i <= 16; ++i) reserved += static_cast<char>(i);
  const std::string body = Str("C:\\WEB\\Start.htm") + reserved;
  const std::string expected = Le32(16 + static_cast<std::uint32_t>(body.size())) + Le32(0x1003) + Le32(0xFFFFFFFF) +
                               Le32(0xFFFFFFFF) + body;
  EXPECT_EQ(Contents(out), expected);

  // Read back, with bytes of a later version after it skipped.
  Bytes in(Le32(16 + static_cast<std::uint32_t>(body.size()) + 3) + Le32(0x1003) + Le32(7) + Le32(8) + body +
           "abc" + Le16(0xBEEF));
  TIEData back;
  ASSERT_TRUE(back.Read(in.Reader()));
  EXPECT_EQ(back.Address, "C:\\WEB\\Start.htm");
  EXPECT_EQ(back.Reserved, data.Reserved);
  EXPECT_EQ(back.Value1, 7);
  std::uint16_t next = 0;
  ASSERT_TRUE(in.Reader().UInt16(next));
  EXPECT_EQ(next, 0xBEEF);

  // Assigning another kind's record gives the defaults.
  TData other;
  back.Assign(&other);
  EXPECT_TRUE(back.Address.empty());
  EXPECT_EQ(back.Reserved[0], 0);
  back.Assign(&data);
  EXPECT_EQ(back.Address, data.Address);
  EXPECT_EQ(back.Flags, 0x1003u);
}

TEST(IEObject, TheScrollBarFlagsWidenTheBrowserBeyondTheContainer) {
  const int v = GetSystemMetrics(SM_CXVSCROLL), h = GetSystemMetrics(SM_CYHSCROLL);
  ASSERT_GT(v, 0);
  const TRect client(0, 0, 200, 100);
  struct Case {
    std::uint32_t flags;
    TRect want;
  };
  for (const Case& c : {Case{0x1000, TRect(0, 0, 200, 100)}, Case{0x1002, TRect(0, 0, 200 + v, 100)},
                        Case{0x1001, TRect(0, 0, 200, 100 + h)}, Case{0x1003, TRect(0, 0, 200 + v, 100 + h)}})
    EXPECT_EQ(TIEObject::BrowserRect(client, c.flags), c.want) << c.flags;
}

TEST(IEObject, WithoutTheWebLibraryTheObjectIsAnEmptyContainer) {
  ASSERT_FALSE(WebLibrary().IsLoaded());
  TWindow page(nullptr, "Seite");
  page.Attr.Style = WS_POPUP;
  page.Attr.W = 300;
  page.Attr.H = 200;
  ASSERT_TRUE(page.Create());
  TObjectElement* made = CreateIEObject(&page, ObjectHeader(TIEData::kType, 4, TRect(10, 10, 110, 60)), nullptr);
  ASSERT_NE(made, nullptr);
  auto* html = dynamic_cast<TIEObject*>(made);
  ASSERT_NE(html, nullptr);
  EXPECT_EQ(html->ElementId, -1);
  EXPECT_TRUE(IsWindow(html->GetHandle()));
  EXPECT_EQ(GetParent(html->GetHandle()), page.GetHandle());
  EXPECT_EQ(GetDlgCtrlID(html->GetHandle()), 4);
  EXPECT_FALSE(html->Navigate("about:blank"));
  EXPECT_FALSE(html->GoBack());
  EXPECT_FALSE(html->ViewFontsLargest());
  EXPECT_FALSE(html->Print());
  EXPECT_NE(dynamic_cast<TIEData*>(html->Data), nullptr);
  // Its page is chosen in the media file dialog with the web-page filter;
  // not bound to a field, the object keeps its address.
  {
    platform::DialogAnswers answers;
    answers.AnswerFile("C:\\seite.html");
    ASSERT_TRUE(html->CanChooseContentFile());
    html->ChooseContentFile();
    ASSERT_EQ(answers.FileRequests.size(), 1u);
    EXPECT_EQ(answers.FileRequests[0].filters.at(0),
              (std::pair<std::string, std::string>{"Webseiten", "*.htm;*.html;*.pdf"}));
    EXPECT_EQ(dynamic_cast<TIEData*>(html->Data)->Address, "");
  }
  delete made;
}

// Two HTML windows on the first page, each on a page whose top left is a
// yellow link to a green page: the left one has an action on the click,
// the right one none and both scroll-bar flags.
class PresentedHtml : public actionstest::ActionsBook {
 protected:
  static constexpr std::int32_t kWithAction = 1;
  static constexpr std::int32_t kPlain = 2;
  inline static const TRect kLeft{0, 0, 300, 200};
  inline static const TRect kRight{320, 0, 620, 200};

  PresentedHtml() {
    RegisterStandardObjects();
    platform::SetProgramFileForTests(fs::path(ZAV_TEST_BIN_DIR) / "zavrun32");
    LoadWebLibrary();
    webtest::WriteHtml(dir_.Path() / "start.html", "#0000ff", "gruen.html");
    webtest::WriteHtml(dir_.Path() / "gruen.html", "#00ff00");
  }

  presenttest::TBookPlan Plan() const override {
    presenttest::TBookPlan plan;
    plan.pages = 2;
    const std::string start = dir_.Win("start.html");
    plan.fillPage = [start](int index, TBookWriter& w) {
      if (index != 0) return;
      TObjectInfo left = ObjectHeader(TIEData::kType, kWithAction, kLeft);
      left.Property.Actions.Add(std::make_unique<TActionStruct>(actionstest::Action(10, 60000)));
      auto leftData = std::make_unique<TIEData>();
      leftData->Address = start;
      w.AddObject(left, std::move(leftData));
      auto rightData = std::make_unique<TIEData>();
      rightData->Address = start;
      rightData->Flags |= TIEData::kHideHScrollBar | TIEData::kHideVScrollBar;
      w.AddObject(ObjectHeader(TIEData::kType, kPlain, kRight), std::move(rightData));
    };
    return plan;
  }

  TIEObject* Html(std::int32_t id) { return dynamic_cast<TIEObject*>(book_->ObjectManager()->FindObject(id)); }
  QWebEngineView* View(std::int32_t id) {
    TIEObject* html = Html(id);
    return html ? ViewOf(WebLibrary().GetHandle(html->ElementId)) : nullptr;
  }

  // What the presentation's pump does with each message: clicks inside an
  // embedded window go to the object first.
  void Pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) continue;
      if (!book_->ObjectManager()->RouteEmbeddedMouse(m)) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  // Posted actions join the timers' active list; the clock stands.
  bool WaitPumping(const std::function<bool()>& done, int maxMs = 15000) {
    return WaitFor([&] {
      Pump();
      Pass();
      return done();
    }, maxMs);
  }
  void ClickLink(QWebEngineView* view) {
    ASSERT_NE(view->focusProxy(), nullptr);
    QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, QPoint(100, 75));
  }
};

TEST_F(PresentedHtml, ThePageShowsItsFilesAndClicksWithActionsStayWithTheObject) {
  ASSERT_TRUE(WebLibrary().IsLoaded());
  QWebEngineView* left = View(kWithAction);
  QWebEngineView* right = View(kPlain);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  const QRgb yellow = qRgb(255, 255, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0);
  // On the page window's own picture, inside each object's rectangle.
  ASSERT_TRUE(WaitPumping([&] {
    return webtest::Shows(page_->Widget(), QPoint(100, 75), yellow) &&
           webtest::Shows(page_->Widget(), QPoint(420, 75), yellow) &&
           webtest::Shows(page_->Widget(), QPoint(250, 180), blue);
  }));

  // The right one's browser is larger than its container by the bars.
  TRect container, element;
  GetWindowRect(Html(kPlain)->GetHandle(), &container);
  GetWindowRect(WebLibrary().GetHandle(Html(kPlain)->ElementId), &element);
  EXPECT_EQ(element.Width(), container.Width() + GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(element.Height(), container.Height() + GetSystemMetrics(SM_CYHSCROLL));
  GetWindowRect(Html(kWithAction)->GetHandle(), &container);
  GetWindowRect(WebLibrary().GetHandle(Html(kWithAction)->ElementId), &element);
  EXPECT_EQ(element, container);

  // Without actions the browser follows the link.
  ClickLink(right);
  EXPECT_TRUE(WaitPumping([&] { return webtest::Shows(right, QPoint(100, 75), green); }));
  EXPECT_TRUE(right->url().toString().endsWith("gruen.html"));

  // With one, the click becomes the object's event and its action is
  // posted; the browser never sees the click.
  EXPECT_TRUE(ActionMessages().empty());
  ClickLink(left);
  EXPECT_TRUE(WaitPumping([&] { return !ActionMessages().empty(); }, 3000));
  WaitPumping([] { return false; }, 600);
  EXPECT_TRUE(left->url().toString().endsWith("start.html"));
  EXPECT_TRUE(webtest::Shows(left, QPoint(100, 75), yellow));

  // Ending the object deletes its element while the container is there.
  const int element2 = Html(kPlain)->ElementId;
  ASSERT_NE(WebLibrary().GetHandle(element2), nullptr);
  book_->ObjectManager()->Objects.clear();
  EXPECT_EQ(WebLibrary().GetHandle(element2), nullptr);
  EXPECT_FALSE(WebLibrary().DeleteEle(element2));
}

}  // namespace
