// The Image Properties dialog as the view opens it: its smallest size and the layout of its list
// and buttons, its placement in the settings file (read back with Python's configparser), the
// image's name written on OK only, and its pictures.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "WynImagePropertiesDlg.h"
#include "WynPropList.h"
#include "afx/sim.h"
#include "dialog_fixture.h"
#include "python_reader.h"

namespace scandemo::test {
namespace {

using afx::sim::Text;

constexpr const char* kResult = "C:\\Orvit\\ZYX Demo\\Images\\00000001\\00000001.INI";
constexpr const char* kSettings = "C:\\ProgramData\\Orvit\\ScanDemo\\ZYXDemo.ini";

class ImageProperties : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    WriteFile(kResult,
              "[Image]\r\nName=Invoice March\r\nSize=12345\r\nWidth=2480\r\nHeight=3508\r\nHor. Res.=300\r\n"
              "[BarCodes]\r\nDetect=1\r\nCount=1\r\nType1=4\r\nValue1=4711\r\nPosition1=10,20\r\n");
    WriteFile(kSettings, "[Screen]\r\nLanguage=English\r\n");
    ASSERT_TRUE(viewWnd_.Attach(view_));
  }
  void TearDown() override {
    viewWnd_.Detach();
    DialogTest::TearDown();
  }
  // The value of a key as Python's configparser reads the file (options in lower case); "<none>"
  // when it has none.
  static std::string ReadWithConfigParser(const std::string& windowsFile, const std::string& section,
                                          const std::string& key) {
    const std::optional<utilities::test::IniFile> ini = utilities::test::ReadIniWithPython(Host(windowsFile));
    if (!ini) return "<configparser failed>";
    const auto s = ini->find(section);
    if (s == ini->end()) return "<none>";
    const auto v = s->second.find(key);
    return v == s->second.end() ? "<none>" : v->second;
  }
  static RECT WorkArea() {
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
  }
  static RECT InClient(HWND dialog, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  CWnd viewWnd_;
};

// Resized, the dialog never gets smaller than 280 x 280; the list fills the client area but 50
// pixels above and below; OK and Cancel stay centred 20 pixels apart, 10 pixels above the bottom.
TEST_F(ImageProperties, KeepsItsSmallestSizeAndCentresItsButtons) {
  CWynImagePropertiesDlg dialog(&lng_, font_, kResult, &viewWnd_, kSettings);
  Run(dialog, [&](HWND shown) {
    EXPECT_EQ(GetParent(shown) == view_ || GetWindow(shown, GW_OWNER) == view_, true);
    struct Size {
      int width, height;  // asked for
      int wantWidth, wantHeight;
    };
    const std::vector<Size> sizes = {
        {.width = 100, .height = 100, .wantWidth = 280, .wantHeight = 280},
        {.width = 500, .height = 200, .wantWidth = 500, .wantHeight = 280},
        {.width = 401, .height = 520, .wantWidth = 401, .wantHeight = 520},
        {.width = 281, .height = 281, .wantWidth = 281, .wantHeight = 281},
    };
    for (const Size& s : sizes) {
      SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
      SetWindowPos(shown, nullptr, 0, 0, s.width, s.height, SWP_NOMOVE | SWP_NOZORDER);
      RECT window, client;
      GetWindowRect(shown, &window);
      GetClientRect(shown, &client);
      EXPECT_EQ(window.right - window.left, s.wantWidth);
      EXPECT_EQ(window.bottom - window.top, s.wantHeight);
      const int cx = client.right, cy = client.bottom;
      const RECT ok = InClient(shown, IDOK), cancel = InClient(shown, IDCANCEL);
      EXPECT_EQ(ok.right - ok.left, cancel.right - cancel.left);
      EXPECT_EQ(ok.left, cx / 2 - (ok.right - ok.left) - 10);
      EXPECT_EQ(cancel.left, cx / 2 + 10);
      EXPECT_EQ(cancel.left - ok.right, 20);
      EXPECT_EQ(ok.bottom, cy - 10);
      EXPECT_EQ(cancel.bottom, cy - 10);
      RECT list;
      GetWindowRect(dialog.GetPropList()->m_hWnd, &list);
      MapWindowPoints(nullptr, shown, reinterpret_cast<POINT*>(&list), 2);
      EXPECT_EQ(list.left, 0);
      EXPECT_EQ(list.top, 50);
      EXPECT_EQ(list.right, cx);
      EXPECT_EQ(list.bottom, cy - 50);
      EXPECT_EQ(InClient(shown, IDC_IMAGE_NAME).right, cx);
    }
    afx::sim::Click(GetDlgItem(shown, IDCANCEL));
  });
}

// Without a stored placement the dialog keeps its width, stands centred at the top of the work
// area and is as high as it; Cancel stores the placement and the next dialog comes back there.
TEST_F(ImageProperties, StoresItsPlacementAndComesBackThere) {
  const RECT work = WorkArea();
  {
    CWynImagePropertiesDlg dialog(&lng_, font_, kResult, &viewWnd_, kSettings);
    Run(dialog, [&](HWND shown) {
      RECT r;
      GetWindowRect(shown, &r);
      EXPECT_EQ(r.left, (work.right - work.left - (r.right - r.left)) / 2);
      EXPECT_EQ(r.top, work.top);
      EXPECT_EQ(r.bottom - r.top, work.bottom - work.top);
      SetWindowPos(shown, nullptr, 33, 44, 350, 400, SWP_NOZORDER);
      afx::sim::Click(GetDlgItem(shown, IDCANCEL));
    });
  }
  const std::string stored = ReadWithConfigParser(kSettings, "WindowPos", "prop");
  const std::string rect = ",33,44,383,444";
  EXPECT_TRUE(stored.size() > rect.size() && stored.compare(stored.size() - rect.size(), rect.size(), rect) == 0)
      << stored;
  EXPECT_EQ(ReadWithConfigParser(kSettings, "Screen", "language"), "English");
  struct End {
    const char* name;
    int moveX;
    std::function<void(HWND)> close;
  };
  const std::vector<End> ends = {
      {.name = "OK", .moveX = 60, .close = [](HWND d) { afx::sim::Click(GetDlgItem(d, IDOK)); }},
      {.name = "the close box", .moveX = 70, .close = [](HWND d) { afx::sim::Close(d); }},
  };
  int lastX = 33;
  for (const End& e : ends) {
    SCOPED_TRACE(e.name);
    CWynImagePropertiesDlg dialog(&lng_, font_, kResult, &viewWnd_, kSettings);
    Run(dialog, [&](HWND shown) {
      RECT r;
      GetWindowRect(shown, &r);
      EXPECT_EQ(r.left, lastX);
      EXPECT_EQ(r.top, 44);
      EXPECT_EQ(r.right - r.left, 350);
      EXPECT_EQ(r.bottom - r.top, 400);
      SetWindowPos(shown, nullptr, e.moveX, 44, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
      e.close(shown);
    });
    lastX = e.moveX;
    const std::string now = ReadWithConfigParser(kSettings, "WindowPos", "prop");
    EXPECT_NE(now.find(std::to_string(e.moveX) + ",44,"), std::string::npos) << now;
  }
}

// The name comes from the result file, takes at most 30 characters, and only OK writes it back.
TEST_F(ImageProperties, TheNameIsWrittenOnOkOnly) {
  {
    CWynImagePropertiesDlg dialog(&lng_, font_, kResult, &viewWnd_, kSettings);
    Run(dialog, [&](HWND shown) {
      EXPECT_EQ(Text(shown, IDC_IMAGE_NAME), "Invoice March");
      afx::sim::TypeInto(GetDlgItem(shown, IDC_IMAGE_NAME), "Changed");
      afx::sim::Click(GetDlgItem(shown, IDCANCEL));
    });
  }
  EXPECT_EQ(ReadWithConfigParser(kResult, "Image", "name"), "Invoice March");
  const std::string typed = "Order " + std::string(40, 'x');
  {
    CWynImagePropertiesDlg dialog(&lng_, font_, kResult, &viewWnd_, kSettings);
    const INT_PTR result = Run(dialog, [&](HWND shown) {
      afx::sim::TypeInto(GetDlgItem(shown, IDC_IMAGE_NAME), typed);
      EXPECT_EQ(Text(shown, IDC_IMAGE_NAME), typed.substr(0, 30));
      afx::sim::Click(GetDlgItem(shown, IDOK));
    });
    EXPECT_EQ(result, IDOK);
  }
  EXPECT_EQ(ReadWithConfigParser(kResult, "Image", "name"), typed.substr(0, 30));
  EXPECT_EQ(ReadWithConfigParser(kResult, "Image", "width"), "2480");
}

// The property list shows the image's result file, its position marks going to the view.
TEST_F(ImageProperties, ShowsTheResultFileInThePropertyList) {
  CWynImagePropertiesDlg dialog(&lng_, font_, kResult, &viewWnd_, kSettings);
  Run(dialog, [&](HWND shown) {
    const CWynPropList* list = dialog.GetPropList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetParent(list->m_hWnd), shown);
    EXPECT_STREQ(list->GetResultFile(), kResult);
    bool barCode = false;
    for (const CWynPropList::Row& row : list->GetRows()) barCode |= row.value == "4711";
    EXPECT_TRUE(barCode);
    EXPECT_EQ(dialog.WhatsThisText(IDC_IMAGE_NAME), 0u);
    SetWindowPos(shown, nullptr, 0, 0, 320, 420, SWP_NOMOVE | SWP_NOZORDER);
    ExpectDialogPicture(shown, "dialog_image_properties");
    afx::sim::Click(GetDlgItem(shown, IDCANCEL));
  });
  CWynLng* german = UseGerman();
  CWynImagePropertiesDlg translated(german, font_, kResult, &viewWnd_, kSettings);
  Run(translated, [&](HWND shown) {
    EXPECT_EQ(Text(shown), "Bildeigenschaften");
    SetWindowPos(shown, nullptr, 0, 0, 320, 420, SWP_NOMOVE | SWP_NOZORDER);
    ExpectDialogPicture(shown, "dialog_image_properties_german");
    afx::sim::Click(GetDlgItem(shown, IDCANCEL));
  });
}

}  // namespace
}  // namespace scandemo::test
