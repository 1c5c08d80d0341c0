// The hive files under <root>/registry. Each process keeps the last tree it read of each hive
// with the identity of the file it came from (device, inode, size, times): every call looks at the
// file again and reads it anew when another process replaced it. A change is made under an
// exclusive flock on "<hive>.lock", on the tree as it is on disk at that moment, and saved by
// writing a temporary file and renaming it over the hive, so that readers (who take no lock)
// always see a whole file and no process loses another's write.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "files_internal.h"
#include "registry_internal.h"
#include "root_internal.h"
#include "win32/errors.h"
#include "win32/root.h"

namespace fs = std::filesystem;

namespace win32::detail {

bool ValidKeyName(std::u16string_view name) {
  return !name.empty() && name.size() <= kMaxKeyName && name.find_first_of(std::u16string_view(u"\\\0", 2)) == name.npos;
}

bool ValidValueName(std::u16string_view name) {
  return name.size() <= kMaxValueName && name.find(u'\0') == name.npos;
}

RegKey* RegKey::Child(std::u16string_view name) const {
  auto it = children.find(Fold(name));
  return it == children.end() ? nullptr : it->second.get();
}

RegKey* RegKey::MakeChild(std::u16string_view name, bool* made) {
  std::unique_ptr<RegKey>& slot = children[Fold(name)];
  if (made) *made = !slot;
  if (!slot) {
    slot = std::make_unique<RegKey>();
    slot->name = std::u16string(name);
  }
  return slot.get();
}

RegValue* RegKey::Value(std::u16string_view name) {
  for (RegValue& value : values)
    if (EqualNoCase(value.name, name)) return &value;
  return nullptr;
}

const RegValue* RegKey::Value(std::u16string_view name) const { return const_cast<RegKey*>(this)->Value(name); }

const char* HiveRootName(Hive hive) {
  switch (hive) {
    case Hive::LocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case Hive::CurrentUser:
      return "HKEY_CURRENT_USER";
    case Hive::Users:
      return "HKEY_USERS";
  }
  return "";
}

const char* HiveFileName(Hive hive) {
  switch (hive) {
    case Hive::LocalMachine:
      return "HKLM.reg";
    case Hive::CurrentUser:
      return "HKCU.reg";
    case Hive::Users:
      return "HKU.reg";
  }
  return "";
}

void AddBaseKeys(Hive hive, RegKey& root) {
  if (hive == Hive::LocalMachine) root.MakeChild(u"SOFTWARE")->MakeChild(u"Classes");
  if (hive == Hive::CurrentUser) root.MakeChild(u"Software");
}

bool IsBaseKey(Hive hive, const std::vector<std::u16string>& foldedPath) {
  if (foldedPath.empty() || foldedPath[0] != u"SOFTWARE") return false;
  if (hive == Hive::LocalMachine) return foldedPath.size() == 1 || (foldedPath.size() == 2 && foldedPath[1] == u"CLASSES");
  return hive == Hive::CurrentUser && foldedPath.size() == 1;
}

namespace {

struct Stamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{}, changed{};
  bool operator==(const Stamp& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

Stamp StampOf(const struct stat& st) {
  return Stamp{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

struct HiveState {
  bool loaded = false;
  bool corrupt = false;
  Stamp stamp;
  std::unique_ptr<RegKey> tree;
};

struct Store {
  std::mutex lock;
  fs::path root;
  uint64_t generation = ~0ULL;
  HiveState hives[kHiveCount];
};

Store& GetStore() {
  static Store* s = new Store;
  return *s;
}

fs::path RegistryFolder(const Store& s) { return s.root / "registry"; }

// Forgets every tree when the process changed its root.
void CheckRoot(Store& s) {
  uint64_t generation = RootGeneration();
  fs::path root = win32::SystemRoot();
  if (generation == s.generation && root == s.root) return;
  s.generation = generation;
  s.root = root;
  for (HiveState& h : s.hives) h = HiveState();
}

LONG Refresh(Store& s, Hive hive) {
  HiveState& h = s.hives[static_cast<int>(hive)];
  fs::path file = RegistryFolder(s) / HiveFileName(hive);
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) return ERROR_CANTREAD;
    if (h.loaded && !h.stamp.exists) return ERROR_SUCCESS;
    h.tree = std::make_unique<RegKey>();
    AddBaseKeys(hive, *h.tree);
    h.loaded = true;
    h.corrupt = false;
    h.stamp = Stamp();
    return ERROR_SUCCESS;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    close(fd);
    return ERROR_CANTREAD;
  }
  Stamp stamp = StampOf(st);
  if (h.loaded && h.stamp == stamp) {
    close(fd);
    return h.corrupt ? ERROR_REGISTRY_CORRUPT : ERROR_SUCCESS;
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return ERROR_CANTREAD;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  auto tree = std::make_unique<RegKey>();
  size_t badLine = 0;
  h.loaded = true;
  h.stamp = stamp;
  if (!ParseHive(hive, text, tree.get(), &badLine)) {
    h.corrupt = true;
    h.tree.reset();
    return ERROR_REGISTRY_CORRUPT;
  }
  AddBaseKeys(hive, *tree);
  h.corrupt = false;
  h.tree = std::move(tree);
  return ERROR_SUCCESS;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes the tree to a temporary file beside the hive and renames it over the hive.
LONG Save(Store& s, Hive hive) {
  HiveState& h = s.hives[static_cast<int>(hive)];
  fs::path file = RegistryFolder(s) / HiveFileName(hive);
  std::string temp = file.string() + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return ERROR_CANTWRITE;
  bool ok = WriteAll(fd, FormatHive(hive, *h.tree));
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temp.c_str(), file.c_str()) != 0) {
    unlink(temp.c_str());
    return ERROR_CANTWRITE;
  }
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return ERROR_CANTWRITE;
  h.stamp = StampOf(st);
  return ERROR_SUCCESS;
}

// An exclusive lock on the hive's lock file for the lifetime of the object.
class HiveLock {
 public:
  HiveLock(const fs::path& folder, Hive hive) {
    std::error_code ec;
    fs::create_directories(folder.parent_path(), ec);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
    fd_ = open((folder / (std::string(HiveFileName(hive)) + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~HiveLock() {
    if (fd_ >= 0) close(fd_);  // closing the only descriptor releases the lock
  }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

LONG ReadHive(Hive hive, const std::function<LONG(const RegKey& root)>& read, FILETIME* lastWrite) {
  Store& s = GetStore();
  std::lock_guard<std::mutex> g(s.lock);
  CheckRoot(s);
  if (LONG error = Refresh(s, hive)) return error;
  const HiveState& h = s.hives[static_cast<int>(hive)];
  if (lastWrite) {
    *lastWrite = h.stamp.exists ? FileTimeFromUnix(h.stamp.modified.tv_sec, h.stamp.modified.tv_nsec) : FILETIME{0, 0};
  }
  return read(*h.tree);
}

LONG WriteHive(Hive hive, const std::function<LONG(RegKey& root, bool* changed)>& change) {
  Store& s = GetStore();
  std::lock_guard<std::mutex> g(s.lock);
  CheckRoot(s);
  HiveLock lock(RegistryFolder(s), hive);
  if (!lock.held()) return ERROR_CANTWRITE;
  if (LONG error = Refresh(s, hive)) return error;
  HiveState& h = s.hives[static_cast<int>(hive)];
  bool changed = false;
  LONG result = change(*h.tree, &changed);
  if (!changed) return result;
  if (result != ERROR_SUCCESS) {
    h.loaded = false;  // a change that failed half-way: read the file again next time
    return result;
  }
  AddBaseKeys(hive, *h.tree);
  if (LONG error = Save(s, hive)) {
    h.loaded = false;
    return error;
  }
  return ERROR_SUCCESS;
}

}  // namespace win32::detail
