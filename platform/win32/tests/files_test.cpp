#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "win32/errors.h"
#include "win32/files.h"
#include "win32/root.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD kErrorNegativeSeek = 131;

class Files : public ::testing::Test {
 protected:
  win32::ScopedSystemRoot root;
  fs::path drive() const { return root.path() / "drives" / "c"; }
  void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  HANDLE open(const char* name, DWORD access, DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return CreateFileA(name, access, FILE_SHARE_READ, nullptr, disposition, flags, nullptr);
  }
  std::string readAll(HANDLE file) {
    std::string out(64, '\0');
    DWORD n = 0;
    EXPECT_TRUE(ReadFile(file, out.data(), static_cast<DWORD>(out.size()), &n, nullptr));
    out.resize(n);
    return out;
  }
};

TEST_F(Files, WriteSeekReadAndTruncate) {
  fs::create_directories(drive());
  HANDLE f = open("C:\\data.bin", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(f, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  EXPECT_EQ(GetFileSize(f, nullptr), 11u);
  EXPECT_EQ(SetFilePointer(f, 0, nullptr, FILE_BEGIN), 0u);
  EXPECT_EQ(readAll(f), "hello world");
  EXPECT_EQ(SetFilePointer(f, -5, nullptr, FILE_END), 6u);
  EXPECT_EQ(readAll(f), "world");
  EXPECT_EQ(SetFilePointer(f, -3, nullptr, FILE_CURRENT), 8u);
  EXPECT_EQ(readAll(f), "rld");
  EXPECT_EQ(readAll(f), "");  // at the end: success with nothing read

  EXPECT_EQ(SetFilePointer(f, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), kErrorNegativeSeek);
  EXPECT_EQ(SetFilePointer(f, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // A 64-bit position through the high part.
  LONG high = 1;
  EXPECT_EQ(SetFilePointer(f, 16, &high, FILE_BEGIN), 16u);
  EXPECT_EQ(high, 1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

  EXPECT_EQ(SetFilePointer(f, 5, nullptr, FILE_BEGIN), 5u);
  EXPECT_TRUE(SetEndOfFile(f));
  DWORD sizeHigh = 99;
  EXPECT_EQ(GetFileSize(f, &sizeHigh), 5u);
  EXPECT_EQ(sizeHigh, 0u);
  EXPECT_TRUE(FlushFileBuffers(f));
  EXPECT_TRUE(CloseHandle(f));
  EXPECT_EQ(read(drive() / "data.bin"), "hello");
}

TEST_F(Files, Dispositions) {
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;          // the last error afterwards
    const char* content;  // the file afterwards
  };
  const Case cases[] = {
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << " exists " << c.exists);
    fs::path host = drive() / "Folder" / "File.txt";
    fs::remove_all(host.parent_path());
    fs::create_directories(host.parent_path());
    if (c.exists) write(host, "old");
    HANDLE f = open("c:\\FOLDER\\file.TXT", GENERIC_READ | GENERIC_WRITE, c.disposition);
    EXPECT_EQ(f != INVALID_HANDLE_VALUE, c.opens);
    EXPECT_EQ(GetLastError(), c.error);
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    if (c.content) {
      EXPECT_EQ(read(host), c.content);
    } else {
      EXPECT_FALSE(fs::exists(host));
    }
    // The file is found whatever the case of its name: never a second file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(host.parent_path()), fs::directory_iterator()), c.content ? 1 : 0);
  }
}

TEST_F(Files, ErrorsOfOpeningAndHandles) {
  write(drive() / "dir" / "file.txt", "abc");
  write(drive() / "dir" / "locked.txt", "abc");
  ASSERT_TRUE(SetFileAttributesA("C:\\dir\\locked.txt", FILE_ATTRIBUTE_READONLY));
  struct Case {
    const char* name;
    DWORD access;
    DWORD disposition;
    DWORD error;
  };
  const Case cases[] = {
      {"C:\\dir\\missing.txt", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {"C:\\nodir\\file.txt", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {"C:\\nodir\\file.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {"C:\\dir", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"C:\\dir\\a?b.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_INVALID_NAME},
      {"C:\\dir\\a|b.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_INVALID_NAME},
      {"C:\\dir\\locked.txt", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"C:\\dir\\locked.txt", GENERIC_READ, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
      {"C:\\dir\\file.txt", GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
      {"C:\\dir\\file.txt", GENERIC_READ, 0, ERROR_INVALID_PARAMETER},
      {"", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {"\\\\server\\share\\x", GENERIC_READ, OPEN_EXISTING, ERROR_BAD_PATHNAME},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(open(c.name, c.access, c.disposition), INVALID_HANDLE_VALUE) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  EXPECT_EQ(read(drive() / "dir" / "locked.txt"), "abc");

  char buffer[8];
  DWORD n = 0;
  // Both opens share reading and writing, so that they may stand side by side.
  const DWORD shareBoth = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE readOnly = CreateFileA("C:\\dir\\file.txt", GENERIC_READ, shareBoth, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE writeOnly = CreateFileA("C:\\dir\\file.txt", GENERIC_WRITE, shareBoth, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
  ASSERT_NE(writeOnly, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteFile(readOnly, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(SetEndOfFile(readOnly));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(ReadFile(writeOnly, buffer, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(ReadFile(readOnly, buffer, 1, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  CloseHandle(readOnly);
  CloseHandle(writeOnly);

  // Closed and invented handles.
  HANDLE invented = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7777770));
  for (HANDLE h : {readOnly, invented, INVALID_HANDLE_VALUE}) {
    EXPECT_FALSE(ReadFile(h, buffer, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetFileSize(h, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseHandle(h));
  }
}

TEST_F(Files, WideNamesAndCodePage1252) {
  fs::create_directories(drive());
  // "Résumé €.txt": the narrow name is code page 1252, the host name UTF-8.
  HANDLE f = CreateFileA("C:\\R\xE9sum\xE9 \x80.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);
  EXPECT_TRUE(fs::exists(drive() / "R\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC.txt"));
  f = CreateFileW(u"c:\\R\u00c9SUM\u00c9 \u20ac.TXT", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);
}

TEST_F(Files, DeleteCopyAndMove) {
  write(drive() / "src" / "a.txt", "alpha");
  write(drive() / "src" / "b.txt", "beta");
  fs::create_directories(drive() / "dst");

  EXPECT_TRUE(CopyFileA("C:\\SRC\\A.TXT", "C:\\dst\\copy.txt", TRUE));
  EXPECT_EQ(read(drive() / "dst" / "copy.txt"), "alpha");
  EXPECT_FALSE(CopyFileA("C:\\src\\b.txt", "C:\\dst\\COPY.txt", TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_TRUE(CopyFileA("C:\\src\\b.txt", "C:\\dst\\COPY.txt", FALSE));
  EXPECT_EQ(read(drive() / "dst" / "copy.txt"), "beta");
  // Onto itself: refused, and the bytes stay.
  EXPECT_FALSE(CopyFileA("C:\\src\\a.txt", "c:\\SRC\\a.TXT", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(read(drive() / "src" / "a.txt"), "alpha");
  // The read-only attribute goes with the copy.
  ASSERT_TRUE(SetFileAttributesA("C:\\src\\b.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(CopyFileW(u"C:\\src\\b.txt", u"C:\\dst\\ro.txt", TRUE));
  EXPECT_EQ(GetFileAttributesA("C:\\dst\\ro.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(CopyFileA("C:\\src\\a.txt", "C:\\dst\\ro.txt", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(CopyFileA("C:\\src\\none.txt", "C:\\dst\\x.txt", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  EXPECT_TRUE(MoveFileA("C:\\src\\a.txt", "C:\\dst\\moved.txt"));
  EXPECT_FALSE(fs::exists(drive() / "src" / "a.txt"));
  EXPECT_EQ(read(drive() / "dst" / "moved.txt"), "alpha");
  EXPECT_FALSE(MoveFileA("C:\\dst\\moved.txt", "C:\\DST\\Copy.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // A new case for the same name renames it.
  EXPECT_TRUE(MoveFileW(u"C:\\dst\\moved.txt", u"C:\\dst\\MOVED.TXT"));
  EXPECT_TRUE(fs::exists(drive() / "dst" / "MOVED.TXT"));
  EXPECT_FALSE(fs::exists(drive() / "dst" / "moved.txt"));
  EXPECT_TRUE(MoveFileA("C:\\dst", "C:\\renamed"));
  EXPECT_EQ(read(drive() / "renamed" / "MOVED.TXT"), "alpha");
  EXPECT_FALSE(MoveFileA("C:\\none", "C:\\other"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  struct Case {
    const char* name;
    BOOL ok;
    DWORD error;
  };
  const Case deletes[] = {
      {"C:\\renamed\\ro.txt", FALSE, ERROR_ACCESS_DENIED},  // read-only
      {"C:\\renamed", FALSE, ERROR_ACCESS_DENIED},          // a folder
      {"C:\\renamed\\none.txt", FALSE, ERROR_FILE_NOT_FOUND},
      {"C:\\none\\none.txt", FALSE, ERROR_PATH_NOT_FOUND},
      {"c:\\RENAMED\\moved.txt", TRUE, ERROR_SUCCESS},
  };
  for (const Case& c : deletes) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(DeleteFileA(c.name), c.ok) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  EXPECT_TRUE(fs::exists(drive() / "renamed" / "ro.txt"));
  EXPECT_FALSE(fs::exists(drive() / "renamed" / "MOVED.TXT"));
}

TEST_F(Files, Folders) {
  fs::create_directories(drive());
  write(drive() / "file.txt", "x");
  EXPECT_TRUE(CreateDirectoryA("C:\\New", nullptr));
  EXPECT_TRUE(CreateDirectoryW(u"C:\\new\\Sub", nullptr));
  EXPECT_TRUE(fs::is_directory(drive() / "New" / "Sub"));
  struct Case {
    BOOL (*call)(const char*);
    const char* name;
    DWORD error;
  };
  auto create = [](const char* n) { return CreateDirectoryA(n, nullptr); };
  auto remove = [](const char* n) { return RemoveDirectoryA(n); };
  const Case cases[] = {
      {create, "C:\\NEW", ERROR_ALREADY_EXISTS},
      {create, "C:\\a\\b", ERROR_PATH_NOT_FOUND},
      {create, "C:\\bad*name", ERROR_INVALID_NAME},
      {remove, "C:\\new", ERROR_DIR_NOT_EMPTY},
      {remove, "C:\\file.txt", ERROR_DIRECTORY},
      {remove, "C:\\missing", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.call(c.name)) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  EXPECT_TRUE(RemoveDirectoryA("c:\\NEW\\sub"));
  EXPECT_TRUE(RemoveDirectoryA("c:\\NEW"));
  EXPECT_FALSE(fs::exists(drive() / "New"));
}

TEST_F(Files, Attributes) {
  write(drive() / "f.txt", "x");
  fs::create_directories(drive() / "d");
  EXPECT_EQ(GetFileAttributesA("C:\\F.TXT"), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesA("C:\\d"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributesA("C:\\missing"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(u"C:\\no\\missing"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  const DWORD sets[] = {
      FILE_ATTRIBUTE_READONLY,
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE,
      FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM,
      FILE_ATTRIBUTE_NORMAL,
  };
  for (DWORD attributes : sets) {
    ASSERT_TRUE(SetFileAttributesA("c:\\f.txt", attributes)) << attributes;
    EXPECT_EQ(GetFileAttributesA("C:\\f.txt"), attributes);
    HANDLE f = CreateFileA("C:\\f.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(f == INVALID_HANDLE_VALUE, (attributes & FILE_ATTRIBUTE_READONLY) != 0) << attributes;
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  }
  ASSERT_TRUE(SetFileAttributesA("C:\\d", FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributesA("C:\\d"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_FALSE(SetFileAttributesA("C:\\missing", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, LinksShowAsReparsePointsAndGoWithoutTheirTargets) {
  write(drive() / "target" / "kept.txt", "kept");
  write(drive() / "file.txt", "file");
  fs::create_directories(drive() / "links");
  fs::create_symlink(drive() / "target", drive() / "links" / "folder");
  fs::create_symlink(drive() / "file.txt", drive() / "links" / "file");
  fs::create_symlink(drive() / "gone", drive() / "links" / "dangling");
  EXPECT_EQ(GetFileAttributesA("C:\\links\\folder"),
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
  EXPECT_EQ(GetFileAttributesA("C:\\links\\file"), static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT));
  EXPECT_EQ(GetFileAttributesA("C:\\links\\dangling"), static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT));
  // The listing holds every link, the one whose target is gone included.
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA("C:\\links\\*", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  do names.push_back(data.cFileName);
  while (FindNextFileA(h, &data));
  FindClose(h);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "dangling", "file", "folder"}));
  // A link to a file goes as a file does, one to a folder (or to nothing) as a folder does.
  EXPECT_FALSE(RemoveDirectoryA("C:\\links\\file"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_TRUE(DeleteFileA("C:\\links\\file"));
  EXPECT_TRUE(RemoveDirectoryA("C:\\links\\folder"));
  EXPECT_TRUE(RemoveDirectoryA("C:\\links\\dangling"));
  EXPECT_TRUE(fs::is_empty(drive() / "links"));
  EXPECT_EQ(read(drive() / "target" / "kept.txt"), "kept");
  EXPECT_EQ(read(drive() / "file.txt"), "file");
}

class Find : public Files {
 protected:
  void SetUp() override {
    for (const char* name : {"Alpha.TXT", "beta.txt", "gamma.log", "README", "a.b.c"}) write(drive() / "F" / name, "12345");
    fs::create_directories(drive() / "F" / "sub");
  }
  std::vector<std::string> find(const char* pattern, DWORD* error) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(pattern, &data);
    *error = h == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.push_back(data.cFileName);
    while (FindNextFileA(h, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
  }
};

TEST_F(Find, PatternsMatchWithoutRegardToCase) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* pattern;
    Names names;
    DWORD error;
  };
  const Case cases[] = {
      {"C:\\F\\*", {".", "..", "a.b.c", "Alpha.TXT", "beta.txt", "gamma.log", "README", "sub"}, ERROR_SUCCESS},
      {"c:\\f\\*.*", {".", "..", "a.b.c", "Alpha.TXT", "beta.txt", "gamma.log", "README", "sub"}, ERROR_SUCCESS},
      {"C:\\F\\*.txt", {"Alpha.TXT", "beta.txt"}, ERROR_SUCCESS},
      {"C:\\F\\?ETA.*", {"beta.txt"}, ERROR_SUCCESS},
      {"C:\\F\\a*", {"a.b.c", "Alpha.TXT"}, ERROR_SUCCESS},
      {"C:\\F\\*.", {"README", "sub"}, ERROR_SUCCESS},
      {"C:\\F\\*a*.*g", {"gamma.log"}, ERROR_SUCCESS},
      {"C:\\F\\GAMMA.LOG", {"gamma.log"}, ERROR_SUCCESS},
      {"C:\\f\\SUB", {"sub"}, ERROR_SUCCESS},
      {"C:\\F\\nothing*", {}, ERROR_FILE_NOT_FOUND},
      {"C:\\F\\", {}, ERROR_FILE_NOT_FOUND},
      {"C:\\missing\\*", {}, ERROR_PATH_NOT_FOUND},
      {"C:\\F\\a|b", {}, ERROR_INVALID_NAME},
      {"C:\\*", {"F"}, ERROR_SUCCESS},  // a drive's top has no "." and ".."
  };
  for (const Case& c : cases) {
    DWORD error = 0;
    EXPECT_EQ(find(c.pattern, &error), c.names) << c.pattern;
    EXPECT_EQ(error, c.error) << c.pattern;
  }
}

TEST_F(Find, ReportsSizesAttributesAndWideNames) {
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\f"));
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(u"*.log", &data);  // relative to the current directory
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(data.cFileName), u"gamma.log");
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
  EXPECT_FALSE(FindNextFileW(h, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(h));
  EXPECT_FALSE(FindClose(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  WIN32_FIND_DATAA narrow;
  h = FindFirstFileA("C:\\F\\s*", &narrow);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(narrow.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  FindClose(h);
  // A file handle is not a search handle.
  HANDLE file = CreateFileA("C:\\F\\README", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(FindNextFileA(file, &narrow));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FindClose(file));
  EXPECT_TRUE(CloseHandle(file));
}

}  // namespace
