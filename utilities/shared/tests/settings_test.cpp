#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "UtilityFiles.h"
#include "UtilitySettings.h"
#include "python_reader.h"
#include "win32/errors.h"
#include "win32/root.h"

namespace fs = std::filesystem;

namespace {

constexpr char kFolder[] = "C:\\ProgramData\\Orvit\\zyx\\Utilities\\";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

fs::path Host(const char* windowsPath) { return win32::MapPath(std::string_view(windowsPath)); }

class UtilitySettings : public ::testing::Test {
 protected:
  win32::ScopedSystemRoot root;
  // Files beside the settings file that are not the settings file (left-over temporary files).
  size_t Strays(const CUtilitySettings& settings) {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(Host(settings.GetFolderPath())))
      if (entry.path().filename() != "flash.ini" && entry.path().filename() != "QxnQltUtilLog.txt") ++count;
    return count;
  }
};

TEST_F(UtilitySettings, FolderAndFilePaths) {
  CUtilitySettings plain;
  EXPECT_STREQ(plain.GetFolderPath(), kFolder);
  EXPECT_TRUE(fs::is_directory(Host(kFolder)));
  EXPECT_STREQ(plain.GetSettingsFilePath(), kFolder);
  EXPECT_STREQ(plain.GetLogFilePath(), "");
  EXPECT_EQ(plain.SetFileName("flash.ini"), 0);
  EXPECT_EQ(std::string(plain.GetSettingsFilePath()), std::string(kFolder) + "flash.ini");

  CUtilitySettings withLog("QxnQltUtilLog.txt");
  EXPECT_EQ(std::string(withLog.GetLogFilePath()), std::string(kFolder) + "QxnQltUtilLog.txt");
  EXPECT_STREQ(withLog.GetSettingsFilePath(), kFolder);

  // Another sub-folder: made with its parents; the settings file path starts again from it, the
  // log stays where it was.
  EXPECT_EQ(withLog.SetFolderName("\\Other\\Place\\"), S_OK);
  EXPECT_STREQ(withLog.GetFolderPath(), "C:\\ProgramData\\Other\\Place\\");
  EXPECT_STREQ(withLog.GetSettingsFilePath(), "C:\\ProgramData\\Other\\Place\\");
  EXPECT_EQ(std::string(withLog.GetLogFilePath()), std::string(kFolder) + "QxnQltUtilLog.txt");
  EXPECT_TRUE(fs::is_directory(Host("C:\\ProgramData\\Other\\Place")));
}

// Each case is a settings file (nullopt: none at all) and a key, and the value read or none.
TEST_F(UtilitySettings, ReadValue) {
  const std::string longPath = "C:\\" + std::string(256, 'p');  // 259 characters
  struct Case {
    const char* name;
    std::optional<std::string> file;
    const char* key;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"file", "[Settings]\nFile=C:\\fw\\a.qxn\nFolder=C:\\fw\n", "File", "C:\\fw\\a.qxn"},
      {"folder", "[Settings]\nFile=C:\\fw\\a.qxn\nFolder=C:\\fw\n", "Folder", "C:\\fw"},
      {"header followed by a blank", "[Settings] \nFile=x.qxn\n", "File", "x.qxn"},
      {"header with more after it", "[Settings]junk\nFile=x.qxn\n", "File", "x.qxn"},
      {"empty value passed over", "[Settings]\nFile=\nFolder=C:\\fw\n", "File", std::nullopt},
      {"empty value, later line", "[Settings]\nFile=\nFile=C:\\b.qxn\n", "File", "C:\\b.qxn"},
      {"a=b passed over", "[Settings]\nFile=a=b\n", "File", std::nullopt},
      {"a=b, later line", "[Settings]\nFile=a=b\nFile=c\n", "File", "c"},
      {"FileName prefix", "[Settings]\nFileName=C:\\n.qxn\nFile=C:\\f.qxn\n", "File", "C:\\n.qxn"},
      {"(null)", "[Settings]\nFile=(null)\n", "File", std::nullopt},
      {"missing key", "[Settings]\nFolder=C:\\fw\n", "File", std::nullopt},
      {"wrong header", "[Setting]\nFile=x\n", "File", std::nullopt},
      {"header not first", "\n[Settings]\nFile=x\n", "File", std::nullopt},
      {"header only", "[Settings]", "File", std::nullopt},
      {"empty file", "", "File", std::nullopt},
      {"missing file", std::nullopt, "File", std::nullopt},
      {"last line without newline", "[Settings]\nFolder=C:\\fw", "Folder", "C:\\fw"},
      {"Windows line ends", "[Settings]\r\nFile=C:\\w.qxn\r\nFolder=C:\\w\r\n", "File", "C:\\w.qxn"},
      // Whole lines: a 55-character path comes back whole, and text inside a long line is never
      // read as a line of its own.
      {"60-character line", "[Settings]\nFile=" + std::string(55, 'a') + "\n", "File", std::string(55, 'a')},
      {"line inside a line", "[Settings]\n" + std::string(98, 'x') + "File=inner\n", "File", std::nullopt},
      {"longest line", "[Settings]\nFolder=" + longPath + "\n", "Folder", longPath},
      {"too long a line passed over", "[Settings]\nFolder=" + longPath + "q\nFolder=C:\\ok\n", "Folder", "C:\\ok"},
      {"too long a line with a line inside",
       "[Settings]\n" + std::string(300, 'x') + "File=inner\nFile=outer\n", "File", "outer"},
      {"too long a header", "[Settings]" + std::string(400, ' ') + "\nFile=x\n", "File", "x"},
  };
  for (const Case& c : cases) {
    CUtilitySettings settings;
    settings.SetFileName("flash.ini");
    fs::path file = Host(settings.GetSettingsFilePath());
    fs::remove(file);
    if (c.file) WriteAll(file, *c.file);
    const char* value = settings.ReadValue(c.key);
    if (c.value) {
      ASSERT_NE(value, nullptr) << c.name;
      EXPECT_EQ(std::string(value), *c.value) << c.name;
    } else {
      EXPECT_EQ(value, nullptr) << c.name << ": " << value;
    }
  }
}

TEST_F(UtilitySettings, WrittenPathsReadBackWhole) {
  const std::string filePath = "C:\\" + std::string(240, 'f') + "\\fw.qxn";  // 250 characters
  const std::string folderPath = "C:\\Firmware 100%\\" + std::string(233, 'd');
  ASSERT_EQ(filePath.size(), 250u);
  ASSERT_EQ(folderPath.size(), 250u);
  CUtilitySettings settings;
  settings.SetFileName("flash.ini");
  settings.WriteSettings(filePath.c_str(), folderPath.c_str());
  fs::path file = Host(settings.GetSettingsFilePath());
  EXPECT_EQ(ReadAll(file), "[Settings]\nFile=" + filePath + "\nFolder=" + folderPath + "\n");
  ASSERT_NE(settings.ReadValue("Folder"), nullptr);
  EXPECT_EQ(std::string(settings.ReadValue("Folder")), folderPath);
  ASSERT_NE(settings.ReadValue("File"), nullptr);
  EXPECT_EQ(std::string(settings.ReadValue("File")), filePath);
  EXPECT_EQ(Strays(settings), 0u);

  auto ini = utilities::test::ReadIniWithPython(file);
  ASSERT_TRUE(ini);
  EXPECT_EQ(*ini, (utilities::test::IniFile{{"Settings", {{"file", filePath}, {"folder", folderPath}}}}));

  // A second run finds the values of the first.
  CUtilitySettings again;
  again.SetFileName("flash.ini");
  ASSERT_NE(again.ReadValue("File"), nullptr);
  EXPECT_EQ(std::string(again.ReadValue("File")), filePath);
}

TEST_F(UtilitySettings, NullPathsAreStoredAsNone) {
  CUtilitySettings settings;
  settings.SetFileName("flash.ini");
  settings.WriteSettings(nullptr, "C:\\fw");
  EXPECT_EQ(ReadAll(Host(settings.GetSettingsFilePath())), "[Settings]\nFile=(null)\nFolder=C:\\fw\n");
  EXPECT_EQ(settings.ReadValue("File"), nullptr);
  ASSERT_NE(settings.ReadValue("Folder"), nullptr);
  EXPECT_STREQ(settings.ReadValue("Folder"), "C:\\fw");
}

TEST_F(UtilitySettings, FailedWriteKeepsTheOldFile) {
  CUtilitySettings settings;
  settings.SetFileName("flash.ini");
  settings.WriteSettings("C:\\old.qxn", "C:\\old");
  fs::path file = Host(settings.GetSettingsFilePath());
  const std::string old = ReadAll(file);

  {  // Given up half-way.
    CFileReplacement replacement(settings.GetSettingsFilePath());
    ASSERT_NE(replacement.file(), nullptr);
    std::fputs("[Settings]\nFile=C:\\half", replacement.file());
  }
  EXPECT_EQ(ReadAll(file), old);
  EXPECT_EQ(Strays(settings), 0u);

  {  // A write that fails: the stream's descriptor is made read-only under it.
    CFileReplacement replacement(settings.GetSettingsFilePath());
    ASSERT_NE(replacement.file(), nullptr);
    int readOnly = open("/dev/null", O_RDONLY);
    ASSERT_GE(dup2(readOnly, fileno(replacement.file())), 0);
    close(readOnly);
    std::fputs("[Settings]\nFile=C:\\new.qxn\nFolder=C:\\new\n", replacement.file());
    EXPECT_FALSE(replacement.Commit());
  }
  EXPECT_EQ(ReadAll(file), old);
  EXPECT_EQ(Strays(settings), 0u);

  // Without a file name there is no settings file to write.
  CUtilitySettings unnamed;
  unnamed.WriteSettings("C:\\x.qxn", "C:\\x");
  EXPECT_EQ(ReadAll(file), old);
  EXPECT_EQ(Strays(unnamed), 0u);
}

// When the shell cannot name the application data folder there is no folder, no log and no
// settings file.
TEST_F(UtilitySettings, WithoutAFolder) {
  WriteAll(root.path() / "drives" / "c", "a file where drive C should be");
  CUtilitySettings settings("QxnQltUtilLog.txt");
  EXPECT_STREQ(settings.GetFolderPath(), "");
  EXPECT_STREQ(settings.GetLogFilePath(), "");
  EXPECT_EQ(settings.SetFileName("flash.ini"), 0);
  EXPECT_STREQ(settings.GetSettingsFilePath(), "");
  EXPECT_TRUE(settings.OpenLog());
  settings.Log(1, "nowhere");
  settings.WriteSettings("C:\\a.qxn", "C:\\a");
  EXPECT_EQ(settings.ReadValue("File"), nullptr);
  EXPECT_TRUE(FAILED(settings.SetFolderName("\\Other\\")));
  EXPECT_EQ(ReadAll(root.path() / "drives" / "c"), "a file where drive C should be");
}

// A path that would not fit in MAX_PATH characters is neither cut nor overrun: its file is not used.
TEST_F(UtilitySettings, PathsThatDoNotFit) {
  const std::string longName(MAX_PATH, 'n');
  CUtilitySettings withLog(longName.c_str());
  EXPECT_STREQ(withLog.GetFolderPath(), kFolder);
  EXPECT_STREQ(withLog.GetLogFilePath(), "");
  EXPECT_TRUE(withLog.OpenLog());
  withLog.SetFileName(longName.c_str());
  EXPECT_STREQ(withLog.GetSettingsFilePath(), "");
  withLog.WriteSettings("C:\\a.qxn", "C:\\a");
  EXPECT_EQ(withLog.ReadValue("File"), nullptr);
  EXPECT_TRUE(fs::is_empty(Host(kFolder)));

  // The folder itself: a sub-folder that makes it too long leaves no folder at all.
  CUtilitySettings settings;
  const std::string longFolder = "\\" + std::string(MAX_PATH - 16, 'f') + "\\";
  EXPECT_TRUE(FAILED(settings.SetFolderName(longFolder.c_str())));
  EXPECT_STREQ(settings.GetFolderPath(), "");
  settings.SetFileName("flash.ini");
  settings.WriteSettings("C:\\a.qxn", "C:\\a");
  EXPECT_EQ(settings.ReadValue("File"), nullptr);
  EXPECT_FALSE(fs::exists(Host("C:\\ProgramData") / longFolder.substr(1, longFolder.size() - 2)));

  // Just fitting: 259 characters with the name.
  CUtilitySettings fitting;
  const std::string fittingName(MAX_PATH - 1 - std::string(kFolder).size(), 'i');
  fitting.SetFileName(fittingName.c_str());
  EXPECT_EQ(std::string(fitting.GetSettingsFilePath()).size(), size_t{MAX_PATH - 1});
  fitting.WriteSettings("C:\\a.qxn", "C:\\a");
  ASSERT_NE(fitting.ReadValue("File"), nullptr);
  EXPECT_STREQ(fitting.ReadValue("File"), "C:\\a.qxn");
}

TEST_F(UtilitySettings, LogStartsEmptyAndKeepsTextsAsTheyStand) {
  const fs::path log = Host((std::string(kFolder) + "QxnQltUtilLog.txt").c_str());
  WriteAll(log, "an old run\n");
  {
    CUtilitySettings settings("QxnQltUtilLog.txt");
    EXPECT_FALSE(settings.OpenLog());
    settings.Log(1, "Command failed: %s %d %n 100%");
    settings.Log(0, "not shown");
    settings.Log(2, "");
    settings.Log(1, "Scanner Found: Acme M1");
  }
  EXPECT_EQ(ReadAll(log), "Command failed: %s %d %n 100%\n\nScanner Found: Acme M1\n");
  {  // The next run starts a new log.
    CUtilitySettings settings("QxnQltUtilLog.txt");
    EXPECT_FALSE(settings.OpenLog());
    settings.Log(1, "second run");
  }
  EXPECT_EQ(ReadAll(log), "second run\n");

  // The plain variant has no log.
  CUtilitySettings plain;
  EXPECT_TRUE(plain.OpenLog());
  plain.Log(1, "nowhere");
  EXPECT_EQ(ReadAll(log), "second run\n");
}

}  // namespace
