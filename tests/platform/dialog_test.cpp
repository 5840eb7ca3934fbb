// Dialogs from templates, their controls and the answers tests give them.
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/dialog_answers.h"
#include "platform/window/window_text.h"

namespace {

// The layout of the password entry dialog.
constexpr TDialogItem kPasswordItems[] = {
    {4091, "STATIC", "", 10, 8, 160, 10, SS_LEFT},
    {4090, "EDIT", "", 10, 20, 160, 12, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {1, "BUTTON", "OK", 47, 42, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {2, "BUTTON", "Cancel", 93, 42, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
constexpr TDialogTemplate kPasswordTemplate{
    "IDD_INPUTDIA2", "", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 24, 180, 64, "MS Sans Serif", 8,
    kPasswordItems};

class PasswordDialog : public TDialog {
 public:
  PasswordDialog(const char* prompt, char* buffer, int size)
      : TDialog(nullptr, kPasswordTemplate), prompt_(prompt), buffer_(buffer), size_(size) {
    SetCaption("ZAV");
  }
  void SetupWindow() override {
    TDialog::SetupWindow();
    SendDlgItemMessage(4090, EM_LIMITTEXT, size_ - 1);
  }
  void TransferData(TTransferDirection d) override {
    if (d == tdSetData) {
      SetDlgItemText(4091, prompt_);
      SetDlgItemText(4090, buffer_);
    } else if (d == tdGetData) {
      ::GetWindowText(GetDlgItem(4090), buffer_, size_);
    }
  }
  void SetDlgItemText(int id, const char* text) { ::SetWindowText(GetDlgItem(id), text); }
  TRect seenGeometry[4];
  bool seenPassword = false;
  bool seenDefault = false;

 private:
  const char* prompt_;
  char* buffer_;
  int size_;
};


TEST(DialogTemplates, PasswordDialogIsAnsweredAndItsControlsSitWhereTheUnitsPutThem) {
  platform::DialogAnswers answers;
  char buffer[1024] = "";
  PasswordDialog dialog("Bitte geben Sie das Pa\xDF" "wort ein:", buffer, sizeof buffer);
  answers.Answer("IDD_INPUTDIA2")
      .Do([](TDialog& d) {
        auto& p = static_cast<PasswordDialog&>(d);
        const int ids[] = {4091, 4090, 1, 2};
        for (int i = 0; i < 4; ++i) {
          const QRect g = platform::WindowFromHandle(d.GetDlgItem(ids[i]))->Widget()->geometry();
          p.seenGeometry[i] = TRect(g.x(), g.y(), g.x() + g.width(), g.y() + g.height());
        }
        auto* edit = qobject_cast<QLineEdit*>(platform::WindowFromHandle(d.GetDlgItem(4090))->Widget());
        p.seenPassword = edit && edit->echoMode() == QLineEdit::Password && edit->maxLength() == 1023;
        auto* ok = qobject_cast<QPushButton*>(platform::WindowFromHandle(d.GetDlgItem(1))->Widget());
        p.seenDefault = ok && ok->isDefault() && d.GetDefaultId() == 1;
      })
      .SetText(4090, "geheim")
      .Press(IDOK);
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_STREQ(buffer, "geheim");

  // Windows' base units of the dialog font: the average width of the
  // alphabet, rounded, and the font's height.
  const TSize units = platform::DialogBaseUnits("MS Sans Serif", 8);
  EXPECT_EQ(dialog.BaseUnits(), units);
  EXPECT_GT(units.cx, 3);
  EXPECT_GT(units.cy, 8);
  auto px = [&](int x, int y, int w, int h) {
    const int l = platform::MulDiv(x, units.cx, 4);
    const int t = platform::MulDiv(y, units.cy, 8);
    return TRect(l, t, l + platform::MulDiv(w, units.cx, 4), t + platform::MulDiv(h, units.cy, 8));
  };
  EXPECT_EQ(dialog.seenGeometry[0], px(10, 8, 160, 10));
  EXPECT_EQ(dialog.seenGeometry[1], px(10, 20, 160, 12));
  EXPECT_EQ(dialog.seenGeometry[2], px(47, 42, 40, 14));
  EXPECT_EQ(dialog.seenGeometry[3], px(93, 42, 40, 14));
  EXPECT_TRUE(dialog.seenPassword);
  EXPECT_TRUE(dialog.seenDefault);
  ASSERT_EQ(answers.Shown().size(), 1u);
  EXPECT_EQ(answers.Shown()[0].name, "IDD_INPUTDIA2");
  EXPECT_EQ(answers.Shown()[0].texts.at(4091), "Bitte geben Sie das Pa\xDF" "wort ein:");
  EXPECT_TRUE(answers.Shown()[0].closedByAnswer);
  EXPECT_FALSE(dialog.GetHandle());
}

TEST(DialogTemplates, MappingFollowsTheBaseUnits) {
  EXPECT_EQ(platform::MulDiv(7, 6, 4), 11);   // 10.5 rounds away from zero
  EXPECT_EQ(platform::MulDiv(-7, 6, 4), -11);
  EXPECT_EQ(platform::MulDiv(5, 13, 8), 8);
  PasswordDialog d("", nullptr, 1);
  const TSize b = d.BaseUnits();
  EXPECT_EQ(d.MapDialogRect(TRect(0, 0, 180, 64)).Size(),
            TSize(platform::MulDiv(180, b.cx, 4), platform::MulDiv(64, b.cy, 8)));
}

TEST(DialogTemplates, EnterPressesTheDefaultButtonAndEscapeCancels) {
  struct Case {
    UINT key;
    int want;
    const char* buffer;
  };
  for (const Case& c : {Case{VK_RETURN, IDOK, "abc"}, Case{VK_ESCAPE, IDCANCEL, ""}}) {
    platform::DialogAnswers answers;
    char buffer[16] = "";
    PasswordDialog dialog("", buffer, sizeof buffer);
    answers.Answer().SetText(4090, "abc").Do([&](TDialog& d) {
      // The key goes to the edit, which has the focus, through the queue.
      PostMessage(d.GetDlgItem(4090), WM_KEYDOWN, c.key, 1);
    });
    EXPECT_EQ(dialog.Execute(), c.want) << c.key;
    EXPECT_STREQ(buffer, c.buffer);
  }
}

TEST(DialogTemplates, ADialogNobodyAnswersIsCancelled) {
  platform::DialogAnswers answers;
  char buffer[16] = "alt";
  PasswordDialog dialog("", buffer, sizeof buffer);
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_STREQ(buffer, "alt");
  ASSERT_EQ(answers.Shown().size(), 1u);
  EXPECT_FALSE(answers.Shown()[0].answered);
}

class RefusingDialog : public PasswordDialog {
 public:
  using PasswordDialog::PasswordDialog;
  bool CanClose() override { return ++asked > 1; }
  int asked = 0;
};

TEST(DialogTemplates, CanCloseKeepsTheDialogOpen) {
  platform::DialogAnswers answers;
  char buffer[16] = "";
  RefusingDialog dialog("", buffer, sizeof buffer);
  answers.Answer().SetText(4090, "x").Press(IDOK).Do([](TDialog& d) {
    EXPECT_TRUE(d.IsWindowVisible());
  }).Press(IDOK);
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(dialog.asked, 2);
  EXPECT_STREQ(buffer, "x");
}

TEST(DialogTemplates, ModelessDialogLivesUntilClosed) {
  char buffer[16] = "vorher";
  PasswordDialog dialog("Text", buffer, sizeof buffer);
  ASSERT_TRUE(dialog.Create());
  dialog.ShowWindow(SW_SHOW);
  EXPECT_EQ(platform::WindowFromHandle(dialog.GetDlgItem(4090))->GetWindowText(), "vorher");
  SetWindowText(dialog.GetDlgItem(4090), "nachher");
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(dialog.GetDlgItem(IDOK)));
  EXPECT_FALSE(dialog.GetHandle());
  EXPECT_STREQ(buffer, "nachher");
}

// ---- controls ----
constexpr TDialogItem kControlItems[] = {
    {100, "LISTBOX", "", 5, 5, 80, 60, LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
    {101, "COMBOBOX", "", 90, 5, 80, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {102, "BUTTON", "&Fett", 5, 70, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {103, "BUTTON", "Eins", 5, 82, 60, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {104, "BUTTON", "Zwei", 5, 94, 60, 10, BS_AUTORADIOBUTTON},
    {105, "BUTTON", "Drei", 5, 106, 60, 10, BS_AUTORADIOBUTTON | WS_GROUP},
    {106, "EDIT", "", 90, 70, 80, 30, ES_MULTILINE | ES_WANTRETURN | WS_BORDER},
    {107, "SCROLLBAR", "", 90, 104, 80, 8, SBS_HORZ},
    {108, "BUTTON", "Gruppe", 0, 0, 180, 120, BS_GROUPBOX},
    {1, "BUTTON", "OK", 120, 110, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};
constexpr TDialogTemplate kControlTemplate{
    "IDD_CONTROLS", "Steuerungen", DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0, 0, 180, 130, "MS Sans Serif", 8,
    kControlItems};

class ControlDialog : public TDialog {
 public:
  ControlDialog() : TDialog(nullptr, kControlTemplate) {
    list = new TListBox(this, 100);
    combo = new TComboBox(this, 101);
  }
  void ListChanged() { log.push_back("list " + std::to_string(list->GetSelIndex())); }
  void ComboChanged() { log.push_back("combo " + std::to_string(combo->GetSelIndex())); }
  void Bold() { log.push_back("bold"); }
  LRESULT Scroll(WPARAM w, LPARAM) {
    log.push_back("scroll " + std::to_string(LOWORD(w)));
    return 0;
  }
  TListBox* list;
  TComboBox* combo;
  std::vector<std::string> log;
  DECLARE_RESPONSE_TABLE(ControlDialog);
};
DEFINE_RESPONSE_TABLE(ControlDialog, TDialog,
  EV_CHILD_NOTIFY(100, LBN_SELCHANGE, ListChanged),
  EV_CHILD_NOTIFY(101, CBN_SELCHANGE, ComboChanged),
  EV_COMMAND(102, Bold),
  EV_MESSAGE(WM_HSCROLL, Scroll))

TEST(Controls, ListBoxSortsKeepsItemDataAndNotifiesOnlyUserChanges) {
  ControlDialog d;
  ASSERT_TRUE(d.Create());
  TListBox& l = *d.list;
  for (const char* s : {"birne", "Apfel", "\xC4pfel", "apfel"}) l.SetItemData(l.AddString(s), s[0]);
  EXPECT_EQ(l.GetCount(), 4);
  EXPECT_EQ(l.GetString(0), "Apfel");
  EXPECT_EQ(l.GetString(1), "apfel");  // after the equal one
  EXPECT_EQ(l.GetString(2), "birne");
  EXPECT_EQ(l.GetItemData(2), 'b');
  EXPECT_EQ(l.FindString("APF"), 0);
  EXPECT_EQ(l.FindString("apf", 0), 1);
  EXPECT_EQ(l.FindString("apf", 1), 0);  // wraps to the top
  EXPECT_EQ(l.FindExactString("BIRNE"), 2);
  EXPECT_EQ(l.FindString("kiwi"), LB_ERR);
  EXPECT_EQ(l.GetSelIndex(), LB_ERR);
  EXPECT_EQ(l.SetSelIndex(2), 2);
  EXPECT_EQ(l.GetSelIndex(), 2);
  EXPECT_TRUE(d.log.empty());  // the code's own change tells nobody
  EXPECT_EQ(l.DeleteString(9), LB_ERR);
  EXPECT_EQ(l.GetItemData(9), LB_ERR);
  platform::DialogAnswer user("");
  user.Select(100, 0);
  user.Run(d);
  EXPECT_EQ(d.log, (std::vector<std::string>{"list 0"}));
}

TEST(Controls, ComboBoxFindsPrefixesWithoutCaseAndKeepsItemData) {
  ControlDialog d;
  ASSERT_TRUE(d.Create());
  TComboBox& c = *d.combo;
  int data = 10;
  for (const char* s : {"Rot", "Gr\xFCn", "Blau", "gelb"}) c.SetItemData(c.AddString(s), data++);
  EXPECT_EQ(c.GetSelIndex(), CB_ERR);
  EXPECT_EQ(c.SetSelString("G"), 1);
  EXPECT_EQ(c.GetSelIndex(), 1);
  EXPECT_EQ(c.SetSelString("g", 1), 3);
  EXPECT_EQ(c.GetWindowText(), "gelb");
  EXPECT_EQ(c.FindString("BL"), 2);
  EXPECT_EQ(c.FindExactString("gr\xDCn"), 1);
  EXPECT_EQ(c.GetItemData(2), 12);
  EXPECT_EQ(c.SendMessage(CB_GETLBTEXTLEN, 1), 4);
  EXPECT_TRUE(d.log.empty());
  // A key typed into the closed list selects by prefix, as the user would.
  d.ShowWindow(SW_SHOW);
  c.SetFocus();
  PostMessage(c, WM_CHAR, 'b', 1);
  platform::ProcessPendingMessages();
  EXPECT_EQ(c.GetSelIndex(), 2);
  EXPECT_EQ(d.log, (std::vector<std::string>{"combo 2"}));
}

TEST(Controls, CheckBoxesAndRadioGroupsBehaveAsOnTheSystem) {
  ControlDialog d;
  ASSERT_TRUE(d.Create());
  auto* bold = dynamic_cast<TCheckBox*>(platform::WindowFromHandle(d.GetDlgItem(102)));
  ASSERT_NE(bold, nullptr);
  SendMessage(bold->GetHandle(), BM_CLICK);
  EXPECT_EQ(bold->GetCheck(), BF_CHECKED);
  EXPECT_EQ(d.log, (std::vector<std::string>{"bold"}));
  auto radio = [&](int id) { return dynamic_cast<TRadioButton*>(platform::WindowFromHandle(d.GetDlgItem(id))); };
  radio(105)->Check();
  SendMessage(radio(103)->GetHandle(), BM_CLICK);
  SendMessage(radio(104)->GetHandle(), BM_CLICK);
  SendMessage(radio(104)->GetHandle(), BM_CLICK);  // a checked auto radio stays checked
  EXPECT_EQ(radio(103)->GetCheck(), BF_UNCHECKED);
  EXPECT_EQ(radio(104)->GetCheck(), BF_CHECKED);
  EXPECT_EQ(radio(105)->GetCheck(), BF_CHECKED);  // another group
}

TEST(Controls, EditsLimitAndKeepWindowsLineEnds) {
  ControlDialog d;
  ASSERT_TRUE(d.Create());
  auto* edit = dynamic_cast<TEdit*>(platform::WindowFromHandle(d.GetDlgItem(106)));
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->IsMultiline());
  edit->SetText("eins\r\nzwei");
  EXPECT_EQ(edit->GetWindowText(), "eins\r\nzwei");
  EXPECT_EQ(edit->GetNumLines(), 2);
  EXPECT_FALSE(edit->IsModified());
  edit->LimitText(5);
  edit->SetText("");
  edit->Insert("abcdefgh");
  EXPECT_EQ(edit->GetWindowText(), "abcde");
  edit->SetReadOnly(true);
  EXPECT_NE(edit->GetStyle() & ES_READONLY, 0u);
  // A multi-line edit that wants Return keeps it from the dialog.
  EXPECT_NE(SendMessage(*edit, WM_GETDLGCODE) & DLGC_WANTALLKEYS, 0);
}

TEST(Controls, ScrollBarMovesItselfAndTellsTheParent) {
  ControlDialog d;
  ASSERT_TRUE(d.Create());
  auto* bar = dynamic_cast<TScrollBar*>(platform::WindowFromHandle(d.GetDlgItem(107)));
  ASSERT_NE(bar, nullptr);
  bar->SetRange(0, 50);
  bar->SetPosition(10);
  bar->PageMagnitude = 20;
  d.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), reinterpret_cast<LPARAM>(bar->GetHandle()));
  EXPECT_EQ(bar->GetPosition(), 30);
  d.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), reinterpret_cast<LPARAM>(bar->GetHandle()));
  EXPECT_EQ(bar->GetPosition(), 50);
  EXPECT_EQ(d.log, (std::vector<std::string>{"scroll 3", "scroll 3"}));
  EXPECT_EQ(SetScrollPos(*bar, SB_CTL, 5, TRUE), 50);
  EXPECT_EQ(GetScrollPos(*bar, SB_CTL), 5);
}

}  // namespace
