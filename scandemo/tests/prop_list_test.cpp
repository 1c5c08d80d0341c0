// The image property list from a result file: its rows with labels, value texts and groups; a
// click that selects a bar code's rows and marks its position; values cleaned and wrapped; the
// user's decimals; counts outside the controls' range; and its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "WynMessages.h"
#include "WynPropList.h"
#include "afx/render.h"
#include "afxtest/fixture.h"
#include "win32/system.h"
#include "window_fixture.h"

namespace scandemo::test {
namespace {

constexpr const char* kResult = "C:\\Orvit\\ZYX Demo\\Images\\00000001\\00000001.INI";

// A result file with two bar codes and two forms, as the view writes one.
std::string TwoCodesTwoForms(const std::string& count = "2", const std::string& value1 = "A\tB") {
  return "[Image]\r\nSize=12345\r\nWidth=2480\r\nHeight=3508\r\nHor. Res.=300\r\nVer. Res.=0\r\nCompression=8\r\n"
         "[Deskew]\r\nEnable=1\r\nCorrect=0\r\nAngle=1.250000e+00\r\n"
         "[Despeckle]\r\nEnable=0\r\nRemoved=0\r\n[BlackBorder]\r\nRemove=0\r\n[ImageFilter]\r\nEnable=0\r\n"
         "[Streak]\r\nRemove=0\r\n[Deshade]\r\nDetect=1\r\nCorrect=1\r\nCount=1234\r\n"
         "[Line]\r\nDetect Vert.=1\r\nHCount=3\r\nDetect Horz.=0\r\nVCount=0\r\n"
         "[BarCodes]\r\nDetect=1\r\nCount=" + count + "\r\nType1=4\r\nValue1=" + value1 +
         "\r\nPosition1=10,20\r\nType2=13\r\nValue2=4711\r\nPosition2=300,400\r\n"
         "[PatchCode]\r\nDetect=1\r\nRead=5\r\n"
         "[Forms]\r\nDetect Front=1\r\nDetect Back=0\r\nCount=2\r\nConfidence1=7.500000e-01\r\nName1=Invoice\r\n"
         "Page1=1\r\nOffset1=3,3\r\nName2=Order\r\n";
}

// A row as "label|key|value|group" with "|P" for a position row.
std::vector<std::string> Rows(const CWynPropList& list) {
  std::vector<std::string> out;
  for (const CWynPropList::Row& r : list.GetRows())
    out.push_back(r.section + "|" + r.key + "|" + r.value + "|" + std::to_string(r.group) + (r.position ? "|P" : ""));
  return out;
}

class PropList : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    win32::SetUserLocaleOverride(LOCALE_STHOUSAND, u",");
    win32::SetUserLocaleOverride(LOCALE_SGROUPING, u"3;0");
    win32::SetUserLocaleOverride(LOCALE_SDECIMAL, u".");
  }
  // The list over the view's client area, filled from the file and shown.
  void Make(const std::string& content, int width = 420) {
    WriteFile(kResult, content);
    list_ = std::make_unique<CWynPropList>(&lng_, "", CWnd::FromHandle(view_), CWnd::FromHandle(view_));
    ASSERT_NE(list_->m_hWnd, nullptr);
    list_->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    list_->MoveWindow(0, 0, width, 260, TRUE);
    list_->Fill(kResult);
    list_->Show();
    list_->Resize();
    list_->Show();
  }
  // The list's items as "column 0|column 1|column 2".
  std::vector<std::string> Items() {
    std::vector<std::string> out;
    for (int i = 0; i < list_->GetItemCount(); ++i)
      out.push_back(std::string(list_->GetItemText(i, 0)) + "|" + std::string(list_->GetItemText(i, 1)) + "|" +
                    std::string(list_->GetItemText(i, 2)));
    return out;
  }
  int ItemOf(const std::string& text) {
    const std::vector<std::string> items = Items();
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == text) return static_cast<int>(i);
    return -1;
  }

  std::unique_ptr<CWynPropList> list_;
};

TEST_F(PropList, RowsLabelsValuesAndGroupsOfTwoBarCodesAndTwoForms) {
  Make(TwoCodesTwoForms());
  EXPECT_EQ(Rows(*list_), (std::vector<std::string>{
                              "Image|Compression|CCITT Group 4 (two dimensional)|0",
                              "|Size|12,345 bytes|0",
                              "|Width|2,480 pixels|0",
                              "|Height|3,508 pixels|0",
                              "|Hor. Res.|300 dpi|0",  // Ver. Res. 0 is left out
                              "Patch Code|Detect|Yes|1",
                              "|Read|Patch T|1",
                              "Bar-codes|Detect|Yes|2",
                              "|Count|2|2",
                              "     1)|Type|EAN|3",
                              "|Value|A    B|3",
                              "|Position|10,20|3|P",
                              "     2)|Type|Data Matrix|4",
                              "|Value|4711|4",
                              "|Position|300,400|4|P",
                              "Deskew|Enable|Yes|5",
                              "|Correct|No|5",
                              "|Angle|1.25 degrees|5",
                              "Forms|Detect Front|Yes|6",
                              "|Detect Back|No|6",
                              "     1)|Confidence|0.75 %|7",
                              "|Name|Invoice|7",
                              "|Page|1|7",
                              "|Offset|3,3|7",
                              "     2)|Confidence||8",  // no Confidence2: an empty value
                              "|Name|Order|8",
                              "Despeckle|Enable|No|9",
                              "|Removed|0|9",
                              "Black Border|Remove|No|10",
                              "Line|Detect Vert.|Yes|11",
                              "|Count|0|11",  // VCount and HCount are labelled "Count"
                              "|Detect Horz.|No|11",
                              "|Count|3|11",
                              "Deshade|Detect|Yes|12",
                              "|Correct|Yes|12",
                              "|Count|1,234|12",
                              "Streak|Remove|No|13",
                              "Image Filter|Enable|No|14",
                          }));
  // Every row is one item; its data is the group, with the position flag on position rows.
  ASSERT_EQ(list_->GetItemCount(), 38);
  EXPECT_EQ(list_->GetItemData(11), 3u | CWynPropList::kPositionFlag);
  EXPECT_EQ(list_->GetItemData(12), 4u);
  EXPECT_EQ(list_->GetItemData(37), 14u);
}

TEST_F(PropList, LabelsAndValueTextsComeFromTheLanguage) {
  MakeLanguage({.name = "Deutsch", .menuText = "&Deutsch",
                .extra = {"650,Bild", "699,Strichcodes", "676,Anzahl", "684,EAN-13", "718,Ja", "653,Bytes"}});
  CWynLng german;
  ASSERT_TRUE(german.Create(owner_, "Deutsch", 0x10000));
  WriteFile(kResult, TwoCodesTwoForms());
  CWynPropList list(&german, kResult, CWnd::FromHandle(view_), nullptr);
  list.Fill(nullptr);
  const std::vector<std::string> rows = Rows(list);
  EXPECT_EQ(rows[0], "Bild|Compression|CCITT Group 4 (two dimensional)|0");  // a text the language lacks: the name
  EXPECT_EQ(rows[1], "|Size|12,345 Bytes|0");
  EXPECT_EQ(rows[7], "Strichcodes|Detect|Ja|2");
  EXPECT_EQ(rows[8], "|Anzahl|2|2");
  EXPECT_EQ(rows[9], "     1)|Type|EAN-13|3");
}

TEST_F(PropList, AClickOnTheSecondCodesValueSelectsItsRowsAndMarksItsPosition) {
  Make(TwoCodesTwoForms());
  const int value2 = ItemOf("|Value|4711");
  ASSERT_GE(value2, 0);
  RECT item;
  ASSERT_TRUE(list_->GetItemRect(value2, &item, LVIR_BOUNDS));
  log_.messages.clear();
  afx::sim::ClickAt(list_->m_hWnd, POINT{item.left + 5, (item.top + item.bottom) / 2});
  std::vector<std::string> selected;
  for (int i = 0; i < list_->GetItemCount(); ++i)
    if (list_->GetItemState(i, LVIS_SELECTED)) selected.push_back(Items()[static_cast<size_t>(i)]);
  EXPECT_EQ(selected, (std::vector<std::string>{"     2)|Type|Data Matrix", "|Value|4711", "|Position|300,400"}));
  std::vector<std::pair<int, int>> marks;
  for (const MSG& m : log_.Only({WM_WYN_MARKPOS}))
    marks.emplace_back(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
  EXPECT_EQ(marks, (std::vector<std::pair<int, int>>{{-1, -1}, {300, 400}}));

  // A click on a row of no bar code only clears the mark; a right click works alike.
  log_.messages.clear();
  ASSERT_TRUE(list_->GetItemRect(0, &item, LVIR_BOUNDS));
  afx::sim::RightClickAt(list_->m_hWnd, POINT{item.left + 5, (item.top + item.bottom) / 2});
  marks.clear();
  for (const MSG& m : log_.Only({WM_WYN_MARKPOS}))
    marks.emplace_back(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
  EXPECT_EQ(marks, (std::vector<std::pair<int, int>>{{-1, -1}}));
  EXPECT_EQ(list_->GetSelectedCount(), 5u);  // the five rows of the image section
}

TEST_F(PropList, ATabBecomesFourSpacesAndALongValueWrapsOntoRowsWithEmptyFirstColumns) {
  const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda my ny xi omikron pi rho";
  Make(TwoCodesTwoForms("2", words + "\\nsecond\x01line"), 300);
  const std::vector<std::string> rows = Rows(*list_);
  EXPECT_EQ(rows[10], "|Value|" + words + "\r\nsecond|line|3");  // "\n" a break, a control character '|'
  // The value's items: the first with its key, the others with empty first columns.
  const int first = ItemOf("|Position|10,20") - 1;
  int start = first;
  while (start > 0 && std::string(list_->GetItemText(start, 1)).empty()) --start;
  ASSERT_EQ(std::string(list_->GetItemText(start, 1)), "Value");
  ASSERT_GE(first - start, 2);  // the words take more than one line, then "second|line"
  std::string joined;
  const int editWidth = [this] {
    RECT r;
    list_->GetWrapEdit().SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    return static_cast<int>(r.right - r.left);
  }();
  EXPECT_GT(editWidth, 0);
  for (int i = start; i <= first; ++i) {
    SCOPED_TRACE(i);
    if (i > start) {
      EXPECT_EQ(std::string(list_->GetItemText(i, 0)), "");
      EXPECT_EQ(std::string(list_->GetItemText(i, 1)), "");
    }
    const std::string line(list_->GetItemText(i, 2));
    EXPECT_LE(list_->GetStringWidth(std::string(line.c_str() + 0, line.find_last_not_of(' ') + 1).c_str()),
              editWidth + 2);
    EXPECT_EQ(list_->GetItemData(i), 3u);
    if (i < first) joined += line;
  }
  EXPECT_EQ(joined, words);
  EXPECT_EQ(std::string(list_->GetItemText(first, 2)), "second|line");
  // The edit lies over the value column.
  RECT edit;
  GetWindowRect(list_->GetWrapEdit().m_hWnd, &edit);
  MapWindowPoints(nullptr, list_->m_hWnd, reinterpret_cast<POINT*>(&edit), 2);
  EXPECT_EQ(edit.left, list_->GetColumnWidth(0) + list_->GetColumnWidth(1));
  EXPECT_FALSE(IsWindowVisible(list_->GetWrapEdit().m_hWnd));
}

TEST_F(PropList, GermanDecimalsAndThousands) {
  win32::SetUserLocaleOverride(LOCALE_STHOUSAND, u".");
  win32::SetUserLocaleOverride(LOCALE_SDECIMAL, u",");
  Make(TwoCodesTwoForms());
  const std::vector<std::string> rows = Rows(*list_);
  EXPECT_EQ(rows[1], "|Size|12.345 bytes|0");
  EXPECT_EQ(rows[17], "|Angle|1,25 degrees|5");
  EXPECT_EQ(rows[20], "     1)|Confidence|0,75 %|7");
}

// A damaged file cannot start an endless walk: counts outside the controls' 16-bit range read as 0.
TEST_F(PropList, CountsOutsideTheControlsRangeReadAsNone) {
  struct Case {
    const char* count;
    size_t codes;
  } const cases[] = {{"2147483647", 0}, {"4294967298", 0}, {"-1", 0}, {"32768", 0},
                          {"0", 0},          {"2", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    WriteFile(kResult, TwoCodesTwoForms(c.count));
    CWynPropList list(&lng_, kResult, CWnd::FromHandle(view_), nullptr);
    list.Fill(nullptr);
    const std::vector<std::string> rows = Rows(list);
    size_t indexed = 0;
    for (const std::string& r : rows) indexed += r.rfind("     ", 0) == 0 && r.find("|Confidence|") == std::string::npos;
    EXPECT_EQ(indexed, c.codes);
    EXPECT_EQ(rows[8], "|Count|" + std::to_string(c.codes) + "|2");
    // The groups after the codes follow the count used.
    const std::string deskew = "Deskew|Enable|Yes|" + std::to_string(c.codes + 3);
    EXPECT_NE(std::find(rows.begin(), rows.end(), deskew), rows.end());
  }
}

TEST_F(PropList, AMissingFileGivesTheDefaults) {
  Make("");
  const std::vector<std::string> rows = Rows(*list_);
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_EQ(rows[0], "Image|Compression|Unknown|0");
  EXPECT_EQ(rows[4], "Patch Code|Detect|No|1");
  EXPECT_EQ(rows[6], "|Count|0|2");
}

TEST_F(PropList, Picture) {
  Make(TwoCodesTwoForms());
  afxtest::ExpectPicture(list_->m_hWnd, std::filesystem::path(SCANDEMO_PICTURES) / "prop_list.png",
                         "scandemo_prop_list.png");
}

}  // namespace
}  // namespace scandemo::test
