#pragma once
// What the start-up and the path resolver ask of the installation
// subsystem: the file container a presentation can run from, and the check
// of the target system's conditions. The installation subsystem installs
// its services; without them a container only remembers its file's path
// and holds nothing, and no condition is checked.

#include <memory>
#include <string>

#include "base/picture_access.h"

class TBookStructOptions;

// The container as the base library reads from it, and how the start-up
// opens it.
class TFileContainerAccess : public TFileContainerBase {
 public:
  virtual ~TFileContainerAccess() = default;
  // Opens the container file and reads its directory (with `extract` 0 it
  // only keeps the file open and remembers its path); false when it cannot.
  virtual bool Open(bool extract, const std::string& containerPath, int number) = 0;
  // The container file's path as it was opened.
  virtual const std::string& ContainerPath() const = 0;
};

class TInstallServices {
 public:
  virtual ~TInstallServices() = default;
  virtual std::unique_ptr<TFileContainerAccess> NewFileContainer(bool extract) = 0;
  // Checks "system.cnd" of the program folder against the options; shows
  // its own messages.
  virtual void CheckSystemConditions(TBookStructOptions& options) = 0;
};
TInstallServices* InstallServices();
// Returns the previous services.
TInstallServices* SetInstallServices(TInstallServices* services);

// A new container from the installed services, or one that only remembers
// its path.
std::unique_ptr<TFileContainerAccess> NewFileContainer(bool extract);
void CheckSystemConditions(TBookStructOptions& options);
