// Private profile files, system message texts and resources named by text.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/tools.h"
#include "win32/windows.h"

namespace fs = std::filesystem;

namespace {

class Profile : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(win32::MapPath(std::string_view("C:\\Windows"))); }
  static void Write(const char* name, const std::string& text) {
    std::ofstream(win32::MapPath(std::string_view(name)), std::ios::binary) << text;
  }
  static std::string Read(const char* name) {
    std::ifstream in(win32::MapPath(std::string_view(name)), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string Get(const char* section, const char* key, const char* file, DWORD size = 260) {
    std::vector<char> buffer(size, '#');
    DWORD n = GetPrivateProfileStringA(section, key, "default  ", buffer.data(), size, file);
    EXPECT_EQ(std::strlen(buffer.data()), n);
    return std::string(buffer.data(), n);
  }
  static std::vector<std::string> List(const std::vector<char>& buffer, DWORD n) {
    std::vector<std::string> items;
    for (const char* p = buffer.data(); p < buffer.data() + n && *p != 0; p += std::strlen(p) + 1) items.emplace_back(p);
    return items;
  }
  win32::ScopedSystemRoot root_;
};

TEST_F(Profile, ValuesAreFoundWithoutRegardToCaseAndTrimmed) {
  Write("C:\\Windows\\test.ini",
        "; comment\r\n[General]\r\nCaption = Orvit Setup  \r\nQuoted=\"  with blanks \"\r\nEmpty=\r\n"
        "[ Other ]\r\ncaption=other\r\n");
  EXPECT_EQ(Get("general", "CAPTION", "C:\\Windows\\test.ini"), "Orvit Setup");
  EXPECT_EQ(Get("General", "Quoted", "test.ini"), "  with blanks ");  // a bare name lies in the Windows folder
  EXPECT_EQ(Get("General", "Empty", "test.ini"), "");
  EXPECT_EQ(Get("Other", "Caption", "test.ini"), "other");
  EXPECT_EQ(Get("General", "Missing", "test.ini"), "default");
  EXPECT_EQ(Get("General", "Caption", "C:\\Windows\\none.ini"), "default");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(Get("General", "Caption", "test.ini", 6), "Orvit");
  std::vector<char> buffer(64);
  DWORD n = GetPrivateProfileStringA("General", nullptr, "", buffer.data(), 64, "test.ini");
  EXPECT_EQ(List(buffer, n), (std::vector<std::string>{"Caption", "Quoted", "Empty"}));
  n = GetPrivateProfileStringA(nullptr, nullptr, "", buffer.data(), 64, "test.ini");
  EXPECT_EQ(List(buffer, n), (std::vector<std::string>{"General", "Other"}));
  EXPECT_EQ(GetPrivateProfileIntA("General", "Missing", 7, "test.ini"), 7u);
}

TEST_F(Profile, SectionsComeAsTheirLinesAndSayWhenTheyWereCut) {
  Write("C:\\Windows\\system.ini", "[386Enh]\n  device=*vpicd \n\n;device=old.vxd\nkeyboard\n[boot]\nshell=x\n");
  std::vector<char> buffer(100);
  DWORD n = GetPrivateProfileSectionA("386enh", buffer.data(), 100, "system.ini");
  EXPECT_EQ(List(buffer, n), (std::vector<std::string>{"device=*vpicd", ";device=old.vxd", "keyboard"}));
  EXPECT_EQ(n, 39u);
  n = GetPrivateProfileSectionA("386Enh", buffer.data(), 20, "system.ini");
  EXPECT_EQ(n, 18u);
  EXPECT_EQ(buffer[18], 0);
  EXPECT_EQ(buffer[19], 0);
  EXPECT_EQ(GetPrivateProfileSectionA("None", buffer.data(), 100, "system.ini"), 0u);
}

TEST_F(Profile, WritingASectionReplacesItsLinesAndKeepsTheRest) {
  Write("C:\\Windows\\system.ini", "[boot]\r\nshell=x\r\n\r\n[386Enh]\r\ndevice=a\r\ndevice=b\r\n\r\n[drivers]\r\nwave=w\r\n");
  const char entries[] = "device=a\0;evice=b\0new=1\0";
  ASSERT_TRUE(WritePrivateProfileSectionA("386enh", entries, "system.ini"));
  EXPECT_EQ(Read("C:\\Windows\\system.ini"),
            "[boot]\r\nshell=x\r\n\r\n[386Enh]\r\ndevice=a\r\n;evice=b\r\nnew=1\r\n\r\n[drivers]\r\nwave=w\r\n");
  ASSERT_TRUE(WritePrivateProfileSectionA("Added", "k=v\0", "system.ini"));
  ASSERT_TRUE(WritePrivateProfileSectionA("boot", nullptr, "system.ini"));
  EXPECT_EQ(Read("C:\\Windows\\system.ini"),
            "[386Enh]\r\ndevice=a\r\n;evice=b\r\nnew=1\r\n\r\n[drivers]\r\nwave=w\r\n[Added]\r\nk=v\r\n");
  // Python's reader sees the same file.
  const auto host = win32::MapPath(std::string_view("C:\\Windows\\system.ini")).string();
  EXPECT_EQ(pelmo::test::RunTool("python3 -c 'import configparser,sys; c=configparser.ConfigParser(); "
                                 "c.read(sys.argv[1]); print(c[\"Added\"][\"k\"], c[\"386Enh\"][\"new\"])' " +
                                 pelmo::test::ShellQuote(host)),
            "v 1");
  // A missing file is made; a read-only one is refused and left as it was.
  ASSERT_TRUE(WritePrivateProfileSectionA("New", "a=1\0", "C:\\Windows\\new.ini"));
  EXPECT_EQ(Read("C:\\Windows\\new.ini"), "[New]\r\na=1\r\n");
  ASSERT_TRUE(SetFileAttributesA("C:\\Windows\\new.ini", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(WritePrivateProfileSectionA("New", "a=2\0", "C:\\Windows\\new.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Read("C:\\Windows\\new.ini"), "[New]\r\na=1\r\n");
  EXPECT_FALSE(WritePrivateProfileSectionA("New", "a=1\0", "C:\\NoFolder\\x.ini"));
}

TEST_F(Profile, WritingAStringSetsAddsAndRemovesWithoutRegardToCase) {
  Write("C:\\Windows\\demo.ini", "[Screen]\r\nDisplay=3\r\nFit = 2\r\n\r\n[Install]\r\nFolder=C:\\x\r\n");
  struct Step {
    const char* section;
    const char* key;
    const char* value;
    const char* file;  // the whole file afterwards
  };
  const std::vector<Step> steps = {
      {"screen", "DISPLAY", "5", "[Screen]\r\nDisplay=5\r\nFit = 2\r\n\r\n[Install]\r\nFolder=C:\\x\r\n"},
      {"Screen", "Language", "English",
       "[Screen]\r\nDisplay=5\r\nFit = 2\r\nLanguage=English\r\n\r\n[Install]\r\nFolder=C:\\x\r\n"},
      {"Screen", "fit", nullptr, "[Screen]\r\nDisplay=5\r\nLanguage=English\r\n\r\n[Install]\r\nFolder=C:\\x\r\n"},
      {"Screen", "Missing", nullptr, "[Screen]\r\nDisplay=5\r\nLanguage=English\r\n\r\n[Install]\r\nFolder=C:\\x\r\n"},
      {"WindowPos", "Main", "0,1,2", "[Screen]\r\nDisplay=5\r\nLanguage=English\r\n\r\n[Install]\r\nFolder=C:\\x\r\n"
                                     "[WindowPos]\r\nMain=0,1,2\r\n"},
      {"INSTALL", nullptr, nullptr, "[Screen]\r\nDisplay=5\r\nLanguage=English\r\n\r\n[WindowPos]\r\nMain=0,1,2\r\n"},
      {"None", nullptr, nullptr, "[Screen]\r\nDisplay=5\r\nLanguage=English\r\n\r\n[WindowPos]\r\nMain=0,1,2\r\n"},
      {nullptr, nullptr, nullptr, "[Screen]\r\nDisplay=5\r\nLanguage=English\r\n\r\n[WindowPos]\r\nMain=0,1,2\r\n"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.section ? s.section : "(null)") + "/" + (s.key ? s.key : "(null)"));
    EXPECT_TRUE(WritePrivateProfileStringA(s.section, s.key, s.value, "demo.ini"));
    EXPECT_EQ(Read("C:\\Windows\\demo.ini"), s.file);
  }
  EXPECT_EQ(Get("Screen", "Language", "demo.ini"), "English");
  EXPECT_EQ(GetPrivateProfileIntA("Screen", "display", 3, "demo.ini"), 5u);
  // A missing file is made; a missing folder or a read-only file is an error that changes nothing.
  ASSERT_TRUE(WritePrivateProfileStringA("Scanner", "Device", "", "C:\\Windows\\fresh.ini"));
  EXPECT_EQ(Read("C:\\Windows\\fresh.ini"), "[Scanner]\r\nDevice=\r\n");
  EXPECT_FALSE(WritePrivateProfileStringA("Scanner", "Device", "x", "C:\\NoFolder\\x.ini"));
  ASSERT_TRUE(SetFileAttributesA("C:\\Windows\\fresh.ini", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(WritePrivateProfileStringA("Scanner", "Device", "x", "C:\\Windows\\fresh.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(WritePrivateProfileStringA("Scanner", "Device", "x", nullptr));
  // Python's reader sees what was written.
  const auto host = win32::MapPath(std::string_view("C:\\Windows\\demo.ini")).string();
  EXPECT_EQ(pelmo::test::RunTool("python3 -c 'import configparser,sys; c=configparser.ConfigParser(); "
                                 "c.read(sys.argv[1]); print(c[\"Screen\"][\"language\"], c[\"WindowPos\"][\"main\"])' " +
                                 pelmo::test::ShellQuote(host)),
            "English 0,1,2");
}

TEST(SystemMessages, KnownNumbersGiveTheSystemsText) {
  char text[100];
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_FILE_NOT_FOUND, 0,
                           text, sizeof text, nullptr),
            44u);
  EXPECT_STREQ(text, "The system cannot find the file specified.\r\n");
  char* allocated = nullptr;
  ASSERT_GT(FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0,
                           reinterpret_cast<LPSTR>(&allocated), 0, nullptr),
            0u);
  EXPECT_STREQ(allocated, "Access is denied.\r\n");
  LocalFree(allocated);
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0xDEAD, 0, text, sizeof text, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, text, 10, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(NamedResources, AreFoundByTheirNameWithoutRegardToCase) {
  static const int up = 1, numbered = 2;
  static const win32::ModuleResources resources{
      {}, {{RT_BITMAP, 0, &up, sizeof up, "DRIVERSU"}, {RT_BITMAP, 7, &numbered, sizeof numbered}}, nullptr};
  HMODULE self = GetModuleHandleA(nullptr);
  win32::RegisterModuleResources(self, &resources);
  HRSRC r = FindResourceA(self, "driversu", MAKEINTRESOURCEA(RT_BITMAP));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(LockResource(LoadResource(self, r)), &up);
  EXPECT_EQ(LockResource(LoadResource(self, FindResourceA(self, MAKEINTRESOURCEA(7), MAKEINTRESOURCEA(RT_BITMAP)))),
            &numbered);
  EXPECT_EQ(FindResourceA(self, "DRIVERSD", MAKEINTRESOURCEA(RT_BITMAP)), nullptr);
  EXPECT_EQ(FindResourceA(self, MAKEINTRESOURCEA(0), MAKEINTRESOURCEA(RT_BITMAP)), nullptr);
  EXPECT_EQ(FindResourceA(self, "", MAKEINTRESOURCEA(RT_BITMAP)), nullptr);
  win32::RegisterModuleResources(self, nullptr);
}

}  // namespace
