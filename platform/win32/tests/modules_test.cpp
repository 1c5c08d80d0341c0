#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "win32/errors.h"
#include "win32/memory.h"
#include "win32/modules.h"
#include "win32/root.h"
#include "win32/system.h"

namespace fs = std::filesystem;

namespace {

const fs::path kModuleDir = PELMO_TEST_MODULE_DIR;

using AddFunction = int (*)(int, int);
using KindFunction = int (*)();

// A fresh root, with the test modules' folder as the only module folder.
class Modules : public ::testing::Test {
 protected:
  Modules() { win32::SetModuleSearchPath({kModuleDir.string()}); }
  ~Modules() override { win32::SetModuleSearchPath({}); }

  static int Kind(HMODULE m) {
    auto f = win32::ProcAs<KindFunction>(GetProcAddress(m, "PelmoTestKind"));
    return f ? f() : -1;
  }
  // Copies a test module into a folder of the root under another name.
  fs::path Install(const std::string& windowsFolder, const std::string& fileName) {
    fs::path folder = win32::MapPath(windowsFolder);
    fs::create_directories(folder);
    fs::copy_file(kModuleDir / "libPelmoTestModule.so", folder / fileName);
    return folder / fileName;
  }

  win32::ScopedSystemRoot root_;
};

TEST_F(Modules, WindowsNamesMapToHostFileNames) {
  struct Case {
    const char* name;
    int kind;  // 1: libPelmoTestModule.so, 2: PelmoPlainModule.so
  };
  const Case cases[] = {
      {"PelmoTestModule.dll", 1}, {"pelmotestmodule.DLL", 1}, {"PelmoTestModule", 1},
      {"libPelmoTestModule.so", 1}, {"PelmoPlainModule.dll", 2}, {"PELMOPLAINMODULE", 2},
  };
  for (const Case& c : cases) {
    HMODULE m = LoadLibraryA(c.name);
    ASSERT_NE(m, nullptr) << c.name;
    EXPECT_EQ(Kind(m), c.kind) << c.name;
    EXPECT_TRUE(FreeLibrary(m));
  }
}

TEST_F(Modules, NotFoundOutsideTheSearchPath) {
  win32::SetModuleSearchPath({(root_.path() / "empty").string()});
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA("PelmoTestModule.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryW(u"PelmoTestModule"), nullptr);
  EXPECT_EQ(LoadLibraryA("NoSuchModule.dll"), nullptr);
  EXPECT_EQ(LoadLibraryA(""), nullptr);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
}

TEST_F(Modules, ModuleInTheCurrentDirectoryIsNotFound) {
  fs::path cwd = root_.path() / "cwd";
  fs::create_directories(cwd);
  fs::copy_file(kModuleDir / "libPelmoTestModule.so", cwd / "libCwdOnly.so");
  fs::copy_file(kModuleDir / "libPelmoTestModule.so", cwd / "CwdOnly.dll");
  fs::path previous = fs::current_path();
  fs::current_path(cwd);
  struct Search {
    const char* name;
    std::vector<std::string> folders;
  };
  const Search searches[] = {{"test folder only", {kModuleDir.string()}},
                             {"relative entries", {".", "", "cwd", kModuleDir.string()}}};
  for (const Search& s : searches) {
    win32::SetModuleSearchPath(s.folders);
    for (const char* name : {"CwdOnly.dll", "CwdOnly", "libCwdOnly.so"}) {
      SetLastError(0);
      EXPECT_EQ(LoadLibraryA(name), nullptr) << s.name << ": " << name;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND)) << name;
    }
  }
  // The environment's list drops empty and relative entries too.
  win32::SetModuleSearchPath({});
  const char* saved = std::getenv("PELMO_MODULE_PATH");
  std::string keep = saved ? saved : "";
  setenv("PELMO_MODULE_PATH", (std::string(".::cwd:") + kModuleDir.string()).c_str(), 1);
  EXPECT_EQ(LoadLibraryA("CwdOnly.dll"), nullptr);
  HMODULE m = LoadLibraryA("PelmoTestModule.dll");
  EXPECT_NE(m, nullptr);
  FreeLibrary(m);
  if (saved)
    setenv("PELMO_MODULE_PATH", keep.c_str(), 1);
  else
    unsetenv("PELMO_MODULE_PATH");
  fs::current_path(previous);
}

TEST_F(Modules, DefaultSearchPath) {
  win32::SetModuleSearchPath({});
  const char* saved = std::getenv("PELMO_MODULE_PATH");
  std::string keep = saved ? saved : "";
  setenv("PELMO_MODULE_PATH", "/opt/a:relative::/opt/b:/opt/a", 1);
  // The installation's modules lie in lib/pelmo/modules beside the platform library.
  std::vector<std::string> expected = {"/opt/a", "/opt/b", PELMO_MODULE_DIR,
                                       (fs::path(PELMO_BINARY_DIR) / "lib/pelmo/modules").string(),
                                       (root_.path() / "drives/c/Windows/System32").string()};
  auto path = win32::ModuleSearchPath();
  ASSERT_EQ(path.size(), expected.size());
  for (size_t i = 0; i < path.size(); ++i) EXPECT_EQ(fs::path(path[i]), fs::path(expected[i])) << i;
  unsetenv("PELMO_MODULE_PATH");
  EXPECT_EQ(win32::ModuleSearchPath().size(), 3u);
  if (saved) setenv("PELMO_MODULE_PATH", keep.c_str(), 1);
}

TEST_F(Modules, SystemFolderOfTheRootIsSearched) {
  win32::SetModuleSearchPath({});
  fs::path installed = Install("C:\\Windows\\System32", "PelmoSys.dll");
  HMODULE m = LoadLibraryA("pelmosys.dll");
  ASSERT_NE(m, nullptr);
  char name[MAX_PATH] = {};
  EXPECT_EQ(GetModuleFileNameA(m, name, MAX_PATH), std::strlen("C:\\Windows\\System32\\PelmoSys.dll"));
  EXPECT_STREQ(name, "C:\\Windows\\System32\\PelmoSys.dll");
  WCHAR wide[MAX_PATH] = {};
  GetModuleFileNameW(m, wide, MAX_PATH);
  EXPECT_EQ(std::u16string(wide), u"C:\\Windows\\System32\\PelmoSys.dll");
  // The same file by its path gives the same module.
  HMODULE again = LoadLibraryA("C:\\Windows\\System32\\PelmoSys.dll");
  EXPECT_EQ(again, m);
  EXPECT_EQ(GetModuleHandleA("C:\\Windows\\System32\\PelmoSys.dll"), m);
  FreeLibrary(again);
  FreeLibrary(m);
}

TEST_F(Modules, PathsAreUsedAsGiven) {
  fs::path installed = Install("C:\\Program Files\\Pelmo", "libPelmoDriver.so");
  HMODULE m = LoadLibraryA("C:\\Program Files\\Pelmo\\PelmoDriver.dll");
  ASSERT_NE(m, nullptr);
  char name[MAX_PATH] = {};
  GetModuleFileNameA(m, name, MAX_PATH);
  EXPECT_STREQ(name, "C:\\Program Files\\Pelmo\\libPelmoDriver.so");
  // A host path works too, and is the same module.
  HMODULE host = LoadLibraryA(installed.c_str());
  EXPECT_EQ(host, m);
  FreeLibrary(host);
  FreeLibrary(m);
  // A path is not looked for anywhere else.
  EXPECT_EQ(LoadLibraryA("C:\\Elsewhere\\PelmoTestModule.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(Modules, OneModulePerFileWhateverItsName) {
  fs::path links = root_.path() / "links";
  fs::create_directories(links);
  fs::create_symlink(kModuleDir / "libPelmoTestModule.so", links / "libLinked.so");
  win32::SetModuleSearchPath({links.string(), kModuleDir.string()});
  HMODULE linked = LoadLibraryA("Linked.dll");
  ASSERT_NE(linked, nullptr);
  HMODULE direct = LoadLibraryA("PelmoTestModule.dll");
  EXPECT_EQ(direct, linked);
  // The module keeps the name it was first found under.
  char name[MAX_PATH];
  GetModuleFileNameA(linked, name, MAX_PATH);
  EXPECT_EQ(fs::path(name), links / "libLinked.so");
  EXPECT_EQ(GetModuleHandleA("Linked"), linked);
  FreeLibrary(direct);
  FreeLibrary(linked);
  EXPECT_EQ(GetModuleHandleA("Linked"), nullptr);
}

TEST_F(Modules, NotAModule) {
  fs::path folder = root_.path() / "bad";
  fs::create_directories(folder);
  FILE* f = std::fopen((folder / "Broken.dll").c_str(), "w");
  std::fputs("not an ELF file", f);
  std::fclose(f);
  win32::SetModuleSearchPath({folder.string()});
  EXPECT_EQ(LoadLibraryA("Broken.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
}

TEST_F(Modules, ReferenceCountsAndHandles) {
  HMODULE a = LoadLibraryA("PelmoTestModule.dll");
  ASSERT_NE(a, nullptr);
  HMODULE b = LoadLibraryExW(u"PELMOTESTMODULE.dll", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  EXPECT_EQ(a, b);
  EXPECT_EQ(GetModuleHandleA("PelmoTestModule.dll"), a);
  EXPECT_EQ(GetModuleHandleW(u"libpelmotestmodule.so"), a);
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(GetModuleHandleA("PelmoTestModule"), a);  // still loaded once
  EXPECT_NE(GetProcAddress(a, "PelmoTestAdd"), nullptr);
  EXPECT_TRUE(FreeLibrary(b));
  SetLastError(0);
  EXPECT_EQ(GetModuleHandleA("PelmoTestModule.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_FALSE(FreeLibrary(a));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetProcAddress(a, "PelmoTestAdd"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Modules, GetProcAddressFindsExportsOnly) {
  HMODULE m = LoadLibraryA("PelmoTestModule.dll");
  ASSERT_NE(m, nullptr);
  auto add = win32::ProcAs<AddFunction>(GetProcAddress(m, "PelmoTestAdd"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  for (const char* name : {"PelmoTestHidden", "pelmotestadd", "NoSuchFunction", ""}) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(m, name), nullptr) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND)) << name;
  }
  EXPECT_EQ(GetProcAddress(m, MAKEINTRESOURCEA(1)), nullptr);
  EXPECT_EQ(GetProcAddress(m, nullptr), nullptr);
  FreeLibrary(m);
}

TEST_F(Modules, ProgramModule) {
  HMODULE self = GetModuleHandleA(nullptr);
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(GetModuleHandleW(nullptr), self);
  char name[4096] = {};
  DWORD n = GetModuleFileNameA(nullptr, name, sizeof name);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(fs::path(name), fs::read_symlink("/proc/self/exe"));
  EXPECT_TRUE(FreeLibrary(self));
  EXPECT_EQ(GetModuleHandleA(nullptr), self);
}

TEST_F(Modules, TheProgramAnswersToItsNameWithExeGivingWay) {
  HMODULE self = GetModuleHandleA(nullptr);
  const std::string file = fs::read_symlink("/proc/self/exe").filename().string();
  std::string upper = file;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& name : {file, file + ".exe", upper + ".EXE"}) EXPECT_EQ(GetModuleHandleA(name.c_str()), self) << name;
  EXPECT_EQ(GetModuleHandleW(win32::Utf8ToWide(file + ".exe").c_str()), self);
  // Another name (a renamed program), another extension, or a folder part find nothing.
  for (const std::string& name : {std::string("Renamed.exe"), file + ".dll", file + "x.exe", "C:\\Setup\\" + file + ".exe"}) {
    SetLastError(0);
    EXPECT_EQ(GetModuleHandleA(name.c_str()), nullptr) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND)) << name;
  }
  // LoadLibrary does not take the program for a module.
  EXPECT_EQ(LoadLibraryA((file + ".exe").c_str()), nullptr);
  // Its own path, as GetModuleFileName gives it, finds it.
  char own[4096] = {};
  ASSERT_GT(GetModuleFileNameA(nullptr, own, sizeof own), 0u);
  EXPECT_EQ(GetModuleHandleA(own), self);
}

// The version block of the program's own file, named as GetModuleFileName gives it, comes from
// the resources registered for the program.
TEST_F(Modules, TheProgramsOwnFileAnswersWithItsRegisteredVersion) {
  static const win32::VersionInfo version{0x0409, 1252, 0x00010002, 0x00030004, 0x00050006, 0x00070008, {}};
  static const win32::ModuleResources resources{{}, {}, &version};
  HMODULE self = GetModuleHandleA(nullptr);
  win32::RegisterModuleResources(self, &resources);
  char own[4096] = {};
  ASSERT_GT(GetModuleFileNameA(nullptr, own, sizeof own), 0u);
  const DWORD size = GetFileVersionInfoSizeA(own, nullptr);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(own, 0, size, block.data()));
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00070008u);
  win32::RegisterModuleResources(self, nullptr);
}

TEST_F(Modules, ModuleFileNameIsCutToTheBuffer) {
  HMODULE m = win32::RegisterBuiltinModule("Abc", {});
  const std::string full = "C:\\Windows\\System32\\Abc.dll";  // 27 characters
  struct Case {
    DWORD size;
    DWORD result;
    const char* text;
    DWORD error;
  };
  const Case cases[] = {
      {MAX_PATH, 27, "C:\\Windows\\System32\\Abc.dll", ERROR_SUCCESS},
      {28, 27, "C:\\Windows\\System32\\Abc.dll", ERROR_SUCCESS},
      {27, 27, "C:\\Windows\\System32\\Abc.dl", ERROR_INSUFFICIENT_BUFFER},
      {4, 4, "C:\\", ERROR_INSUFFICIENT_BUFFER},
      {1, 1, "", ERROR_INSUFFICIENT_BUFFER},
  };
  for (const Case& c : cases) {
    char buffer[MAX_PATH];
    std::memset(buffer, 'x', sizeof buffer);
    SetLastError(12345);
    EXPECT_EQ(GetModuleFileNameA(m, buffer, c.size), c.result) << c.size;
    EXPECT_STREQ(buffer, c.text) << c.size;
    EXPECT_EQ(GetLastError(), c.error) << c.size;
    WCHAR wide[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameW(m, wide, c.size), c.result) << c.size;
    EXPECT_EQ(std::u16string(wide), win32::AnsiToWide(c.text)) << c.size;
  }
  EXPECT_EQ(GetModuleFileNameA(m, nullptr, 0), 0u);
  EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(0x1234), nullptr, 10), 0u);
  win32::UnregisterBuiltinModule("Abc");
  (void)full;
}

intptr_t IsThemeActiveStandIn() { return 1; }

TEST_F(Modules, BuiltinModules) {
  static const win32::StringEntry strings[] = {{5, u"Built-in text"}};
  static const win32::ModuleResources resources = {{strings[0]}, {}, nullptr};
  HMODULE registered = win32::RegisterBuiltinModule(
      "UxTheme.dll", {{"IsThemeActive", reinterpret_cast<FARPROC>(&IsThemeActiveStandIn)}}, &resources);
  ASSERT_NE(registered, nullptr);
  for (const char* name : {"uxtheme", "UXTHEME.DLL", "C:\\Windows\\System32\\uxtheme.dll", "C:\\WINDOWS\\UxTheme.dll"}) {
    HMODULE m = LoadLibraryA(name);
    EXPECT_EQ(m, registered) << name;
    FreeLibrary(m);
  }
  EXPECT_EQ(LoadLibraryA("C:\\Other\\uxtheme.dll"), nullptr);
  EXPECT_EQ(GetModuleHandleA("UxTheme"), registered);
  FARPROC f = GetProcAddress(registered, "IsThemeActive");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(win32::ProcAs<intptr_t (*)()>(f)(), 1);
  EXPECT_EQ(GetProcAddress(registered, "OpenThemeData"), nullptr);
  char text[32];
  EXPECT_EQ(LoadStringA(registered, 5, text, sizeof text), 13);
  EXPECT_STREQ(text, "Built-in text");
  win32::UnregisterBuiltinModule("uxtheme");
  EXPECT_EQ(LoadLibraryA("UxTheme.dll"), nullptr);
}

class Resources : public Modules {
 protected:
  Resources() : module_(LoadLibraryA("PelmoTestModule.dll")) {}
  ~Resources() override { FreeLibrary(module_); }
  HMODULE module_;
};

TEST_F(Resources, LoadStringW) {
  ASSERT_NE(module_, nullptr);
  struct Case {
    UINT id;
    int size;
    int result;
    std::u16string text;
  };
  const Case cases[] = {
      {1, 64, 10, u"First text"},   {1, 11, 10, u"First text"},        {1, 10, 9, u"First tex"},
      {1, 1, 0, u""},               {2, 64, 8, u"Caf\u00e9 \u20ac 5"}, {3, 64, 2, u"\u65e5\u672c"},
      {65535, 64, 7, u"Last id"},   {4, 64, 0, u""},                   {9, 64, 0, u""},
  };
  for (const Case& c : cases) {
    WCHAR buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), u'x');
    EXPECT_EQ(LoadStringW(module_, c.id, buffer, c.size), c.result) << c.id << "/" << c.size;
    EXPECT_EQ(std::u16string(buffer), c.text) << c.id << "/" << c.size;
  }
  // Size 0: a read-only pointer to the text itself.
  const WCHAR* text = nullptr;
  EXPECT_EQ(LoadStringW(module_, 2, reinterpret_cast<LPWSTR>(&text), 0), 8);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text, 8), u"Caf\u00e9 \u20ac 5");
  EXPECT_EQ(LoadStringW(module_, 1, nullptr, 10), 0);
}

TEST_F(Resources, LoadStringAIsCodePage1252) {
  struct Case {
    UINT id;
    int size;
    int result;
    const char* text;
  };
  const Case cases[] = {
      {1, 1024, 10, "First text"}, {2, 1024, 8, "Caf\xe9 \x80 5"}, {2, 5, 4, "Caf\xe9"},
      {3, 1024, 2, "??"},          {9, 1024, 0, ""},               {4, 1024, 0, ""},
  };
  for (const Case& c : cases) {
    char buffer[1024];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(LoadStringA(module_, c.id, buffer, c.size), c.result) << c.id;
    EXPECT_STREQ(buffer, c.text) << c.id;
  }
  char buffer[4];
  EXPECT_EQ(LoadStringA(module_, 1, buffer, 0), 0);
  EXPECT_EQ(LoadStringA(reinterpret_cast<HINSTANCE>(0x999), 1, buffer, 4), 0);
}

TEST_F(Resources, RegisteredTablesReplaceTheModulesOwn) {
  static const win32::ModuleResources language = {{{1, u"Erster Text"}}, {}, nullptr};
  WCHAR buffer[32];
  win32::RegisterModuleResources(module_, &language);
  EXPECT_EQ(LoadStringW(module_, 1, buffer, 32), 11);
  EXPECT_EQ(std::u16string(buffer), u"Erster Text");
  EXPECT_EQ(LoadStringW(module_, 2, buffer, 32), 0);
  win32::RegisterModuleResources(module_, nullptr);
  EXPECT_EQ(LoadStringW(module_, 1, buffer, 32), 10);
  // The program's own table, reached through a null instance.
  win32::RegisterModuleResources(GetModuleHandleA(nullptr), &language);
  char narrow[32];
  EXPECT_EQ(LoadStringA(nullptr, 1, narrow, 32), 11);
  EXPECT_EQ(win32::GetModuleResources(nullptr), &language);
  win32::RegisterModuleResources(nullptr, nullptr);
  EXPECT_EQ(LoadStringA(nullptr, 1, narrow, 32), 0);
}

TEST_F(Resources, TypedEntries) {
  HRSRC r = FindResourceA(module_, MAKEINTRESOURCEA(7), MAKEINTRESOURCEA(RT_RCDATA));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(SizeofResource(module_, r), 9u);
  HGLOBAL g = LoadResource(module_, r);
  auto* bytes = static_cast<const unsigned char*>(LockResource(g));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::memcmp(bytes, "PELMO\0\1\2\xFF", 9), 0);

  HRSRC menu = FindResourceW(module_, u"#7", MAKEINTRESOURCEW(RT_MENU));
  ASSERT_NE(menu, nullptr);
  EXPECT_STREQ(static_cast<const char*>(LockResource(LoadResource(module_, menu))), "menu");
  EXPECT_EQ(FindResourceA(module_, "#8", "#10"), FindResourceA(module_, MAKEINTRESOURCEA(8), MAKEINTRESOURCEA(10)));

  struct Case {
    const char* what;
    LPCSTR name;
    LPCSTR type;
    DWORD error;
  };
  const Case cases[] = {
      {"no such id", MAKEINTRESOURCEA(9), MAKEINTRESOURCEA(RT_RCDATA), ERROR_RESOURCE_NAME_NOT_FOUND},
      {"no such type", MAKEINTRESOURCEA(7), MAKEINTRESOURCEA(RT_DIALOG), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"named resource", "BLOB", MAKEINTRESOURCEA(RT_RCDATA), ERROR_RESOURCE_NAME_NOT_FOUND},
      {"bad number", "#7x", MAKEINTRESOURCEA(RT_RCDATA), ERROR_RESOURCE_NAME_NOT_FOUND},
      {"too large", "#99999", MAKEINTRESOURCEA(RT_RCDATA), ERROR_RESOURCE_NAME_NOT_FOUND},
      {"named type", MAKEINTRESOURCEA(7), "PNG", ERROR_RESOURCE_TYPE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(FindResourceA(module_, c.name, c.type), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  // An HRSRC that is not one of the module's is refused, never read.
  int unrelated = 0;
  EXPECT_EQ(LoadResource(module_, &unrelated), nullptr);
  EXPECT_EQ(SizeofResource(module_, &unrelated), 0u);
  EXPECT_EQ(SizeofResource(GetModuleHandleA(nullptr), r), 0u);
}

// Reads a module's version the way the data source does: size, block, translation, FileVersion.
std::string FileVersionOf(const char* file) {
  DWORD handle = 77;
  DWORD size = GetFileVersionInfoSizeA(file, &handle);
  EXPECT_EQ(handle, 0u);
  if (size == 0) return "<no size>";
  HGLOBAL block = GlobalAlloc(GPTR, size);
  if (!GetFileVersionInfoA(file, 0, size, block)) {
    GlobalFree(block);
    return "<no block>";
  }
  // The block is self-contained: a copy answers as well as the original.
  std::vector<BYTE> copy(static_cast<BYTE*>(block), static_cast<BYTE*>(block) + size);
  std::memset(block, 0xEE, size);
  GlobalFree(block);
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(copy.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4)
    return "<no translation>";
  const WORD* translation = static_cast<const WORD*>(value);
  char sub[64];
  std::snprintf(sub, sizeof sub, "\\StringFileInfo\\%04x%04x\\FileVersion", translation[0], translation[1]);
  if (!VerQueryValueA(copy.data(), sub, &value, &length)) return "<no FileVersion>";
  std::string text = static_cast<const char*>(value);
  EXPECT_EQ(length, text.size() + 1);
  return text;
}

TEST_F(Resources, VersionOfALoadedModuleByItsPath) {
  char path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(module_, path, MAX_PATH), 0u);
  EXPECT_EQ(FileVersionOf(path), "1, 7, 0, 0");
  EXPECT_EQ(FileVersionOf("PelmoTestModule.dll"), "1, 7, 0, 0");
}

TEST_F(Resources, VersionOfAModuleThatIsNotLoaded) {
  EXPECT_EQ(FileVersionOf("PelmoPlainModule.dll"), "1, 7, 0, 0");
  EXPECT_EQ(GetModuleHandleA("PelmoPlainModule.dll"), nullptr);  // read, then let go
  SetLastError(0);
  EXPECT_EQ(GetFileVersionInfoSizeA("Missing.dll", nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  win32::RegisterBuiltinModule("NoVersion", {});
  EXPECT_EQ(GetFileVersionInfoSizeA("NoVersion.dll", nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  win32::UnregisterBuiltinModule("NoVersion");
}

TEST_F(Resources, VersionQueries) {
  DWORD size = GetFileVersionInfoSizeW(u"PelmoTestModule.dll", nullptr);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  EXPECT_FALSE(GetFileVersionInfoW(u"PelmoTestModule.dll", 0, size - 1, block.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_TRUE(GetFileVersionInfoW(u"PelmoTestModule.dll", 0, size, block.data()));

  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00010007u);
  EXPECT_EQ(fixed.dwProductVersionLS, 3u);

  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
  EXPECT_EQ(length, 4u);
  DWORD translation;
  std::memcpy(&translation, value, 4);
  EXPECT_EQ(translation, 0x04B00409u);

  struct Case {
    const char16_t* sub;
    bool found;
    std::u16string wide;
  };
  const Case cases[] = {
      {u"\\StringFileInfo\\040904b0\\FileVersion", true, u"1, 7, 0, 0"},
      {u"\\StringFileInfo\\040904B0\\productname", true, u"Pelmo test module \u00e9\u20ac"},
      {u"\\StringFileInfo\\040904b0\\Comments", true, u""},
      {u"\\StringFileInfo\\040904b0\\CompanyName", true, u"Pelmo"},
      {u"\\StringFileInfo\\040904e4\\FileVersion", false, u""},
      {u"\\StringFileInfo\\040704b0\\FileVersion", false, u""},
      {u"\\StringFileInfo\\040904b0\\LegalCopyright", false, u""},
      {u"\\StringFileInfo\\040904b0", false, u""},
      {u"\\StringFileInfo\\0409zzzz\\FileVersion", false, u""},
      {u"\\VarFileInfo", false, u""},
      {u"\\Nonsense", false, u""},
  };
  for (const Case& c : cases) {
    value = nullptr;
    BOOL ok = VerQueryValueW(block.data(), c.sub, &value, &length);
    EXPECT_EQ(ok != 0, c.found) << win32::WideToUtf8(c.sub);
    if (ok && c.found) {
      EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(value)), c.wide);
      EXPECT_EQ(length, c.wide.size() + 1);
    }
  }
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\ProductName", &value, &length));
  EXPECT_STREQ(static_cast<const char*>(value), "Pelmo test module \xe9\x80");

  // A block whose header claims more than the buffer holds is still walked within the buffer
  // it was written into: a name that is not there is not found, and nothing past it is read.
  std::vector<BYTE> lying(size);
  ASSERT_TRUE(GetFileVersionInfoW(u"PelmoTestModule.dll", 0, size, lying.data()));
  const DWORD hugeSize = 0xFFFFFFF0u, manyStrings = 0x7FFFFFFFu;
  std::memcpy(lying.data() + 4, &hugeSize, 4);
  std::memcpy(lying.data() + 64, &manyStrings, 4);
  EXPECT_FALSE(VerQueryValueW(lying.data(), u"\\StringFileInfo\\040904b0\\NoSuchName", &value, &length));
  ASSERT_TRUE(VerQueryValueW(lying.data(), u"\\StringFileInfo\\040904b0\\FileVersion", &value, &length));
  EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(value)), u"1, 7, 0, 0");

  // A block that is not one refuses every query.
  std::vector<BYTE> junk(size, 0x41);
  EXPECT_FALSE(VerQueryValueA(junk.data(), "\\", &value, &length));
  EXPECT_FALSE(VerQueryValueA(nullptr, "\\", &value, &length));
  EXPECT_FALSE(VerQueryValueA(block.data(), nullptr, &value, &length));
}

// A library that the host's loader opened makes itself known by its file: it answers for its
// name, exports and resources, holds no reference of its own, and a LoadLibrary of the file
// takes the entry over.
TEST_F(Modules, AdoptedLibraryIsKnownWithoutAReferenceOfItsOwn) {
  const fs::path file = fs::canonical(kModuleDir / "libPelmoTestModule.so");
  void* dl = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(dl, nullptr);
  HMODULE adopted = win32::AdoptLoadedModule(file.string(), nullptr);
  ASSERT_NE(adopted, nullptr);
  EXPECT_EQ(win32::AdoptLoadedModule(file.string(), nullptr), adopted);
  char name[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameA(adopted, name, MAX_PATH), 0u);
  EXPECT_EQ(fs::path(name).filename(), "libPelmoTestModule.so");
  auto add = win32::ProcAs<AddFunction>(GetProcAddress(adopted, "PelmoTestAdd"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  EXPECT_EQ(GetProcAddress(adopted, "PelmoTestHidden"), nullptr);
  EXPECT_TRUE(FreeLibrary(adopted));  // not a reference: the entry stays
  EXPECT_EQ(GetModuleHandleA("PelmoTestModule.dll"), adopted);

  // LoadLibrary takes the entry over with a reference of its own and finds the own resources.
  HMODULE loaded = LoadLibraryA("PelmoTestModule.dll");
  EXPECT_EQ(loaded, adopted);
  char text[32] = {};
  EXPECT_EQ(LoadStringA(loaded, 1, text, sizeof text), 10);
  dlclose(dl);
  EXPECT_EQ(Kind(loaded), 1);  // still loaded: LoadLibrary holds it
  win32::ForgetLoadedModule(loaded);  // no longer adopted: forgetting leaves it alone
  EXPECT_EQ(GetModuleHandleA("PelmoTestModule.dll"), loaded);
  EXPECT_TRUE(FreeLibrary(loaded));
  EXPECT_EQ(GetModuleHandleA("PelmoTestModule.dll"), nullptr);

  // An adopted library forgets itself when its loader lets it go.
  dl = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(dl, nullptr);
  adopted = win32::AdoptLoadedModule(file.string(), nullptr);
  ASSERT_NE(adopted, nullptr);
  win32::ForgetLoadedModule(adopted);
  EXPECT_EQ(GetModuleHandleA("PelmoTestModule.dll"), nullptr);
  dlclose(dl);
}

}  // namespace
