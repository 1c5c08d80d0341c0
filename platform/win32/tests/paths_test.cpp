#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "win32/errors.h"
#include "win32/files.h"
#include "win32/modules.h"
#include "win32/root.h"

namespace fs = std::filesystem;

namespace {

class Paths : public ::testing::Test {
 protected:
  win32::ScopedSystemRoot root;
  fs::path drive(char letter = 'c') const { return root.path() / "drives" / std::string(1, letter); }
  void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }
};

TEST_F(Paths, MapsWindowsPathsOntoTheRoot) {
  struct Case {
    const char* windows;
    std::optional<fs::path> host;  // relative to the root; absent: kept as it is; empty: not a file
  };
  const Case cases[] = {
      {"C:\\Windows\\x.txt", "drives/c/Windows/x.txt"},
      {"d:/Data/f", "drives/d/Data/f"},
      {"C:\\a\\.\\b\\", "drives/c/a/b"},
      {"C:\\a\\..\\..\\..\\b", "drives/c/b"},
      {"C:", "drives/c"},
      {"\\rooted\\f", "drives/c/rooted/f"},
      {"\\\\?\\C:\\long", "drives/c/long"},
      {"/tmp/abs/file", "drives/c/tmp/abs/file"},
      {"/tmp\\..\\..\\etc/hostname", "drives/c/etc/hostname"},
      {"\\\\server\\share\\f", fs::path()},
      {"\\\\?\\UNC\\server\\share", fs::path()},
  };
  for (const Case& c : cases) {
    fs::path mapped = win32::MapPath(std::string_view(c.windows));
    if (!c.host) {
      EXPECT_EQ(mapped, fs::path(c.windows)) << c.windows;
    } else if (c.host->empty()) {
      EXPECT_TRUE(mapped.empty()) << c.windows << " -> " << mapped;
    } else {
      EXPECT_EQ(mapped, root.path() / *c.host) << c.windows;
    }
  }
  // The root's own host path names its files.
  EXPECT_EQ(win32::MapPath(std::string_view((root.path() / "drives/c/x").string())), drive() / "x");
  // A host path the user gave is taken as it stands, a Windows-style join onto it too.
  EXPECT_EQ(win32::MapUserPath(std::string_view("/opt/setup/drivers\\x.mpd")), fs::path("/opt/setup/drivers/x.mpd"));
  // A relative path starts at the current directory, here the host's.
  EXPECT_EQ(win32::MapPath(std::string_view("rel\\f")), fs::current_path() / "rel" / "f");
}

TEST_F(Paths, HostFoldersAreReachedOnlyAsTheProgramsAndTheModulesFolders) {
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path();
  struct Case {
    std::string path;
    fs::path host;
  };
  const Case cases[] = {
      // The program's own folder, as SETUP_DIR names it: '..' stops there.
      {program.string() + "\\sub\\x.mpd", program / "sub" / "x.mpd"},
      {program.string() + "/..\\..\\..\\x", program / "x"},
      // A module folder.
      {win32::ModuleSearchPath().front() + "/y.dll", fs::path(win32::ModuleSearchPath().front()) / "y.dll"},
      // Beside the program's folder is elsewhere: the current drive.
      {program.string() + "-other/x", drive() / program.relative_path() += "-other/x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(win32::MapPath(std::string_view(c.path)).lexically_normal(), c.host.lexically_normal()) << c.path;
}

TEST_F(Paths, WritesAndDeletesOutsideTheRootAreRefused) {
  // A host folder outside the root, reached through a link in the root.
  const fs::path outside = root.path().string() + "-outside";
  fs::create_directories(outside);
  touch(outside / "x");
  fs::create_directories(drive());
  fs::create_directory_symlink(outside, drive() / "link");
  EXPECT_FALSE(DeleteFileA("C:\\link\\x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(CreateFileA("C:\\link\\new", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(CopyFileA("C:\\link\\x", "C:\\link\\y", FALSE));
  EXPECT_FALSE(CreateDirectoryA("C:\\link\\d", nullptr));
  EXPECT_FALSE(SetFileAttributesA("C:\\link\\x", FILE_ATTRIBUTE_READONLY));
  // Reading through it stays possible; a host path outside is a path of the root.
  HANDLE read = CreateFileA("C:\\link\\x", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(read, INVALID_HANDLE_VALUE);
  CloseHandle(read);
  EXPECT_FALSE(DeleteFileA((outside / "x").string().c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(fs::exists(outside / "x"));
  EXPECT_FALSE(fs::exists(outside / "new"));
  EXPECT_FALSE(fs::exists(outside / "y"));
  EXPECT_FALSE(fs::exists(outside / "d"));
  fs::remove_all(outside);
}

TEST_F(Paths, TheWindowsAndSystemFoldersComeWithTheStandardFolders) {
  char folder[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryA(folder, MAX_PATH), 0u);
  for (const char* standard :
       {"Windows/System32/drivers", "Windows/Inf", "Windows/Fonts", "Program Files", "ProgramData"})
    EXPECT_TRUE(fs::is_directory(drive() / standard)) << standard;
}

TEST_F(Paths, FindsExistingComponentsWithoutRegardToCase) {
  touch(drive() / "Program Files" / "Vendor" / "App.ini");
  fs::create_directories(drive() / "\xC3\x84rger");  // "Ärger" in UTF-8
  struct Case {
    std::u16string windows;
    fs::path host;
  };
  const Case cases[] = {
      {u"c:\\PROGRAM FILES\\vendor\\app.INI", "Program Files/Vendor/App.ini"},
      {u"C:\\program files\\VENDOR\\New\\Sub", "Program Files/Vendor/New/Sub"},
      {u"C:\\\u00e4RGER\\x", "\xC3\x84rger/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(win32::MapPath(c.windows), drive() / c.host);
  // The narrow form is code page 1252: 0xC4 is "Ä".
  EXPECT_EQ(win32::MapPath(std::string_view("C:\\\xE4rger")), drive() / "\xC3\x84rger");
}

TEST_F(Paths, PrefersTheExactNameWhenTwoDifferOnlyInCase) {
  fs::create_directories(drive() / "a");
  fs::create_directories(drive() / "A");
  EXPECT_EQ(win32::MapPath(std::string_view("C:\\A")), drive() / "A");
  EXPECT_EQ(win32::MapPath(std::string_view("C:\\a")), drive() / "a");
}

TEST_F(Paths, UnmapsPathsBelowTheDrives) {
  EXPECT_EQ(win32::UnmapPath(drive() / "Windows" / "System32"), "C:\\Windows\\System32");
  EXPECT_EQ(win32::UnmapPath(drive('d')), "D:\\");
  EXPECT_EQ(win32::UnmapPath(drive() / "dir" / ""), "C:\\dir");
  EXPECT_EQ(win32::UnmapPath("/etc/hosts"), "/etc/hosts");
}

TEST_F(Paths, CurrentDirectoryAnchorsRelativePaths) {
  fs::create_directories(drive() / "Work" / "Deep");
  touch(drive() / "file.txt");
  ASSERT_TRUE(SetCurrentDirectoryA("c:\\WORK"));
  char buffer[MAX_PATH];
  EXPECT_EQ(GetCurrentDirectoryA(MAX_PATH, buffer), 7u);
  EXPECT_STREQ(buffer, "C:\\Work");
  EXPECT_EQ(GetCurrentDirectoryA(7, buffer), 8u);  // too small: the size needed with the NUL
  struct Case {
    const char* windows;
    fs::path host;
  };
  const Case cases[] = {
      {"deep\\f", "Work/Deep/f"}, {"..\\..\\x", "x"}, {"\\x", "x"}, {"C:f", "Work/f"}, {"D:f", "../d/f"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(win32::MapPath(std::string_view(c.windows)).lexically_normal(), (drive() / c.host).lexically_normal())
        << c.windows;

  EXPECT_FALSE(SetCurrentDirectoryA("C:\\missing"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(SetCurrentDirectoryA("C:\\file.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_TRUE(SetCurrentDirectoryW(u"C:\\Work\\Deep"));
  WCHAR wide[MAX_PATH];
  EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, wide), 12u);
  EXPECT_EQ(std::u16string(wide), u"C:\\Work\\Deep");
}

TEST_F(Paths, KnownFoldersAreMadeUnderDriveC) {
  struct Case {
    int csidl;
    std::string suffix;  // the Windows path after "C:\"; "<user>" is the user's folder
  };
  const Case cases[] = {
      {CSIDL_WINDOWS, "Windows"},
      {CSIDL_SYSTEM, "Windows\\System32"},
      {CSIDL_FONTS, "Windows\\Fonts"},
      {CSIDL_PROGRAM_FILES, "Program Files"},
      {CSIDL_PROGRAM_FILESX86, "Program Files (x86)"},
      {CSIDL_COMMON_APPDATA, "ProgramData"},
      {CSIDL_COMMON_PROGRAMS, "ProgramData\\Start Menu\\Programs"},
      {CSIDL_COMMON_DOCUMENTS, "Users\\Public\\Documents"},
      {CSIDL_APPDATA, "<user>\\AppData\\Roaming"},
      {CSIDL_LOCAL_APPDATA, "<user>\\AppData\\Local"},
      {CSIDL_PERSONAL, "<user>\\Documents"},
      {CSIDL_DESKTOPDIRECTORY, "<user>\\Desktop"},
      {CSIDL_PROGRAMS | CSIDL_FLAG_CREATE, "<user>\\AppData\\Roaming\\Start Menu\\Programs"},
  };
  for (const Case& c : cases) {
    char path[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathA(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK) << c.suffix;
    std::string got = path;
    if (c.suffix.rfind("<user>", 0) == 0) {
      ASSERT_EQ(got.rfind("C:\\Users\\", 0), 0u) << got;
      std::string rest = got.substr(9);
      EXPECT_EQ(rest.substr(rest.find('\\')), c.suffix.substr(6)) << got;
    } else {
      EXPECT_EQ(got, "C:\\" + c.suffix);
    }
    EXPECT_TRUE(fs::is_directory(win32::MapPath(std::string_view(got)))) << got;
    EXPECT_EQ(win32::MapPath(std::string_view(got)).string().rfind((drive() / "").string(), 0), 0u);
  }
  WCHAR wide[MAX_PATH];
  EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, wide, CSIDL_COMMON_APPDATA, FALSE));
  EXPECT_EQ(std::u16string(wide), u"C:\\ProgramData");
  char path[MAX_PATH];
  EXPECT_EQ(SHGetFolderPathA(nullptr, 0x7F, nullptr, 0, path), E_INVALIDARG);
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, 0x7F, FALSE));
}

TEST_F(Paths, AKnownFolderCanBeMovedAndOneTooLongIsRefused) {
  win32::SetKnownFolderOverride(CSIDL_COMMON_APPDATA, u"D:\\Shared Data");
  char path[MAX_PATH] = "untouched";
  ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
  EXPECT_STREQ(path, "D:\\Shared Data");
  EXPECT_TRUE(fs::is_directory(drive('d') / "Shared Data"));
  // A path that does not fit MAX_PATH leaves the caller's buffer as it was.
  const std::u16string longPath = u"C:\\" + std::u16string(MAX_PATH, u'x');
  win32::SetKnownFolderOverride(CSIDL_COMMON_APPDATA, longPath.c_str());
  std::strcpy(path, "untouched");
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path),
            HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE));
  EXPECT_STREQ(path, "untouched");
  win32::SetKnownFolderOverride(CSIDL_COMMON_APPDATA, nullptr);
  ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
  EXPECT_STREQ(path, "C:\\ProgramData");
}

TEST_F(Paths, MkdirMakesOneFolder) {
  fs::create_directories(drive());
  struct Case {
    const char* name;
    int result;
    int error;
  } cases[] = {
      {.name = "C:\\New", .result = 0, .error = 0},
      {.name = "C:\\New", .result = -1, .error = EEXIST},
      {.name = "C:\\Missing\\Child", .result = -1, .error = ENOENT},
      {.name = "", .result = -1, .error = ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errno = 0;
    EXPECT_EQ(_mkdir(c.name), c.result);
    if (c.result != 0) {
      EXPECT_EQ(errno, c.error);
    }
  }
  EXPECT_TRUE(fs::is_directory(drive() / "New"));
  EXPECT_FALSE(fs::exists(drive() / "Missing"));
}

TEST_F(Paths, PrepareForWriteMakesMissingFolders) {
  touch(drive() / "file.txt");
  struct Case {
    const char* path;
    DWORD flags;
    HRESULT result;
    const char* folder;  // below drive C that exists afterwards; nullptr: nothing is made
  };
  const Case cases[] = {
      {"C:\\ProgramData\\Orvit\\zyx\\Utilities\\", SHPPFW_DIRCREATE, S_OK, "ProgramData/Orvit/zyx/Utilities"},
      {"C:\\a\\b\\c", SHPPFW_DEFAULT, S_OK, "a/b/c"},
      {"C:\\d\\e\\name.ini", SHPPFW_DIRCREATE | SHPPFW_IGNOREFILENAME, S_OK, "d/e"},
      {"C:\\a\\b", SHPPFW_NONE, S_OK, "a/b"},  // already there
      {"C:\\missing\\x", SHPPFW_NONE, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), nullptr},
      {"C:\\file.txt", SHPPFW_DIRCREATE, HRESULT_FROM_WIN32(ERROR_DIRECTORY), nullptr},
      {"C:\\file.txt\\below", SHPPFW_DIRCREATE, HRESULT_FROM_WIN32(ERROR_DIRECTORY), nullptr},
      {"", SHPPFW_DIRCREATE, E_INVALIDARG, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SHPathPrepareForWriteA(nullptr, nullptr, c.path, c.flags), c.result) << c.path;
    if (c.folder) {
      EXPECT_TRUE(fs::is_directory(drive() / c.folder)) << c.path;
    }
  }
  EXPECT_FALSE(fs::exists(drive() / "missing"));
  EXPECT_FALSE(fs::exists(drive() / "d" / "e" / "name.ini"));
  EXPECT_EQ(SHPathPrepareForWriteA(nullptr, nullptr, nullptr, SHPPFW_DIRCREATE), E_INVALIDARG);
  EXPECT_EQ(SHPathPrepareForWriteW(nullptr, nullptr, u"C:\\w\\x", SHPPFW_DIRCREATE), S_OK);
  EXPECT_TRUE(fs::is_directory(drive() / "w" / "x"));
}

TEST_F(Paths, WindowsAndSystemDirectories) {
  char buffer[MAX_PATH];
  EXPECT_EQ(GetWindowsDirectoryA(buffer, MAX_PATH), 10u);
  EXPECT_STREQ(buffer, "C:\\Windows");
  EXPECT_EQ(GetSystemDirectoryA(buffer, 5), 20u);  // "C:\Windows\System32" and its NUL
  WCHAR wide[MAX_PATH];
  EXPECT_EQ(GetSystemDirectoryW(wide, MAX_PATH), 19u);
  EXPECT_EQ(std::u16string(wide), u"C:\\Windows\\System32");
  EXPECT_TRUE(fs::is_directory(drive() / "Windows" / "System32"));
}

TEST_F(Paths, TempFolderIsPrivateToTheOwner) {
  char buffer[MAX_PATH];
  ASSERT_EQ(GetTempPathA(MAX_PATH, buffer), 8u);
  EXPECT_STREQ(buffer, "C:\\Temp\\");
  struct stat st {};
  ASSERT_EQ(stat((drive() / "Temp").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  // A folder left with wider rights is closed again.
  chmod((drive() / "Temp").c_str(), 0777);
  ASSERT_EQ(GetTempPathA(MAX_PATH, buffer), 8u);
  ASSERT_EQ(stat((drive() / "Temp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(GetTempPathA(3, buffer), 9u);
}

TEST_F(Paths, TempFolderThatIsALinkIsRefused) {
  fs::create_directories(drive());
  fs::create_directories(root.path() / "elsewhere");
  fs::create_directory_symlink(root.path() / "elsewhere", drive() / "Temp");
  char buffer[MAX_PATH];
  EXPECT_EQ(GetTempPathA(MAX_PATH, buffer), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(Paths, TempFileNames) {
  char temp[MAX_PATH], first[MAX_PATH], second[MAX_PATH];
  ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
  UINT a = GetTempFileNameA(temp, "pelmo", 0, first);
  UINT b = GetTempFileNameA(temp, "pelmo", 0, second);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(std::string(first), std::string(second));
  for (const char* name : {first, second}) {
    EXPECT_EQ(std::string(name).rfind("C:\\Temp\\pel", 0), 0u) << name;
    EXPECT_EQ(std::string(name).substr(std::string(name).size() - 4), ".TMP");
    EXPECT_TRUE(fs::is_regular_file(win32::MapPath(std::string_view(name)))) << name;
  }
  // A given number only makes the name.
  EXPECT_EQ(GetTempFileNameA("C:\\Temp", "ab", 0x1234, first), 0x1234u);
  EXPECT_STREQ(first, "C:\\Temp\\ab1234.TMP");
  EXPECT_FALSE(fs::exists(drive() / "Temp" / "ab1234.TMP"));
  WCHAR wide[MAX_PATH];
  EXPECT_EQ(GetTempFileNameW(u"C:\\Temp\\", u"w", 0xBEEF, wide), 0xBEEFu);
  EXPECT_EQ(std::u16string(wide), u"C:\\Temp\\wBEEF.TMP");
  EXPECT_EQ(GetTempFileNameA("C:\\NoSuchFolder", "x", 0, first), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(SystemRoot, ComesFromTheEnvironmentByDefault) {
  win32::ScopedSystemRoot scoped;
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto root = saved("PELMO_SYSTEM_ROOT"), xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
  win32::SetSystemRoot({});
  setenv("PELMO_SYSTEM_ROOT", "/srv/pelmo", 1);
  EXPECT_EQ(win32::SystemRoot(), fs::path("/srv/pelmo"));
  unsetenv("PELMO_SYSTEM_ROOT");
  setenv("XDG_DATA_HOME", "/data", 1);
  EXPECT_EQ(win32::SystemRoot(), fs::path("/data/pelmo4700"));
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(win32::SystemRoot(), fs::path("/home/u/.local/share/pelmo4700"));
  auto restore = [](const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  };
  restore("PELMO_SYSTEM_ROOT", root);
  restore("XDG_DATA_HOME", xdg);
  restore("HOME", home);
  win32::SetSystemRoot(scoped.path());
}

TEST(SystemRoot, ScopedRootsNestAndClean) {
  win32::ScopedSystemRoot outer;
  fs::path inner;
  {
    win32::ScopedSystemRoot scoped;
    inner = scoped.path();
    EXPECT_EQ(win32::SystemRoot(), inner);
    EXPECT_NE(inner, outer.path());
    EXPECT_TRUE(fs::is_directory(inner));
  }
  EXPECT_FALSE(fs::exists(inner));
  EXPECT_EQ(win32::SystemRoot(), outer.path());
}

}  // namespace
