// The class library's common control classes, menus, device contexts, common dialogs and the tool
// tips of EnableToolTips, used as dialogs use them.
#include <cstring>
#include <filesystem>

#include "afx/afxwin.h"
#include "afx/render.h"
#include "afxtest/fixture.h"
#include "win32/files.h"
#include "win32/root.h"

namespace afxtest {
namespace {

enum : int { kTree = 1045, kList = 1047, kSlider = 1103, kEdit = 1002, kSpin = 1092, kTab = 1085, kLabel = 1104 };

const afx::DialogTemplate& Page() {
  static const afx::DialogTemplate t{
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
      .cx = 260,
      .cy = 160,
      .caption = u"Controls",
      .fontFace = u"MS Shell Dlg",
      .pointSize = 8,
      .items = {
          {u"SysTreeView32", u"", kTree, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
           7, 7, 100, 80},
          {u"SysListView32", u"", kList, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS | WS_BORDER | WS_TABSTOP,
           115, 7, 138, 60},
          {u"Static", u"Background Density", kLabel, SS_LEFT | SS_NOTIFY, 115, 72, 100, 8},
          {u"msctls_trackbar32", u"", kSlider, TBS_AUTOTICKS | WS_TABSTOP, 115, 82, 100, 20},
          {u"Edit", u"", kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 115, 108, 40, 12},
          {u"msctls_updown32", u"", kSpin, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS, 0, 0, 10, 12},
          {u"SysTabControl32", u"", kTab, WS_TABSTOP, 7, 95, 100, 40},
          {u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 203, 140, 50, 14},
      }};
  return t;
}

class PageDialog : public CDialog {
 public:
  PageDialog() { InitModalIndirect(&Page()); }
  CTreeCtrl m_tree;
  CListCtrl m_list;
  CSliderCtrl m_slider;
  CSpinButtonCtrl m_spin;
  CTabCtrl m_tab;
  CBrush m_yellow{RGB(255, 255, 0)};
  std::vector<std::string> log;
  CString tipText = "Tip for the density";
  int released = 0;

  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, kTree, m_tree);
    DDX_Control(dx, kList, m_list);
    DDX_Control(dx, kSlider, m_slider);
    DDX_Control(dx, kSpin, m_spin);
    DDX_Control(dx, kTab, m_tab);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    HTREEITEM root = m_tree.InsertItem("Scanner Properties");
    m_tree.SetItemData(root, 0x01000000);
    HTREEITEM window = m_tree.InsertItem("Front Page", root);
    m_tree.SetItemData(window, 0x02500000);
    m_tree.Expand(root, TVE_EXPAND);
    m_list.InsertColumn(0, "Name", LVCFMT_LEFT, 130);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    m_list.InsertItem(0, "Default Profile");
    m_list.InsertItem(1, "Office");
    m_list.SetItemState(1, LVIS_DROPHILITED, LVIS_DROPHILITED);
    m_slider.SetRange(-100, 0, TRUE);
    m_slider.SetTicFreq(10);
    m_slider.SetPos(-60);
    m_spin.SetRange32(1, 100);
    m_spin.SetPos(80);
    m_tab.InsertItem(0, "Colour");
    m_tab.InsertItem(1, "B/W");
    EnableToolTips(TRUE);
    return TRUE;
  }
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
    if (kind == CTLCOLOR_STATIC && wnd->GetDlgCtrlID() == kLabel) {
      dc->SetBkMode(TRANSPARENT);
      return static_cast<HBRUSH>(m_yellow.GetSafeHandle());
    }
    return CDialog::OnCtlColor(dc, wnd, kind);
  }
  void OnSelChanged(NMHDR* nm, LRESULT* result) {
    auto* tv = reinterpret_cast<NMTREEVIEW*>(nm);
    log.push_back("selchanged " + std::string(m_tree.GetItemText(tv->itemNew.hItem).GetString()));
    *result = 0;
  }
  void OnItemChanging(NMHDR* nm, LRESULT* result) {
    auto* lv = reinterpret_cast<NMLISTVIEW*>(nm);
    *result = (lv->uNewState & LVIS_SELECTED) && !(lv->uOldState & LVIS_SELECTED) ? 1 : 0;
  }
  void OnReleased(NMHDR*, LRESULT* result) {
    ++released;
    *result = 0;
  }
  BOOL OnToolTipText(UINT, NMHDR* nm, LRESULT* result) {
    auto* tt = reinterpret_cast<TOOLTIPTEXT*>(nm);
    UINT_PTR id = nm->idFrom;
    if (tt->uFlags & TTF_IDISHWND) id = static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(id)));
    if (id != kLabel) return FALSE;
    std::strncpy(tt->szText, tipText, sizeof tt->szText - 1);
    *result = 0;
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PageDialog, CDialog)
  ON_WM_CTLCOLOR()
  ON_NOTIFY(TVN_SELCHANGED, kTree, OnSelChanged)
  ON_NOTIFY(LVN_ITEMCHANGING, kList, OnItemChanging)
  ON_NOTIFY(NM_RELEASEDCAPTURE, kSlider, OnReleased)
  ON_NOTIFY_EX(TTN_NEEDTEXT, 0, OnToolTipText)
END_MESSAGE_MAP()

using ClassLibraryControls = UiTest;

TEST_F(ClassLibraryControls, DialogWithCommonControls) {
  PageDialog dlg;
  bool ran = false;
  afx::sim::OnModal([&](HWND h) {
    ran = true;
    // The tree: programmatic selection is notified.
    HTREEITEM front = dlg.m_tree.GetChildItem(dlg.m_tree.GetRootItem());
    EXPECT_EQ(dlg.m_tree.GetItemData(front), 0x02500000u);
    dlg.m_tree.SelectItem(front);
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"selchanged Front Page"}));
    EXPECT_EQ(dlg.m_tree.GetSelectedItem(), front);
    CRect r;
    EXPECT_TRUE(dlg.m_tree.GetItemRect(front, &r, TRUE));
    UINT flags = 0;
    EXPECT_EQ(dlg.m_tree.HitTest(r.CenterPoint(), &flags), front);
    EXPECT_EQ(flags, TVHT_ONITEMLABEL);
    // The cast idiom of the dialogs: the control's class for GetDlgItem's result.
    auto* tree = static_cast<CTreeCtrl*>(CWnd::FromHandle(::GetDlgItem(h, kTree)));
    EXPECT_EQ(tree->GetCount(), 2u);

    // The list refuses selections but takes the drop-highlight mark.
    EXPECT_EQ(dlg.m_list.GetItemState(1, LVIS_DROPHILITED), static_cast<UINT>(LVIS_DROPHILITED));
    dlg.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(dlg.m_list.GetSelectedCount(), 0u);
    EXPECT_EQ(dlg.m_list.GetItemText(1, 0), "Office");
    EXPECT_GT(dlg.m_list.GetStringWidth("Default Profile"), 40);

    // The slider: a negative range, dragged; the page hears NM_RELEASEDCAPTURE.
    EXPECT_EQ(dlg.m_slider.GetRangeMin(), -100);
    EXPECT_EQ(dlg.m_slider.GetPos(), -60);
    CRect thumb;
    dlg.m_slider.GetThumbRect(&thumb);
    afx::sim::Drag(dlg.m_slider.GetSafeHwnd(), thumb.CenterPoint(), CPoint(thumb.CenterPoint().x + 20, thumb.CenterPoint().y));
    EXPECT_GT(dlg.m_slider.GetPos(), -60);
    EXPECT_EQ(dlg.released, 1);

    // The spin control writes its buddy.
    EXPECT_EQ(afx::sim::Text(h, kEdit), "80");
    afx::sim::Focus(::GetDlgItem(h, kEdit));
    afx::sim::PressKey(VK_UP);
    EXPECT_EQ(afx::sim::Text(h, kEdit), "81");
    EXPECT_EQ(dlg.m_spin.GetPos32(), 81);
    EXPECT_EQ(dlg.m_tab.GetItemCount(), 2);

    // Tool tips through EnableToolTips: resting on the label asks the dialog for the text.
    CRect label;
    ::GetWindowRect(::GetDlgItem(h, kLabel), &label);
    ::ScreenToClient(h, &label.TopLeft());
    afx::sim::MouseMove(h, CPoint(label.left + 3, label.top + 3));
    afx::sim::AdvanceTime(600);
    HWND tip = nullptr;
    for (HWND top : afx::sim::TopLevelWindows()) {
      char cls[64] = {};
      ::GetClassNameA(top, cls, sizeof cls);
      if (std::strcmp(cls, TOOLTIPS_CLASSA) == 0) tip = top;
    }
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(::IsWindowVisible(tip));
    EXPECT_EQ(afx::sim::Text(tip), "Tip for the density");

    // OnCtlColor paints the label yellow.
    HBITMAP picture = afx::RenderWindow(h);
    HDC dc = ::CreateCompatibleDC(nullptr);
    ::SelectObject(dc, picture);
    RECT wr, lr;
    ::GetWindowRect(h, &wr);
    ::GetWindowRect(::GetDlgItem(h, kLabel), &lr);
    EXPECT_EQ(::GetPixel(dc, lr.right - wr.left - 2, lr.bottom - wr.top - 2), RGB(255, 255, 0));
    ::DeleteDC(dc);
    ::DeleteObject(picture);
    dlg.EndDialog(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(ran);
}

// A tree whose state images have tips of their own, as the settings dialog's tree has.
class TipTree : public CTreeCtrl {
 public:
  void PreSubclassWindow() override {
    CTreeCtrl::PreSubclassWindow();
    EnableToolTips(TRUE);
  }
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const override {
    UINT flags = 0;
    HTREEITEM item = HitTest(point, &flags);
    if (item == nullptr || !(flags & TVHT_ONITEMSTATEICON)) return -1;
    info->hwnd = m_hWnd;
    info->uId = reinterpret_cast<UINT_PTR>(item);
    GetItemRect(item, &info->rect, FALSE);
    info->lpszText = LPSTR_TEXTCALLBACK;
    return reinterpret_cast<INT_PTR>(item);
  }
  BOOL OnToolTipText(UINT, NMHDR* nm, LRESULT* result) {
    auto item = reinterpret_cast<HTREEITEM>(nm->idFrom);
    if (GetItemData(item) != 7) return FALSE;
    std::strncpy(reinterpret_cast<TOOLTIPTEXTA*>(nm)->szText, "A checkmark enables the option", 79);
    *result = 0;
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TipTree, CTreeCtrl)
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

class TreePage : public CDialog {
 public:
  TreePage() { InitModalIndirect(&Page()); }
  TipTree m_tree;
  CImageList m_states;
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kTree, m_tree); }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    m_states.Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 6);
    CBitmap strip;
    CClientDC screen(nullptr);
    strip.CreateCompatibleBitmap(&screen, 48, 16);
    m_states.Add(&strip, RGB(255, 255, 255));
    m_tree.SetImageList(&m_states, TVSIL_STATE);
    HTREEITEM item = m_tree.InsertItem(TVIF_TEXT | TVIF_STATE | TVIF_PARAM, "Window 1", 0, 0, INDEXTOSTATEIMAGEMASK(1),
                                       TVIS_STATEIMAGEMASK, 7, TVI_ROOT, TVI_LAST);
    (void)item;
    return TRUE;
  }
};

TEST_F(ClassLibraryControls, TreeStateImagesHaveTipsOfTheirOwn) {
  TreePage page;
  afx::sim::OnModal([&](HWND h) {
    HTREEITEM item = page.m_tree.GetRootItem();
    CRect label;
    ASSERT_TRUE(page.m_tree.GetItemRect(item, &label, TRUE));
    HWND tree = page.m_tree.GetSafeHwnd();
    auto findTip = [] {
      for (HWND top : afx::sim::TopLevelWindows()) {
        char cls[64] = {};
        ::GetClassNameA(top, cls, sizeof cls);
        if (std::strcmp(cls, TOOLTIPS_CLASSA) == 0) return top;
      }
      return static_cast<HWND>(nullptr);
    };
    // On the label: no tip.
    afx::sim::MouseMove(tree, CPoint(label.left + 4, label.top + 4));
    afx::sim::AdvanceTime(600);
    HWND tip = findTip();
    EXPECT_TRUE(tip == nullptr || !::IsWindowVisible(tip));
    // On the state image: the tree's own text.
    afx::sim::MouseMove(tree, CPoint(label.left - 8, label.top + 4));
    afx::sim::AdvanceTime(600);
    tip = findTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(::IsWindowVisible(tip));
    EXPECT_EQ(afx::sim::Text(tip), "A checkmark enables the option");
    (void)h;
    page.EndDialog(IDOK);
  });
  EXPECT_EQ(page.DoModal(), IDOK);
}

TEST_F(ClassLibraryControls, ALoopThatIsNeverToldToEndIsReportedNotHung) {
  std::vector<std::string> failures;
  {
    afx::sim::Session inner([&](const std::string& what) { failures.push_back(what); });
    TreePage page;
    // The system's EndDialog does not tell the class library's loop.
    afx::sim::OnModal([](HWND h) { ::EndDialog(h, IDOK); });
    EXPECT_EQ(page.DoModal(), -1);
  }
  ASSERT_FALSE(failures.empty());
  EXPECT_NE(failures.front().find("goes on after its dialog was ended"), std::string::npos);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// A window that paints itself with the device context classes.
class Painted : public CWnd {
 public:
  void OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(0, 0, 255));
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(0, 5);
    dc.LineTo(r.right, 5);
    dc.SelectObject(old);
    dc.Draw3dRect(&r, RGB(255, 255, 255), RGB(0, 0, 0));
    CSize s = dc.GetTextExtent("Scan");
    extent = s;
  }
  CSize extent;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Painted, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(ClassLibraryControls, DeviceContextsPaintThroughOnPaint) {
  Painted w;
  ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0), "Painted", WS_POPUP | WS_VISIBLE, 10, 10, 40, 30, nullptr, nullptr));
  HBITMAP picture = afx::RenderWindow(w.GetSafeHwnd());
  ASSERT_NE(picture, nullptr);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* bitmap = CBitmap::FromHandle(picture);
  dc.SelectObject(bitmap);
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(dc.GetPixel(39, 29), RGB(0, 0, 0));
  EXPECT_EQ(dc.GetPixel(10, 5), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(10, 10), RGB(0, 0, 255));
  EXPECT_GT(w.extent.cx, 10);
  dc.DeleteDC();
  ::DeleteObject(picture);
  w.DestroyWindow();
}

class MenuOwner : public CWnd {
 public:
  std::vector<UINT> commands;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back(LOWORD(wParam));
    return CWnd::OnCommand(wParam, lParam);
  }
};

class OwnerDrawnMenu : public CMenu {
 public:
  int measured = 0;
  int drawn = 0;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override {
    ++measured;
    item->itemWidth = 50;
    item->itemHeight = 18;
  }
  void DrawItem(LPDRAWITEMSTRUCT) override { ++drawn; }
};

TEST_F(ClassLibraryControls, MenusFromTheClassLibrary) {
  MenuOwner owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                             nullptr, nullptr));
  OwnerDrawnMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 10, "&Rotate");
  menu.AppendMenu(MF_OWNERDRAW, 11, reinterpret_cast<LPCTSTR>(static_cast<ULONG_PTR>(7)));
  menu.EnableMenuItem(10, MF_BYCOMMAND | MF_GRAYED);
  EXPECT_EQ(menu.GetMenuItemCount(), 2u);
  CString text;
  menu.GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(text, "&Rotate");
  afx::sim::OnMenu([](HWND menuWindow) {
    HBITMAP picture = afx::RenderScreen();
    ::DeleteObject(picture);
    EXPECT_TRUE(::IsWindowVisible(menuWindow));
    return UINT{11};
  });
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 20, 20, &owner), 11);
  EXPECT_EQ(menu.measured, 1);
  EXPECT_GE(menu.drawn, 1);
  afx::sim::ChooseMenuCommand(10);
  EXPECT_FALSE(menu.TrackPopupMenu(0, 20, 20, &owner));
  afx::sim::Pump();
  EXPECT_TRUE(owner.commands.empty());
  EXPECT_EQ(afx::sim::Menus().back().refused, 10u);
  CMenu* sys = owner.GetSystemMenu(FALSE);
  ASSERT_NE(sys, nullptr);
  EXPECT_NE(sys->GetMenuState(SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
  owner.DestroyWindow();
}

TEST_F(ClassLibraryControls, FileAndFontDialogs) {
  std::filesystem::create_directories(win32::MapPath("C:\\Images"));
  for (const char* f : {"C:\\Images\\one.tif", "C:\\Images\\two.jpg"}) {
    HANDLE h = CreateFileA(f, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(h);
  }
  CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST,
                   "Image Files|*.TIF;*.JPG;*.BMP;*.PCX||");
  std::vector<char> buffer(100000, 0);
  open.m_ofn.lpstrFile = buffer.data();
  open.m_ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  afx::sim::AnswerFileDialog({"C:\\Images\\one.tif", "C:\\Images\\two.jpg"});
  ASSERT_EQ(open.DoModal(), IDOK);
  POSITION p = open.GetStartPosition();
  std::vector<std::string> names;
  while (p != nullptr) names.push_back(open.GetNextPathName(p).GetString());
  EXPECT_EQ(names, (std::vector<std::string>{"C:\\Images\\one.tif", "C:\\Images\\two.jpg"}));
  EXPECT_EQ(afx::sim::CommonDialogs().back().filter, "Image Files|*.TIF;*.JPG;*.BMP;*.PCX");

  CFileDialog save(FALSE, "prf", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, "*.prf|*.prf|*.*|*.*||");
  afx::sim::AnswerFileDialog({"C:\\Images\\profile"});
  ASSERT_EQ(save.DoModal(), IDOK);
  EXPECT_EQ(save.GetPathName(), "C:\\Images\\profile.prf");
  EXPECT_EQ(save.GetFileName(), "profile.prf");
  EXPECT_EQ(save.GetFileExt(), "prf");
  EXPECT_EQ(save.GetFileTitle(), "profile");
  afx::sim::CancelCommonDialog();
  EXPECT_EQ(save.DoModal(), IDCANCEL);

  LOGFONT lf{};
  lf.lfHeight = -11;
  std::strcpy(lf.lfFaceName, "Arial");
  CFontDialog font(&lf, CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS);
  LOGFONT chosen = lf;
  chosen.lfWeight = FW_BOLD;
  afx::sim::AnswerFontDialog(chosen);
  ASSERT_EQ(font.DoModal(), IDOK);
  EXPECT_TRUE(font.IsBold());
  EXPECT_EQ(font.GetFaceName(), "Arial");
}

TEST_F(ClassLibraryControls, ImageListsFromBitmapResources) {
  // A 32 x 16 strip: two images, the second with a white (mask) background.
  static std::vector<BYTE> bmp = [] {
    const int w = 32, h = 16, stride = w * 3;
    std::vector<BYTE> f(54 + static_cast<size_t>(stride) * h, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, static_cast<uint32_t>(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    f[26] = 1;
    f[28] = 24;
    for (int y = 0; y < h; ++y)
      for (int x = 16; x < 32; ++x) std::memset(&f[54 + static_cast<size_t>(y) * stride + x * 3], 0xFF, 3);
    return f;
  }();
  static const afx::BitmapResource resource{bmp.data(), bmp.size()};
  static const win32::ModuleResources resources{{}, {{RT_BITMAP, 168, &resource, sizeof resource}}, nullptr};
  win32::RegisterModuleResources(GetModuleHandleA(nullptr), &resources);
  AfxSetResourceHandle(GetModuleHandleA(nullptr));
  CImageList images;
  EXPECT_TRUE(images.Create(168, 16, 0, RGB(255, 255, 255)));
  EXPECT_EQ(images.GetImageCount(), 2);
  CBitmap bitmap;
  EXPECT_TRUE(bitmap.LoadBitmap(168));
  BITMAP bm{};
  bitmap.GetBitmap(&bm);
  EXPECT_EQ(bm.bmWidth, 32);
  win32::RegisterModuleResources(GetModuleHandleA(nullptr), nullptr);
}

}  // namespace
}  // namespace afxtest
