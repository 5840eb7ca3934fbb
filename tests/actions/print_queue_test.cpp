// The picture print kind through a real print queue: a private CUPS
// scheduler of the test's own with the cups-pdf printer as its default,
// the program's printer without an output file, and the PDF that the
// queue writes read back by pdftoppm. A program of its own, so that the
// scheduler's address is set before the process first asks for printers.
#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <set>
#include <thread>

#include "actions/print_actions.h"
#include "base/base_statics.h"
#include "pictures/picture_registration.h"
#include "platform/window/printer.h"
#include "tests/actions/actions_fixture.h"
#include "tests/actions/printed_pages.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// The scheduler with its files in one folder, listening on a socket there.
class PrivateCups {
 public:
  // The filters run as the scheduler's user, which must reach the spool:
  // a folder of its own that others may enter.
  PrivateCups() {
    char name[] = "/tmp/zavcups-XXXXXX";
    if (::mkdtemp(name)) root_ = name;
    std::error_code error;
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec, error);
  }
  ~PrivateCups() {
    Stop();
    std::error_code error;
    if (!root_.empty()) fs::remove_all(root_, error);
  }
  const fs::path& Root() const { return root_; }

  // Empty on success, else why the queue cannot be had here.
  std::string Start() {
    if (!fs::exists("/usr/sbin/cupsd") || !fs::exists("/usr/lib/cups/backend/cups-pdf"))
      return "cups and printer-driver-cups-pdf are not installed";
    // The cups-pdf back end runs only as root.
    if (::geteuid() != 0) return "the cups-pdf printer needs root";
    if (root_.empty()) return "no folder for the scheduler";
    for (const char* sub : {"spool", "cache", "state", "log", "run", "ppd"}) fs::create_directories(root_ / sub);
    socket_ = (root_ / "run" / "cups.sock").string();
    std::ofstream(root_ / "cupsd.conf") << "Listen " << socket_
                                         << "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                            "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                            "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n";
    const std::string r = root_.string();
    std::ofstream(root_ / "cups-files.conf") << "ServerRoot " << r << "\nRequestRoot " << r << "/spool\nCacheDir "
                                             << r << "/cache\nStateDir " << r << "/state\nTempDir " << r
                                             << "/spool\nErrorLog " << r << "/log/error_log\nAccessLog " << r
                                             << "/log/access_log\nPageLog " << r << "/log/page_log\n";
    pid_ = ::fork();
    if (pid_ == 0) {
      const std::string c = r + "/cupsd.conf", s = r + "/cups-files.conf";
      ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", c.c_str(), "-s", s.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid_ < 0) return "cannot start cupsd";
    ::setenv("CUPS_SERVER", socket_.c_str(), 1);
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!Shell("lpstat -r >/dev/null 2>&1")) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return "cupsd ended at once (see " + r + "/log/error_log)";
      }
      if (std::chrono::steady_clock::now() > until) return "cupsd did not answer";
      std::this_thread::sleep_for(50ms);
    }
    // A scheduler that has just come up may still refuse a connection.
    const auto Retried = [&](const std::string& command) {
      for (int i = 0; i < 50; ++i, std::this_thread::sleep_for(100ms))
        if (Shell(command + " >/dev/null 2>&1")) return true;
      return false;
    };
    if (!Retried("lpadmin -p ZavPDF -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -E") ||
        !Retried("lpadmin -d ZavPDF"))
      return "lpadmin could not make the cups-pdf queue";
    return {};
  }
  void Stop() {
    if (pid_ <= 0) return;
    Shell("lpadmin -x ZavPDF >/dev/null 2>&1");
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  fs::path root_;
  std::string socket_;
  pid_t pid_ = -1;
};

// cups-pdf writes into PDF under the home folder of the job's user.
fs::path QueueOutputFolder() {
  const passwd* user = ::getpwuid(::geteuid());
  return fs::path(user && user->pw_dir ? user->pw_dir : "/root") / "PDF";
}

class PrintQueueTest : public actionstest::ActionsBook {
 protected:
  presenttest::TBookPlan Plan() const override {
    presenttest::TBookPlan plan;
    plan.pages = 1;
    return plan;
  }
};

TEST_F(PrintQueueTest, APictureFileIsPrintedThroughTheDefaultQueue) {
  PrivateCups cups;
  const std::string why = cups.Start();
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(TPrinter::HasSystemPrinter());

  RegisterPictureReaders();
  ResetPrintSlots();
  GetPrinter()->SetOutputFileName({});
  dir_.Write("gruen.bmp", printtest::PlainBitmap(20, 40, qRgb(0, 160, 0)));
  // What the queue writes is the PDF file that was not there before.
  const auto listPdf = [] {
    std::set<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(QueueOutputFolder(), error))
      if (entry.path().extension() == ".pdf") files.insert(entry.path());
    return files;
  };
  const std::set<fs::path> before = listPdf();
  TActionStruct print = actionstest::Action(28);
  print.File1 = dir_.Win("gruen.bmp");
  print.Book = book_;
  answers_.Answer("IDD_BMP_PRINT").Press(IDOK);
  TActionInterpreter([](const std::string&) {}).Run(*book_, print, -1);
  ASSERT_EQ(answers_.Shown().size(), 1u);

  // The queue prints in the background.
  fs::path written;
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (written.empty() && std::chrono::steady_clock::now() < until) {
    for (const fs::path& file : listPdf())
      if (!before.count(file)) written = file;
    if (written.empty()) std::this_thread::sleep_for(100ms);
  }
  ASSERT_FALSE(written.empty()) << testsupport::ReadFileBytes(cups.Root() / "log" / "error_log");
  // The back end may still be writing it: done when the queue is empty and
  // the size stays.
  std::uintmax_t size = 0;
  for (int stable = 0; stable < 3 && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(200ms);
    std::error_code error;
    const std::uintmax_t now = fs::file_size(written, error);
    const bool idle = Shell("test -z \"$(lpstat -o ZavPDF 2>/dev/null)\"");
    stable = idle && now == size && now > 0 ? stable + 1 : 0;
    size = now;
  }
  const fs::path copy = dir_.Path() / "aus_der_warteschlange.pdf";
  fs::copy_file(written, copy);
  fs::remove(written);
  const printtest::Page page = printtest::RenderFirstPage(copy);
  ASSERT_GT(page.width, 0);
  // Fitted into the page's height, keeping its aspect, in the middle.
  EXPECT_TRUE(page.IsColourAt(0.5, 0.5, 0, 160, 0));
  EXPECT_TRUE(page.IsColourAt(0.05, 0.5, 255, 255, 255));
}

}  // namespace
