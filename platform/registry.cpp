#include "platform/registry.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/desktop.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/shared_file.h"
#include "platform/sync_event.h"
#include "platform/text_codec.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr std::string_view kHeader = "ZAVREG 1";
constexpr std::array<std::string_view, 5> kRunPath = {"Software", "Microsoft", "Windows", "CurrentVersion", "Run"};

std::uint64_t FileTimeNow() {
  using namespace std::chrono;
  const auto ticks = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
  return static_cast<std::uint64_t>(ticks) + 116444736000000000ULL;  // 1601 to 1970
}

FILETIME ToFileTime(std::uint64_t t) {
  return {static_cast<DWORD>(t & 0xFFFFFFFFu), static_cast<DWORD>(t >> 32)};
}

std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(Cp1252ToUpper(static_cast<unsigned char>(c)));
  return r;
}

struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
};

struct Node {
  std::string name;
  std::string keyClass;
  std::uint64_t lastWrite = 0;
  std::vector<std::unique_ptr<Node>> children;  // in name order, without regard to case
  std::vector<Value> values;                    // in the order they were made

  Node* Child(std::string_view n) const {
    for (const auto& c : children)
      if (EqualNoCase(c->name, n)) return c.get();
    return nullptr;
  }
  Node* AddChild(std::string n, std::string cls, std::uint64_t time) {
    auto node = std::make_unique<Node>();
    node->name = std::move(n);
    node->keyClass = std::move(cls);
    node->lastWrite = time;
    const std::string key = Upper(node->name);
    auto at = std::find_if(children.begin(), children.end(), [&](const auto& c) { return Upper(c->name) > key; });
    return children.insert(at, std::move(node))->get();
  }
  Value* FindValue(std::string_view n) {
    for (auto& v : values)
      if (EqualNoCase(v.name, n)) return &v;
    return nullptr;
  }
};

// ---- the file format: one line per key (depth, name, class, time) followed
// by one line per value (name, type, data in hex); fields separated by tabs.

std::string Escape(std::string_view cp1252) { return EscapeControls(Cp1252ToUtf8(cp1252)); }
std::string Unescape(std::string_view text) { return Utf8ToCp1252(UnescapeControls(text)); }

std::string ToHex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string FromHex(std::string_view hex) {
  auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>((nibble(hex[i]) << 4) | nibble(hex[i + 1]));
  return out;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> f;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    f.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return f;
    start = tab + 1;
  }
}

void WriteNode(std::ostream& out, const Node& n, int depth) {
  out << "K\t" << depth << '\t' << Escape(n.name) << '\t' << Escape(n.keyClass) << '\t' << std::hex << n.lastWrite
      << std::dec << '\n';
  for (const auto& v : n.values) out << "V\t" << Escape(v.name) << '\t' << v.type << '\t' << ToHex(v.data) << '\n';
  for (const auto& c : n.children) WriteNode(out, *c, depth + 1);
}

std::string Serialize(const Node& root) {
  std::ostringstream out;
  out << kHeader << '\n';
  WriteNode(out, root, 0);
  return out.str();
}

// Reads a tree; lines it does not understand are skipped. False when the
// text is not of this format.
bool Parse(const std::string& text, Node& root) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return false;
  std::vector<Node*> stack{&root};
  Node* current = &root;
  while (std::getline(in, line)) {
    const auto f = Fields(line);
    if (f.size() == 5 && f[0] == "K") {
      const int depth = std::atoi(std::string(f[1]).c_str());
      const std::uint64_t time = std::strtoull(std::string(f[4]).c_str(), nullptr, 16);
      if (depth == 0) {
        root.keyClass = Unescape(f[3]);
        root.lastWrite = time;
        current = &root;
        stack.assign(1, &root);
      } else if (depth > 0 && static_cast<std::size_t>(depth) <= stack.size()) {
        stack.resize(static_cast<std::size_t>(depth));
        current = stack.back()->AddChild(Unescape(f[2]), Unescape(f[3]), time);
        stack.push_back(current);
      }
    } else if (f.size() == 4 && f[0] == "V") {
      current->values.push_back({Unescape(f[1]), static_cast<DWORD>(std::strtoul(std::string(f[2]).c_str(), nullptr, 10)),
                                 FromHex(f[3])});
    }
  }
  return true;
}

// ---- one root's tree, read again whenever its file changed.

struct Signature {
  bool exists = false;
  ino_t inode = 0;
  off_t size = 0;
  timespec mtime{};
  bool operator==(const Signature& o) const {
    return exists == o.exists && inode == o.inode && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

Signature SignatureOf(const fs::path& file) {
  struct stat st {};
  Signature s;
  if (::stat(file.c_str(), &st) == 0) {
    s.exists = true;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
  }
  return s;
}

struct Store {
  const char* rootName = "";
  std::unique_ptr<Node> root = std::make_unique<Node>();
  bool loaded = false;
  Signature signature;

  fs::path File() const { return ConfigFolder() / "registry" / rootName; }

  void Seed() {
    // What every Windows machine has and the system reads: the program
    // folders of the placeholders, and a web browser (the desktop's).
    if (std::string_view(rootName) == "HKEY_CURRENT_USER") {
      Node* classes = root->AddChild("Software", "", 0)->AddChild("Classes", "", 0);
      for (const char* ext : {".htm", ".html"})
        classes->AddChild(ext, "", 0)->values.push_back({"", REG_SZ, std::string("htmlfile\0", 9)});
      Node* command = classes->AddChild("htmlfile", "", 0)->AddChild("shell", "", 0)->AddChild("open", "", 0)
                          ->AddChild("command", "", 0);
      command->values.push_back({"", REG_SZ, std::string("xdg-open \"%1\"\0", 14)});
    }
    if (std::string_view(rootName) == "HKEY_LOCAL_MACHINE") {
      Node* n = root.get();
      for (const char* part : {"SOFTWARE", "Microsoft", "Windows", "CurrentVersion"}) n = n->AddChild(part, "", 0);
      n->values.push_back({"ProgramFilesDir", REG_SZ, std::string("C:\\Program Files\0", 17)});
      n->values.push_back({"CommonFilesDir", REG_SZ, std::string("C:\\Program Files\\Common Files\0", 30)});
    }
  }

  void Refresh() {
    const fs::path file = File();
    const Signature now = SignatureOf(file);
    if (loaded && now == signature) return;
    auto fresh = std::make_unique<Node>();
    std::string text;
    if (now.exists && ReadWholeFile(file, text)) Parse(text, *fresh);
    root = std::move(fresh);
    if (!now.exists) Seed();
    signature = now;
    loaded = true;
  }

  bool Save() {
    const fs::path file = File();
    if (!WriteFileReplacing(file, Serialize(*root))) {
      loaded = false;  // read the file again: the change did not happen
      return false;
    }
    signature = SignatureOf(file);
    return true;
  }
};

struct Handle {
  std::size_t store = 0;
  std::vector<std::string> path;
  REGSAM access = KEY_ALL_ACCESS;
  bool predefined = false;
};

constexpr std::uintptr_t kFirstRoot = 0x80000000;
constexpr std::size_t kRoots = 7;
constexpr std::size_t kCurrentUser = 1;

struct Registry {
  std::recursive_mutex lock;
  std::array<Store, kRoots> stores;
  std::map<std::uintptr_t, Handle> handles;
  std::uintptr_t next = 0x1000;
  // Hives this process loaded: (store, upper-cased key below the root) to
  // the hive's file, which takes the key's tree back when it is unloaded.
  std::map<std::pair<std::size_t, std::string>, fs::path> hives;

  Registry() {
    const char* names[kRoots] = {"HKEY_CURRENT_USER", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                                 "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};
    for (std::size_t i = 0; i < kRoots; ++i) stores[i].rootName = names[i];
  }
};

// Never destroyed: a change notification's thread may still look at it
// while the program ends.
Registry& Reg() {
  static Registry* r = new Registry;
  return *r;
}

bool IsPredefined(HKEY key) {
  const auto v = reinterpret_cast<std::uintptr_t>(key);
  return v >= kFirstRoot && v < kFirstRoot + kRoots;
}

// The store and path a handle stands for; false for a handle that is not open.
bool Resolve(HKEY key, Handle& out) {
  auto& r = Reg();
  if (IsPredefined(key)) {
    const auto index = reinterpret_cast<std::uintptr_t>(key) - kFirstRoot;
    out = {};
    out.predefined = true;
    if (index == 0) {
      out.store = kCurrentUser;
      out.path = {"Software", "Classes"};
    } else {
      out.store = index;
    }
    return true;
  }
  auto it = r.handles.find(reinterpret_cast<std::uintptr_t>(key));
  if (it == r.handles.end()) return false;
  out = it->second;
  return true;
}

// The node at a path; with `create`, missing keys are made (reporting
// whether any was). Names found keep their stored spelling in `path`.
Node* Walk(Store& s, std::vector<std::string>& path, bool create = false, bool* created = nullptr,
           const std::string& lastClass = {}) {
  Node* n = s.root.get();
  for (std::size_t i = 0; i < path.size(); ++i) {
    Node* c = n->Child(path[i]);
    if (!c) {
      if (!create) return nullptr;
      const auto now = FileTimeNow();
      c = n->AddChild(path[i], i + 1 == path.size() ? lastClass : std::string(), now);
      n->lastWrite = now;
      if (created) *created = true;
    }
    path[i] = c->name;
    n = c;
  }
  return n;
}

// The node of an open handle; the classes root exists as soon as it is asked for.
Node* NodeOf(Store& s, Handle& h) {
  return Walk(s, h.path, h.predefined);
}

LONG SplitSubKey(const char* subKey, std::vector<std::string>& parts) {
  if (!subKey) return ERROR_SUCCESS;
  std::string_view s(subKey);
  if (!s.empty() && s.back() == '\\') s.remove_suffix(1);
  if (s.empty()) return ERROR_SUCCESS;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bs = s.find('\\', start);
    std::string_view part = s.substr(start, bs == std::string_view::npos ? std::string_view::npos : bs - start);
    if (part.empty()) return ERROR_BAD_PATHNAME;
    parts.emplace_back(part);
    if (bs == std::string_view::npos) return ERROR_SUCCESS;
    start = bs + 1;
  }
}

REGSAM EffectiveAccess(REGSAM access) {
  if (access & (GENERIC_ALL | MAXIMUM_ALLOWED)) return KEY_ALL_ACCESS;
  if (access & GENERIC_READ) access |= KEY_READ;
  if (access & GENERIC_WRITE) access |= KEY_WRITE;
  return access;
}

HKEY NewHandle(const Handle& h) {
  auto& r = Reg();
  const std::uintptr_t id = r.next;
  r.next += 4;
  r.handles[id] = h;
  return reinterpret_cast<HKEY>(id);
}

// The autostart entries follow the Run key's string values.
using RunValues = std::map<std::string, std::pair<std::string, std::string>>;

RunValues RunValuesOf(Store& s) {
  RunValues out;
  std::vector<std::string> path(kRunPath.begin(), kRunPath.end());
  if (Node* run = Walk(s, path))
    for (const auto& v : run->values)
      if (v.type == REG_SZ || v.type == REG_EXPAND_SZ) out[Upper(v.name)] = {v.name, v.data.substr(0, v.data.find('\0'))};
  return out;
}

void SyncAutostart(const RunValues& before, const RunValues& after) {
  for (const auto& [key, entry] : before)
    if (!after.count(key)) RemoveAutostartEntry(entry.first);
  for (const auto& [key, entry] : after) {
    auto was = before.find(key);
    if (was == before.end() || was->second != entry) WriteAutostartEntry(entry.first, entry.second);
  }
}

// Runs a change under the writers' lock on the newest tree and writes it.
// The change answers an error code and sets `changed` when there is
// something to write.
template <typename Change>
LONG Mutate(std::size_t storeIndex, Change change) {
  Store& s = Reg().stores[storeIndex];
  FileLock lock(s.File());
  s.Refresh();
  const bool watchRun = storeIndex == kCurrentUser;
  RunValues before;
  if (watchRun) before = RunValuesOf(s);
  bool changed = false;
  const LONG rc = change(s, changed);
  if (rc != ERROR_SUCCESS || !changed) return rc;
  if (!s.Save()) return ERROR_CANTWRITE;
  if (watchRun) SyncAutostart(before, RunValuesOf(s));
  return ERROR_SUCCESS;
}

bool AllowedTo(const Handle& h, REGSAM right) { return (EffectiveAccess(h.access) & right) == right; }

// The node a handle names, from the store as it is on disk now, for a call
// that reads it with `right` (0: none asked). The registry lock is held.
LONG ReadNode(HKEY key, REGSAM right, Node*& node) {
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  if (!AllowedTo(h, right)) return ERROR_ACCESS_DENIED;
  Store& s = Reg().stores[h.store];
  s.Refresh();
  node = NodeOf(s, h);
  return node ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// Copies a name into a caller's buffer of `size` characters (with the zero).
LONG PutName(const std::string& name, char* buffer, DWORD* size) {
  if (!buffer || !size) return ERROR_INVALID_PARAMETER;
  if (name.size() + 1 > *size) {
    *size = static_cast<DWORD>(name.size() + 1);
    return ERROR_MORE_DATA;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

LONG PutData(const Value& v, DWORD* type, BYTE* data, DWORD* size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  if (type) *type = v.type;
  if (!size) return ERROR_SUCCESS;
  const auto need = static_cast<DWORD>(v.data.size());
  if (data && *size < need) {
    *size = need;
    return ERROR_MORE_DATA;
  }
  if (data) std::memcpy(data, v.data.data(), v.data.size());
  *size = need;
  return ERROR_SUCCESS;
}

// The hive a key lies in, when this process loaded one there.
const fs::path* HiveOf(std::size_t store, const std::vector<std::string>& path) {
  if (path.empty()) return nullptr;
  auto it = Reg().hives.find({store, Upper(path[0])});
  return it == Reg().hives.end() ? nullptr : &it->second;
}

bool ReadTreeFile(const char* windowsFile, Node& tree, LONG& error) {
  std::string text;
  const fs::path source = ToLinuxPath(windowsFile);
  if (source.empty() || !ReadWholeFile(source, text)) {
    error = ERROR_FILE_NOT_FOUND;
    return false;
  }
  if (!Parse(text, tree)) {
    error = ERROR_BADDB;
    return false;
  }
  return true;
}

// What a change notification compares: the names of the sub keys (filter
// NAME), the class (ATTRIBUTES) and the values (LAST_SET), of the key and,
// with the sub-tree, of every key below it.
void Snapshot(const Node& n, DWORD filter, bool subtree, const std::string& path, std::string& out) {
  if (filter & REG_NOTIFY_CHANGE_ATTRIBUTES) out += "C\t" + path + "\t" + n.keyClass + "\n";
  if (filter & REG_NOTIFY_CHANGE_LAST_SET)
    for (const auto& v : n.values) out += "V\t" + path + "\t" + Upper(v.name) + "\t" + std::to_string(v.type) + "\t" + ToHex(v.data) + "\n";
  for (const auto& c : n.children) {
    const std::string child = path + "\\" + Upper(c->name);
    if (filter & REG_NOTIFY_CHANGE_NAME) out += "K\t" + child + "\n";
    if (subtree) Snapshot(*c, filter, subtree, child, out);
  }
}

// The snapshot of a handle's key as the store is on disk now; false when
// the handle was closed or its key is gone.
bool SnapshotOf(HKEY key, DWORD filter, bool subtree, std::string& out) {
  std::lock_guard g(Reg().lock);
  Node* n = nullptr;
  if (ReadNode(key, 0, n) != ERROR_SUCCESS) return false;
  out.clear();
  Snapshot(*n, filter, subtree, "", out);
  return true;
}

// Watches the folder of the store files; every change of a store replaces
// its file there.
class StoreWatch {
 public:
  explicit StoreWatch(const fs::path& file) : name_(file.filename().string()) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd_ >= 0 && ::inotify_add_watch(fd_, file.parent_path().c_str(),
                                        IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~StoreWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  StoreWatch(const StoreWatch&) = delete;
  StoreWatch& operator=(const StoreWatch&) = delete;

  bool Ok() const { return fd_ >= 0; }
  // Waits up to the time for a change of the store's file; true when one came.
  bool Wait(int milliseconds) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, milliseconds) <= 0) return false;
    alignas(inotify_event) char buffer[4096];
    bool ours = false;
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(at);
        if (e->len && name_ == e->name) ours = true;
        at += sizeof(inotify_event) + e->len;
      }
    }
    return ours;
  }

 private:
  std::string name_;
  int fd_ = -1;
};

// Blocks until the key changes as the filter says, its handle is closed or
// its key goes.
void WaitForChange(StoreWatch& watch, HKEY key, DWORD filter, bool subtree, const std::string& before) {
  for (;;) {
    // The time-out only looks again whether the handle is still open.
    watch.Wait(200);
    std::string now;
    if (!SnapshotOf(key, filter, subtree, now) || now != before) return;
  }
}

}  // namespace

fs::path RegistryFile(HKEY root) {
  Handle h;
  if (!IsPredefined(root) || !Resolve(root, h)) return {};
  return Reg().stores[h.store].File();
}

bool EnablePrivilege(const char* name) {
  std::string_view n = name ? name : "";
  return n.starts_with("Se") && n.ends_with("Privilege");
}

}  // namespace platform

using namespace platform;

LONG RegConnectRegistry(const char* machine, HKEY root, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  if (!IsPredefined(root)) return ERROR_INVALID_HANDLE;
  std::string_view m = machine ? machine : "";
  while (m.starts_with('\\')) m.remove_prefix(1);
  // Only this computer has a registry here.
  if (!m.empty() && !EqualNoCase(m, ComputerName())) return ERROR_BAD_NETPATH;
  *result = root;
  return ERROR_SUCCESS;
}

LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD, REGSAM access, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  std::lock_guard g(Reg().lock);
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  std::vector<std::string> parts;
  if (LONG rc = SplitSubKey(subKey, parts); rc != ERROR_SUCCESS) return rc;
  Store& s = Reg().stores[h.store];
  s.Refresh();
  if (!NodeOf(s, h)) return ERROR_KEY_DELETED;
  Handle opened{h.store, h.path, access, false};
  opened.path.insert(opened.path.end(), parts.begin(), parts.end());
  if (!Walk(s, opened.path)) return ERROR_FILE_NOT_FOUND;
  *result = NewHandle(opened);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD, const char* keyClass, DWORD, REGSAM access,
                    const SECURITY_ATTRIBUTES*, HKEY* result, DWORD* disposition) {
  if (!subKey || !result) return ERROR_INVALID_PARAMETER;
  std::lock_guard g(Reg().lock);
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  std::vector<std::string> parts;
  if (LONG rc = SplitSubKey(subKey, parts); rc != ERROR_SUCCESS) return rc;
  Handle opened{h.store, h.path, access, false};
  bool created = false;
  const LONG rc = Mutate(h.store, [&](Store& s, bool& changed) -> LONG {
    if (!NodeOf(s, h)) return ERROR_KEY_DELETED;
    opened.path.insert(opened.path.end(), parts.begin(), parts.end());
    std::vector<std::string> probe = opened.path;
    if (!Walk(s, probe) && !AllowedTo(h, KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    Walk(s, opened.path, true, &created, keyClass ? keyClass : "");
    changed = created;
    return ERROR_SUCCESS;
  });
  if (rc != ERROR_SUCCESS) return rc;
  *result = NewHandle(opened);
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (IsPredefined(key)) return ERROR_SUCCESS;
  std::lock_guard g(Reg().lock);
  return Reg().handles.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegFlushKey(HKEY key) {
  std::lock_guard g(Reg().lock);
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  // Every change is in the store's file already; a loaded hive's file gets
  // the hive's tree as it is now.
  const fs::path* hive = HiveOf(h.store, h.path);
  if (!hive) return ERROR_SUCCESS;
  Store& s = Reg().stores[h.store];
  s.Refresh();
  std::vector<std::string> top{h.path[0]};
  Node* n = Walk(s, top);
  if (!n) return ERROR_KEY_DELETED;
  return WriteFileReplacing(*hive, Serialize(*n)) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegDeleteKey(HKEY key, const char* subKey) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  std::lock_guard g(Reg().lock);
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  std::vector<std::string> parts;
  if (LONG rc = SplitSubKey(subKey, parts); rc != ERROR_SUCCESS) return rc;
  if (parts.empty() && h.predefined) return ERROR_ACCESS_DENIED;
  return Mutate(h.store, [&](Store& s, bool& changed) -> LONG {
    std::vector<std::string> path = h.path;
    path.insert(path.end(), parts.begin(), parts.end());
    if (path.empty()) return ERROR_ACCESS_DENIED;
    Node* n = Walk(s, path);
    if (!n) return parts.empty() ? ERROR_KEY_DELETED : ERROR_FILE_NOT_FOUND;
    if (!n->children.empty()) return ERROR_ACCESS_DENIED;
    path.pop_back();
    Node* parent = Walk(s, path);
    auto& kids = parent->children;
    kids.erase(std::find_if(kids.begin(), kids.end(), [&](const auto& c) { return c.get() == n; }));
    parent->lastWrite = FileTimeNow();
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegQueryValueEx(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  std::lock_guard g(Reg().lock);
  Node* n = nullptr;
  if (LONG rc = ReadNode(key, KEY_QUERY_VALUE, n); rc != ERROR_SUCCESS) return rc;
  const Value* v = n->FindValue(name ? name : "");
  if (!v) return ERROR_FILE_NOT_FOUND;
  return PutData(*v, type, data, size);
}

LONG RegSetValueEx(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  std::lock_guard g(Reg().lock);
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  if (!AllowedTo(h, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return Mutate(h.store, [&](Store& s, bool& changed) -> LONG {
    Node* n = NodeOf(s, h);
    if (!n) return ERROR_KEY_DELETED;
    const std::string valueName = name ? name : "";
    Value* v = n->FindValue(valueName);
    if (!v) v = &n->values.emplace_back(Value{valueName, type, {}});
    v->type = type;
    v->data.assign(reinterpret_cast<const char*>(data), data ? size : 0);
    n->lastWrite = FileTimeNow();
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValue(HKEY key, const char* name) {
  std::lock_guard g(Reg().lock);
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  if (!AllowedTo(h, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return Mutate(h.store, [&](Store& s, bool& changed) -> LONG {
    Node* n = NodeOf(s, h);
    if (!n) return ERROR_KEY_DELETED;
    Value* v = n->FindValue(name ? name : "");
    if (!v) return ERROR_FILE_NOT_FOUND;
    n->values.erase(n->values.begin() + (v - n->values.data()));
    n->lastWrite = FileTimeNow();
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, char* keyClass, DWORD* classSize,
                  FILETIME* lastWrite) {
  if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
  std::lock_guard g(Reg().lock);
  Node* n = nullptr;
  if (LONG rc = ReadNode(key, KEY_ENUMERATE_SUB_KEYS, n); rc != ERROR_SUCCESS) return rc;
  if (index >= n->children.size()) return ERROR_NO_MORE_ITEMS;
  const Node& c = *n->children[index];
  if (LONG rc = PutName(c.name, name, nameSize); rc != ERROR_SUCCESS) return rc;
  if (keyClass)
    if (LONG rc = PutName(c.keyClass, keyClass, classSize); rc != ERROR_SUCCESS) return rc;
  if (lastWrite) *lastWrite = ToFileTime(c.lastWrite);
  return ERROR_SUCCESS;
}

LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, DWORD* type, BYTE* data,
                  DWORD* dataSize) {
  if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
  std::lock_guard g(Reg().lock);
  Node* n = nullptr;
  if (LONG rc = ReadNode(key, KEY_QUERY_VALUE, n); rc != ERROR_SUCCESS) return rc;
  if (index >= n->values.size()) return ERROR_NO_MORE_ITEMS;
  const Value& v = n->values[index];
  if (LONG rc = PutName(v.name, name, nameSize); rc != ERROR_SUCCESS) return rc;
  return PutData(v, type, data, dataSize);
}

LONG RegQueryInfoKey(HKEY key, char* keyClass, DWORD* classSize, DWORD*, DWORD* subKeys, DWORD* maxSubKeyLen,
                     DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen, DWORD* maxValueLen,
                     DWORD* securityDescriptorSize, FILETIME* lastWrite) {
  std::lock_guard g(Reg().lock);
  Node* n = nullptr;
  if (LONG rc = ReadNode(key, KEY_QUERY_VALUE, n); rc != ERROR_SUCCESS) return rc;
  if (keyClass)
    if (LONG rc = PutName(n->keyClass, keyClass, classSize); rc != ERROR_SUCCESS) return rc;
  DWORD longestKey = 0, longestClass = 0, longestName = 0, longestData = 0;
  for (const auto& c : n->children) {
    longestKey = std::max(longestKey, static_cast<DWORD>(c->name.size()));
    longestClass = std::max(longestClass, static_cast<DWORD>(c->keyClass.size()));
  }
  for (const auto& v : n->values) {
    longestName = std::max(longestName, static_cast<DWORD>(v.name.size()));
    longestData = std::max(longestData, static_cast<DWORD>(v.data.size()));
  }
  if (subKeys) *subKeys = static_cast<DWORD>(n->children.size());
  if (maxSubKeyLen) *maxSubKeyLen = longestKey;
  if (maxClassLen) *maxClassLen = longestClass;
  if (values) *values = static_cast<DWORD>(n->values.size());
  if (maxValueNameLen) *maxValueNameLen = longestName;
  if (maxValueLen) *maxValueLen = longestData;
  if (securityDescriptorSize) *securityDescriptorSize = 0;
  if (lastWrite) *lastWrite = ToFileTime(n->lastWrite);
  return ERROR_SUCCESS;
}

LONG RegSaveKey(HKEY key, const char* file, const SECURITY_ATTRIBUTES*) {
  if (!file) return ERROR_INVALID_PARAMETER;
  std::lock_guard g(Reg().lock);
  Node* n = nullptr;
  if (LONG rc = ReadNode(key, 0, n); rc != ERROR_SUCCESS) return rc;
  const fs::path target = ToLinuxPath(file);
  std::error_code ec;
  if (target.empty() || !fs::is_directory(target.parent_path().empty() ? "." : target.parent_path(), ec))
    return ERROR_PATH_NOT_FOUND;
  if (fs::exists(target, ec)) return ERROR_ALREADY_EXISTS;
  std::ofstream out(target, std::ios::binary);
  out << Serialize(*n);
  return out.flush() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegRestoreKey(HKEY key, const char* file, DWORD) {
  if (!file) return ERROR_INVALID_PARAMETER;
  std::lock_guard g(Reg().lock);
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  std::string text;
  const fs::path source = ToLinuxPath(file);
  if (source.empty() || !ReadWholeFile(source, text)) return ERROR_FILE_NOT_FOUND;
  Node saved;
  if (!Parse(text, saved)) return ERROR_BADDB;
  return Mutate(h.store, [&](Store& s, bool& changed) -> LONG {
    Node* n = NodeOf(s, h);
    if (!n) return ERROR_KEY_DELETED;
    n->values = std::move(saved.values);
    n->children = std::move(saved.children);
    n->lastWrite = FileTimeNow();
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegLoadKey(HKEY key, const char* subKey, const char* file) {
  if (!subKey || !file) return ERROR_INVALID_PARAMETER;
  // A hive hangs directly below a root of its own store.
  if (!IsPredefined(key) || key == HKEY_CLASSES_ROOT) return ERROR_INVALID_PARAMETER;
  std::vector<std::string> parts;
  if (LONG rc = SplitSubKey(subKey, parts); rc != ERROR_SUCCESS) return rc;
  if (parts.size() != 1) return ERROR_INVALID_PARAMETER;
  std::lock_guard g(Reg().lock);
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  Node hive;
  LONG error = ERROR_SUCCESS;
  if (!ReadTreeFile(file, hive, error)) return error;
  const LONG rc = Mutate(h.store, [&](Store& s, bool& changed) -> LONG {
    if (s.root->Child(parts[0])) return ERROR_ALREADY_EXISTS;
    Node* n = s.root->AddChild(parts[0], hive.keyClass, FileTimeNow());
    n->values = std::move(hive.values);
    n->children = std::move(hive.children);
    changed = true;
    return ERROR_SUCCESS;
  });
  if (rc == ERROR_SUCCESS) Reg().hives[{h.store, Upper(parts[0])}] = ToLinuxPath(file);
  return rc;
}

LONG RegUnLoadKey(HKEY key, const char* subKey) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  std::lock_guard g(Reg().lock);
  Handle h;
  if (!Resolve(key, h) || !h.predefined) return ERROR_INVALID_HANDLE;
  std::vector<std::string> parts;
  if (LONG rc = SplitSubKey(subKey, parts); rc != ERROR_SUCCESS) return rc;
  auto hive = parts.size() == 1 ? Reg().hives.find({h.store, Upper(parts[0])}) : Reg().hives.end();
  if (hive == Reg().hives.end()) return ERROR_INVALID_PARAMETER;
  const LONG rc = Mutate(h.store, [&](Store& s, bool& changed) -> LONG {
    auto& kids = s.root->children;
    auto it = std::find_if(kids.begin(), kids.end(), [&](const auto& c) { return EqualNoCase(c->name, parts[0]); });
    if (it == kids.end()) return ERROR_SUCCESS;  // gone already: nothing to take back
    if (!WriteFileReplacing(hive->second, Serialize(**it))) return ERROR_CANTWRITE;
    kids.erase(it);
    changed = true;
    return ERROR_SUCCESS;
  });
  if (rc == ERROR_SUCCESS) Reg().hives.erase(hive);
  return rc;
}

LONG RegReplaceKey(HKEY key, const char* subKey, const char* newFile, const char* oldFile) {
  if (!newFile || !oldFile) return ERROR_INVALID_PARAMETER;
  std::lock_guard g(Reg().lock);
  Handle h;
  if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
  std::vector<std::string> parts;
  if (LONG rc = SplitSubKey(subKey, parts); rc != ERROR_SUCCESS) return rc;
  Node replacement;
  LONG error = ERROR_SUCCESS;
  if (!ReadTreeFile(newFile, replacement, error)) return error;
  const fs::path backup = ToLinuxPath(oldFile);
  std::error_code ec;
  if (backup.empty()) return ERROR_PATH_NOT_FOUND;
  if (fs::exists(backup, ec)) return ERROR_ALREADY_EXISTS;
  std::vector<std::string> path = h.path;
  path.insert(path.end(), parts.begin(), parts.end());
  const LONG rc = Mutate(h.store, [&](Store& s, bool& changed) -> LONG {
    std::vector<std::string> at = path;
    Node* n = Walk(s, at);
    if (!n) return ERROR_FILE_NOT_FOUND;
    // The old tree goes to the backup file, the new one takes its place.
    if (!WriteFileReplacing(backup, Serialize(*n))) return ERROR_CANTWRITE;
    n->keyClass = replacement.keyClass;
    n->values = std::move(replacement.values);
    n->children = std::move(replacement.children);
    n->lastWrite = FileTimeNow();
    changed = true;
    return ERROR_SUCCESS;
  });
  // A loaded hive is backed by the new file from now on.
  if (rc == ERROR_SUCCESS && path.size() == 1)
    if (auto it = Reg().hives.find({h.store, Upper(path[0])}); it != Reg().hives.end()) it->second = ToLinuxPath(newFile);
  return rc;
}

LONG RegGetKeySecurity(HKEY, SECURITY_INFORMATION, void*, DWORD*) { return ERROR_NOT_SUPPORTED; }
LONG RegSetKeySecurity(HKEY, SECURITY_INFORMATION, void*) { return ERROR_NOT_SUPPORTED; }

LONG RegNotifyChangeKeyValue(HKEY key, BOOL watchSubtree, DWORD filter, void* event, BOOL asynchronous) {
  if (asynchronous && !event) return ERROR_INVALID_PARAMETER;
  fs::path file;
  std::string before;
  {
    std::lock_guard g(Reg().lock);
    Handle h;
    if (!Resolve(key, h)) return ERROR_INVALID_HANDLE;
    if (!AllowedTo(h, KEY_NOTIFY)) return ERROR_ACCESS_DENIED;
    file = Reg().stores[h.store].File();
  }
  auto watch = std::make_shared<StoreWatch>(file);
  if (!watch->Ok()) return ERROR_NOT_SUPPORTED;
  const bool subtree = watchSubtree != FALSE;
  if (!SnapshotOf(key, filter, subtree, before)) return ERROR_KEY_DELETED;
  if (!asynchronous) {
    WaitForChange(*watch, key, filter, subtree, before);
    return ERROR_SUCCESS;
  }
  HANDLE signal = RetainEvent(event);
  if (!signal) return ERROR_INVALID_HANDLE;
  std::thread([watch, key, filter, subtree, before, signal] {
    WaitForChange(*watch, key, filter, subtree, before);
    SetEvent(signal);
    ReleaseEvent(signal);
  }).detach();
  return ERROR_SUCCESS;
}
