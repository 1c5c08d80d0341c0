// The module loader: LoadLibrary over dlopen, limited to the module folders of the build and the
// installation, with reference counts, built-in stand-in modules and per-module resource tables.
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include "modules_internal.h"
#include "win32/errors.h"
#include "win32/root.h"
#include "win32/system.h"

namespace fs = std::filesystem;

#ifndef PELMO_DEFAULT_MODULE_DIR
#define PELMO_DEFAULT_MODULE_DIR ""
#endif

// Flags added to every dlopen of a module. Built with AddressSanitizer, a module stays mapped after
// its last dlclose (its destructors run at exit): LeakSanitizer's check at exit reads each thread's
// storage, also the blocks of modules that were unloaded, and crashed there before it reported
// anything. Elsewhere a module unloads as it does on Windows.
#if defined(__SANITIZE_ADDRESS__)
#define PELMO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELMO_ASAN 1
#endif
#endif
#ifdef PELMO_ASAN
constexpr int kDlopenKeep = RTLD_NODELETE;
#else
constexpr int kDlopenKeep = 0;
#endif

namespace {

struct Module {
  std::string name;  // the built-in name, or the file name
  fs::path path;      // the host file as found (empty for built-in modules)
  fs::path identity;  // the same with links resolved: one module per file, whatever its name
  void* dl = nullptr;
  bool builtin = false;
  bool program = false;
  bool adopted = false;  // known by its file, loaded by the host's loader; dl is taken on demand
  std::map<std::string, FARPROC> exports;  // built-in modules
  const win32::ModuleResources* own = nullptr;
  uint32_t refs = 0;
};

struct Table {
  std::mutex lock;
  std::map<HMODULE, std::unique_ptr<Module>> modules;
  std::map<HMODULE, const win32::ModuleResources*> registered;
  HMODULE program = nullptr;
  // Apart from the module table, so that mapping a path never waits for the loader.
  std::mutex folderLock;
  std::vector<std::string> searchPath;  // set by tests; empty means the default
  std::vector<fs::path> loadedFolders;  // the folders of the modules loaded from files
};

void NoteLoadedFolder(Table& t, const fs::path& file) {
  std::lock_guard<std::mutex> g(t.folderLock);
  fs::path folder = file.parent_path();
  if (std::find(t.loadedFolders.begin(), t.loadedFolders.end(), folder) == t.loadedFolders.end())
    t.loadedFolders.push_back(folder);
}

Table& table() {
  static Table* t = new Table;  // never destroyed: modules may be freed during static teardown
  return *t;
}

HMODULE HandleOf(Module* m) { return reinterpret_cast<HMODULE>(m); }

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && Lower(s.substr(s.size() - suffix.size())) == suffix;
}

// A built-in module's key: its name in lower case without ".dll".
std::string BuiltinKey(const std::string& name) {
  std::string key = Lower(name);
  if (EndsWithNoCase(key, ".dll")) key.resize(key.size() - 4);
  return key;
}

bool HasFolderPart(const std::string& name) {
  return name.find_first_of("/\\") != std::string::npos || (name.size() >= 2 && name[1] == ':');
}

std::string LastComponent(const std::string& name) {
  size_t slash = name.find_last_of("/\\");
  std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  if (file.size() >= 2 && file[1] == ':') file.erase(0, 2);
  return file;
}

// The file names that stand for a module name, in the order they are tried.
std::vector<std::string> CandidateNames(const std::string& file) {
  std::string name = file;
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0) {
    name += ".dll";
    dot = name.size() - 4;
  }
  std::string stem = name.substr(0, dot);
  std::vector<std::string> out;
  for (const std::string& c : {name, "lib" + stem + ".so", stem + ".so"})
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  return out;
}

// The first of the candidates that is a file in the folder, compared case-insensitively.
fs::path FindInFolder(const fs::path& folder, const std::vector<std::string>& candidates) {
  std::error_code ec;
  std::map<std::string, fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fileEc;
    if (it->is_regular_file(fileEc)) files.emplace(Lower(it->path().filename().string()), it->path());
  }
  for (const std::string& c : candidates) {
    auto f = files.find(Lower(c));
    if (f != files.end()) return f->second;
  }
  return {};
}

fs::path Canonical(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(p, ec);
  return ec ? p : c;
}

// The modules of an installation: <prefix>/lib/pelmo/modules, beside this library in <prefix>/lib.
std::string InstalledModuleFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&InstalledModuleFolder), &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code ec;
  fs::path library = fs::absolute(info.dli_fname, ec);
  return ec ? std::string() : (library.parent_path() / "pelmo" / "modules").string();
}

fs::path SystemFolder() { return win32::MapPath(std::u16string_view(u"C:\\Windows\\System32")); }
fs::path WindowsFolder() { return win32::MapPath(std::u16string_view(u"C:\\Windows")); }

bool SameFolder(const fs::path& a, const fs::path& b) {
  return Lower(Canonical(a).string()) == Lower(Canonical(b).string());
}

fs::path MapUtf8(const std::string& utf8) { return win32::MapPath(std::u16string_view(win32::Utf8ToWide(utf8))); }

// Whether a name refers to the module: a built-in one by its bare name or its name in the
// Windows or System folder; a file by its path, or by a bare name whose candidates give its file name.
bool Matches(const Module& m, const std::string& name) {
  bool folder = HasFolderPart(name);
  std::string file = LastComponent(name);
  if (m.builtin) {
    if (folder) {
      fs::path parent = MapUtf8(name).parent_path();
      if (!SameFolder(parent, SystemFolder()) && !SameFolder(parent, WindowsFolder())) return false;
    }
    return BuiltinKey(file) == BuiltinKey(m.name);
  }
  if (m.program) {
    // The program answers to its bare file name, its ".exe" giving way to the host's file name
    // (which has no extension): "Fenmor.exe" is the program "Fenmor". A renamed program is not found.
    // With a folder part only its own path, as GetModuleFileName gives it, finds it.
    if (folder) return MapUtf8(name).lexically_normal() == m.path.lexically_normal();
    const std::string own = Lower(m.path.filename().string());
    return Lower(file) == own || (EndsWithNoCase(file, ".exe") && Lower(file.substr(0, file.size() - 4)) == own);
  }
  if (folder && !SameFolder(MapUtf8(name).parent_path(), m.path.parent_path())) return false;
  std::string own = Lower(m.path.filename().string());
  for (const std::string& c : CandidateNames(file))
    if (Lower(c) == own) return true;
  return false;
}

Module* FindLoaded(Table& t, const std::string& name) {
  for (auto& [h, m] : t.modules)
    if (Matches(*m, name)) return m.get();
  return nullptr;
}

Module* FindByHandle(Table& t, HMODULE h) {
  auto it = t.modules.find(h);
  return it == t.modules.end() ? nullptr : it->second.get();
}

HMODULE ProgramHandle(Table& t) {
  if (!t.program) {
    auto m = std::make_unique<Module>();
    m->program = true;
    m->dl = dlopen(nullptr, RTLD_NOW);
    std::error_code ec;
    m->path = fs::read_symlink("/proc/self/exe", ec);
    m->name = m->path.filename().string();
    t.program = HandleOf(m.get());
    t.modules.emplace(t.program, std::move(m));
  }
  return t.program;
}

// Finds the file of a module name; empty when there is none.
fs::path Locate(const std::string& name) {
  std::vector<std::string> candidates = CandidateNames(LastComponent(name));
  if (HasFolderPart(name)) return FindInFolder(MapUtf8(name).parent_path(), candidates);
  for (const std::string& folder : win32::ModuleSearchPath()) {
    fs::path found = FindInFolder(folder, candidates);
    if (!found.empty()) return found;
  }
  return {};
}

HMODULE Load(const std::string& name) {
  if (name.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Table& t = table();
  {
    std::lock_guard<std::mutex> g(t.lock);
    for (auto& [h, m] : t.modules)
      if (m->builtin && Matches(*m, name)) {
        ++m->refs;
        return h;
      }
  }
  fs::path file = Locate(name);
  if (file.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::error_code ec;
  file = fs::absolute(file, ec);
  const fs::path identity = Canonical(file);
  {
    std::lock_guard<std::mutex> g(t.lock);
    for (auto& [h, m] : t.modules)
      if (!m->builtin && !m->adopted && m->identity == identity) {
        ++m->refs;
        return h;
      }
  }
  // Not under the lock: the module's constructors may call back into the loader.
  void* dl = dlopen(identity.c_str(), RTLD_NOW | RTLD_LOCAL | kDlopenKeep);
  if (dl) NoteLoadedFolder(t, file);
  if (!dl) {
    const char* why = dlerror();
    OutputDebugStringA(("LoadLibrary: " + std::string(why ? why : file.string()) + "\n").c_str());
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  const win32::ModuleResources* own = nullptr;
  if (auto f = reinterpret_cast<win32::ModuleResourcesFunction>(dlsym(dl, "PelmoModuleResources"))) own = f();
  std::lock_guard<std::mutex> g(t.lock);
  for (auto& [h, m] : t.modules)
    if (!m->builtin && m->identity == identity) {
      if (m->adopted) {  // it made itself known while it loaded: this load holds it from now on
        m->adopted = false;
        m->dl = dl;
        if (!m->own) m->own = own;
        m->refs = 1;
        SetLastError(ERROR_SUCCESS);
        return h;
      }
      ++m->refs;  // loaded by another thread meanwhile
      dlclose(dl);
      return h;
    }
  auto m = std::make_unique<Module>();
  m->name = file.filename().string();
  m->path = file;
  m->identity = identity;
  m->dl = dl;
  m->own = own;
  m->refs = 1;
  HMODULE h = HandleOf(m.get());
  t.modules.emplace(h, std::move(m));
  SetLastError(ERROR_SUCCESS);
  return h;
}

HMODULE GetHandle(const std::string* name) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  const HMODULE program = ProgramHandle(t);
  if (!name) return program;
  if (Module* m = FindLoaded(t, *name)) return HandleOf(m);
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

// The module's file name in the form GetModuleFileName gives; false for an unknown handle.
bool FileNameOf(HMODULE module, std::u16string* out) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  Module* m = FindByHandle(t, module ? module : ProgramHandle(t));
  if (!m) return false;
  if (m->builtin) {
    std::string name = m->name;
    if (!EndsWithNoCase(name, ".dll")) name += ".dll";
    *out = u"C:\\Windows\\System32\\" + win32::Utf8ToWide(name);
    return true;
  }
  std::string windows = win32::UnmapPath(m->path);
  bool underRoot = windows.size() >= 3 && windows[1] == ':' && windows[2] == '\\';
  *out = underRoot ? win32::AnsiToWide(windows) : win32::Utf8ToWide(m->path.string());
  return true;
}

template <class C>
DWORD CopyOut(const std::basic_string<C>& text, C* buffer, DWORD size) {
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (text.size() < size) {
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(text.size());
  }
  std::copy(text.begin(), text.begin() + (size - 1), buffer);
  buffer[size - 1] = 0;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

std::string NarrowToUtf8(LPCSTR name) { return win32::AnsiToUtf8(name); }

}  // namespace

namespace win32 {

std::vector<std::string> ModuleSearchPath() {
  std::vector<std::string> raw;
  {
    Table& t = table();
    std::lock_guard<std::mutex> g(t.folderLock);
    raw = t.searchPath;
  }
  if (raw.empty()) {
    if (const char* env = std::getenv("PELMO_MODULE_PATH")) {
      std::string list = env;
      size_t start = 0;
      while (start <= list.size()) {
        size_t colon = list.find(':', start);
        if (colon == std::string::npos) colon = list.size();
        raw.push_back(list.substr(start, colon - start));
        start = colon + 1;
      }
    }
    raw.push_back(PELMO_DEFAULT_MODULE_DIR);
    raw.push_back(InstalledModuleFolder());
    raw.push_back(SystemFolder().string());
  }
  // An empty or relative folder would be the current directory, where modules are never taken from.
  std::vector<std::string> out;
  for (const std::string& folder : raw)
    if (!folder.empty() && fs::path(folder).is_absolute() &&
        std::find(out.begin(), out.end(), folder) == out.end())
      out.push_back(folder);
  return out;
}

void SetModuleSearchPath(const std::vector<std::string>& folders) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.folderLock);
  t.searchPath = folders;
}

void RegisterModuleResources(HMODULE module, const ModuleResources* resources) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  if (!module) module = ProgramHandle(t);
  if (resources)
    t.registered[module] = resources;
  else
    t.registered.erase(module);
}

const ModuleResources* GetModuleResources(HMODULE module) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  if (!module) module = ProgramHandle(t);
  auto r = t.registered.find(module);
  if (r != t.registered.end()) return r->second;
  Module* m = FindByHandle(t, module);
  return m ? m->own : nullptr;
}

HMODULE RegisterBuiltinModule(const std::string& name, const std::map<std::string, FARPROC>& exports,
                              const ModuleResources* resources) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  for (auto& [h, m] : t.modules)
    if (m->builtin && BuiltinKey(m->name) == BuiltinKey(name)) {
      m->exports = exports;
      m->own = resources;
      return h;
    }
  auto m = std::make_unique<Module>();
  m->name = name;
  m->builtin = true;
  m->exports = exports;
  m->own = resources;
  HMODULE h = HandleOf(m.get());
  t.modules.emplace(h, std::move(m));
  return h;
}

void UnregisterBuiltinModule(const std::string& name) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  for (auto it = t.modules.begin(); it != t.modules.end(); ++it)
    if (it->second->builtin && BuiltinKey(it->second->name) == BuiltinKey(name)) {
      t.registered.erase(it->first);
      t.modules.erase(it);
      return;
    }
}

HMODULE AdoptLoadedModule(const std::string& utf8Path, const ModuleResources* resources) {
  if (utf8Path.empty()) return nullptr;
  std::error_code ec;
  const fs::path identity = Canonical(fs::absolute(fs::path(utf8Path), ec));
  Table& t = table();
  NoteLoadedFolder(t, identity);
  std::lock_guard<std::mutex> g(t.lock);
  for (auto& [h, m] : t.modules)
    if (!m->builtin && m->identity == identity) return h;
  auto m = std::make_unique<Module>();
  m->name = identity.filename().string();
  m->path = identity;
  m->identity = identity;
  m->adopted = true;
  m->own = resources;
  HMODULE h = HandleOf(m.get());
  t.modules.emplace(h, std::move(m));
  return h;
}

void ForgetLoadedModule(HMODULE module) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.modules.find(module);
  if (it == t.modules.end() || !it->second->adopted) return;
  t.registered.erase(module);
  t.modules.erase(it);
}

namespace detail {

std::vector<std::string> ModuleFolders() {
  std::vector<std::string> folders = ModuleSearchPath();
  Table& t = table();
  std::lock_guard<std::mutex> g(t.folderLock);
  for (const fs::path& folder : t.loadedFolders) folders.push_back(folder.string());
  return folders;
}

bool WithFileResources(const std::string& utf8File, const std::function<void(const ModuleResources*)>& use,
                       DWORD* error) {
  if (HMODULE loaded = GetHandle(&utf8File)) {
    use(GetModuleResources(loaded));
    return true;
  }
  HMODULE h = Load(utf8File);
  if (!h) {
    *error = GetLastError() == ERROR_MOD_NOT_FOUND ? ERROR_FILE_NOT_FOUND : GetLastError();
    return false;
  }
  use(GetModuleResources(h));
  FreeLibrary(h);
  return true;
}

}  // namespace detail
}  // namespace win32

HMODULE LoadLibraryA(LPCSTR name) { return LoadLibraryExA(name, nullptr, 0); }
HMODULE LoadLibraryW(LPCWSTR name) { return LoadLibraryExW(name, nullptr, 0); }

// The flags change nothing here: a module is always looked for in the module folders only, and
// a data-file load loads the module all the same.
HMODULE LoadLibraryExA(LPCSTR name, HANDLE, DWORD) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Load(NarrowToUtf8(name));
}

HMODULE LoadLibraryExW(LPCWSTR name, HANDLE, DWORD) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Load(win32::WideToUtf8(name));
}

BOOL FreeLibrary(HMODULE module) {
  Table& t = table();
  std::unique_ptr<Module> gone;
  {
    std::lock_guard<std::mutex> g(t.lock);
    Module* m = FindByHandle(t, module);
    if (!m) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (m->builtin || m->program || m->adopted) {
      if (m->refs > 0) --m->refs;
      return TRUE;
    }
    if (--m->refs > 0) return TRUE;
    auto it = t.modules.find(module);
    gone = std::move(it->second);
    t.modules.erase(it);
    t.registered.erase(module);
  }
  dlclose(gone->dl);
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  Module* m = FindByHandle(t, module);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Exports are found by name only; ordinals are not kept.
  if (name && !IS_INTRESOURCE(name)) {
    if (m->builtin) {
      auto e = m->exports.find(name);
      if (e != m->exports.end() && e->second) return e->second;
    } else if (m->adopted) {
      // The host's loader holds the library; a look-up that takes no lasting reference.
      if (void* dl = dlopen(m->identity.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        void* p = dlsym(dl, name);
        dlclose(dl);
        if (p) return reinterpret_cast<FARPROC>(p);
      }
    } else if (void* p = dlsym(m->dl, name)) {
      return reinterpret_cast<FARPROC>(p);
    }
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

HMODULE GetModuleHandleA(LPCSTR name) {
  if (!name) return GetHandle(nullptr);
  std::string utf8 = NarrowToUtf8(name);
  return GetHandle(&utf8);
}

HMODULE GetModuleHandleW(LPCWSTR name) {
  if (!name) return GetHandle(nullptr);
  std::string utf8 = win32::WideToUtf8(name);
  return GetHandle(&utf8);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  std::u16string name;
  if (!FileNameOf(module, &name)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return CopyOut(win32::WideToAnsi(name), buffer, size);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  std::u16string name;
  if (!FileNameOf(module, &name)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return CopyOut(name, buffer, size);
}
