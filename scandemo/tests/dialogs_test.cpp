// The program's dialogs as their callers open them: What's This? help by right click and F1, the
// texts of a second language, the About box's versions, link and logo, Go to Image's range,
// the Magnifier and Program Properties read back, and pictures of each dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "WynAboutDlg.h"
#include "WynGoToImageDlg.h"
#include "WynMagnifierPropertiesDlg.h"
#include "WynProgramPropertiesDlg.h"
#include "ZYXResources.h"
#include "afx/commctrl.h"
#include "afx/sim.h"
#include "dialog_fixture.h"
#include "win32/modules.h"

namespace scandemo::test {
namespace {

using afx::sim::Text;

POINT CentreIn(HWND control, HWND dialog) {
  RECT r;
  GetWindowRect(control, &r);
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ScreenToClient(dialog, &p);
  return p;
}

// The About box with the program's resources as a test wants them: a version block of its own and,
// when given, another web address.
class AboutBox : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    resources_ = ScanDemoResources();
    resources_.version = &version_;
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), &resources_);
  }
  void SetWebAddress(const std::u16string& address) {
    address_ = address;
    for (win32::StringEntry& s : resources_.strings)
      if (s.id == 10) s.text = address_.c_str();
  }

  const win32::VersionInfo version_{0x0409, 1252, 0x00050006, 0x00070008, 0x00020003, 0x00040001, {}};
  win32::ModuleResources resources_;
  std::u16string address_;
};

// Right clicks and F1 in the About box: only a visible, enabled control of the dialog's table gets
// its text, at the control; a static text is found by walking the dialog's children.
TEST_F(AboutBox, WhatsThisShowsTheTableTextOfTheControlAsked) {
  struct Case {
    const char* name;
    int control;
    bool f1;          // F1 with the focus on the control, else a right click on it
    bool disable;     // the control is disabled first
    UINT shown;       // 0: nothing is shown
    bool walked;      // the dialog itself got the click and found the control among its children
  };
  const std::vector<Case> cases = {
      {.name = "the link", .control = IDC_ABOUT_LINK, .f1 = false, .disable = false, .shown = 857, .walked = false},
      {.name = "a version text", .control = IDC_ABOUT_PRODUCT_VERSION, .f1 = false, .disable = false, .shown = 863,
       .walked = true},
      {.name = "a disabled version text", .control = IDC_ABOUT_FORM_VERSION, .f1 = false, .disable = true,
       .shown = 0, .walked = true},
      {.name = "a text without an entry", .control = IDC_ABOUT_APPLICATION, .f1 = false, .disable = false,
       .shown = 0, .walked = true},
      {.name = "F1 on OK", .control = IDOK, .f1 = true, .disable = false, .shown = 853, .walked = false},
      {.name = "F1 on a text without an entry", .control = IDC_ABOUT_EXECUTABLE, .f1 = true, .disable = false,
       .shown = 0, .walked = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    afx::ClearHtmlHelpRequests();
    CWynAboutDlg about(&lng_, font_, "1", "2", "3", "4", "5");
    HWND control = nullptr, shown = nullptr;
    std::vector<MSG> contextMenus;
    const INT_PTR result = Run(about, [&](HWND dialog) {
      shown = dialog;
      control = GetDlgItem(dialog, c.control);
      ASSERT_NE(control, nullptr);
      if (c.disable) EnableWindow(control, FALSE);
      afx::sim::Spy spy(dialog);
      if (c.f1) {
        SetFocus(control);
        afx::sim::PressKey(VK_F1);
      } else {
        afx::sim::RightClickAt(dialog, CentreIn(control, dialog));
      }
      contextMenus = spy.Only({WM_CONTEXTMENU});
      EXPECT_EQ(about.GetWhatsThisTarget(), nullptr);
      afx::sim::Click(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(result, IDOK);
    if (!c.f1) {
      ASSERT_FALSE(contextMenus.empty());
      EXPECT_EQ(reinterpret_cast<HWND>(contextMenus.back().wParam) == shown, c.walked);
    }
    if (c.shown == 0) {
      EXPECT_TRUE(Popups().empty());
    } else {
      EXPECT_EQ(Popups(), (std::vector<std::pair<HWND, UINT>>{{control, c.shown}}));
    }
  }
}

TEST_F(AboutBox, ShowsTheProgramsVersionsAndTheControlsInTheirOrder) {
  CWynAboutDlg about(&lng_, font_, "7.1.0", "7.2.0", "", "7.4.0", "7.5.0");
  Run(about, [&](HWND dialog) {
    EXPECT_EQ(Text(dialog, IDC_ABOUT_PRODUCT_VERSION), "2.3.4");
    EXPECT_EQ(Text(dialog, IDC_ABOUT_FILE_VERSION), "5.6.7");
    EXPECT_EQ(Text(dialog, IDC_ABOUT_SCAN_VERSION), "7.1.0");
    EXPECT_EQ(Text(dialog, IDC_ABOUT_VIEW_VERSION), "7.2.0");
    EXPECT_EQ(Text(dialog, IDC_ABOUT_PRINT_VERSION), "");
    EXPECT_EQ(Text(dialog, IDC_ABOUT_IMGP_VERSION), "7.4.0");
    EXPECT_EQ(Text(dialog, IDC_ABOUT_FORM_VERSION), "7.5.0");
    EXPECT_EQ(Text(dialog), "About Orvit Scan Demo");
    EXPECT_FALSE(afx::sim::Enabled(GetDlgItem(dialog, IDC_ABOUT_LOGO)));
    EXPECT_STREQ(about.GetLink().GetLink(), "http://www.orvit.example");
    ExpectDialogPicture(dialog, "dialog_about");
    afx::sim::Click(GetDlgItem(dialog, IDOK));
  });
}

// The tool tip of the link shows its address cut to the 79 characters a tip holds, whether the
// tool is named by its window (as the mouse shows it) or by its id; other tools get nothing.
TEST_F(AboutBox, TheLinksTipShowsItsAddressCutToTheTipsSize) {
  const std::string longAddress = "http://www.orvit.example/" + std::string(90, 'a');
  SetWebAddress(std::u16string(longAddress.begin(), longAddress.end()));
  CWynAboutDlg about(&lng_, font_, "", "", "", "", "");
  Run(about, [&](HWND dialog) {
    HWND link = GetDlgItem(dialog, IDC_ABOUT_LINK);
    afx::sim::MouseMove(dialog, CentreIn(link, dialog));
    afx::sim::AdvanceTime(2000);
    HWND tip = nullptr;
    for (HWND w : afx::sim::TopLevelWindows()) {
      char name[64] = {};
      GetClassNameA(w, name, sizeof name);
      if (std::string(name) == TOOLTIPS_CLASSA && afx::sim::Visible(w)) tip = w;
    }
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(Text(tip), longAddress.substr(0, 79));
    struct Ask {
      const char* name;
      UINT_PTR from;
      bool answered;
    };
    const std::vector<Ask> asks = {
        {.name = "by id", .from = IDC_ABOUT_LINK, .answered = true},
        {.name = "another tool", .from = IDC_ABOUT_PRODUCT_VERSION, .answered = false},
    };
    for (const Ask& a : asks) {
      SCOPED_TRACE(a.name);
      NMTTDISPINFOA ask{};
      ask.hdr = NMHDR{tip, a.from, TTN_NEEDTEXTA};
      SendMessageA(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&ask));
      if (a.answered) {
        EXPECT_EQ(std::string(ask.szText), longAddress.substr(0, 79));
        EXPECT_EQ(ask.lpszText, ask.szText);
      } else {
        EXPECT_EQ(ask.szText[0], 0);
        EXPECT_EQ(ask.lpszText, nullptr);
      }
    }
    afx::sim::Click(GetDlgItem(dialog, IDOK));
  });
}

// The logo's light grey is the button face, again after the system's colours change.
TEST_F(AboutBox, TheLogoTakesTheButtonFaceColour) {
  CWynAboutDlg about(&lng_, font_, "", "", "", "", "");
  auto corner = [&about] {
    int w = 0, h = 0;
    std::vector<COLORREF> pixels;
    EXPECT_TRUE(afx::ReadBitmapPixels(about.GetLogo(), &w, &h, &pixels));
    EXPECT_EQ(w, 48);
    return pixels.empty() ? CLR_INVALID : pixels[0];
  };
  EXPECT_EQ(corner(), GetSysColor(COLOR_BTNFACE));
  const COLORREF before = GetSysColor(COLOR_BTNFACE);
  Run(about, [&](HWND dialog) {
    const int element = COLOR_BTNFACE;
    const COLORREF pink = RGB(255, 200, 220);
    SetSysColors(1, &element, &pink);
    SendMessageA(dialog, WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(corner(), pink);
    SetSysColors(1, &element, &before);
    afx::sim::Click(GetDlgItem(dialog, IDOK));
  });
  EXPECT_EQ(about.GetLogo(), nullptr);
}

class Dialogs : public DialogTest {};

// A second language gives the caption and the controls it has texts for; the others keep the
// template's English.
TEST_F(Dialogs, TextsComeFromTheLanguageElseFromTheTemplate) {
  CWynLng* german = UseGerman();
  CWynAboutDlg about(german, font_, "1.0.0", "1.0.0", "", "1.0.0", "1.0.0");
  Run(about, [&](HWND dialog) {
    EXPECT_EQ(Text(dialog), "\xDC" "ber Orvit Scan Demo");
    EXPECT_EQ(Text(dialog, IDC_ABOUT_MODULE_HEAD), "Modul");
    EXPECT_EQ(Text(dialog, IDC_ABOUT_APPLICATION), "Anwendung");
    EXPECT_EQ(Text(dialog, IDC_ABOUT_VERSION_HEAD), "Version");
    EXPECT_EQ(Text(dialog, 2515), "WynScan");
    ExpectDialogPicture(dialog, "dialog_about_german");
    afx::sim::Click(GetDlgItem(dialog, IDOK));
  });
  LOGFONTA programFont{}, imageFont{};
  CWynProgramPropertiesDlg properties(german, font_, 0, 0, 0, TRUE, TRUE, &programFont, &imageFont);
  Run(properties, [&](HWND dialog) {
    EXPECT_EQ(Text(dialog), "Programmeigenschaften");
    EXPECT_EQ(Text(dialog, IDCANCEL), "Abbrechen");
    EXPECT_EQ(Text(dialog, IDOK), "OK");
    EXPECT_EQ(Text(dialog, IDC_PROG_ICONS_LARGE), "Gro\xDF");
    ExpectDialogPicture(dialog, "dialog_program_properties_german");
    afx::sim::Click(GetDlgItem(dialog, IDCANCEL));
  });
  CWynMagnifierPropertiesDlg magnifier(german, font_, 1, 2, FALSE);
  Run(magnifier, [&](HWND dialog) {
    EXPECT_EQ(Text(dialog), "Lupeneigenschaften");
    EXPECT_EQ(Text(dialog, IDC_MAG_150), "150 %");
    ExpectDialogPicture(dialog, "dialog_magnifier_properties_german");
    afx::sim::Click(GetDlgItem(dialog, IDCANCEL));
  });
  CWynGoToImageDlg goTo(german, font_, 12);
  Run(goTo, [&](HWND dialog) {
    EXPECT_EQ(Text(dialog), "Gehe zu Bild");
    EXPECT_EQ(Text(dialog, IDC_GOTO_LABEL), "Bild (1..12)");
    ExpectDialogPicture(dialog, "dialog_goto_image_german");
    afx::sim::Click(GetDlgItem(dialog, IDCANCEL));
  });
}

// Go to Image with 12 images: numbers outside 1..12 (and what is no number) are refused with
// message 510 and the dialog stays open with the focus on the number.
TEST_F(Dialogs, GoToImageTakesOnlyANumberOfAnImage) {
  struct Case {
    const char* typed;
    bool accepted;
    int image;
  };
  const std::vector<Case> cases = {
      {.typed = "0", .accepted = false, .image = 0},   {.typed = "", .accepted = false, .image = 0},
      {.typed = "abc", .accepted = false, .image = 0}, {.typed = "13", .accepted = false, .image = 13},
      {.typed = "-1", .accepted = false, .image = -1}, {.typed = "12", .accepted = true, .image = 12},
      {.typed = "1", .accepted = true, .image = 1},    {.typed = " 7", .accepted = true, .image = 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    afx::sim::ClearMessageBoxes();
    CWynGoToImageDlg goTo(&lng_, font_, 12);
    EXPECT_EQ(goTo.m_nImage, -1);
    bool stayed = false;
    const INT_PTR result = Run(goTo, [&](HWND dialog) {
      EXPECT_EQ(Text(dialog, IDC_GOTO_LABEL), "Image (1..12)");
      HWND edit = GetDlgItem(dialog, IDC_GOTO_NUMBER);
      SetWindowTextA(edit, c.typed);
      afx::sim::Click(GetDlgItem(dialog, IDOK));
      stayed = IsWindow(dialog) && afx::sim::Visible(dialog);
      if (stayed) {
        EXPECT_EQ(afx::sim::FocusedWindow(), edit);
        afx::sim::Click(GetDlgItem(dialog, IDCANCEL));
      }
    });
    EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
    EXPECT_EQ(stayed, !c.accepted);
    EXPECT_EQ(goTo.m_nImage, c.image);
    if (c.accepted) {
      EXPECT_TRUE(Messages().empty());
    } else {
      EXPECT_EQ(Messages(), (std::vector<std::string>{"Orvit Scan Demo: Invalid image number. Valid range is 1..12"}));
    }
  }
}

// A language's label or message whose conversions are not the English text's is not used as a
// format: the English text stands in.
TEST_F(Dialogs, GoToImageUsesTheLanguagesTextsOnlyAsFormatsOfTheirOwn) {
  MakeLanguage({.name = "Dansk", .menuText = "&Dansk", .extra = {"24,G\xE5 til billede"}});
  CWynLng* lng = UseGerman({"510,Ung\xFCltige Bildnummer %s"});
  struct Case {
    const char* language;
    const char* label;
    const char* message;
  };
  const std::vector<Case> cases = {
      {.language = "Deutsch", .label = "Bild (1..12)", .message = "Invalid image number. Valid range is 1..12"},
      {.language = "Dansk", .label = "Image (1..12)", .message = "Invalid image number. Valid range is 1..12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    lng->SetLanguage(c.language);
    afx::sim::ClearMessageBoxes();
    CWynGoToImageDlg goTo(lng, font_, 12);
    Run(goTo, [&](HWND dialog) {
      EXPECT_EQ(Text(dialog, IDC_GOTO_LABEL), c.label);
      afx::sim::Click(GetDlgItem(dialog, IDOK));
      afx::sim::Click(GetDlgItem(dialog, IDCANCEL));
    });
    EXPECT_EQ(Messages(), (std::vector<std::string>{std::string("Orvit Scan Demo: ") + c.message}));
  }
}

TEST_F(Dialogs, GoToImagePicture) {
  CWynGoToImageDlg goTo(&lng_, font_, 10000);
  Run(goTo, [&](HWND dialog) {
    EXPECT_EQ(Text(dialog, IDC_GOTO_LABEL), "Image (1..10000)");
    ExpectDialogPicture(dialog, "dialog_goto_image");
    afx::sim::Click(GetDlgItem(dialog, IDCANCEL));
  });
}

// The track bar's positions 0 to 4 are the corner value; only 4 makes the magnifier square. The
// magnification is the checked radio button's index.
TEST_F(Dialogs, MagnifierPropertiesReadBackTheTrackBarAndTheMagnification) {
  for (int position = 0; position <= 4; ++position) {
    SCOPED_TRACE(position);
    CWynMagnifierPropertiesDlg magnifier(&lng_, font_, 0, 0, TRUE);
    const INT_PTR result = Run(magnifier, [&](HWND dialog) {
      EXPECT_EQ(afx::sim::CheckState(GetDlgItem(dialog, IDC_MAG_100)), BST_CHECKED);
      HWND track = GetDlgItem(dialog, IDC_MAG_CORNER);
      EXPECT_EQ(SendMessageA(track, TBM_GETRANGEMIN, 0, 0), 0);
      EXPECT_EQ(SendMessageA(track, TBM_GETRANGEMAX, 0, 0), 4);
      EXPECT_EQ(SendMessageA(track, TBM_GETPOS, 0, 0), 0);
      afx::sim::Focus(track);
      for (int i = 0; i < position; ++i) afx::sim::PressKey(VK_RIGHT);
      afx::sim::Click(GetDlgItem(dialog, IDC_MAG_100 + position % 4));
      afx::sim::Click(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(magnifier.m_nCorner, position);
    EXPECT_EQ(magnifier.m_bSquare, position == 4 ? TRUE : FALSE);
    EXPECT_EQ(magnifier.m_nMagnification, position % 4);
  }
}

// The dialog opens on the caller's values; its lens pictures stand on the button face at the
// ends of the track bar.
TEST_F(Dialogs, MagnifierPropertiesOpenOnTheCallersValues) {
  CWynMagnifierPropertiesDlg magnifier(&lng_, font_, 2, 3, FALSE);
  const INT_PTR result = Run(magnifier, [&](HWND dialog) {
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(afx::sim::CheckState(GetDlgItem(dialog, IDC_MAG_100 + i)), i == 2 ? BST_CHECKED : BST_UNCHECKED) << i;
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_MAG_CORNER, TBM_GETPOS, 0, 0), 3);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      HWND picture = GetDlgItem(dialog, i == 0 ? IDC_MAG_LEFT_PICTURE : IDC_MAG_RIGHT_PICTURE);
      EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0)), magnifier.GetPicture(i));
      int w = 0, h = 0;
      std::vector<COLORREF> pixels;
      ASSERT_TRUE(afx::ReadBitmapPixels(magnifier.GetPicture(i), &w, &h, &pixels));
      EXPECT_EQ(pixels[0], GetSysColor(COLOR_BTNFACE));
    }
    EXPECT_NE(magnifier.GetPicture(0), magnifier.GetPicture(1));
    ExpectDialogPicture(dialog, "dialog_magnifier_properties");
    afx::sim::Click(GetDlgItem(dialog, IDCANCEL));
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(magnifier.m_nMagnification, 2);
  EXPECT_EQ(magnifier.m_nCorner, 3);
  EXPECT_EQ(magnifier.GetPicture(0), nullptr);
}

// The radio groups and check boxes open on the caller's values and are read back after OK.
TEST_F(Dialogs, ProgramPropertiesShowAndReadBackTheBarsAndMenus) {
  struct Case {
    const char* name;
    int menuType, iconSize, topMenu;
    BOOL menuBar, toolBar;
    int clickMenuType, clickIconSize, clickTopMenu;  // radio offsets clicked
    bool toggleMenuBar, toggleToolBar;
  };
  const std::vector<Case> cases = {
      {.name = "all first", .menuType = 0, .iconSize = 0, .topMenu = 0, .menuBar = FALSE, .toolBar = FALSE,
       .clickMenuType = 2, .clickIconSize = 1, .clickTopMenu = 1, .toggleMenuBar = true, .toggleToolBar = true},
      {.name = "all last", .menuType = 2, .iconSize = 1, .topMenu = 1, .menuBar = TRUE, .toolBar = TRUE,
       .clickMenuType = 1, .clickIconSize = 0, .clickTopMenu = 0, .toggleMenuBar = false, .toggleToolBar = true},
      {.name = "middle", .menuType = 1, .iconSize = 1, .topMenu = 0, .menuBar = TRUE, .toolBar = FALSE,
       .clickMenuType = 0, .clickIconSize = 1, .clickTopMenu = 0, .toggleMenuBar = true, .toggleToolBar = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LOGFONTA programFont{}, imageFont{};
    CWynProgramPropertiesDlg properties(&lng_, font_, c.menuType, c.iconSize, c.topMenu, c.menuBar, c.toolBar,
                                        &programFont, &imageFont);
    const INT_PTR result = Run(properties, [&](HWND dialog) {
      auto state = [dialog](int id) { return afx::sim::CheckState(GetDlgItem(dialog, id)); };
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(state(IDC_PROG_ICONS_ONLY + i), i == c.menuType ? BST_CHECKED : BST_UNCHECKED) << i;
      for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(state(IDC_PROG_ICONS_SMALL + i), i == c.iconSize ? BST_CHECKED : BST_UNCHECKED) << i;
        EXPECT_EQ(state(IDC_PROG_TOP_SINGLE + i), i == c.topMenu ? BST_CHECKED : BST_UNCHECKED) << i;
      }
      EXPECT_EQ(state(IDC_PROG_MENU_BAR), c.menuBar ? BST_CHECKED : BST_UNCHECKED);
      EXPECT_EQ(state(IDC_PROG_TOOL_BAR), c.toolBar ? BST_CHECKED : BST_UNCHECKED);
      afx::sim::Click(GetDlgItem(dialog, IDC_PROG_ICONS_ONLY + c.clickMenuType));
      afx::sim::Click(GetDlgItem(dialog, IDC_PROG_ICONS_SMALL + c.clickIconSize));
      afx::sim::Click(GetDlgItem(dialog, IDC_PROG_TOP_SINGLE + c.clickTopMenu));
      if (c.toggleMenuBar) afx::sim::Click(GetDlgItem(dialog, IDC_PROG_MENU_BAR));
      if (c.toggleToolBar) afx::sim::Click(GetDlgItem(dialog, IDC_PROG_TOOL_BAR));
      afx::sim::Click(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(properties.m_nMenuType, c.clickMenuType);
    EXPECT_EQ(properties.m_nIconSize, c.clickIconSize);
    EXPECT_EQ(properties.m_nTopMenu, c.clickTopMenu);
    EXPECT_EQ(properties.m_bMenuBar, c.toggleMenuBar ? !c.menuBar : c.menuBar);
    EXPECT_EQ(properties.m_bToolBar, c.toggleToolBar ? !c.toolBar : c.toolBar);
  }
}

// A font chosen stays in the caller's LOGFONT although the dialog is then cancelled; a cancelled
// font dialog changes nothing.
TEST_F(Dialogs, AChosenFontStaysInTheCallersLogfontAfterCancel) {
  LOGFONTA programFont{}, imageFont{};
  programFont.lfHeight = -11;
  std::strcpy(programFont.lfFaceName, "MS Sans Serif");
  imageFont.lfHeight = -19;
  std::strcpy(imageFont.lfFaceName, "Arial");
  LOGFONTA chosen{};
  chosen.lfHeight = -16;
  chosen.lfWeight = FW_BOLD;
  std::strcpy(chosen.lfFaceName, "Courier New");
  CWynProgramPropertiesDlg properties(&lng_, font_, 0, 0, 0, TRUE, TRUE, &programFont, &imageFont);
  HWND shown = nullptr;
  const INT_PTR result = Run(properties, [&](HWND dialog) {
    shown = dialog;
    ExpectDialogPicture(dialog, "dialog_program_properties");
    afx::sim::AnswerFontDialog(chosen);
    afx::sim::Click(GetDlgItem(dialog, IDC_PROG_FONT));
    afx::sim::CancelCommonDialog();
    afx::sim::Click(GetDlgItem(dialog, IDC_PROG_IMAGE_FONT));
    afx::sim::Click(GetDlgItem(dialog, IDCANCEL));
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_STREQ(programFont.lfFaceName, "Courier New");
  EXPECT_EQ(programFont.lfHeight, -16);
  EXPECT_EQ(programFont.lfWeight, FW_BOLD);
  EXPECT_STREQ(imageFont.lfFaceName, "Arial");
  EXPECT_EQ(imageFont.lfHeight, -19);
  const auto& dialogs = afx::sim::CommonDialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  for (const auto& d : dialogs) {
    EXPECT_EQ(d.kind, "font");
    EXPECT_EQ(d.owner, shown);
    EXPECT_EQ(d.flags, static_cast<DWORD>(CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS));
  }
}

// A dialog's owner-drawn menu items are measured and drawn by the language manager with the
// program font and no icon column or reference picture.
TEST_F(Dialogs, MenuItemsAreMeasuredByTheLanguageManager) {
  CWynGoToImageDlg goTo(&lng_, font_, 3);
  Run(goTo, [&](HWND dialog) {
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 210, "Zoom In");
    lng_.PrepareMenu(dialog, popup, 151);
    MEASUREITEMSTRUCT viaDialog{ODT_MENU, 0, 0, 0, 0, 0};
    EXPECT_EQ(SendMessageA(dialog, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&viaDialog)), TRUE);
    MEASUREITEMSTRUCT direct{ODT_MENU, 0, 0, 0, 0, 0};
    int iconColumn = 0;
    lng_.MeasureItem(dialog, font_, &iconColumn, &direct, 0, 0);
    EXPECT_GT(viaDialog.itemWidth, 0u);
    EXPECT_EQ(viaDialog.itemWidth, direct.itemWidth);
    EXPECT_EQ(viaDialog.itemHeight, direct.itemHeight);
    // Drawing it paints into the item's rectangle.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 200, 30);
    HGDIOBJ old = SelectObject(memory, canvas);
    RECT all{0, 0, 200, 30};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DRAWITEMSTRUCT draw{ODT_MENU, 0, 0, ODA_DRAWENTIRE, 0, reinterpret_cast<HWND>(popup), memory, RECT{0, 0, 200, 20}, 0};
    SendMessageA(dialog, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
    SelectObject(memory, old);
    int w = 0, h = 0;
    std::vector<COLORREF> pixels;
    ASSERT_TRUE(afx::ReadBitmapPixels(canvas, &w, &h, &pixels));
    int painted = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 200; ++x) painted += pixels[static_cast<size_t>(y) * w + x] != RGB(255, 255, 255);
    EXPECT_GT(painted, 0);
    DeleteObject(canvas);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    DestroyMenu(popup);
    afx::sim::Click(GetDlgItem(dialog, IDCANCEL));
  });
}

}  // namespace
}  // namespace scandemo::test
