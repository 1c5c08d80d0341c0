// Help per language: the help file of the current language, the question when it is missing, and
// what HTML Help is asked to show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WynLng.h"
#include "afx/htmlhelp.h"
#include "scandemo_fixture.h"

namespace scandemo::test {
namespace {

const std::string kEnglishHelp = std::string(kProgramFolder) + "\\Help\\ZYXDemo.chm";
const std::string kGermanHelp = std::string(kProgramFolder) + "\\Lng0100\\Deutsch\\ZYXDemoDeutsch.chm";

class Help : public ScanDemoTest {
 protected:
  void SetUp() override {
    ScanDemoTest::SetUp();
    afx::ClearHtmlHelpRequests();
    WriteFile(kEnglishHelp, "chm");
    MakeLanguage({.name = "Deutsch", .menuText = "&Deutsch"});
  }
  CWynLng lng_;
};

TEST_F(Help, EachCallAsksForTheCurrentLanguagesFile) {
  WriteFile(kGermanHelp, "chm");
  ASSERT_TRUE(lng_.Create(owner_, "English", 0x10000));
  lng_.ShowHelpTopic(owner_);
  lng_.ShowHelpContents(owner_);
  lng_.ShowHelpIndex(owner_);
  lng_.ShowContextHelp(330);
  char folder[MAX_PATH];
  lng_.SelectLanguage(1, folder);
  HWND button = CreateWindowExA(0, "Button", "OK", WS_CHILD | WS_VISIBLE, 100, 40, 80, 24, owner_, nullptr, nullptr,
                                nullptr);
  lng_.ShowPopupHelp(button, 20001);
  const auto requests = afx::HtmlHelpRequests();
  ASSERT_EQ(requests.size(), 5u);
  struct Expected {
    HWND caller;
    std::string file;
    UINT command;
    DWORD_PTR data;
  };
  const std::vector<Expected> expected = {
      {owner_, kEnglishHelp, HH_DISPLAY_TOPIC, 0}, {owner_, kEnglishHelp, HH_DISPLAY_TOC, 0},
      {owner_, kEnglishHelp, HH_DISPLAY_INDEX, 0}, {owner_, kEnglishHelp, HH_HELP_CONTEXT, 330},
      {button, kGermanHelp, HH_DISPLAY_TEXT_POPUP, requests[4].data},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(requests[i].caller, expected[i].caller);
    EXPECT_EQ(requests[i].file, expected[i].file);
    EXPECT_EQ(requests[i].command, expected[i].command);
    EXPECT_EQ(requests[i].data, expected[i].data);
  }
  // The popup: the string at the control's horizontal centre, 5 pixels below it, in window colours.
  const auto& popup = requests[4];
  ASSERT_TRUE(popup.popup);
  RECT r;
  GetWindowRect(button, &r);
  EXPECT_EQ(popup.popupInstance, nullptr);
  EXPECT_EQ(popup.popupStringId, 20001u);
  EXPECT_EQ(popup.popupText, "");
  EXPECT_EQ(popup.popupPoint.x, (r.left + r.right) / 2);
  EXPECT_EQ(popup.popupPoint.y, r.bottom + 5);
  EXPECT_EQ(popup.popupForeground, GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(popup.popupBackground, GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(popup.popupMargins.left, 5);
  EXPECT_EQ(popup.popupMargins.bottom, 5);
  EXPECT_EQ(popup.popupFont, "");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Help, AMissingLanguageFileOffersTheEnglishOne) {
  ASSERT_TRUE(lng_.Create(owner_, "Deutsch", 0x10000));
  const std::string question = "Orvit Scan Demo: The requested help file: \r\n\r\n" + kGermanHelp +
                               "\r\n\r\nis missing. Would you like to open the English help file instead?";
  // No: no help at all, and the question comes again next time.
  afx::sim::AnswerMessageBox(IDNO);
  lng_.ShowHelpContents(owner_);
  EXPECT_TRUE(afx::HtmlHelpRequests().empty());
  // Yes: the English help from now on, without asking again.
  afx::sim::AnswerMessageBox(IDYES);
  lng_.ShowHelpTopic(owner_);
  lng_.ShowHelpIndex(owner_);
  EXPECT_EQ(Messages(), (std::vector<std::string>{question, question}));
  ASSERT_EQ(afx::HtmlHelpRequests().size(), 2u);
  EXPECT_EQ(afx::HtmlHelpRequests()[0].file, kEnglishHelp);
  EXPECT_EQ(afx::HtmlHelpRequests()[1].command, HH_DISPLAY_INDEX);
  EXPECT_EQ(afx::sim::MessageBoxes()[0].type, static_cast<UINT>(MB_ICONWARNING | MB_YESNO));
  // Choosing the language again asks again.
  char folder[MAX_PATH];
  lng_.SelectLanguage(1, folder);
  afx::sim::AnswerMessageBox(IDNO);
  lng_.ShowHelpTopic(owner_);
  EXPECT_EQ(Messages().size(), 3u);
  EXPECT_EQ(afx::HtmlHelpRequests().size(), 2u);
}

TEST_F(Help, AHelpPathLongerThanAPathCountsAsMissing) {
  // A program folder deep enough that the language's help path passes 259 characters.
  std::string deep = "C:\\" + std::string(120, 'd') + "\\" + std::string(120, 'e');
  std::filesystem::create_directories(Host(deep));
  ASSERT_TRUE(SetCurrentDirectoryA(deep.c_str()));
  MakeLanguage({.name = "Deutsch", .menuText = "&Deutsch"});
  std::filesystem::rename(Host(std::string(kProgramFolder) + "\\Lng0100"), Host(deep + "\\Lng0100"));
  ASSERT_TRUE(lng_.Create(owner_, "Deutsch", 0x10000));
  ASSERT_EQ(lng_.GetLanguageIndex(), 1);
  afx::sim::AnswerMessageBox(IDNO);
  char path[MAX_PATH];
  EXPECT_FALSE(lng_.GetHelpFile(path));
  EXPECT_STREQ(path, "");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("\\ZYXDemoDeutsch.chm"), std::string::npos);
}

}  // namespace
}  // namespace scandemo::test
