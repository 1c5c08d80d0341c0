// The system root and the mapping of Windows paths onto it. A path from a program's data stays on
// the machine of the root: "X:\dir" is <root>/drives/x/dir, a path beginning with '\' or '/' starts
// at the root of the current drive, and the only host folders such a path reaches are the root
// itself, the program's own folder and the module folders ('..' stopping at them); a relative path
// stays below the current directory's drive, or below the host folder the program was started in.
// Paths the user or the application gives (MapUserPath) are taken as they stand.
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "modules_internal.h"
#include "root_internal.h"
#include "win32/errors.h"
#include "win32/root.h"
#include "win32/system.h"

namespace fs = std::filesystem;

namespace {

struct RootState {
  std::mutex lock;
  fs::path explicitRoot;            // empty: the default from the environment
  std::optional<fs::path> current;  // empty: the host's working directory
  uint64_t generation = 0;
};

RootState& State() {
  static RootState* s = new RootState;  // never destroyed: used during static teardown
  return *s;
}

fs::path DefaultRoot() {
  if (const char* r = std::getenv("PELMO_SYSTEM_ROOT"); r && *r) return fs::absolute(r);
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return fs::path(x) / "pelmo4700";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = getpwuid(getuid());
    home = pw && pw->pw_dir ? pw->pw_dir : "/";
  }
  return fs::path(home) / ".local/share/pelmo4700";
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
bool IsDriveLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

std::vector<std::u16string_view> SplitComponents(std::u16string_view path) {
  std::vector<std::u16string_view> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = i;
    while (j < path.size() && !IsSeparator(path[j])) ++j;
    if (j > i) parts.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

// The drive whose folder holds a host path, or 0.
char DriveOf(const fs::path& host, const fs::path& drives) {
  fs::path rel = host.lexically_normal().lexically_relative(drives);
  if (rel.empty()) return 0;
  std::string first = rel.begin()->string();
  if (first.size() == 1 && first[0] >= 'a' && first[0] <= 'z') return first[0];
  return 0;
}

// Finds `name` in `dir`: the exact name when it exists, else the first entry (in byte order)
// whose name matches without regard to case. Empty when nothing matches.
fs::path FindNoCase(const fs::path& dir, std::u16string_view name) {
  fs::path exact = win32::detail::WideToHost(name);
  std::error_code ec;
  if (fs::symlink_status(dir / exact, ec).type() != fs::file_type::not_found && !ec) return exact;
  std::u16string folded = win32::detail::Fold(name);
  std::optional<fs::path> best;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    fs::path entry = it->path().filename();
    if (win32::detail::Fold(win32::detail::HostToWide(entry)) != folded) continue;
    if (!best || entry.native() < best->native()) best = entry;
  }
  return best ? *best : fs::path();
}

bool ForbiddenInName(char16_t c, bool allowWildcards) {
  if (c < 0x20) return true;
  switch (c) {
    case u'<': case u'>': case u':': case u'"': case u'|':
      return true;
    case u'*': case u'?':
      return !allowWildcards;
    default:
      return false;
  }
}

// The host folders that a path beginning with '/' may name, longest first: the system root, the
// program's own folder, the module folders and the folders of the loaded modules. Any other
// host path is a path on the current drive.
std::vector<fs::path> HostAnchors() {
  std::vector<fs::path> anchors = {win32::SystemRoot(), win32::detail::ProgramFolder()};
  for (const std::string& folder : win32::detail::ModuleFolders()) anchors.emplace_back(folder);
  for (fs::path& a : anchors) a = a.lexically_normal();
  // A folder that is the host's whole tree (a program run from "/") would open every host file.
  anchors.erase(std::remove_if(anchors.begin(), anchors.end(),
                               [](const fs::path& a) { return !a.is_absolute() || a.relative_path().empty(); }),
                anchors.end());
  std::sort(anchors.begin(), anchors.end(),
            [](const fs::path& a, const fs::path& b) { return a.native().size() > b.native().size(); });
  return anchors;
}

// The anchor whose folder holds the host path (as written, before any '..'), and the components
// below it; false when no anchor holds it.
bool FindAnchor(std::u16string_view path, fs::path* anchor, std::vector<std::u16string_view>* rest) {
  std::vector<std::u16string_view> parts = SplitComponents(path);
  for (const fs::path& a : HostAnchors()) {
    size_t matched = 0;
    bool holds = true;
    for (const fs::path& component : a.relative_path()) {
      if (component.empty()) continue;
      if (matched >= parts.size() || win32::detail::WideToHost(parts[matched]) != component) {
        holds = false;
        break;
      }
      ++matched;
    }
    if (!holds) continue;
    *anchor = a;
    rest->assign(parts.begin() + static_cast<std::ptrdiff_t>(matched), parts.end());
    return true;
  }
  return false;
}

// The mapping itself. Returns an empty path for names that are not files (UNC, devices) and,
// when `error` is given, checks the components for forbidden characters. With userPath an
// absolute host path is taken as it stands.
fs::path Map(std::u16string_view path, DWORD* error, bool allowWildcards, bool userPath = false) {
  auto fail = [&](DWORD e) {
    if (error) *error = e;
    return fs::path();
  };
  if (path.empty()) return fail(ERROR_PATH_NOT_FOUND);
  if (path.substr(0, 4) == u"\\\\?\\") {
    path.remove_prefix(4);
    if (path.size() >= 4 && win32::detail::EqualNoCase(path.substr(0, 4), u"UNC\\")) return fail(ERROR_BAD_PATHNAME);
  }
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return fail(ERROR_BAD_PATHNAME);
  if (path[0] == u'/' && userPath) {
    // A host path the user gave; a backslash in it parts folders, as a Windows-style join makes them.
    std::u16string host(path);
    std::replace(host.begin(), host.end(), u'\\', u'/');
    return win32::detail::WideToHost(host);
  }

  const fs::path drives = win32::SystemRoot() / "drives";
  const fs::path cwd = win32::detail::CurrentDirectory();
  const char cwdDrive = DriveOf(cwd, drives);
  fs::path base;
  fs::path floor("/");
  std::vector<std::u16string_view> parts;
  bool anchored = false;
  if (path[0] == u'/') {
    fs::path anchor;
    if (FindAnchor(path, &anchor, &parts)) {
      base = floor = anchor;
      anchored = true;
    }
  }
  if (anchored) {
    // Below a host folder the layer knows: '..' stops at that folder.
  } else if (path.size() >= 2 && path[1] == u':' && IsDriveLetter(path[0])) {
    char drive = static_cast<char>(path[0] | 0x20);
    path.remove_prefix(2);
    floor = drives / std::string(1, drive);
    base = (path.empty() || !IsSeparator(path[0])) && drive == cwdDrive ? cwd : floor;
  } else if (IsSeparator(path[0])) {
    // The root of the current drive, whichever separator begins the path.
    floor = drives / std::string(1, cwdDrive ? cwdDrive : 'c');
    base = floor;
  } else {
    // Relative: below the current directory; '..' stops at its drive, or at the host folder that
    // the program was started in.
    base = cwd;
    floor = cwdDrive ? drives / std::string(1, cwdDrive) : cwd;
  }
  if (!anchored) parts = SplitComponents(path);

  fs::path current = base;
  bool missing = false;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::u16string_view part = parts[i];
    if (part == u".") continue;
    if (part == u"..") {
      if (current.lexically_normal() != floor.lexically_normal()) current = current.parent_path();
      continue;
    }
    if (error) {
      bool last = i + 1 == parts.size();
      for (char16_t c : part)
        if (ForbiddenInName(c, allowWildcards && last)) return fail(ERROR_INVALID_NAME);
    }
    fs::path found = missing ? fs::path() : FindNoCase(current, part);
    if (found.empty()) {
      missing = true;
      found = win32::detail::WideToHost(part);
    }
    current /= found;
  }
  return current;
}

}  // namespace

namespace win32 {

fs::path SystemRoot() {
  RootState& s = State();
  {
    std::lock_guard<std::mutex> g(s.lock);
    if (!s.explicitRoot.empty()) return s.explicitRoot;
  }
  return DefaultRoot();
}

void SetSystemRoot(const fs::path& root) {
  RootState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  s.explicitRoot = root.empty() ? fs::path() : fs::absolute(root).lexically_normal();
  s.current.reset();
  ++s.generation;
}

fs::path MapPath(std::string_view windowsPath) { return MapPath(AnsiToWide(windowsPath)); }
fs::path MapPath(std::u16string_view windowsPath) { return Map(windowsPath, nullptr, false); }
fs::path MapUserPath(std::string_view path) { return MapUserPath(AnsiToWide(path)); }
fs::path MapUserPath(std::u16string_view path) { return Map(path, nullptr, false, true); }

std::string UnmapPath(const fs::path& hostPath) { return WideToAnsi(detail::UnmapPathWide(hostPath)); }

ScopedSystemRoot::ScopedSystemRoot() {
  {
    RootState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    previous_ = s.explicitRoot;
  }
  std::string pattern = (fs::temp_directory_path() / "pelmo-root-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  path_ = pattern;
  SetSystemRoot(path_);
}

ScopedSystemRoot::~ScopedSystemRoot() {
  SetSystemRoot(previous_);
  std::error_code ec;
  fs::remove_all(path_, ec);
}

}  // namespace win32

namespace win32::detail {

char16_t FoldChar(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    bool oddIsUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddIsUpper) return (c & 1) ? c : static_cast<char16_t>(c - 1);
    return (c & 1) ? static_cast<char16_t>(c - 1) : c;
  }
  if (c == 0x192) return 0x191;
  if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : static_cast<char16_t>(c - 0x20);
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
  return c;
}

std::u16string Fold(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = FoldChar(c);
  return out;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldChar(a[i]) != FoldChar(b[i])) return false;
  return true;
}

bool ResolvePath(std::u16string_view windowsPath, fs::path* out, DWORD* error, bool allowWildcards) {
  DWORD e = ERROR_SUCCESS;
  *out = Map(windowsPath, &e, allowWildcards);
  if (out->empty()) {
    *error = e ? e : ERROR_PATH_NOT_FOUND;
    return false;
  }
  return true;
}

fs::path ProgramFolder() {
  static const fs::path folder = [] {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
  }();
  return folder;
}

bool ChangeAllowed(const fs::path& host) {
  auto real = [](const fs::path& p) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
    return ec ? p.lexically_normal() : r;
  };
  auto below = [](const fs::path& path, const fs::path& folder) {
    if (folder.empty() || folder.relative_path().empty()) return false;
    const fs::path rel = path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !rel.empty() && *rel.begin() != "..";
  };
  // The folder the path names (the longest that holds it as written) must hold it also where it
  // really lies, links followed: a link in the root to a host folder leads nowhere. The file
  // itself may be a link; what counts is where its folder lies.
  std::error_code ec;
  const fs::path lexical = fs::absolute(host, ec).lexically_normal();
  fs::path named;
  for (const fs::path& folder : {win32::SystemRoot(), ProgramFolder(), CurrentDirectory()})
    if (below(lexical, folder) && folder.lexically_normal().native().size() > named.native().size())
      named = folder.lexically_normal();
  if (named.empty()) return false;
  return below(real(lexical.parent_path()) / lexical.filename(), real(named));
}

fs::path CurrentDirectory() {
  {
    RootState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.current) return *s.current;
  }
  std::error_code ec;
  fs::path p = fs::current_path(ec);
  return ec ? fs::path("/") : p;
}

void SetCurrentDirectoryPath(const fs::path& path) {
  RootState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  s.current = path.lexically_normal();
}

std::u16string UnmapPathWide(const fs::path& hostPath) {
  fs::path normal = hostPath.lexically_normal();
  const fs::path drives = win32::SystemRoot() / "drives";
  char drive = DriveOf(normal, drives);
  if (!drive) return HostToWide(hostPath);
  fs::path rel = normal.lexically_relative(drives / std::string(1, drive));
  std::u16string out;
  out += static_cast<char16_t>(drive - 'a' + 'A');
  out += u":\\";
  bool first = true;
  for (const fs::path& part : rel) {
    if (part == "." || part.empty()) continue;
    if (!first) out += u'\\';
    out += HostToWide(part);
    first = false;
  }
  return out;
}

std::u16string HostToWide(const fs::path& path) { return win32::Utf8ToWide(path.native()); }
fs::path WideToHost(std::u16string_view text) { return fs::path(win32::WideToUtf8(text)); }

uint64_t RootGeneration() {
  RootState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  return s.generation;
}

}  // namespace win32::detail
