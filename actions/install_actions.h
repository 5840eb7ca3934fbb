#pragma once
// The installation kinds (42 register a description under a key, 43 the
// program group, 44 the target folder, 45 install) and the basket kinds (89
// put a table view's selected rows into the basket and order, 90 edit the
// basket and order). They only hand their parameters on: the installer and
// the order wizard are services that their subsystems install here.

#include <cstdint>
#include <string>

#include "actions/action_interpreter.h"

class TObjectElement;
class TWindow;

TActionEnd RunRegisterInstallation(TActionCall& call);
TActionEnd RunChooseProgramGroup(TActionCall& call);
TActionEnd RunChooseTargetDirectory(TActionCall& call);
TActionEnd RunInstallation(TActionCall& call);
TActionEnd RunAddToBasket(TActionCall& call);
TActionEnd RunEditBasket(TActionCall& call);

// What the installation kinds use of the installer. The key ties the four
// kinds together.
class TInstallerActions {
 public:
  virtual ~TInstallerActions() = default;
  // Nothing when the description file does not exist; replaces an entry
  // under the same key.
  virtual void RegisterInstallDescription(const std::string& path, const std::string& key) = 0;
  virtual void ChooseProgramGroup(const std::string& key) = 0;
  virtual void ChooseTargetDirectory(const std::string& key) = 0;
  virtual void RunInstallation(const std::string& key) = 0;
};

// What the basket kinds use of the shop and of the database table view.
class TBasketActions {
 public:
  virtual ~TBasketActions() = default;
  // Whether the object is a database table view.
  virtual bool IsTableView(TObjectElement& object) = 0;
  // Puts the view's selected rows into the basket; the number added.
  virtual int AddSelectionToBasket(TObjectElement& view) = 0;
  virtual void RunOrderWizard(TWindow* parent, int startPage, bool withArticlePage, std::int32_t viewId) = 0;
};

// Each returns the services in use before; none makes the kinds do nothing.
TInstallerActions* SetInstallerActions(TInstallerActions* services);
TBasketActions* SetBasketActions(TBasketActions* services);
