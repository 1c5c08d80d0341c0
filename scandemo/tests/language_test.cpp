// The language manager: which language folders are offered, the texts and shortcuts of the chosen
// language, and the guards on what a language file or the settings file can make it do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WynLng.h"
#include "scandemo_fixture.h"

namespace scandemo::test {
namespace {

constexpr UINT kLetterAlone = 0, kCtrl = 1, kAlt = 2;
constexpr int Key(UINT kind, char letter) { return static_cast<int>(kind) * 26 + (letter - 'A'); }

class Languages : public ScanDemoTest {
 protected:
  std::string Text(UINT id) {
    char text[1024];
    lng_.GetText(id, text, sizeof text);
    return text;
  }
  CWynLng lng_;
};

TEST_F(Languages, FoldersAreOfferedOnlyWhenComplete) {
  struct Case {
    const char* name = nullptr;
    LanguageFolder folder{};
    int offered = 0;             // languages offered, English included
    std::string message{};       // "caption: text" of the one message, or empty
  };
  const std::vector<Case> cases = {
      {.name = "complete", .folder = {.name = "Deutsch", .menuText = "&Deutsch"}, .offered = 2},
      {.name = "316 lines",
       .folder = {.name = "Deutsch", .menuText = "&Deutsch", .lines = 316},
       .offered = 1,
       .message = "Deutsch: The language file must contain 317 lines"},
      {.name = "318 lines",
       .folder = {.name = "Deutsch", .menuText = "&Deutsch", .lines = 318},
       .offered = 1,
       .message = "Deutsch: The language file must contain 317 lines"},
      {.name = "no line 129",
       .folder = {.name = "Deutsch", .lines = 317, .withLine129 = false},
       .offered = 1,
       .message = "Deutsch: The language file is missing entry 129"},
      {.name = "no 16-colour flag",
       .folder = {.name = "Deutsch", .menuText = "&Deutsch", .with16ColourFlags = false},
       .offered = 1,
       .message = "Deutsch: This language is missing at least one flag file"},
      {.name = "no 256-colour flags",
       .folder = {.name = "Deutsch", .menuText = "&Deutsch", .with256ColourFlags = false},
       .offered = 2},
      {.name = "no Strings.txt", .folder = {.name = "Deutsch", .withFile = false}, .offered = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(Host(std::string(kProgramFolder) + "\\Lng0100"));
    afx::sim::ClearMessageBoxes();
    MakeLanguage(c.folder);
    CWynLng lng;
    ASSERT_TRUE(lng.Create(owner_, "English", 0x10000));
    EXPECT_EQ(lng.GetLanguageCount(), c.offered);
    EXPECT_EQ(Messages(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    char name[1024];
    lng.GetText(341, name, sizeof name);
    EXPECT_EQ(std::string(name), c.offered == 2 ? c.folder.menuText : "");
  }
}

TEST_F(Languages, WithoutAnyFolderOnlyEnglishIsOfferedFromTheStringTable) {
  ASSERT_TRUE(lng_.Create(owner_, "Deutsch", 0x10000));
  EXPECT_EQ(lng_.GetLanguageCount(), 1);
  EXPECT_EQ(lng_.GetLanguageIndex(), 0);
  EXPECT_EQ(Text(340), "&English (U.S.)");
  EXPECT_EQ(Text(341), "");
  EXPECT_EQ(Text(504), "Do you really want to delete this image ?");
  EXPECT_NE(lng_.GetFlagBitmap(0), nullptr);
  EXPECT_EQ(lng_.GetFlagBitmap(4), nullptr);
  // English's shortcuts come from its texts: "12 Ima&ges Display;T", "...;Ctrl+I|...", "(Alt+L)".
  EXPECT_EQ(lng_.GetShortcutCommand(Key(kLetterAlone, 'T')), 204u);
  EXPECT_EQ(lng_.GetShortcutCommand(Key(kCtrl, 'I')), 331u);
  EXPECT_EQ(lng_.GetShortcutCommand(Key(kAlt, 'L')), 164u);
  EXPECT_EQ(lng_.GetShortcutCommand(Key(kCtrl, 'Q')), 0u);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Languages, OnlyTheLastTwentyNineFoldersAreOfferedSortedByTheirNamesWithoutAmpersand) {
  for (int i = 0; i < 31; ++i) {
    char name[16], text[32];
    std::snprintf(name, sizeof name, "L%02d", i);
    // Names from "z" down to "&b"...: the table ends up in the order of the texts, not of the folders.
    std::snprintf(text, sizeof text, i % 2 ? "&%c-Lang" : "%c-L&ang", 'z' - i);
    MakeLanguage({.name = name, .menuText = text});
  }
  ASSERT_TRUE(lng_.Create(owner_, "l05", 0x10000));
  ASSERT_EQ(lng_.GetLanguageCount(), 30);
  std::vector<std::string> folders;
  for (int i = 1; i < 30; ++i) folders.push_back(lng_.GetFolderName(i));
  // L00 and L01 are the two left out; the rest sorted by text, so L30 comes first.
  std::vector<std::string> expected;
  for (int i = 30; i >= 2; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "L%02d", i);
    expected.push_back(name);
  }
  EXPECT_EQ(folders, expected);
  EXPECT_EQ(Text(341), "\\-L&ang");  // 'z' - 30 is a backslash
  EXPECT_EQ(std::string(lng_.GetFolderName(lng_.GetLanguageIndex())), "L05");
}

TEST_F(Languages, EachBadFolderIsReportedOnceAtStartUp) {
  MakeLanguage({.name = "A", .menuText = "&A", .lines = 316});
  MakeLanguage({.name = "B", .lines = 317, .withLine129 = false});
  MakeLanguage({.name = "C", .menuText = "&C", .with16ColourFlags = false});
  MakeLanguage({.name = "D", .menuText = "&D"});
  ASSERT_TRUE(lng_.Create(owner_, "D", 0x10000));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"C: This language is missing at least one flag file",
                                                  "B: The language file is missing entry 129",
                                                  "A: The language file must contain 317 lines"}));
  EXPECT_EQ(lng_.GetLanguageCount(), 2);
  EXPECT_EQ(lng_.GetLanguageIndex(), 1);
  char folder[MAX_PATH];
  lng_.SelectLanguage(0, folder);
  EXPECT_STREQ(folder, "English");
  EXPECT_EQ(Messages().size(), 3u);
}

TEST_F(Languages, TextsAreUnescapedAndTheLaterLineWins) {
  MakeLanguage({.name = "Deutsch",
                .menuText = "Sprache, &Deutsch",
                .extra = {"500,Zeile\\neins\\r\\\\zwei\\t", "501,erste", "501,zweite", "502", "503,mit, Komma"}});
  ASSERT_TRUE(lng_.Create(owner_, "DEUTSCH", 0x10000));
  ASSERT_EQ(lng_.GetLanguageIndex(), 1);
  EXPECT_EQ(Text(500), "Zeile\neins\r\\zwei\\t");
  EXPECT_EQ(Text(501), "zweite");
  EXPECT_EQ(Text(503), "mit, Komma");
  // No fallback to English for a single text; the menu name keeps what follows its last comma.
  EXPECT_EQ(Text(504), "");
  EXPECT_EQ(Text(341), " &Deutsch");
  char small[6];
  EXPECT_EQ(lng_.GetText(501, small, sizeof small), 5);
  EXPECT_STREQ(small, "zweit");
  // The language's folder name goes back for [Screen] Language.
  char folder[MAX_PATH];
  lng_.SelectLanguage(1, folder);
  EXPECT_STREQ(folder, "Deutsch");
  EXPECT_EQ(Text(501), "zweite");
}

TEST_F(Languages, ALongLanguageNameIsCutToTheTablesSize) {
  MakeLanguage({.name = "Lang", .menuText = "&" + std::string(400, 'n')});
  ASSERT_TRUE(lng_.Create(owner_, "Lang", 0x10000));
  ASSERT_EQ(lng_.GetLanguageCount(), 2);
  EXPECT_EQ(Text(341), "&" + std::string(258, 'n'));
}

TEST_F(Languages, AShortcutLetterTakenTwiceStaysWithTheFirstCommand) {
  MakeLanguage({.name = "Deutsch",
                .menuText = "&Deutsch",
                .extra = {"251,&Speichern;Ctrl+X|Speichern", "268,&Drucken;Ctrl+X|Drucken", "204,12 Bilder;q",
                          "263,Rechteck;+r"}});
  ASSERT_TRUE(lng_.Create(owner_, "Deutsch", 0x10000));
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "268,&Drucken;Ctrl+X|Drucken: The shortcut 'Ctrl+X' is already assigned to 251"}));
  EXPECT_EQ(lng_.GetShortcutCommand(Key(kCtrl, 'X')), 251u);
  EXPECT_EQ(lng_.GetShortcutCommand(Key(kLetterAlone, 'Q')), 204u);
  EXPECT_EQ(lng_.GetShortcutCommand(Key(kLetterAlone, 'R')), 263u);
  // The English letters are gone with English's texts.
  EXPECT_EQ(lng_.GetShortcutCommand(Key(kLetterAlone, 'T')), 0u);
  rec.Clear();
  lng_.SendShortcut(Key(kCtrl, 'X'));
  lng_.SendShortcut(Key(kCtrl, 'Y'));
  ASSERT_EQ(rec.Commands().size(), 1u);
  EXPECT_EQ(rec.Commands()[0].first, 251);
}

TEST_F(Languages, ALanguageTextIsAFormatOnlyWithTheConversionsOfTheEnglishText) {
  MakeLanguage({.name = "Deutsch",
                .menuText = "&Deutsch",
                .extra = {"806,Fehler %d beim L\xf6schen von %s", "807,Ordner\\r\\n%s\\r\\nFehler %d",
                          "802,Datei %s %s fehlt", "506,Bild %*d"}});
  ASSERT_TRUE(lng_.Create(owner_, "Deutsch", 0x10000));
  afx::sim::ClearMessageBoxes();
  lng_.MessageBox(owner_, 806, MB_OK, "C:\\x.tif", 5);
  lng_.MessageBox(owner_, 807, MB_OK, "C:\\Bilder", 32);
  lng_.MessageBox(owner_, 802, MB_OK, "C:\\y.tif");
  lng_.MessageBox(owner_, 506, MB_OK, 7);
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "Orvit Scan Demo: Cannot delete file\r\nC:\\x.tif\r\nError 5",
                            "Orvit Scan Demo: Ordner\r\nC:\\Bilder\r\nFehler 32",
                            "Orvit Scan Demo: File not found\r\nC:\\y.tif",
                            "Orvit Scan Demo: Cannot delete image 7",
                        }));
}

TEST_F(Languages, ASettingsValueNeverReadsAFileOutsideAnOfferedLanguage) {
  // Texts planted where "..\.." and a rejected folder would lead.
  WriteFile("C:\\Orvit\\Strings.txt", "504,planted\r\n");
  MakeLanguage({.name = "Kurz", .menuText = "&Kurz", .lines = 316, .extra = {"504,kurz"}});
  for (const char* name : {"..\\..", "Kurz", "Lng0100\\Kurz", ""}) {
    SCOPED_TRACE(name);
    CWynLng lng;
    ASSERT_TRUE(lng.Create(owner_, name, 0x10000));
    EXPECT_EQ(lng.GetLanguageIndex(), 0);
    char text[100];
    lng.GetText(504, text, sizeof text);
    EXPECT_STREQ(text, "Do you really want to delete this image ?");
  }
}

TEST_F(Languages, CreationFailsOnlyWithoutAWindowForItsList) {
  EXPECT_FALSE(lng_.Create(reinterpret_cast<HWND>(0x1234), "English", 0x10000));
}

}  // namespace
}  // namespace scandemo::test
