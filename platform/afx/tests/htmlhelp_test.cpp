// HTML Help: each call recorded with what it asked to show; a text popup's description is read
// while the call runs. The dispatch exception carries a control's code and text.
#include "afx/afxdisp.h"
#include "afx/htmlhelp.h"
#include "afxtest/fixture.h"

namespace afxtest {
namespace {

using HtmlHelp = UiTest;

TEST_F(HtmlHelp, RecordsEachCallAndShowsNothing) {
  afx::ClearHtmlHelpRequests();
  HWND parent = MakeRecordingParent(&rec);
  EXPECT_EQ(HtmlHelpA(parent, "C:\\Help\\Demo.chm", HH_DISPLAY_TOC, 0), nullptr);
  EXPECT_EQ(HtmlHelpA(nullptr, nullptr, HH_HELP_CONTEXT, 330), nullptr);
  {
    HH_POPUP popup{};
    popup.cbStruct = sizeof popup;
    popup.idString = 20001;
    popup.pszText = "What's this";
    popup.pt = POINT{140, 65};
    popup.clrForeground = RGB(1, 2, 3);
    popup.clrBackground = RGB(4, 5, 6);
    popup.rcMargins = RECT{5, 6, 7, 8};
    popup.pszFont = "MS Sans Serif, 8";
    HtmlHelpA(parent, "C:\\Help\\Demo.chm", HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&popup));
  }
  // A popup whose description is too short is recorded as a plain call.
  HH_POPUP shortPopup{};
  shortPopup.cbStruct = 4;
  HtmlHelpA(parent, "x.chm", HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&shortPopup));
  const auto requests = afx::HtmlHelpRequests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].caller, parent);
  EXPECT_EQ(requests[0].file, "C:\\Help\\Demo.chm");
  EXPECT_EQ(requests[0].command, HH_DISPLAY_TOC);
  EXPECT_FALSE(requests[0].popup);
  EXPECT_EQ(requests[1].file, "");
  EXPECT_EQ(requests[1].data, 330u);
  const auto& p = requests[2];
  ASSERT_TRUE(p.popup);
  EXPECT_EQ(p.popupStringId, 20001u);
  EXPECT_EQ(p.popupText, "What's this");
  EXPECT_EQ(p.popupPoint.x, 140);
  EXPECT_EQ(p.popupPoint.y, 65);
  EXPECT_EQ(p.popupForeground, RGB(1, 2, 3));
  EXPECT_EQ(p.popupBackground, RGB(4, 5, 6));
  EXPECT_EQ(p.popupMargins.bottom, 8);
  EXPECT_EQ(p.popupFont, "MS Sans Serif, 8");
  EXPECT_FALSE(requests[3].popup);
  afx::ClearHtmlHelpRequests();
  EXPECT_TRUE(afx::HtmlHelpRequests().empty());
  EXPECT_EQ(afx::sim::TopLevelWindows().size(), 1u);
}

TEST(DispatchException, CarriesTheControlsCodeAndText) {
  try {
    AfxThrowOleDispatchException(0x2A, "Paper jam", 77);
  } catch (CException* e) {
    auto* d = dynamic_cast<COleDispatchException*>(e);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsKindOf(RUNTIME_CLASS(COleDispatchException)));
    EXPECT_EQ(d->m_wCode, 0x2A);
    EXPECT_EQ(d->m_dwHelpContext, 77u);
    char text[5];
    UINT help = 0;
    EXPECT_TRUE(d->GetErrorMessage(text, sizeof text, &help));
    EXPECT_STREQ(text, "Pape");
    EXPECT_EQ(help, 77u);
    e->Delete();
  }
  COleDispatchException empty(nullptr, 0, 1);
  char text[8] = "x";
  EXPECT_FALSE(empty.GetErrorMessage(text, sizeof text));
  EXPECT_STREQ(text, "");
}

}  // namespace
}  // namespace afxtest
