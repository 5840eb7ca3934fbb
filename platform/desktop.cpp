#include "platform/desktop.h"

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <system_error>
#include <vector>

#include "platform/paths.h"
#include "platform/shared_file.h"
#include "platform/shell.h"
#include "platform/text_codec.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr std::string_view kVendor = "zavrun32-";

fs::path DataHome() { return DataFolder().parent_path(); }
fs::path ConfigHome() { return ConfigFolder().parent_path(); }

// The desktop's files are shared with other programs of the user: writers of
// this system take turns through "desktop.lock" in our data folder.
struct DesktopLock : FileLock {
  DesktopLock() : FileLock(DataFolder() / "desktop") {}
};

// The whole file; empty when there is none.
std::string ReadFile(const fs::path& file) {
  std::string text;
  ReadWholeFile(file, text);
  return text;
}

// A name made of letters and digits only, so that it can be part of a file
// name and a MIME type; other bytes are written as %XX. Names compare
// without regard to case, so the letters are folded.
std::string FileNamePart(std::string_view name) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : Cp1252Lower(name)) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

// The text of a desktop entry's string value.
std::string EntryText(std::string_view utf8) { return EscapeControls(utf8); }

// One argument of an Exec line, quoted when it holds a reserved character.
std::string ExecArgument(std::string_view arg) {
  std::string quoted;
  bool reserved = arg.empty();
  for (char c : arg) {
    if (std::string_view(" \t\n\"'\\><~|&;$*?#`()").find(c) != std::string_view::npos) reserved = true;
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c == '%' ? std::string("%%") : std::string(1, c);
  }
  if (!reserved) return quoted;
  return "\"" + quoted + "\"";
}

std::string XmlText(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The lines of mimeapps.list with the default of one MIME type set to
// `entry`, or removed when `entry` is empty (only when it is `ours`).
std::string WithDefault(const std::string& text, const std::string& mime, const std::string& entry,
                        const std::string& ours) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  const std::string prefix = mime + "=";
  std::size_t section = lines.size();
  for (std::size_t i = 0; i < lines.size() && section == lines.size(); ++i)
    if (lines[i] == "[Default Applications]") section = i;
  std::size_t end = lines.size();
  for (std::size_t i = section + 1; i < lines.size(); ++i)
    if (lines[i].starts_with('[')) {
      end = i;
      break;
    }
  if (section == lines.size()) {
    if (entry.empty()) return text;
    if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
    lines.push_back("[Default Applications]");
    lines.push_back(prefix + entry);
  } else {
    bool done = false;
    for (std::size_t i = section + 1; i < end; ++i) {
      if (!lines[i].starts_with(prefix)) continue;
      if (entry.empty()) {
        if (lines[i] == prefix + ours) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        lines[i] = prefix + entry;
      }
      done = true;
      break;
    }
    if (!done && !entry.empty()) {
      // After the section's last line that is not blank.
      std::size_t at = end;
      while (at > section + 1 && lines[at - 1].empty()) --at;
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), prefix + entry);
    }
  }
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// The desktop reads MIME types from its database, rebuilt from the packages.
void UpdateMimeDatabase() {
  ChildProcess p;
  if (Spawn({"update-mime-database", (DataHome() / "mime").string()}, {}, &p) == 0) p.Wait();
}

}  // namespace

std::string DesktopExecLine(std::string_view windowsCommandLine, bool withFile) {
  std::string line;
  for (const auto& arg : SplitCommandLine(windowsCommandLine, true)) {
    if (!line.empty()) line += ' ';
    line += ExecArgument(ToLinuxArgument(arg));
  }
  if (withFile) line += " %f";
  return EntryText(line);
}

fs::path AutostartEntryFile(std::string_view valueName) {
  return ConfigHome() / "autostart" / (std::string(kVendor) + FileNamePart(valueName) + ".desktop");
}

bool WriteAutostartEntry(std::string_view valueName, std::string_view commandLine) {
  std::string text = "[Desktop Entry]\nType=Application\n";
  text += "Name=" + EntryText(Cp1252ToUtf8(valueName)) + "\n";
  text += "Exec=" + DesktopExecLine(commandLine, false) + "\n";
  DesktopLock lock;
  return WriteFileReplacing(AutostartEntryFile(valueName), text);
}

bool RemoveAutostartEntry(std::string_view valueName) {
  std::error_code ec;
  DesktopLock lock;
  fs::remove(AutostartEntryFile(valueName), ec);
  return !ec;
}

std::string MimeTypeOfExtension(std::string_view extension) {
  std::string sub;
  for (unsigned char c : Cp1252Lower(extension))
    sub += ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '.') ? static_cast<char>(c) : '-';
  return "application/x-" + sub + "-auto-file";
}

fs::path FileTypeEntryFile(std::string_view extension) {
  return DataHome() / "applications" / (std::string(kVendor) + FileNamePart(extension) + ".desktop");
}

fs::path FileTypePackageFile(std::string_view extension) {
  return DataHome() / "mime" / "packages" / (std::string(kVendor) + FileNamePart(extension) + ".xml");
}

bool InstallFileType(std::string_view extension, std::string_view description, std::string_view command) {
  const std::string mime = MimeTypeOfExtension(extension);
  const std::string name = description.empty() ? std::string(extension) : std::string(description);
  std::string glob;
  for (char c : Cp1252ToUtf8(Cp1252Lower(extension))) glob += c == '[' || c == '*' || c == '?' ? '_' : c;

  std::string package = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  package += "  <mime-type type=\"" + mime + "\">\n";
  package += "    <comment>" + XmlText(Cp1252ToUtf8(name)) + "</comment>\n";
  package += "    <glob pattern=\"*." + XmlText(glob) + "\"/>\n";
  package += "  </mime-type>\n</mime-info>\n";

  std::string entry = "[Desktop Entry]\nType=Application\n";
  entry += "Name=" + EntryText(Cp1252ToUtf8(name)) + "\n";
  entry += "Exec=" + DesktopExecLine(command, true) + "\n";
  entry += "MimeType=" + mime + ";\n";
  entry += "NoDisplay=true\n";

  const fs::path entryFile = FileTypeEntryFile(extension);
  const fs::path list = ConfigHome() / "mimeapps.list";
  DesktopLock lock;
  if (!WriteFileReplacing(FileTypePackageFile(extension), package) || !WriteFileReplacing(entryFile, entry))
    return false;
  const std::string entryName = entryFile.filename().string();
  if (!WriteFileReplacing(list, WithDefault(ReadFile(list), mime, entryName, entryName))) return false;
  UpdateMimeDatabase();
  return true;
}

bool RemoveFileType(std::string_view extension) {
  const std::string mime = MimeTypeOfExtension(extension);
  const fs::path entryFile = FileTypeEntryFile(extension);
  const fs::path list = ConfigHome() / "mimeapps.list";
  DesktopLock lock;
  std::error_code ec;
  fs::remove(entryFile, ec);
  const bool hadPackage = fs::remove(FileTypePackageFile(extension), ec);
  bool ok = true;
  if (fs::exists(list, ec)) {
    const std::string before = ReadFile(list);
    const std::string after = WithDefault(before, mime, "", entryFile.filename().string());
    if (after != before) ok = WriteFileReplacing(list, after);
  }
  if (hadPackage) UpdateMimeDatabase();
  return ok;
}

fs::path ShellLinkFile(std::string_view linkFile) {
  fs::path file = ToLinuxPath(linkFile);
  if (file.empty()) return file;
  file.replace_extension(".desktop");
  return file;
}

bool WriteShellLink(std::string_view linkFile, std::string_view target, std::string_view workingFolder,
                    std::string_view description) {
  const fs::path file = ShellLinkFile(linkFile);
  if (file.empty()) return false;
  const std::string program = ToLinuxPath(target);
  std::error_code ec;
  const bool runnable = fs::is_regular_file(program, ec) && ::access(program.c_str(), X_OK) == 0;
  // The launcher shows the link's name, without folder and extension; the
  // description is its comment.
  std::string_view base = linkFile;
  if (const auto sep = base.find_last_of("\\/"); sep != std::string_view::npos) base.remove_prefix(sep + 1);
  base = base.substr(0, base.rfind('.'));
  std::string entry = "[Desktop Entry]\nType=Application\n";
  entry += "Name=" + EntryText(Cp1252ToUtf8(base)) + "\n";
  if (!description.empty()) entry += "Comment=" + EntryText(Cp1252ToUtf8(description)) + "\n";
  entry += "Exec=" + EntryText(runnable ? ExecArgument(program) : "xdg-open " + ExecArgument(program)) + "\n";
  if (!workingFolder.empty()) entry += "Path=" + EntryText(ToLinuxPath(workingFolder)) + "\n";
  if (!WriteFileReplacing(file, entry)) return false;
  ::chmod(file.c_str(), 0755);  // desktops start only launchers they may execute
  return true;
}

}  // namespace platform
