// The shell link object and its text file, the recorded change notices, the special folders as
// item id lists, and the shell's registry values of an installed system.
#include "setup/shell_link.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "com/class_factory.h"
#include "com/combase.h"
#include "com/refcounted.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/modules.h"
#include "win32/registry.h"
#include "win32/root.h"
#include "win32/system.h"

namespace fs = std::filesystem;

namespace {

constexpr char kHeader[] = "[PelmoShellLink]";
constexpr DWORD kMaxLinkFile = 64 * 1024;

// Copies the text into a caller's buffer of `size` characters, cut to fit.
HRESULT CopyOut(const std::string& text, LPSTR out, int size) {
  if (out == nullptr || size <= 0) return E_INVALIDARG;
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  return S_OK;
}

// A text set on the link: null is refused, a longer one is cut to its field.
HRESULT Keep(LPCSTR text, size_t limit, std::string* field) {
  if (text == nullptr) return E_INVALIDARG;
  *field = std::string(text).substr(0, limit - 1);
  return S_OK;
}

// One line of the file holds no line break: those in a text would start a line of their own.
std::string OneLine(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

class ShellLink final : public com::RefCounted<ShellLink, IShellLinkA, IPersistFile> {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_INVALIDARG;
    if (iid == IID_IUnknown || iid == IID_IShellLinkA) {
      *object = static_cast<IShellLinkA*>(this);
    } else if (iid == IID_IPersistFile || iid == IID_IPersist) {
      *object = static_cast<IPersistFile*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }

  HRESULT GetPath(LPSTR file, int size, WIN32_FIND_DATAA* data, DWORD) override {
    if (data != nullptr) std::memset(data, 0, sizeof *data);
    HRESULT hr = CopyOut(target_, file, size);
    return FAILED(hr) ? hr : target_.empty() ? S_FALSE : S_OK;
  }
  HRESULT GetIDList(PIDLIST_ABSOLUTE* list) override {
    if (list == nullptr) return E_INVALIDARG;
    *list = target_.empty() ? nullptr : afx::MakePathItemList(target_);
    return *list != nullptr ? S_OK : S_FALSE;
  }
  HRESULT SetIDList(PCIDLIST_ABSOLUTE list) override {
    char path[MAX_PATH];
    if (!SHGetPathFromIDListA(list, path)) return E_INVALIDARG;
    return Changed(Keep(path, MAX_PATH, &target_));
  }
  HRESULT GetDescription(LPSTR name, int size) override { return CopyOut(description_, name, size); }
  HRESULT SetDescription(LPCSTR name) override { return Changed(Keep(name, INFOTIPSIZE, &description_)); }
  HRESULT GetWorkingDirectory(LPSTR dir, int size) override { return CopyOut(folder_, dir, size); }
  HRESULT SetWorkingDirectory(LPCSTR dir) override { return Changed(Keep(dir, MAX_PATH, &folder_)); }
  HRESULT GetArguments(LPSTR args, int size) override { return CopyOut(arguments_, args, size); }
  HRESULT SetArguments(LPCSTR args) override { return Changed(Keep(args, INFOTIPSIZE, &arguments_)); }
  HRESULT GetHotkey(WORD* hotkey) override {
    if (hotkey == nullptr) return E_INVALIDARG;
    *hotkey = hotkey_;
    return S_OK;
  }
  HRESULT SetHotkey(WORD hotkey) override {
    hotkey_ = hotkey;
    return Changed(S_OK);
  }
  HRESULT GetShowCmd(int* showCmd) override {
    if (showCmd == nullptr) return E_INVALIDARG;
    *showCmd = showCmd_;
    return S_OK;
  }
  HRESULT SetShowCmd(int showCmd) override {
    showCmd_ = showCmd;
    return Changed(S_OK);
  }
  HRESULT GetIconLocation(LPSTR iconPath, int size, int* icon) override {
    if (icon == nullptr) return E_INVALIDARG;
    *icon = iconIndex_;
    return CopyOut(icon_, iconPath, size);
  }
  HRESULT SetIconLocation(LPCSTR iconPath, int icon) override {
    iconIndex_ = icon;
    return Changed(Keep(iconPath, MAX_PATH, &icon_));
  }
  HRESULT SetRelativePath(LPCSTR path, DWORD) override { return path != nullptr ? S_OK : E_INVALIDARG; }
  HRESULT Resolve(HWND, DWORD) override { return S_OK; }
  HRESULT SetPath(LPCSTR file) override { return Changed(Keep(file, MAX_PATH, &target_)); }

  HRESULT GetClassID(CLSID* clsid) override {
    if (clsid == nullptr) return E_INVALIDARG;
    *clsid = CLSID_ShellLink;
    return S_OK;
  }
  HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
  HRESULT Load(LPCWSTR file, DWORD) override {
    if (file == nullptr) return E_INVALIDARG;
    const std::string name = win32::WideToAnsi(file);
    HANDLE in = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    std::string text(kMaxLinkFile, '\0');
    DWORD read = 0;
    const BOOL ok = ReadFile(in, text.data(), kMaxLinkFile, &read, nullptr);
    CloseHandle(in);
    if (!ok) return HRESULT_FROM_WIN32(GetLastError());
    text.resize(read);
    if (!Parse(text)) return E_FAIL;
    current_ = name;
    dirty_ = false;
    return S_OK;
  }
  HRESULT Save(LPCWSTR file, BOOL remember) override {
    const std::string name = file != nullptr ? win32::WideToAnsi(file) : current_;
    if (name.empty()) return E_INVALIDARG;
    const std::string text = Text();
    HANDLE out = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    DWORD written = 0;
    const BOOL ok = WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    const DWORD error = GetLastError();
    CloseHandle(out);
    if (!ok || written != text.size()) {
      DeleteFileA(name.c_str());
      return HRESULT_FROM_WIN32(ok ? ERROR_WRITE_FAULT : error);
    }
    if (remember || file == nullptr) {
      current_ = name;
      dirty_ = false;
    }
    return S_OK;
  }
  HRESULT SaveCompleted(LPCWSTR) override { return S_OK; }
  HRESULT GetCurFile(LPWSTR* file) override {
    if (file == nullptr) return E_INVALIDARG;
    const std::u16string name = win32::AnsiToWide(current_);
    *file = static_cast<LPWSTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(WCHAR)));
    if (*file == nullptr) return E_OUTOFMEMORY;
    std::memcpy(*file, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    return current_.empty() ? S_FALSE : S_OK;
  }

 private:
  HRESULT Changed(HRESULT hr) {
    if (SUCCEEDED(hr)) dirty_ = true;
    return hr;
  }
  std::string Text() const {
    return std::string(kHeader) + "\r\nTarget=" + OneLine(target_) + "\r\nWorkingDirectory=" + OneLine(folder_) +
           "\r\nArguments=" + OneLine(arguments_) + "\r\nDescription=" + OneLine(description_) +
           "\r\nIconLocation=" + OneLine(icon_) + "\r\nIconIndex=" + std::to_string(iconIndex_) +
           "\r\nShowCmd=" + std::to_string(showCmd_) + "\r\nHotkey=" + std::to_string(hotkey_) + "\r\n";
  }
  bool Parse(const std::string& text) {
    size_t at = 0;
    bool first = true;
    std::string target, folder, arguments, description, icon;
    long iconIndex = 0, showCmd = SW_SHOWNORMAL, hotkey = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end == std::string::npos ? text.size() : end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (first) {
        if (line != kHeader) return false;
        first = false;
        continue;
      }
      const size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
      auto number = [&value] { return std::strtol(value.c_str(), nullptr, 10); };
      if (key == "Target") target = value.substr(0, MAX_PATH - 1);
      else if (key == "WorkingDirectory") folder = value.substr(0, MAX_PATH - 1);
      else if (key == "Arguments") arguments = value.substr(0, INFOTIPSIZE - 1);
      else if (key == "Description") description = value.substr(0, INFOTIPSIZE - 1);
      else if (key == "IconLocation") icon = value.substr(0, MAX_PATH - 1);
      else if (key == "IconIndex") iconIndex = number();
      else if (key == "ShowCmd") showCmd = number();
      else if (key == "Hotkey") hotkey = number();
    }
    if (first) return false;
    target_ = target;
    folder_ = folder;
    arguments_ = arguments;
    description_ = description;
    icon_ = icon;
    iconIndex_ = static_cast<int>(iconIndex);
    showCmd_ = static_cast<int>(showCmd);
    hotkey_ = static_cast<WORD>(hotkey);
    return true;
  }

  std::string target_, folder_, arguments_, description_, icon_, current_;
  int iconIndex_ = 0;
  int showCmd_ = SW_SHOWNORMAL;
  WORD hotkey_ = 0;
  bool dirty_ = false;
};

HRESULT ShellGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return com::GetClassObject<ShellLink, IShellLinkA>(CLSID_ShellLink, clsid, iid, object);
}

HRESULT ShellCanUnloadNow() { return S_FALSE; }

// The shell's module is part of every system: it is there as soon as this layer is loaded.
struct InstallShellModule {
  InstallShellModule() {
    win32::RegisterBuiltinModule(
        "shell32", {{"DllGetClassObject", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&ShellGetClassObject))},
                    {"DllCanUnloadNow", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&ShellCanUnloadNow))}});
  }
} g_installShellModule;

fs::path NoticeLog() { return win32::SystemRoot() / "setup" / "shell_notices.txt"; }

std::mutex g_noticeLock;

std::string ItemText(UINT flags, LPCVOID item) {
  if (item == nullptr) return "";
  switch (flags & 0xFFu) {
    case SHCNF_PATHA: return static_cast<LPCSTR>(item);
    case SHCNF_PATHW: return win32::WideToAnsi(static_cast<LPCWSTR>(item));
    case SHCNF_IDLIST: {
      char path[MAX_PATH];
      return SHGetPathFromIDListA(static_cast<PCIDLIST_ABSOLUTE>(item), path) ? path : "";
    }
    default: return "";
  }
}

// A path in the log has no line break nor tab of its own.
std::string Field(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return text;
}

LONG SetString(HKEY root, const char* key, const char* name, const std::string& value) {
  HKEY k = nullptr;
  LONG result = RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
  if (result != ERROR_SUCCESS) return result;
  result = RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1));
  RegCloseKey(k);
  return result;
}

std::string KnownFolder(int csidl) {
  char path[MAX_PATH] = {};
  return SUCCEEDED(SHGetFolderPathA(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path)) ? path : "";
}

}  // namespace

void SHChangeNotify(LONG event, UINT flags, LPCVOID item1, LPCVOID item2) {
  std::lock_guard<std::mutex> g(g_noticeLock);
  std::error_code ec;
  fs::create_directories(NoticeLog().parent_path(), ec);
  std::ofstream out(NoticeLog(), std::ios::app | std::ios::binary);
  out << event << '\t' << Field(ItemText(flags, item1)) << '\t' << Field(ItemText(flags, item2)) << '\n';
}

HRESULT SHGetSpecialFolderLocation(HWND, int folder, PIDLIST_ABSOLUTE* list) {
  if (list == nullptr) return E_INVALIDARG;
  *list = nullptr;
  char path[MAX_PATH] = {};
  HRESULT hr = SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path);
  if (FAILED(hr)) return hr;
  *list = afx::MakePathItemList(path);
  return *list != nullptr ? S_OK : E_OUTOFMEMORY;
}

namespace setup {

std::vector<ShellNotice> RecordedShellNotices() {
  std::vector<ShellNotice> notices;
  std::ifstream in(NoticeLog(), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    const size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos) continue;
    notices.push_back({static_cast<LONG>(std::strtol(line.c_str(), nullptr, 10)), line.substr(a + 1, b - a - 1),
                       line.substr(b + 1)});
  }
  return notices;
}

BOOL RegisterShell() {
  constexpr const char* kCurrentVersion = "Software\\Microsoft\\Windows\\CurrentVersion";
  constexpr const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  constexpr const char* kDefaultShellFolders =
      ".DEFAULT\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  struct Value {
    HKEY root;
    const char* key;
    const char* name;
    int folder;
  };
  const Value values[] = {
      {HKEY_LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir", CSIDL_PROGRAM_FILES},
      {HKEY_LOCAL_MACHINE, kShellFolders, "Common Programs", CSIDL_COMMON_PROGRAMS},
      {HKEY_LOCAL_MACHINE, kShellFolders, "Common Desktop", CSIDL_COMMON_DESKTOPDIRECTORY},
      {HKEY_LOCAL_MACHINE, kShellFolders, "Common AppData", CSIDL_COMMON_APPDATA},
      {HKEY_LOCAL_MACHINE, kShellFolders, "Common Start Menu", CSIDL_COMMON_STARTMENU},
      {HKEY_CURRENT_USER, kShellFolders, "Desktop", CSIDL_DESKTOPDIRECTORY},
      {HKEY_CURRENT_USER, kShellFolders, "AppData", CSIDL_APPDATA},
      {HKEY_CURRENT_USER, kShellFolders, "Programs", CSIDL_PROGRAMS},
      {HKEY_CURRENT_USER, kShellFolders, "Start Menu", CSIDL_STARTMENU},
      {HKEY_CURRENT_USER, kShellFolders, "Personal", CSIDL_PERSONAL},
      {HKEY_USERS, kDefaultShellFolders, "Programs", CSIDL_PROGRAMS},
      {HKEY_USERS, kDefaultShellFolders, "Desktop", CSIDL_DESKTOPDIRECTORY},
  };
  for (const Value& v : values) {
    const std::string path = KnownFolder(v.folder);
    if (path.empty() || SetString(v.root, v.key, v.name, path) != ERROR_SUCCESS) return FALSE;
  }
  const std::string program = KnownFolder(CSIDL_PROGRAM_FILES);
  if (SetString(HKEY_LOCAL_MACHINE, kCurrentVersion, "CommonFilesDir", program + "\\Common Files") != ERROR_SUCCESS)
    return FALSE;
  return SUCCEEDED(com::RegisterInprocServer(CLSID_ShellLink, u"shell32.dll", u"Apartment", u"Shortcut"));
}

}  // namespace setup
