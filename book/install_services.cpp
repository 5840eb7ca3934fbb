#include "book/install_services.h"

#include <utility>

#include "platform/file.h"

namespace {

TInstallServices* g_installServices = nullptr;

class TPathOnlyContainer : public TFileContainerAccess {
 public:
  bool Open(bool, const std::string& containerPath, int) override {
    path_ = containerPath;
    return false;
  }
  const std::string& ContainerPath() const override { return path_; }
  bool FindFile(std::string_view, bool, TUSStrings*, std::int32_t, std::string*) override { return false; }
  TFile& ContainerFile() override { return file_; }
  std::int64_t EntryDataLength() const override { return 0; }
  bool ExtractFile(std::string_view, BYTE, std::string&) override { return false; }
  bool ExtractEntry(std::string_view, bool, std::string*, TReader, std::intptr_t) override { return false; }
  const std::string& BaseFolder() const override { return empty_; }

 private:
  std::string path_;
  std::string empty_;
  TFile file_;
};

}  // namespace

TInstallServices* InstallServices() { return g_installServices; }

TInstallServices* SetInstallServices(TInstallServices* services) {
  return std::exchange(g_installServices, services);
}

std::unique_ptr<TFileContainerAccess> NewFileContainer(bool extract) {
  if (g_installServices)
    if (auto container = g_installServices->NewFileContainer(extract)) return container;
  return std::make_unique<TPathOnlyContainer>();
}

void CheckSystemConditions(TBookStructOptions& options) {
  if (g_installServices) g_installServices->CheckSystemConditions(options);
}
