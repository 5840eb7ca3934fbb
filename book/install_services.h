#pragma once
// What the start-up and the path resolver ask of the installation
// subsystem: the file container a presentation can run from, and the check
// of the target system's conditions. The installation subsystem installs
// its services; without them a container only remembers its file's path
// and holds nothing, and no condition is checked.

#include <cstdint>
#include <memory>
#include <string>

#include "base/picture_access.h"

class TBookStructOptions;

// The container as the base library reads from it, and how the start-up
// opens it.
class TFileContainerAccess : public TFileContainerBase {
 public:
  // Reads an entry's bytes from the container file's position (its length
  // is the container's EntryDataLength).
  using TReader = void (*)(TFileContainerAccess* container, TFile& file, std::intptr_t user);

  virtual ~TFileContainerAccess() = default;
  // Opens the container file and reads its directory (with `extract` 0 it
  // only keeps the file open and remembers its path); false when it cannot.
  virtual bool Open(bool extract, const std::string& containerPath, int number) = 0;
  // The container file's path as it was opened.
  virtual const std::string& ContainerPath() const = 0;
  // The container file's folder with its backslash while it is open, else
  // empty; "<CURRENTDIR>" names it.
  virtual const std::string& BaseFolder() const { return ContainerPath(); }
  // Whether a luggage table holds the name; `path` then names the place
  // beside the container.
  virtual bool FindLuggage(std::string_view /*name*/, bool /*folder*/, std::string& /*path*/) { return false; }
  // The place on disk a stored name is copied out to; false when it would
  // lie outside the folder it belongs in.
  virtual bool ToExtractPath(std::string& /*path*/) { return false; }
  // Copies the entry out (or hands the open container to the reader);
  // `remember` lets later copies of media files replace this one.
  virtual bool ExtractEntry(std::string_view name, bool remember, std::string* path, TReader reader,
                            std::intptr_t user) = 0;
  // The book of an external start that is not beside the program: copied
  // out of the container when one of its entries carries that file name.
  virtual bool ExtractBook(std::string_view /*fileName*/, std::string& /*path*/) { return false; }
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
