// Share modes between opens of one file, the running program's hold on its own file, the command
// line as Windows shows it, and version blocks read from a program file that is not loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "win32/errors.h"
#include "win32/files.h"
#include "win32/modules.h"
#include "win32/root.h"
#include "win32/sync.h"
#include "win32/system.h"

// This test program carries a version section of its own, as every program of the package does.
PELMO_PROGRAM_VERSION(
    "PELMOVER 1\n"
    "Language 0409\n"
    "CodePage 04B0\n"
    "FileVersion 3.1.4.1\n"
    "ProductVersion 2.7.18.0\n"
    "String ProductName=Share test\n");

namespace fs = std::filesystem;

namespace {

constexpr DWORD kDelete = 0x00010000;

class Sharing : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root.path() / "drives" / "c");
    std::ofstream(root.path() / "drives" / "c" / "f.txt") << "data";
  }
  static HANDLE Open(DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING) {
    return CreateFileA("C:\\f.txt", access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  win32::ScopedSystemRoot root;
};

TEST_F(Sharing, ASecondOpenMustBeSharedByTheFirstAndShareTheFirstsAccess) {
  constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, RW = GENERIC_READ | GENERIC_WRITE;
  constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SRW = FILE_SHARE_READ | FILE_SHARE_WRITE;
  struct Case {
    const char* name;
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool opens;
  } cases[] = {
      {.name = "readers sharing reading", .firstAccess = R, .firstShare = SR, .secondAccess = R, .secondShare = SR, .opens = true},
      {.name = "exclusive first", .firstAccess = R, .firstShare = 0, .secondAccess = R, .secondShare = SRW, .opens = false},
      {.name = "writer after reader sharing reading only", .firstAccess = R, .firstShare = SR, .secondAccess = W, .secondShare = SRW, .opens = false},
      {.name = "reader that denies the first's writing", .firstAccess = RW, .firstShare = SRW, .secondAccess = R, .secondShare = SR, .opens = false},
      {.name = "both share everything", .firstAccess = RW, .firstShare = SRW, .secondAccess = RW, .secondShare = SRW, .opens = true},
      {.name = "exclusive writer checks a loose reader", .firstAccess = R, .firstShare = SRW, .secondAccess = W, .secondShare = 0, .opens = false},
      {.name = "attributes only never conflict", .firstAccess = R, .firstShare = 0, .secondAccess = 0, .secondShare = 0, .opens = true},
      {.name = "writer sharing writing", .firstAccess = W, .firstShare = SW, .secondAccess = W, .secondShare = SW | SR, .opens = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE first = Open(c.firstAccess, c.firstShare);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    HANDLE second = Open(c.secondAccess, c.secondShare);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.opens);
    if (second == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    } else {
      CloseHandle(second);
    }
    CloseHandle(first);
    // Closing ends the open: the file is free again.
    HANDLE again = Open(GENERIC_READ | GENERIC_WRITE, 0);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
  }
}

TEST_F(Sharing, DeletingAndCopyingOntoAHeldFileFollowTheShareMode) {
  fs::create_directories(root.path() / "drives" / "c");
  std::ofstream(root.path() / "drives" / "c" / "g.txt") << "other";
  HANDLE held = Open(GENERIC_READ, FILE_SHARE_READ);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(DeleteFileA("C:\\f.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(CopyFileA("C:\\g.txt", "C:\\f.txt", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(held);
  held = Open(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  EXPECT_TRUE(CopyFileA("C:\\g.txt", "C:\\f.txt", FALSE));
  EXPECT_TRUE(DeleteFileA("C:\\f.txt"));
  CloseHandle(held);
  // Asking for delete access counts as deleting.
  std::ofstream(root.path() / "drives" / "c" / "f.txt") << "data";
  held = Open(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  EXPECT_EQ(Open(kDelete, FILE_SHARE_READ | FILE_SHARE_WRITE), INVALID_HANDLE_VALUE);
  CloseHandle(held);
}

TEST_F(Sharing, TheRunningProgramHoldsItsOwnFileForReadingOnly) {
  char self[PATH_MAX] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  HANDLE reader = CreateFileA(self, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  HANDLE writer = CreateFileA(self, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // A copy of the program is another file, which nobody holds.
  const fs::path copy = root.path() / "drives" / "c" / "copy.exe";
  fs::copy_file(self, copy);
  writer = CreateFileA("C:\\copy.exe", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(writer, INVALID_HANDLE_VALUE);
  CloseHandle(writer);
}

TEST(CommandLine, ShowsTheProgramAndItsArgumentsAsWindowsDoes) {
  // The test program's own line starts with its name.
  const std::string own = GetCommandLineA();
  char self[PATH_MAX] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  EXPECT_NE(own.find(fs::path(self).filename().string()), std::string::npos) << own;
  LPSTR before = GetCommandLineA();
  win32::SetCommandLine("Setup /P \"C:\\Demo Dir\" /S");
  EXPECT_STREQ(GetCommandLineA(), "Setup /P \"C:\\Demo Dir\" /S");
  // A text handed out before stays readable.
  EXPECT_EQ(std::string(before), own);
  win32::SetCommandLine(nullptr);
}

class VersionSection : public ::testing::Test {
 protected:
  win32::ScopedSystemRoot root;
};

TEST_F(VersionSection, AProgramFileThatIsNotLoadedAnswersFromItsSection) {
  char self[PATH_MAX] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  fs::create_directories(root.path() / "drives" / "c" / "Program");
  fs::copy_file(self, root.path() / "drives" / "c" / "Program" / "Copy.exe");
  for (const char* file : {"C:\\Program\\Copy.exe", static_cast<const char*>(self)}) {
    SCOPED_TRACE(file);
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSizeA(file, &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoA(file, 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00030001u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00040001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00020007u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00120000u);
    LPSTR name = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\ProductName", reinterpret_cast<LPVOID*>(&name), &length));
    EXPECT_STREQ(name, "Share test");
  }
  // A file without the section (and no module) has no version.
  std::ofstream(root.path() / "drives" / "c" / "Program" / "plain.exe") << "not a program";
  EXPECT_EQ(GetFileVersionInfoSizeA("C:\\Program\\plain.exe", nullptr), 0u);
}

TEST(VersionText, ParsesOnlyWellFormedTexts) {
  struct Case {
    const char* text;
    bool parses;
  } cases[] = {
      {.text = "PELMOVER 1\nFileVersion 1.2.3.4\n", .parses = true},
      {.text = "PELMOVER 1\r\nLanguage 0411\r\nString A=b=c\r\n", .parses = true},
      {.text = "PELMOVER 2\n", .parses = false},
      {.text = "", .parses = false},
      {.text = "PELMOVER 1\nFileVersion 1.2.3\n", .parses = false},
      {.text = "PELMOVER 1\nFileVersion 1.2.3.4.5\n", .parses = false},
      {.text = "PELMOVER 1\nFileVersion 1.2.3.65536\n", .parses = false},
      {.text = "PELMOVER 1\nLanguage 12345\n", .parses = false},
      {.text = "PELMOVER 1\nColour blue\n", .parses = false},
      {.text = "PELMOVER 1\nString =x\n", .parses = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    win32::VersionInfo v;
    EXPECT_EQ(win32::ParseVersionText(c.text, &v), c.parses);
  }
  win32::VersionInfo v;
  ASSERT_TRUE(win32::ParseVersionText(std::string("PELMOVER 1\nLanguage 0411\nString A=b=c\n\0\0", 40), &v));
  EXPECT_EQ(v.language, 0x0411);
  ASSERT_EQ(v.strings.size(), 1u);
  EXPECT_EQ(v.strings[0].second, u"b=c");
}

TEST(ElfSection, ADamagedFileGivesNoSectionAndNoWildRead) {
  char self[PATH_MAX] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  std::ifstream in(self, std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), {});
  auto find = [](const std::string& bytes, std::string* out) {
    return win32::ReadElfSection(
        [&bytes](uint64_t at, void* buffer, size_t n) {
          EXPECT_LE(at + n, bytes.size());
          if (at > bytes.size() || n > bytes.size() - at) return false;
          std::memcpy(buffer, bytes.data() + at, n);
          return true;
        },
        bytes.size(), PELMO_VERSION_SECTION, win32::kMaxVersionText, out);
  };
  std::string text;
  ASSERT_TRUE(find(file, &text));
  EXPECT_EQ(text.rfind("PELMOVER 1\n", 0), 0u);
  // Cut short (the section table is at the end), or with the table moved past the end.
  EXPECT_FALSE(find(file.substr(0, file.size() / 2), &text));
  std::string moved = file;
  const uint64_t far = ~uint64_t{0} - 16;
  std::memcpy(moved.data() + 0x28, &far, sizeof far);
  EXPECT_FALSE(find(moved, &text));
  EXPECT_FALSE(find(std::string("\x7f" "ELF", 4), &text));
}

}  // namespace
