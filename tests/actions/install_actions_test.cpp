// The installation and basket kinds hand their parameters to the installer
// and the shop, and the basket kind asks for a selection first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/install_actions.h"
#include "platform/text_codec.h"
#include "tests/actions/actions_fixture.h"
#include "tests/support/book_builder.h"

namespace {

// Both objects get the same type on the page; the id alone makes the fake basket take this one for
// a table view.
constexpr std::int32_t kView = 4;
constexpr std::int32_t kOther = 5;

// Writes down each call with its parameters as text, so one comparison checks the calls, their
// order and their values.
struct TFakeInstaller : TInstallerActions {
  void RegisterInstallDescription(const std::string& path, const std::string& key) override {
    Calls.push_back("register " + path + " " + key);
  }
  void ChooseProgramGroup(const std::string& key) override { Calls.push_back("group " + key); }
  void ChooseTargetDirectory(const std::string& key) override { Calls.push_back("folder " + key); }
  void RunInstallation(const std::string& key) override { Calls.push_back("install " + key); }
  std::vector<std::string> Calls;
};

struct TFakeBasket : TBasketActions {
  bool IsTableView(TObjectElement& object) override { return object.Info.Id == kView; }
  // Selected stands for the number of entries added; at 0 the basket kind has to ask for a
  // selection and not open the wizard.
  int AddSelectionToBasket(TObjectElement&) override {
    Calls.push_back("add");
    return Selected;
  }
  void RunOrderWizard(TWindow* parent, int startPage, bool withArticles, std::int32_t viewId) override {
    // The flag is written as 1 or 0, and " page" is added when a parent window was handed over:
    // "wizard 0 1 4 page" is start page 0, with articles, view 4.
    Calls.push_back("wizard " + std::to_string(startPage) + " " + std::to_string(withArticles) + " " +
                    std::to_string(viewId) + (parent ? " page" : ""));
  }
  int Selected = 0;
  std::vector<std::string> Calls;
};

class InstallActionsTest : public actionstest::ActionsBook {
 protected:
  presenttest::TBookPlan Plan() const override {
    presenttest::TBookPlan plan;
    plan.pages = 1;
    plan.fillPage = [](int, TBookWriter& w) {
      w.AddObject(testsupport::ObjectHeader(actionstest::kClickableType, kView, TRect(0, 0, 50, 50)), nullptr);
      w.AddObject(testsupport::ObjectHeader(actionstest::kClickableType, kOther, TRect(60, 0, 90, 50)), nullptr);
    };
    return plan;
  }
  // The base class presents the book first; then the fakes take the place of the global services,
  // and the previous ones are kept for TearDown.
  void SetUp() override {
    ActionsBook::SetUp();
    previousInstaller_ = SetInstallerActions(&installer_);
    previousBasket_ = SetBasketActions(&basket_);
  }
  void TearDown() override {
    // The fakes are members of the fixture, so the globals must let go of them before it is
    // destroyed.
    SetInstallerActions(previousInstaller_);
    SetBasketActions(previousBasket_);
    ActionsBook::TearDown();
  }
  void RunKind(std::int16_t kind, std::int32_t target = 0, std::string file1 = {}, std::string file2 = {}) {
    TActionStruct a = actionstest::Action(kind);
    a.TargetId = target;
    a.File1 = std::move(file1);
    a.File2 = std::move(file2);
    a.Book = book_;
    TActionInterpreter([](const std::string&) {}).Run(*book_, a, -1);
  }

  TFakeInstaller installer_;
  TFakeBasket basket_;
  TInstallerActions* previousInstaller_ = nullptr;
  TBasketActions* previousBasket_ = nullptr;
};

TEST_F(InstallActionsTest, TheInstallationKindsHandOnTheResolvedDescriptionAndTheKey) {
  // The placeholder is resolved to the book's folder before the installer sees the path; the key
  // in File2 is passed on unchanged.
  RunKind(42, 0, "<CURRENTPROJECTDIR>setup.ini", "Programm A");
  RunKind(43, 0, {}, "Programm A");
  RunKind(44, 0, {}, "Programm A");
  RunKind(45, 0, {}, "Programm A");
  EXPECT_EQ(installer_.Calls, (std::vector<std::string>{"register " + dir_.Win("setup.ini") + " Programm A",
                                                        "group Programm A", "folder Programm A",
                                                        "install Programm A"}));
  // With no installer set the kind does nothing, so the count stays at 4.
  SetInstallerActions(nullptr);
  RunKind(45, 0, {}, "Programm A");
  EXPECT_EQ(installer_.Calls.size(), 4u);
}

TEST_F(InstallActionsTest, TheBasketKindsNeedATableViewAndASelection) {
  // Selected is still 0: the selection is tried, then the message appears and no wizard opens.
  RunKind(89, kView);
  EXPECT_EQ(basket_.Calls, std::vector<std::string>{"add"});
  ASSERT_EQ(answers_.Boxes.TextsUtf8().size(), 1u);
  EXPECT_EQ(answers_.Boxes.TextsUtf8()[0], "Bitte wählen Sie zuerst einen oder mehrere Einträge aus!");

  basket_.Calls.clear();
  basket_.Selected = 2;
  RunKind(89, kView);
  RunKind(90, kView);
  // Another object or none does nothing.
  RunKind(89, kOther);
  RunKind(90, 99);
  // Kind 89 adds the selection and opens the wizard, kind 90 opens it directly. The other object
  // and the unknown id 99 add no entry.
  EXPECT_EQ(basket_.Calls, (std::vector<std::string>{"add", "wizard 0 1 4 page", "wizard 0 1 4 page"}));
  // The boxes were not cleared, so the count of one means no second message.
  EXPECT_EQ(answers_.Boxes.TextsUtf8().size(), 1u);
}

}  // namespace
