// The common controls: their notification tables and vetoes, driven by messages and by the
// simulated user.
#include <cstring>
#include <functional>
#include <string>

#include "afx/commctrl.h"
#include "afxtest/fixture.h"
#include "win32/modules.h"

namespace afxtest {
namespace {

// A parent that records the WM_NOTIFY codes (and scroll messages) it gets and answers them
// through a hook.
struct Notes {
  std::vector<UINT> codes;
  std::vector<std::pair<UINT, WPARAM>> scrolls;  // WM_HSCROLL / WM_VSCROLL with their wParam
  std::function<LRESULT(NMHDR*)> answer;
  std::function<LRESULT(UINT, WPARAM, LPARAM)> other;
  LRESULT notifyFormat = NFR_ANSI;
};
Notes* g_notes = nullptr;

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_notes != nullptr) {
    if (message == WM_NOTIFY) {
      auto* h = reinterpret_cast<NMHDR*>(lParam);
      g_notes->codes.push_back(h->code);
      return g_notes->answer ? g_notes->answer(h) : 0;
    }
    if (message == WM_HSCROLL || message == WM_VSCROLL) g_notes->scrolls.emplace_back(message, wParam);
    if (message == WM_NOTIFYFORMAT) return g_notes->notifyFormat;
    if (g_notes->other) {
      LRESULT r = g_notes->other(message, wParam, lParam);
      if (r != 0) return r;
    }
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class CommonControls : public UiTest {
 protected:
  void SetUp() override {
    g_notes = &notes;
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&icc));
    WNDCLASSA wc{};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = "CommonControlParent";
    wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
    RegisterClassA(&wc);
    parent = CreateWindowExA(0, "CommonControlParent", "Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                             nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override { g_notes = nullptr; }
  HWND Make(const char* cls, DWORD style, int x, int y, int cx, int cy, int id = 100) {
    return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  Notes notes;
  HWND parent = nullptr;
};

HTREEITEM Insert(HWND tree, HTREEITEM parent, const char* text, HTREEITEM after = TVI_LAST, LPARAM param = 0,
                 int stateImage = 0) {
  TVINSERTSTRUCTA ins{};
  ins.hParent = parent;
  ins.hInsertAfter = after;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM | (stateImage != 0 ? TVIF_STATE : 0);
  ins.item.pszText = const_cast<char*>(text);
  ins.item.lParam = param;
  ins.item.state = INDEXTOSTATEIMAGEMASK(stateImage);
  ins.item.stateMask = TVIS_STATEIMAGEMASK;
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
}

HTREEITEM Next(HWND tree, UINT code, HTREEITEM item = nullptr) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

std::string ItemText(HWND tree, HTREEITEM item) {
  char text[64] = {};
  TVITEMA v{};
  v.mask = TVIF_TEXT;
  v.hItem = item;
  v.pszText = text;
  v.cchTextMax = sizeof text;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&v));
  return text;
}

TEST_F(CommonControls, TreeItemsAreInsertedWalkedAndSelected) {
  HWND tree = Make(WC_TREEVIEWA, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 5, 5, 200, 200);
  ASSERT_NE(tree, nullptr);
  HTREEITEM a = Insert(tree, TVI_ROOT, "A", TVI_LAST, 1);
  HTREEITEM c = Insert(tree, TVI_ROOT, "C", TVI_LAST, 3);
  HTREEITEM b = Insert(tree, TVI_ROOT, "B", a, 2);
  HTREEITEM a1 = Insert(tree, a, "A1");
  HTREEITEM first = Insert(tree, TVI_ROOT, "First", TVI_FIRST);
  EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 5);
  EXPECT_EQ(Next(tree, TVGN_ROOT), first);
  EXPECT_EQ(Next(tree, TVGN_NEXT, first), a);
  EXPECT_EQ(Next(tree, TVGN_NEXT, a), b);
  EXPECT_EQ(Next(tree, TVGN_NEXT, b), c);
  EXPECT_EQ(Next(tree, TVGN_NEXT, c), nullptr);
  EXPECT_EQ(Next(tree, TVGN_CHILD, a), a1);
  EXPECT_EQ(Next(tree, TVGN_PARENT, a1), a);
  EXPECT_EQ(Next(tree, TVGN_PARENT, a), nullptr);
  EXPECT_EQ(Next(tree, TVGN_CARET), nullptr);
  EXPECT_EQ(ItemText(tree, b), "B");
  TVITEMA v{};
  v.mask = TVIF_PARAM;
  v.hItem = c;
  ASSERT_TRUE(SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&v)));
  EXPECT_EQ(v.lParam, 3);

  // Programmatic selection notifies; a veto keeps the old selection.
  notes.codes.clear();
  EXPECT_TRUE(SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a1)));
  // The hidden item's parent is expanded (for the first time, so with notifications) on the way.
  EXPECT_EQ(notes.codes, (std::vector<UINT>{TVN_SELCHANGINGA, TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA, TVN_SELCHANGEDA}));
  EXPECT_EQ(Next(tree, TVGN_CARET), a1);
  EXPECT_EQ(SendMessageA(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a), TVIS_EXPANDED), TVIS_EXPANDED);
  notes.answer = [](NMHDR* h) -> LRESULT { return h->code == TVN_SELCHANGINGA ? 1 : 0; };
  EXPECT_FALSE(SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(c)));
  EXPECT_EQ(Next(tree, TVGN_CARET), a1);
  notes.answer = nullptr;

  // Deleting the selected item moves the selection on, with the notifications.
  LPARAM newParam = -1;
  HTREEITEM newItem = nullptr;
  notes.answer = [&](NMHDR* h) -> LRESULT {
    if (h->code == TVN_SELCHANGEDA) {
      auto* nm = reinterpret_cast<NMTREEVIEWA*>(h);
      newItem = nm->itemNew.hItem;
      newParam = nm->itemNew.lParam;
    }
    return 0;
  };
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b));
  notes.codes.clear();
  EXPECT_TRUE(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(b)));
  EXPECT_EQ(notes.codes, (std::vector<UINT>{TVN_SELCHANGINGA, TVN_SELCHANGEDA, TVN_DELETEITEMA}));
  EXPECT_EQ(newItem, c);
  EXPECT_EQ(newParam, 3);
  EXPECT_EQ(Next(tree, TVGN_NEXT, a), c);
  // A stale handle is refused.
  EXPECT_FALSE(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(b)));
  EXPECT_EQ(ItemText(tree, b), "");

  // Deleting everything clears the selection and deletes each item.
  notes.codes.clear();
  EXPECT_TRUE(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(newItem, nullptr);
  EXPECT_EQ(std::count(notes.codes.begin(), notes.codes.end(), TVN_DELETEITEMA), 4);
  EXPECT_EQ(notes.codes.front(), TVN_SELCHANGINGA);
}

TEST_F(CommonControls, TreeStateImagesAreClickedOnTheIconNotTheLabel) {
  HWND tree = Make(WC_TREEVIEWA, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 5, 5, 200, 200);
  // Three 16-pixel state images (index 0 unused).
  HIMAGELIST states = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 6);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP strip = CreateCompatibleBitmap(dc, 48, 16);
  ImageList_AddMasked(states, strip, RGB(255, 255, 255));
  DeleteObject(strip);
  DeleteDC(dc);
  SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(states));
  HTREEITEM group = Insert(tree, TVI_ROOT, "Windows");
  HTREEITEM win = Insert(tree, group, "Window 1", TVI_LAST, 7, 1);
  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(group));

  RECT label;
  *reinterpret_cast<HTREEITEM*>(&label) = win;
  ASSERT_TRUE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
  const POINT onIcon{label.left - 8, (label.top + label.bottom) / 2};
  const POINT onLabel{label.left + 5, (label.top + label.bottom) / 2};
  TVHITTESTINFO hit{onIcon, 0, nullptr};
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), win);
  EXPECT_EQ(hit.flags, TVHT_ONITEMSTATEICON);
  hit.pt = onLabel;
  SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  EXPECT_EQ(hit.flags, TVHT_ONITEMLABEL);

  // The parent toggles the state image on NM_CLICK over the icon, as a check box.
  int toggles = 0;
  notes.answer = [&](NMHDR* h) -> LRESULT {
    if (h->code != NM_CLICK) return 0;
    TVHITTESTINFO info{};
    DWORD pos = GetMessagePos();
    info.pt = POINT{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
    ScreenToClient(h->hwndFrom, &info.pt);
    SendMessageA(h->hwndFrom, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
    if (info.hItem != nullptr && (info.flags & TVHT_ONITEMSTATEICON)) {
      ++toggles;
      TVITEMA v{};
      v.mask = TVIF_STATE;
      v.hItem = info.hItem;
      v.stateMask = TVIS_STATEIMAGEMASK;
      v.state = INDEXTOSTATEIMAGEMASK(2);
      SendMessageA(h->hwndFrom, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&v));
    }
    return 0;
  };
  notes.codes.clear();
  afx::sim::ClickAt(tree, onLabel);
  EXPECT_EQ(toggles, 0);
  EXPECT_EQ(Next(tree, TVGN_CARET), win);
  EXPECT_EQ(notes.codes, (std::vector<UINT>{NM_SETFOCUS, NM_CLICK, TVN_SELCHANGINGA, TVN_SELCHANGEDA}));
  afx::sim::ClickAt(tree, onIcon);
  EXPECT_EQ(toggles, 1);
  EXPECT_EQ(SendMessageA(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(win), TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
  ImageList_Destroy(states);
}

TEST_F(CommonControls, TreeExpansionByTheUserCanBeRefused) {
  HWND tree = Make(WC_TREEVIEWA, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 5, 5, 200, 200);
  HTREEITEM group = Insert(tree, TVI_ROOT, "Group");
  Insert(tree, group, "Child");
  RECT row;
  *reinterpret_cast<HTREEITEM*>(&row) = group;
  ASSERT_TRUE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&row)));
  notes.answer = [](NMHDR* h) -> LRESULT { return h->code == TVN_ITEMEXPANDINGA ? 1 : 0; };
  afx::sim::DoubleClickAt(tree, POINT{row.left + 4, row.top + 4});
  EXPECT_EQ(SendMessageA(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(group), TVIS_EXPANDED), 0);
  notes.answer = nullptr;
  notes.codes.clear();
  afx::sim::DoubleClickAt(tree, POINT{row.left + 4, row.top + 4});
  EXPECT_EQ(SendMessageA(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(group), TVIS_EXPANDED), TVIS_EXPANDED);
  EXPECT_NE(std::find(notes.codes.begin(), notes.codes.end(), TVN_ITEMEXPANDEDA), notes.codes.end());
  // The button collapses it again.
  afx::sim::ClickAt(tree, POINT{row.left - 19 + 9, (row.top + row.bottom) / 2});
  EXPECT_EQ(SendMessageA(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(group), TVIS_EXPANDED), 0);
}

void AddColumn(HWND list, int index, const char* text, int width) {
  LVCOLUMNA c{};
  c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  c.pszText = const_cast<char*>(text);
  c.cx = width;
  SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&c));
}

int AddItem(HWND list, int index, const char* text, LPARAM param) {
  LVITEMA v{};
  v.mask = LVIF_TEXT | LVIF_PARAM;
  v.iItem = index;
  v.pszText = const_cast<char*>(text);
  v.lParam = param;
  return static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&v)));
}

std::string ListText(HWND list, int item, int sub = 0) {
  char text[64] = {};
  LVITEMA v{};
  v.iSubItem = sub;
  v.pszText = text;
  v.cchTextMax = sizeof text;
  SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&v));
  return text;
}

void SetState(HWND list, int item, UINT state, UINT mask) {
  LVITEMA v{};
  v.state = state;
  v.stateMask = mask;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&v));
}

TEST_F(CommonControls, ListViewColumnsItemsAndSubItems) {
  HWND list = Make(WC_LISTVIEWA, LVS_REPORT | LVS_SINGLESEL, 5, 5, 300, 150);
  AddColumn(list, 0, "Name", 100);
  AddColumn(list, 1, "Size", 60);
  EXPECT_EQ(AddItem(list, 0, "b.tif", 20), 0);
  EXPECT_EQ(AddItem(list, 0, "a.tif", 10), 0);
  EXPECT_EQ(AddItem(list, 5, "c.tif", 30), 2);
  LVITEMA sub{};
  sub.iSubItem = 1;
  sub.pszText = const_cast<char*>("4 KB");
  EXPECT_TRUE(SendMessageA(list, LVM_SETITEMTEXTA, 1, reinterpret_cast<LPARAM>(&sub)));
  EXPECT_EQ(ListText(list, 0), "a.tif");
  EXPECT_EQ(ListText(list, 1), "b.tif");
  EXPECT_EQ(ListText(list, 1, 1), "4 KB");
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 3);
  LVITEMA v{};
  v.mask = LVIF_PARAM;
  v.iItem = 2;
  ASSERT_TRUE(SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&v)));
  EXPECT_EQ(v.lParam, 30);
  LVFINDINFOA find{LVFI_PARAM, nullptr, 20, {}, 0};
  EXPECT_EQ(SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 1);
  EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0), 60);
  const LRESULT w1 = SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>("Profile"));
  const LRESULT w2 = SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>("ProfileProfile"));
  EXPECT_GT(w1, 20);
  EXPECT_NEAR(static_cast<double>(w2), 2.0 * static_cast<double>(w1), 2.0);
  EXPECT_TRUE(SendMessageA(list, LVM_DELETEITEM, 0, 0));
  EXPECT_EQ(ListText(list, 0), "b.tif");
  EXPECT_EQ(ListText(list, 0, 1), "4 KB");
  EXPECT_FALSE(SendMessageA(list, LVM_DELETEITEM, 9, 0));
}

TEST_F(CommonControls, ListViewStateChangesAreVetoedBeforeTheyHappen) {
  HWND list = Make(WC_LISTVIEWA, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS, 5, 5, 300, 150);
  AddColumn(list, 0, "Name", 200);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  for (const char* name : {"Default Profile", "Office", "Archive"}) AddItem(list, 99, name, 0);
  // As the profiles page does: refuse every change that would select an item.
  std::vector<std::pair<int, UINT>> changing;
  int clicked = -2;
  notes.answer = [&](NMHDR* h) -> LRESULT {
    if (h->code == LVN_ITEMCHANGING) {
      auto* nm = reinterpret_cast<NMLISTVIEW*>(h);
      changing.emplace_back(nm->iItem, nm->uNewState);
      return (nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED) ? 1 : 0;
    }
    if (h->code == NM_CLICK) clicked = reinterpret_cast<NMITEMACTIVATE*>(h)->iItem;
    return 0;
  };
  SetState(list, 1, LVIS_DROPHILITED, LVIS_DROPHILITED);
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMSTATE, 1, LVIS_DROPHILITED), LVIS_DROPHILITED);
  SetState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMSTATE, 2, LVIS_SELECTED), 0);
  EXPECT_EQ(changing.size(), 2u);

  RECT r{LVIR_BOUNDS, 0, 0, 0};
  ASSERT_TRUE(SendMessageA(list, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r)));
  notes.codes.clear();
  afx::sim::ClickAt(list, POINT{r.left + 150, (r.top + r.bottom) / 2});
  EXPECT_EQ(clicked, 2);
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
  EXPECT_EQ(notes.codes.back(), NM_CLICK);
  EXPECT_NE(std::find(notes.codes.begin(), notes.codes.end(), LVN_ITEMCHANGING), notes.codes.end());
  EXPECT_EQ(std::find(notes.codes.begin(), notes.codes.end(), LVN_ITEMCHANGED) -
                std::find(notes.codes.begin(), notes.codes.end(), NM_CLICK) < 0,
            std::find(notes.codes.begin(), notes.codes.end(), LVN_ITEMCHANGED) != notes.codes.end());
  afx::sim::ClickAt(list, POINT{10, 140});
  EXPECT_EQ(clicked, -1);

  // Keys come first to the parent.
  notes.codes.clear();
  afx::sim::PressKey(VK_DOWN);
  EXPECT_EQ(notes.codes.front(), LVN_KEYDOWN);

  // Right and double clicks.
  notes.codes.clear();
  afx::sim::RightClickAt(list, POINT{r.left + 5, (r.top + r.bottom) / 2});
  EXPECT_NE(std::find(notes.codes.begin(), notes.codes.end(), NM_RCLICK), notes.codes.end());
  notes.codes.clear();
  afx::sim::DoubleClickAt(list, POINT{r.left + 5, (r.top + r.bottom) / 2});
  EXPECT_NE(std::find(notes.codes.begin(), notes.codes.end(), NM_DBLCLK), notes.codes.end());
}

TEST_F(CommonControls, ListViewLabelEditing) {
  HWND list = Make(WC_LISTVIEWA, LVS_REPORT | LVS_SINGLESEL | LVS_EDITLABELS, 5, 5, 300, 150);
  AddColumn(list, 0, "Name", 200);
  AddItem(list, 0, "Default Profile", 0);
  AddItem(list, 1, "", 1);
  bool allowed = false;
  std::string ended = "(none)";
  LRESULT take = 0;
  notes.answer = [&](NMHDR* h) -> LRESULT {
    if (h->code == LVN_BEGINLABELEDITA) return allowed ? 0 : 1;
    if (h->code == LVN_ENDLABELEDITA) {
      auto* d = reinterpret_cast<NMLVDISPINFOA*>(h);
      ended = d->item.pszText != nullptr ? d->item.pszText : "(cancelled)";
      return take;
    }
    return 0;
  };
  EXPECT_EQ(SendMessageA(list, LVM_EDITLABELA, 1, 0), 0);  // refused
  allowed = true;
  HWND edit = reinterpret_cast<HWND>(SendMessageA(list, LVM_EDITLABELA, 1, 0));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(list, LVM_GETEDITCONTROL, 0, 0)), edit);
  EXPECT_EQ(GetFocus(), edit);
  afx::sim::Type("Office");
  afx::sim::PressKey(VK_RETURN);
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(ended, "Office");
  EXPECT_EQ(ListText(list, 1), "");  // the answer 0 does not take the text
  take = 1;
  edit = reinterpret_cast<HWND>(SendMessageA(list, LVM_EDITLABELA, 1, 0));
  afx::sim::Type("Archive");
  afx::sim::PressKey(VK_RETURN);
  EXPECT_EQ(ListText(list, 1), "Archive");
  edit = reinterpret_cast<HWND>(SendMessageA(list, LVM_EDITLABELA, 1, 0));
  afx::sim::Type("Other");
  afx::sim::PressKey(VK_ESCAPE);
  EXPECT_EQ(ended, "(cancelled)");
  EXPECT_EQ(ListText(list, 1), "Archive");

  // The parent may delete the item while the edit ends.
  notes.answer = [&](NMHDR* h) -> LRESULT {
    if (h->code != LVN_ENDLABELEDITA) return 0;
    SendMessageA(h->hwndFrom, LVM_DELETEITEM, 1, 0);
    return 1;
  };
  SendMessageA(list, LVM_EDITLABELA, 1, 0);
  afx::sim::Type("Gone");
  afx::sim::PressKey(VK_RETURN);
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 1);
}

TEST_F(CommonControls, TabsChangeOnTheUsersClick) {
  HWND tab = Make(WC_TABCONTROLA, 0, 5, 5, 200, 100);
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>("Colour");
  EXPECT_EQ(SendMessageA(tab, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
  item.pszText = const_cast<char*>("Black and white");
  EXPECT_EQ(SendMessageA(tab, TCM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&item)), 1);
  EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 0);
  notes.codes.clear();
  EXPECT_EQ(SendMessageA(tab, TCM_SETCURSEL, 1, 0), 0);
  EXPECT_TRUE(notes.codes.empty());
  SendMessageA(tab, TCM_SETCURSEL, 0, 0);
  RECT second;
  SendMessageA(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  afx::sim::ClickAt(tab, POINT{second.left + 5, second.top + 5});
  EXPECT_EQ(notes.codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE, NM_CLICK}));
  EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 1);
  notes.answer = [](NMHDR* h) -> LRESULT { return h->code == TCN_SELCHANGING ? 1 : 0; };
  RECT firstTab;
  SendMessageA(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&firstTab));
  afx::sim::ClickAt(tab, POINT{firstTab.left + 5, firstTab.top + 5});
  EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 1);
  RECT display{0, 0, 200, 100};
  SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  EXPECT_GT(display.top, second.bottom - 1);
}

TEST_F(CommonControls, TrackbarsWithNegativeRangesAndDrags) {
  HWND bar = Make(TRACKBAR_CLASSA, TBS_VERT | TBS_AUTOTICKS, 5, 5, 30, 116);
  SendMessageA(bar, TBM_SETRANGEMIN, FALSE, -100);
  SendMessageA(bar, TBM_SETRANGEMAX, TRUE, 0);
  SendMessageA(bar, TBM_SETTICFREQ, 10, 0);
  SendMessageA(bar, TBM_SETPOS, TRUE, -50);
  EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), -50);
  EXPECT_EQ(SendMessageA(bar, TBM_GETRANGEMIN, 0, 0), -100);
  EXPECT_EQ(SendMessageA(bar, TBM_GETNUMTICS, 0, 0), 11);
  SendMessageA(bar, TBM_SETPOS, TRUE, 40);
  EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 0);
  SendMessageA(bar, TBM_SETPOS, TRUE, -50);
  EXPECT_TRUE(notes.scrolls.empty());

  // Drag the thumb from the middle up by 25 pixels: the channel is 100 pixels for 100 values.
  RECT thumb;
  SendMessageA(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  POINT from{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  notes.codes.clear();
  afx::sim::Drag(bar, from, POINT{from.x, from.y - 25}, 5);
  EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), -75);
  ASSERT_GE(notes.scrolls.size(), 3u);
  for (size_t i = 0; i + 2 < notes.scrolls.size(); ++i) {
    EXPECT_EQ(notes.scrolls[i].first, WM_VSCROLL);
    EXPECT_EQ(LOWORD(notes.scrolls[i].second), TB_THUMBTRACK);
  }
  EXPECT_EQ(LOWORD(notes.scrolls[notes.scrolls.size() - 2].second), TB_THUMBPOSITION);
  EXPECT_EQ(static_cast<short>(HIWORD(notes.scrolls[notes.scrolls.size() - 2].second)), -75);
  EXPECT_EQ(LOWORD(notes.scrolls.back().second), TB_ENDTRACK);
  EXPECT_EQ(notes.codes, (std::vector<UINT>{NM_RELEASEDCAPTURE}));

  // A click below the thumb moves a page down (towards the maximum).
  notes.scrolls.clear();
  afx::sim::ClickAt(bar, POINT{from.x, 110});
  EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), -55);
  EXPECT_EQ(LOWORD(notes.scrolls.front().second), TB_PAGEDOWN);
  notes.scrolls.clear();
  afx::sim::PressKey(VK_UP);
  EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), -56);
  EXPECT_EQ(LOWORD(notes.scrolls.front().second), TB_LINEUP);
  EXPECT_EQ(LOWORD(notes.scrolls.back().second), TB_ENDTRACK);

  // The simulated wheel goes to the focused bar: two notches towards the user move two lines
  // down, told once, then the end of tracking; half a notch does nothing.
  notes.scrolls.clear();
  afx::sim::Wheel(-2 * WHEEL_DELTA);
  EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), -54);
  ASSERT_EQ(notes.scrolls.size(), 2u);
  EXPECT_EQ(LOWORD(notes.scrolls[0].second), TB_LINEDOWN);
  EXPECT_EQ(static_cast<short>(HIWORD(notes.scrolls[0].second)), -54);
  EXPECT_EQ(LOWORD(notes.scrolls[1].second), TB_ENDTRACK);
  notes.scrolls.clear();
  afx::sim::Wheel(WHEEL_DELTA);
  EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), -55);
  EXPECT_EQ(LOWORD(notes.scrolls.front().second), TB_LINEUP);
  notes.scrolls.clear();
  afx::sim::Wheel(WHEEL_DELTA / 2);
  EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), -55);
  EXPECT_TRUE(notes.scrolls.empty());
}

TEST_F(CommonControls, UpDownStepsItsBuddyAfterAskingTheParent) {
  HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, "", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, parent,
                              reinterpret_cast<HMENU>(101), nullptr, nullptr);
  HWND spin = Make(UPDOWN_CLASSA, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS, 0, 0, 16, 20, 102);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(spin, UDM_GETBUDDY, 0, 0)), edit);
  RECT er, sr;
  GetWindowRect(edit, &er);
  GetWindowRect(spin, &sr);
  EXPECT_EQ(sr.right, er.right + 16 - 2);
  EXPECT_EQ(sr.top, er.top);

  // The default range runs from 100 down to 0: up steps towards 0.
  int minimum = 0, maximum = 0;
  SendMessageA(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&minimum), reinterpret_cast<LPARAM>(&maximum));
  EXPECT_EQ(minimum, 100);
  EXPECT_EQ(maximum, 0);

  SendMessageA(spin, UDM_SETRANGE32, 1, 100);
  SendMessageA(spin, UDM_SETPOS, 0, MAKELPARAM(75, 0));
  EXPECT_EQ(afx::sim::Text(edit), "75");
  std::vector<std::pair<int, int>> deltas;
  notes.answer = [&](NMHDR* h) -> LRESULT {
    if (h->code == UDN_DELTAPOS) {
      auto* nm = reinterpret_cast<NMUPDOWN*>(h);
      deltas.emplace_back(nm->iPos, nm->iDelta);
      // The buddy still shows the old value while the parent is asked.
      EXPECT_EQ(afx::sim::Text(GetDlgItem(GetParent(h->hwndFrom), 101)), std::to_string(nm->iPos));
      return nm->iPos + nm->iDelta > 77 ? 1 : 0;
    }
    return 0;
  };
  afx::sim::ClickAt(spin, POINT{8, 3});
  EXPECT_EQ(afx::sim::Text(edit), "76");
  ASSERT_EQ(notes.scrolls.size(), 2u);
  EXPECT_EQ(LOWORD(notes.scrolls[0].second), SB_THUMBPOSITION);
  EXPECT_EQ(HIWORD(notes.scrolls[0].second), 76);
  EXPECT_EQ(LOWORD(notes.scrolls[1].second), SB_ENDSCROLL);
  afx::sim::Focus(edit);
  afx::sim::PressKey(VK_UP);
  afx::sim::PressKey(VK_UP);  // refused: 78 is beyond what the parent allows
  EXPECT_EQ(afx::sim::Text(edit), "77");
  EXPECT_EQ(deltas, (std::vector<std::pair<int, int>>{{75, 1}, {76, 1}, {77, 1}}));
  // A typed value is where the next step starts.
  SetWindowTextA(edit, "10");
  afx::sim::ClickAt(spin, POINT{8, 17});
  EXPECT_EQ(afx::sim::Text(edit), "9");
  BOOL error = TRUE;
  EXPECT_EQ(SendMessageA(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 9);
  EXPECT_FALSE(error);
  SetWindowTextA(edit, "abc");
  EXPECT_NE(HIWORD(SendMessageA(spin, UDM_GETPOS, 0, 0)), 0);
}

TEST_F(CommonControls, ToolTipsAskForTheirTextAndKeepItInBounds) {
  HWND button = CreateWindowExA(0, WC_BUTTONA, "Scan", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, parent,
                                reinterpret_cast<HMENU>(1), nullptr, nullptr);
  HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, parent,
                             nullptr, nullptr, nullptr);
  ASSERT_NE(tip, nullptr);
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = parent;
  ti.uId = reinterpret_cast<UINT_PTR>(button);
  ti.lpszText = LPSTR_TEXTCALLBACKA;
  ASSERT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  // The parent fills all 80 characters without a terminator.
  notes.answer = [&](NMHDR* h) -> LRESULT {
    if (h->code == TTN_NEEDTEXTA) {
      auto* d = reinterpret_cast<NMTTDISPINFOA*>(h);
      EXPECT_EQ(h->idFrom, reinterpret_cast<UINT_PTR>(button));
      std::memset(d->szText, 'x', sizeof d->szText);
      d->lpszText = d->szText;
    }
    return 0;
  };
  afx::sim::MouseMove(button, POINT{5, 5});
  EXPECT_FALSE(IsWindowVisible(tip));
  afx::sim::AdvanceTime(600);
  EXPECT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(afx::sim::Text(tip), std::string(79, 'x'));
  EXPECT_NE(std::find(notes.codes.begin(), notes.codes.end(), TTN_SHOW), notes.codes.end());
  afx::sim::AdvanceTime(5000);
  EXPECT_FALSE(IsWindowVisible(tip));

  // A fixed text, and a window that wants the wide notification.
  SendMessageA(tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
  ti.lpszText = const_cast<char*>("Starts a scan");
  SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  char text[80] = {};
  TOOLINFOA get{};
  get.cbSize = sizeof get;
  get.hwnd = parent;
  get.uId = ti.uId;
  get.lpszText = text;
  SendMessageA(tip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&get));
  EXPECT_STREQ(text, "Starts a scan");
  ti.lpszText = const_cast<char*>("Scans all pages");
  SendMessageA(tip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
  SendMessageA(tip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&get));
  EXPECT_STREQ(text, "Scans all pages");
  ti.lpszText = LPSTR_TEXTCALLBACKA;
  SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  notes.notifyFormat = NFR_UNICODE;
  notes.answer = [&](NMHDR* h) -> LRESULT {
    if (h->code == TTN_NEEDTEXTW) {
      auto* d = reinterpret_cast<NMTTDISPINFOW*>(h);
      d->lpszText = const_cast<WCHAR*>(u"Wide text");
    }
    return 0;
  };
  MSG move{button, WM_MOUSEMOVE, 0, MAKELPARAM(6, 6), 0, {}};
  SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
  afx::sim::MouseMove(parent, POINT{300, 200});
  afx::sim::MouseMove(button, POINT{6, 6});
  afx::sim::AdvanceTime(600);
  EXPECT_EQ(afx::sim::Text(tip), "Wide text");
  SendMessageA(tip, TTM_ACTIVATE, FALSE, 0);
  EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(CommonControls, ImageListsCutBitmapsAndKeepTheirMasks) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP strip = CreateCompatibleBitmap(dc, 32, 16);
  HGDIOBJ old = SelectObject(dc, strip);
  RECT all{0, 0, 32, 16}, square{4, 4, 8, 8};
  HBRUSH mask = CreateSolidBrush(RGB(0xFE, 0xFE, 0xFE));
  FillRect(dc, &all, mask);
  FillRect(dc, &square, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SelectObject(dc, old);
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 2);
  EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(0xFE, 0xFE, 0xFE)), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  HBITMAP target = CreateCompatibleBitmap(dc, 20, 20);
  old = SelectObject(dc, target);
  RECT t{0, 0, 20, 20};
  FillRect(dc, &t, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_TRUE(ImageList_Draw(list, 0, dc, 2, 2, ILD_TRANSPARENT));
  EXPECT_EQ(GetPixel(dc, 7, 7), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(255, 255, 255));  // the mask colour is not drawn
  EXPECT_FALSE(ImageList_Draw(list, 5, dc, 0, 0, ILD_NORMAL));
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteObject(strip);
  DeleteObject(mask);
  DeleteDC(dc);
  EXPECT_TRUE(ImageList_Remove(list, 0));
  EXPECT_EQ(ImageList_GetImageCount(list), 1);
  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_FALSE(ImageList_Destroy(list));
}

TEST_F(CommonControls, ProgressBarsAndScrollBars) {
  HWND progress = Make(PROGRESS_CLASSA, 0, 5, 5, 200, 16);
  SendMessageA(progress, PBM_SETRANGE32, 0, 50);
  SendMessageA(progress, PBM_SETSTEP, 20, 0);
  SendMessageA(progress, PBM_STEPIT, 0, 0);
  SendMessageA(progress, PBM_STEPIT, 0, 0);
  EXPECT_EQ(SendMessageA(progress, PBM_GETPOS, 0, 0), 40);
  SendMessageA(progress, PBM_STEPIT, 0, 0);
  EXPECT_EQ(SendMessageA(progress, PBM_GETPOS, 0, 0), 10);  // wrapped
  EXPECT_EQ(SendMessageA(progress, PBM_SETPOS, 99, 0), 10);
  EXPECT_EQ(SendMessageA(progress, PBM_GETPOS, 0, 0), 50);

  HWND bar = Make(WC_SCROLLBARA, SBS_HORZ, 5, 40, 200, 17, 103);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 9, 1, 0, 0};
  SetScrollInfo(bar, SB_CTL, &si, TRUE);
  afx::sim::ClickAt(bar, POINT{195, 8});
  ASSERT_EQ(notes.scrolls.size(), 2u);
  EXPECT_EQ(notes.scrolls[0], (std::pair<UINT, WPARAM>{WM_HSCROLL, SB_LINEDOWN}));
  EXPECT_EQ(LOWORD(notes.scrolls[1].second), SB_ENDSCROLL);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);  // the owner moves it
  SetScrollPos(bar, SB_CTL, 20, TRUE);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 9);

  // A window's own scroll bar comes and goes with ShowScrollBar.
  RECT before, after;
  GetClientRect(parent, &before);
  ShowScrollBar(parent, SB_VERT, TRUE);
  GetClientRect(parent, &after);
  EXPECT_EQ(after.right, before.right - GetSystemMetrics(SM_CXVSCROLL));
  SetScrollRange(parent, SB_VERT, 0, 100, FALSE);
  int lo = -1, hi = -1;
  GetScrollRange(parent, SB_VERT, &lo, &hi);
  EXPECT_EQ(hi, 100);
}

TEST_F(CommonControls, ThemeLibraryReportsWhatTheTestChoosesAndRecordsItsCalls) {
  using afx::theme::Library;
  HWND parent = MakeRecordingParent(&rec);
  afx::theme::ClearCalls();
  struct Case {
    Library library;
    bool loads;
    BOOL themed;
  };
  for (const Case& c : {Case{Library::Themed, true, TRUE}, Case{Library::Unthemed, true, FALSE},
                        Case{Library::Absent, false, FALSE}}) {
    SCOPED_TRACE(static_cast<int>(c.library));
    afx::theme::SetLibrary(c.library);
    HMODULE ux = LoadLibraryA("UxTheme.dll");
    ASSERT_EQ(ux != nullptr, c.loads);
    if (ux == nullptr) continue;
    auto isThemed = win32::ProcAs<BOOL (*)()>(GetProcAddress(ux, "IsAppThemed"));
    auto texture = win32::ProcAs<HRESULT (*)(HWND, DWORD)>(GetProcAddress(ux, "EnableThemeDialogTexture"));
    auto setTheme = win32::ProcAs<HRESULT (*)(HWND, LPCWSTR, LPCWSTR)>(GetProcAddress(ux, "SetWindowTheme"));
    ASSERT_TRUE(isThemed && texture && setTheme);
    EXPECT_EQ(isThemed(), c.themed);
    EXPECT_EQ(texture(parent, ETDT_ENABLE), S_OK);
    EXPECT_EQ(setTheme(parent, u"", nullptr), S_OK);
    EXPECT_EQ(setTheme(nullptr, u"", u""), E_INVALIDARG);
    FreeLibrary(ux);
  }
  afx::theme::SetLibrary(Library::Unthemed);
  const auto& calls = afx::theme::Calls();
  ASSERT_EQ(calls.size(), 8u);
  EXPECT_EQ(calls[0].function, "IsAppThemed");
  EXPECT_EQ(calls[1].function, "EnableThemeDialogTexture");
  EXPECT_EQ(calls[1].window, parent);
  EXPECT_EQ(calls[1].flags, ETDT_ENABLE);
  EXPECT_EQ(calls[2].function, "SetWindowTheme");
  EXPECT_EQ(calls[2].window, parent);
  EXPECT_EQ(calls[3].window, nullptr);
  EXPECT_EQ(calls[4].function, "IsAppThemed");
  afx::theme::ClearCalls();
  EXPECT_TRUE(afx::theme::Calls().empty());
}

}  // namespace
}  // namespace afxtest
