// The online kinds against servers on 127.0.0.1 that the program starts
// once: an FTP server (pyftpdlib) for the transfer action, waiting and on
// its thread, and the FTP connection's upload, listing and download; a web
// server (http.server) for the URL reader and the dial-up's online test.
// The mail hand-off and the shell's open go to small stand-in programs
// first on the search path, which write down how they were started.
#include "actions/online_actions.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/blowfish.h"
#include "book/book_writer.h"
#include "platform/internet.h"
#include "platform/profile.h"
#include "platform/resource_strings.h"
#include "platform/window/dialog_answers.h"
#include "tests/actions/actions_fixture.h"
#include "tests/actions/mysql_server.h"
#include "tests/support/book_builder.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using actionstest::Action;

// Tries one TCP connection on the loopback address and closes it without sending anything. Success
// means that a process listens on the port, which is enough to know that a server is up.
bool Answers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// The FTP and web servers of this test program, over two folders.
class TServers {
 public:
  // The servers start at the first use, so a run without online tests starts none, and they are
  // shared by all tests. Files left in the two folders stay there for later tests, which is why
  // the tests use folders and names of their own.
  static TServers& Shared() {
    static TServers servers;
    return servers;
  }
  ~TServers() {
    // Each server is waited for before the next one is stopped. The temporary folders are members
    // and go only after this body, when no server uses them.
    for (pid_t pid : pids_) ::kill(pid, SIGTERM), ::waitpid(pid, nullptr, 0);
  }
  const std::string& Reason() const { return reason_; }
  fs::path FtpRoot() const { return ftp_.Path(); }
  fs::path WebRoot() const { return web_.Path(); }
  std::string FtpServer() const { return "127.0.0.1:" + std::to_string(ftpPort_); }
  std::string Web(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(webPort_) + "/" + name; }

 private:
  TServers() {
    if (::access("/usr/bin/python3", X_OK) != 0) {
      reason_ = "/usr/bin/python3 is missing";
      return;
    }
    // Asked for beforehand, so a missing package is named as the reason and does not appear only
    // as a server that failed to start after the full wait.
    if (std::system("/usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null") != 0) {
      reason_ = "pyftpdlib is not installed (package python3-pyftpdlib)";
      return;
    }
    ftpPort_ = mysqltest::FreePort();
    webPort_ = mysqltest::FreePort();
    // -w permits uploads and -d sets the folder served. The user and password have to match those
    // that Transfer() encrypts.
    Start({"/usr/bin/python3", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", std::to_string(ftpPort_), "-w", "-d",
           ftp_.Path().string(), "-u", "tester", "-P", "secret"});
    Start({"/usr/bin/python3", "-m", "http.server", std::to_string(webPort_), "--bind", "127.0.0.1", "--directory",
           web_.Path().string()});
    // Both servers start side by side and are polled together, for at most 20 seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(Answers(ftpPort_) && Answers(webPort_)) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // The loop also ends when the time is up, so both ports are tried once more before the servers
    // count as running.
    if (!Answers(ftpPort_) || !Answers(webPort_)) reason_ = "the FTP or web server did not start";
  }
  // The words are taken by value because argv points into them; they live until the spawn has
  // returned.
  void Start(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Applies to the child only: its stderr and stdout go to /dev/null, so server logs do not mix
    // with the test output.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // Only a process that started is kept for stopping. A failed start needs no message here,
    // since its port never answers and the wait in the constructor sets the reason.
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) pids_.push_back(pid);
    posix_spawn_file_actions_destroy(&actions);
  }

  testsupport::TempDir ftp_;
  testsupport::TempDir web_;
  int ftpPort_ = 0;
  int webPort_ = 0;
  std::vector<pid_t> pids_;
  std::string reason_;
};

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave the test running. It has to come first in a test, before the ports or folders are used.
#define NEED_SERVERS() \
  if (!TServers::Shared().Reason().empty()) GTEST_SKIP() << "no test servers: " << TServers::Shared().Reason()

// Stand-ins for xdg-email and xdg-open, first on the search path; each
// call writes its arguments, one a line, into a file of its own.
class TStandIns {
 public:
  // getenv gives null for a variable that is not set, and a string must not be built from null,
  // hence the check.
  TStandIns() : savedPath_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    for (const char* name : {"xdg-email", "xdg-open"}) {
      const fs::path script = dir_.Path() / name;
      // $$ is the process id of the script's shell, which gives each call a file of its own. The
      // arguments are written to a .tmp file and then moved, so Calls() never reads a list that is
      // only half written.
      std::ofstream(script) << "#!/bin/sh\nout=\"" << dir_.Path().string() << "/" << name
                            << ".$$\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\nmv \"$out.tmp\" "
                               "\"$out\"\n";
      // Without the execute right the search path would pass over the script and go on to a real
      // program of that name.
      fs::permissions(script, fs::perms::owner_all);
    }
    ::setenv("PATH", (dir_.Path().string() + ":" + savedPath_).c_str(), 1);
  }
  ~TStandIns() { ::setenv("PATH", savedPath_.c_str(), 1); }
  // The argument lists of the calls so far (waiting a little for the
  // calls started without waiting).
  std::vector<std::vector<std::string>> Calls(const std::string& name, std::size_t expected,
                                              std::chrono::milliseconds wait = std::chrono::seconds(10)) const {
    // Reads the folder anew in each round until enough calls are found or the time is up. It
    // returns what is there even when that is too few, so the caller's comparison fails with the
    // real list. The order follows the directory and not the time of the calls.
    std::vector<std::vector<std::string>> calls;
    const auto end = std::chrono::steady_clock::now() + wait;
    do {
      calls.clear();
      for (const auto& e : fs::directory_iterator(dir_.Path())) {
        const std::string file = e.path().filename().string();
        // Accepts xdg-open.4711, for example, but neither the script xdg-open, which lacks the
        // dot, nor xdg-open.4711.tmp, which is still being written. The length test comes before
        // the subtraction, which would wrap around for short names.
        if (file.rfind(name + ".", 0) != 0 || file.size() < 5 || file.substr(file.size() - 4) == ".tmp") continue;
        std::ifstream in(e.path());
        std::vector<std::string> args;
        // One line is one argument, so an empty argument gives an empty entry and one with a line
        // break would give two.
        for (std::string line; std::getline(in, line);) args.push_back(line);
        calls.push_back(args);
      }
      if (calls.size() >= expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return calls;
  }

 private:
  testsupport::TempDir dir_;
  std::string savedPath_;
};

std::vector<std::string> Texts(const std::vector<platform::MessageBoxRequest>& boxes) {
  std::vector<std::string> texts;
  for (const auto& box : boxes) texts.push_back(box.text);
  return texts;
}

// Encrypts the login text for an action's server entry. The callers build it from FtpKeyText(),
// user and password, each followed by a semicolon; the key is FtpKeyText() for the built-in case
// and another text for an author's own key.
std::vector<std::uint8_t> Credentials(const std::string& plain, const std::string& key) {
  std::vector<std::uint8_t> blob;
  EXPECT_EQ(BlowfishEncryptBuffer(plain.data(), static_cast<std::uint32_t>(plain.size()), blob, key.data(),
                                  static_cast<std::int32_t>(key.size())),
            kBlowfishOk);
  return blob;
}

class OnlineActions : public actionstest::ActionsBook {
 protected:
  // The cast lets temporaries such as dial(...) be passed. No copy is made, so the action runs on
  // the caller's own object.
  void RunNow(const TActionStruct& action) { services_.RunAction(*book_, const_cast<TActionStruct&>(action), -1); }

  // A transfer action with one server entry, its credentials under the
  // built-in key.
  TActionStruct Transfer(std::uint32_t entryFlags, std::uint8_t wait) {
    // With wait at 1 the transfer is finished when RunNow() returns; with 0 it goes on in its
    // thread.
    TActionStruct a = Action(82, 0, wait);
    a.Flags |= TActionStruct::kReportErrors;
    // Asks for the box after a successful transfer, which the tests compare with resource string
    // 2378. A test that wants silence on success sets this to 0.
    a.FtpServers.ShowResult = 1;
    TFTPTransferOptions entry;
    entry.EntryFlags = entryFlags;
    entry.Server = TServers::Shared().FtpServer();
    // The blanks around the password are there on purpose: the server knows it without them, so
    // the login works only if they are trimmed.
    entry.Credentials = Credentials(FtpKeyText() + ";tester; secret ;", FtpKeyText());
    a.FtpServers.Entries.push_back(entry);
    return a;
  }
  static std::string Served(const std::string& path) {
    // Reads the file straight from the server's folder, so an upload is checked without relying on
    // the FTP code under test.
    return testsupport::ReadFileBytes(TServers::Shared().FtpRoot() / path);
  }

  TBookActionServices services_;
  testsupport::TempDir local_;
};

TEST_F(OnlineActions, AWaitingTransferUploadsFilesAndFoldersVerifiedAndSaysSo) {
  NEED_SERVERS();
  platform::DialogAnswers answers;
  local_.Write("Brief.TXT", "Hallo Welt");
  fs::create_directories(local_.Path() / "Bilder" / "2004");
  local_.Write("Bilder/2004/b.jpg", "bbb");
  local_.Write("Bilder/c.jpg", "ccc");
  local_.Write("Bilder/setup.exe", "nicht");
  TActionStruct a = Transfer(TFTPTransferOptions::kWithSubfolders | TFTPTransferOptions::kCompareAfterTransfer |
                                 TFTPTransferOptions::kLowerCaseNames,
                             1);
  TFTPTransferOptions& entry = a.FtpServers.Entries[0];
  // The blank after the semicolon must not become part of the type; setup.exe would be uploaded
  // otherwise.
  entry.IgnoredTypes = "dll; exe";
  // Files and TargetFolders are parallel lists: the first target belongs to the first file, so
  // both have to be filled in the same order.
  entry.Files.Add(local_.Win("Brief.TXT"));
  // Backslashes turn into slashes and names into lower case, so Brief.TXT with this target arrives
  // as kunden/daten/brief.txt.
  entry.TargetFolders.Add("\\Kunden\\Daten\\");
  // The closing backslash marks a folder. Its own name is kept under the target: Bilder\2004\b.jpg
  // with target web arrives as web/bilder/2004/b.jpg.
  entry.Files.Add(local_.Win("Bilder") + "\\");
  entry.TargetFolders.Add("web");
  RunNow(a);

  // Comparing the whole list also proves that no second box came up, such as an error for one of
  // the files.
  EXPECT_EQ(Texts(answers.Boxes.Shown()), std::vector<std::string>{platform::LoadResString(2378)});
  EXPECT_EQ(Served("kunden/daten/brief.txt"), "Hallo Welt");
  EXPECT_EQ(Served("web/bilder/2004/b.jpg"), "bbb");
  EXPECT_EQ(Served("web/bilder/c.jpg"), "ccc");
  EXPECT_FALSE(fs::exists(TServers::Shared().FtpRoot() / "web/bilder/setup.exe"));
}

TEST_F(OnlineActions, ATransferOnItsThreadReportsOnTheGuiThreadAfterTheActionReturned) {
  NEED_SERVERS();
  platform::DialogAnswers answers;
  local_.Write("spaet.txt", "im Hintergrund");
  TActionStruct a = Transfer(0, 0);
  a.FtpServers.Entries[0].Passive = 1;
  a.FtpServers.Entries[0].Files.Add(local_.Win("spaet.txt"));
  // An empty target stands for the server's top folder, where the file is looked for below.
  a.FtpServers.Entries[0].TargetFolders.Add("");
  RunNow(a);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The report arrives through the event loop of this thread, so events have to be processed;
  // sleeping alone would never show the box. The time limit turns a lost report into a failed test
  // instead of a hang.
  while (answers.Boxes.Shown().empty() && std::chrono::steady_clock::now() < end)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(Texts(answers.Boxes.Shown()), std::vector<std::string>{platform::LoadResString(2378)});
  EXPECT_EQ(Served("spaet.txt"), "im Hintergrund");
}

TEST_F(OnlineActions, AnOlderLocalFileIsLeftAndAFailedLoginIsReported) {
  NEED_SERVERS();
  platform::DialogAnswers answers;
  local_.Write("datum.txt", "erste");
  TActionStruct a = Transfer(TFTPTransferOptions::kRespectFileDate, 1);
  // Successful runs stay silent here, so the one box at the end can only come from the failed
  // login.
  a.FtpServers.ShowResult = 0;
  a.FtpServers.Entries[0].Files.Add(local_.Win("datum.txt"));
  a.FtpServers.Entries[0].TargetFolders.Add("datum");
  RunNow(a);
  ASSERT_EQ(Served("datum/datum.txt"), "erste");
  local_.Write("datum.txt", "zweite");
  // Set after the write, which gives the file the present time. At 400 days back the local file is
  // older than the copy just uploaded, and its different content would show if it were sent all
  // the same.
  fs::last_write_time(local_.Path() / "datum.txt", fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
  RunNow(a);
  EXPECT_EQ(Served("datum/datum.txt"), "erste");

  // The same action runs again with a wrong password; only the credentials change, so the file
  // dates play no part in the error.
  a.FtpServers.Entries[0].Credentials = Credentials(FtpKeyText() + ";tester;falsch;", FtpKeyText());
  RunNow(a);
  ASSERT_EQ(answers.Boxes.Shown().size(), 1u);
  const std::string& text = answers.Boxes.Shown()[0].text;
  // rfind with start 0 can match only at the very beginning, so this tests how the text starts.
  // The server is to be named in it.
  EXPECT_EQ(text.rfind("Beim Herstellen der Verbindung mit dem Server '" + TServers::Shared().FtpServer() + "'", 0), 0u)
      << text;
  EXPECT_EQ(text.find("falsch"), std::string::npos);  // the password is not shown
}

TEST_F(OnlineActions, CredentialsUnderAnAuthorsKeyAreAskedForUntilTheKeyFits) {
  NEED_SERVERS();
  platform::DialogAnswers answers;
  local_.Write("schluessel.txt", "mit Schluessel");
  TActionStruct a = Transfer(0, 1);
  // These credentials are encrypted with the author's key, so the built-in key cannot open them
  // and the action has to ask.
  a.FtpServers.Entries[0].Credentials = Credentials(FtpKeyText() + ";tester;secret;", "Autor");
  a.FtpServers.Entries[0].Files.Add(local_.Win("schluessel.txt"));
  a.FtpServers.Entries[0].TargetFolders.Add("s");
  // The answers are used in order within one run: the wrong key makes the dialog come back, and
  // the second one is cancelled. 4090 is the field for the key.
  answers.Answer("IDD_INPUTDIA2").SetText(4090, "falsch").Press(IDOK);
  answers.Answer("IDD_INPUTDIA2").Press(IDCANCEL);
  RunNow(a);
  EXPECT_EQ(answers.Shown().size(), 2u);
  // After the cancel not even the target folder may exist, and giving up is not reported as an
  // error.
  EXPECT_FALSE(fs::exists(TServers::Shared().FtpRoot() / "s"));
  EXPECT_TRUE(answers.Boxes.Shown().empty());

  // The cancelled run has left no key behind, so the next run asks again; with the right key the
  // same action goes through.
  answers.Answer("IDD_INPUTDIA2").SetText(4090, "Autor").Press(IDOK);
  RunNow(a);
  EXPECT_EQ(Served("s/schluessel.txt"), "mit Schluessel");
}

TEST(FtpConnection, UploadsListsAndDownloadsAndSaysWhatTheServerRefused) {
  NEED_SERVERS();
  testsupport::TempDir dir;
  // The name has a blank in it, which has to survive upload, listing, search and download.
  const fs::path file = dir.Write("a b.txt", "Inhalt");
  platform::TFtpConnection ftp(TServers::Shared().FtpServer(), "tester", "secret", true);
  ASSERT_TRUE(ftp.Connect()) << ftp.LastResponse();
  // The folder has to be there before the upload, as its path is given in full with the file.
  EXPECT_TRUE(ftp.CreateFolder("/liste/"));
  EXPECT_TRUE(ftp.Put(file.string(), "/liste/a b.txt")) << ftp.LastResponse();
  EXPECT_EQ(ftp.List("/liste/"), std::vector<std::string>{"a b.txt"});
  std::int64_t time = 0, size = 0;
  EXPECT_TRUE(ftp.FindFile("/liste/a b.txt", time, size));
  // "Inhalt" has six letters of one byte each.
  EXPECT_EQ(size, 6);
  EXPECT_GT(time, 0);
  EXPECT_TRUE(ftp.Get("/liste/a b.txt", (dir.Path() / "zurueck").string()));
  EXPECT_EQ(dir.Read("zurueck"), "Inhalt");
  EXPECT_FALSE(ftp.Get("/liste/fehlt.txt", (dir.Path() / "fehlt").string()));
  // 550 is the FTP reply for a file that is not available. LastResponse() has to be read right
  // after the failed call, before another command replaces it.
  EXPECT_EQ(ftp.LastResponse().rfind("550", 0), 0u) << ftp.LastResponse();
  // A folder that does not exist gives an empty list, so the list alone does not tell it from an
  // empty folder.
  EXPECT_TRUE(ftp.List("/nirgends/").empty());
}

TEST(UrlReader, ReadsWithinTheTimeOutAndFailsOnMissingOrSilentServers) {
  NEED_SERVERS();
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before it is asked for.
  std::ofstream(TServers::Shared().WebRoot() / "da.txt") << "online";
  std::string data;
  EXPECT_TRUE(ReadUrlWithTimeout(TServers::Shared().Web("da.txt"), data, 5000));
  EXPECT_EQ(data, "online");
  // A marker that must still be there after the failed read: the caller's text is replaced only on
  // success.
  data = "unberuehrt";
  EXPECT_FALSE(ReadUrlWithTimeout(TServers::Shared().Web("fehlt.txt"), data, 5000));
  EXPECT_EQ(data, "unberuehrt");
  // A server that takes the connection and never answers.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::listen(fd, 4);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  // Nobody accepts on this socket, but the kernel completes the connection because it listens. The
  // reader therefore connects and then waits for an answer, so the 300 milliseconds are what ends
  // the call.
  EXPECT_FALSE(ReadUrlWithTimeout("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", data, 300));
  ::close(fd);
}

TEST_F(OnlineActions, TheDialUpOpensTheAddressWhenOnlineAndOtherwiseOffersThePhonebook) {
  NEED_SERVERS();
  std::ofstream(TServers::Shared().WebRoot() / "test.html") << "<p>da</p>";
  TStandIns standIns;
  platform::DialogAnswers answers;
  // Builds the dial-up action from its seven strings. The second is the address used to test
  // whether the machine is online, and the sixth is the one opened when it is.
  auto dial = [](const std::string& test) {
    TActionStruct a = Action(81);
    for (const std::string& s : {std::string("Anbieter"), test, std::string("1"), std::string("3"), std::string("1"),
                                 std::string("http://start.example/"), std::string("1")})
      a.Strings1.Add(s);
    return a;
  };
  // The test page exists, so the address is opened straight away and no phonebook is shown.
  RunNow(dial(TServers::Shared().Web("test.html")));
  EXPECT_TRUE(answers.Shown().empty());
  EXPECT_EQ(standIns.Calls("xdg-open", 1), (std::vector<std::vector<std::string>>{{"http://start.example/"}}));

  answers.Answer("IDD_DIALUP").Press(IDOK);
  // A test page that is missing counts as not online, and so does an empty test address in the
  // action after it. Both lead to the phonebook.
  RunNow(dial(TServers::Shared().Web("fehlt.html")));
  TActionStruct untested = dial("");
  RunNow(untested);
  ASSERT_EQ(answers.Shown().size(), 2u);
  EXPECT_EQ(answers.Shown()[0].name, "IDD_DIALUP");
  // Asks for two calls although one is expected, so the full 300 milliseconds pass and an unwanted
  // second call has time to appear. The one found is from the first run.
  EXPECT_EQ(standIns.Calls("xdg-open", 2, std::chrono::milliseconds(300)).size(),
            1u);  // nothing dialled, nothing opened
}

TEST_F(OnlineActions, MailGoesToTheHandOffAsOneAddressOrWithItsAttachments) {
  TStandIns standIns;
  platform::DialogAnswers answers;
  auto mail = [](std::vector<std::string> fields) {
    TActionStruct a = Action(80);
    // Without this bit the mail goes out as a single mailto address; with it, and the profile's
    // switch on, it takes the way with separate arguments.
    a.Flags2 &= ~TActionStruct::kMailThroughMapi;
    for (const std::string& f : fields) a.Strings1.Add(f);
    return a;
  };
  RunNow(mail({"info@example.de", "", ""}));
  RunNow(mail({"info@example.de", "Hallo", "Text mit & Zeichen"}));
  RunNow(mail({"info@example.de", "", "nur Text"}));
  // Two fields instead of three: no mail is sent, so only three calls are expected.
  RunNow(mail({"info@example.de", "zu wenig"}));
  auto calls = standIns.Calls("xdg-email", 3);
  // The scripts run on their own and the folder has no fixed order, so the calls are sorted before
  // they are compared.
  std::sort(calls.begin(), calls.end());
  // Empty fields are left out together with their names: no question mark without subject and
  // body, and body follows the question mark directly when there is no subject.
  EXPECT_EQ(calls,
            (std::vector<std::vector<std::string>>{{"mailto:info@example.de"},
                                                   {"mailto:info@example.de?body=nur Text"},
                                                   {"mailto:info@example.de?subject=Hallo&body=Text mit & Zeichen"}}));

  // The mail system's path, where the profile's mail switch allows it.
  WriteProfileString("Mail", "MAPI", "1");
  const fs::path attached = local_.Write("anhang.pdf", "%PDF");
  // The body is given in single-byte Windows text, FC for ü and DF for ß, and is expected as UTF-8
  // in the call. The literal is split before the e, which is a hex digit and would otherwise be
  // read as part of the \xDF escape.
  TActionStruct withFiles = mail({"info@example.de", "Betreff",
                                  "Gr\xFC\xDF"
                                  "e"});
  withFiles.Flags2 |= TActionStruct::kMailThroughMapi;
  withFiles.Strings2.Add(local_.Win("anhang.pdf"));
  // This file does not exist. It is left out and the mail still goes, with one --attach.
  withFiles.Strings2.Add(local_.Win("fehlt.pdf"));
  RunNow(withFiles);
  // Null removes the entry, so the switch does not stay on for later tests.
  WriteProfileString("Mail", "MAPI", nullptr);
  // The three files of the earlier calls are still in the folder, so the new one makes four.
  calls = standIns.Calls("xdg-email", 4);
  ASSERT_EQ(calls.size(), 4u);
  const std::vector<std::string> sent{"--utf8", "--subject", "Betreff",         "--body",
                                      "Grüße",  "--attach",  attached.string(), "info@example.de"};
  // The position of the new call in the list is not fixed, so it is counted instead of looked up
  // by index.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), sent), 1);
  // The list covers the whole test, so this also shows that the three mailto mails brought up no
  // box.
  EXPECT_EQ(Texts(answers.Boxes.Shown()), std::vector<std::string>{"Die Email wurde versandt."});
}

// The program itself: its first page sends a mail and uploads a file,
// waiting for the transfer.
TEST(OnlineProgram, TheFirstPagesMailAndTransferRunInTheProgram) {
  NEED_SERVERS();
  TStandIns standIns;
  testsupport::TempDir dir;
  dir.Write("programm.txt", "vom Programm");
  testsupport::BookBuilder book;
  book.Page(1, [&](TBookWriter& w) {
    // Both actions go into the first list of page actions, the mail ahead of the transfer.
    TActionStruct mail = Action(80);
    mail.Flags2 &= ~TActionStruct::kMailThroughMapi;
    for (const char* f : {"buch@example.de", "Hallo", ""}) mail.Strings1.Add(f);
    // The last argument makes the page wait for the transfer, so the upload is finished before the
    // program goes on and ends.
    TActionStruct transfer = Action(82, 0, 1);
    TFTPTransferOptions entry;
    entry.Server = TServers::Shared().FtpServer();
    entry.Credentials = Credentials(FtpKeyText() + ";tester;secret;", FtpKeyText());
    entry.Files.Add(dir.Win("programm.txt"));
    entry.TargetFolders.Add("buch");
    transfer.FtpServers.Entries.push_back(entry);
    w.Objects().PageActions[0][0] = mail;
    w.Objects().PageActions[0][1] = transfer;
  });
  ASSERT_TRUE(book.Write(dir.Win("buch.zrt")));
  const std::string command = "ZAV_SCREENSHOT='" + (dir.Path() / "bild.png").string() + "' '" + ZAV_TEST_BIN_DIR +
                              "/zavrun32' '" + (dir.Path() / "buch.zrt").string() + "' >/dev/null 2>&1";
  // system waits for the program to end, so the upload can be checked right after it. Zero also
  // rules out a crash or an error exit.
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(standIns.Calls("xdg-email", 1),
            (std::vector<std::vector<std::string>>{{"mailto:buch@example.de?subject=Hallo"}}));
  EXPECT_EQ(testsupport::ReadFileBytes(TServers::Shared().FtpRoot() / "buch" / "programm.txt"), "vom Programm");
}

}  // namespace
