// The class library's control classes over their controls: each wrapper method gives what the
// control's message gives, for the sliders, spin buttons, progress bars, tabs, trees, list views,
// list boxes, image lists and bitmaps that property pages use.
#include <vector>

#include "afx/afxwin.h"
#include "afxtest/fixture.h"

namespace afxtest {
namespace {

class ControlClasses : public UiTest {
 protected:
  void SetUp() override { parent_ = CWnd::FromHandle(MakeRecordingParent(&rec, 500, 400)); }
  CWnd* parent_ = nullptr;
  const CRect area_{10, 10, 210, 110};
};

TEST_F(ControlClasses, SliderRangePositionTicsAndSelection) {
  CSliderCtrl slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_ENABLESELRANGE, area_, parent_, 1));
  slider.SetRange(-10, 90, TRUE);
  int lo = 0, hi = 0;
  slider.GetRange(lo, hi);
  EXPECT_EQ(lo, -10);
  EXPECT_EQ(hi, 90);
  slider.SetPos(200);
  EXPECT_EQ(slider.GetPos(), 90);
  slider.SetPos(-50);
  EXPECT_EQ(slider.GetPos(), -10);
  slider.SetPos(25);
  EXPECT_EQ(slider.GetPos(), 25);
  slider.SetPageSize(30);
  EXPECT_EQ(slider.GetPageSize(), 30);
  EXPECT_EQ(slider.SetLineSize(5), 1);
  EXPECT_EQ(slider.GetLineSize(), 5);
  slider.SetSelection(0, 40);
  int start = 0, end = 0;
  slider.GetSelection(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 40);
  slider.ClearSel(TRUE);
  slider.GetSelection(start, end);
  EXPECT_EQ(start, end);
  CRect thumb, channel;
  slider.GetThumbRect(&thumb);
  slider.GetChannelRect(&channel);
  EXPECT_FALSE(thumb.IsRectEmpty());
  EXPECT_GT(channel.Width(), thumb.Width());
  EXPECT_TRUE(slider.SetTic(50));
  EXPECT_FALSE(slider.SetTic(500));  // outside the range
  EXPECT_EQ(slider.GetNumTics(), 3u);  // the two ends and the one set
  slider.ClearTics();
  EXPECT_EQ(slider.GetNumTics(), 2u);  // only the two ends
  // The user moves it: the position follows the key and the parent hears of it.
  rec.Clear();
  slider.SetFocus();
  afx::sim::PressKey(VK_RIGHT);
  EXPECT_EQ(slider.GetPos(), 30);
  EXPECT_EQ(rec.Scrolls().front(), (std::pair<UINT, int>{WM_HSCROLL, TB_LINEDOWN}));
}

TEST_F(ControlClasses, SpinButtonWithItsBuddy) {
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 80, 30), parent_, 2));
  CSpinButtonCtrl spin;
  ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS,
                          CRect(80, 10, 96, 30), parent_, 3));
  EXPECT_EQ(spin.SetBuddy(&edit), nullptr);
  EXPECT_EQ(spin.GetBuddy()->GetSafeHwnd(), edit.GetSafeHwnd());
  spin.SetRange32(0, 500);
  int lo = -1, hi = -1;
  spin.GetRange32(lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 500);
  spin.SetPos32(250);
  EXPECT_EQ(spin.GetPos32(), 250);
  EXPECT_EQ(afx::sim::Text(edit.GetSafeHwnd()), "250");
  spin.SetRange(-5, 5);
  spin.GetRange(lo, hi);
  EXPECT_EQ(lo, -5);
  EXPECT_EQ(hi, 5);
  EXPECT_EQ(spin.SetBase(16), 10);
  EXPECT_EQ(spin.GetBase(), 16u);
  spin.SetBase(10);
  // A buddy text that is no number: GetPos32 says so.
  edit.SetWindowText("abc");
  BOOL error = FALSE;
  spin.GetPos32(&error);
  EXPECT_TRUE(error);
  UDACCEL accel[2] = {{0, 1}, {2, 10}};
  EXPECT_TRUE(spin.SetAccel(2, accel));
  UDACCEL back[2] = {};
  EXPECT_EQ(spin.GetAccel(2, back), 2u);
  EXPECT_EQ(back[1].nInc, 10u);
}

TEST_F(ControlClasses, ProgressBarStepsAndWraps) {
  CProgressCtrl bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, area_, parent_, 4));
  bar.SetRange32(0, 50);
  int lo = -1, hi = -1;
  bar.GetRange(lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 50);
  EXPECT_EQ(bar.SetPos(20), 0);  // the old position
  EXPECT_EQ(bar.OffsetPos(15), 20);
  EXPECT_EQ(bar.GetPos(), 35);
  EXPECT_EQ(bar.SetStep(10), 10);
  bar.StepIt();
  EXPECT_EQ(bar.GetPos(), 45);
  bar.StepIt();  // past the end it starts again from the bottom
  EXPECT_EQ(bar.GetPos(), 5);
  bar.SetPos(80);
  EXPECT_EQ(bar.GetPos(), 50);
}

TEST_F(ControlClasses, TabsInsertSelectAndHit) {
  CTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, area_, parent_, 5));
  EXPECT_EQ(tabs.InsertItem(0, "Colour"), 0);
  EXPECT_EQ(tabs.InsertItem(1, "Grey"), 1);
  EXPECT_EQ(tabs.InsertItem(1, "Black and white"), 1);
  EXPECT_EQ(tabs.GetItemCount(), 3);
  EXPECT_EQ(tabs.GetCurSel(), 0);
  EXPECT_EQ(tabs.SetCurSel(2), 0);  // the previous selection
  EXPECT_EQ(tabs.GetCurSel(), 2);
  char text[32] = {};
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ASSERT_TRUE(tabs.GetItem(1, &item));
  EXPECT_STREQ(text, "Black and white");
  CRect r;
  ASSERT_TRUE(tabs.GetItemRect(2, &r));
  TCHITTESTINFO hit{r.CenterPoint(), 0};
  EXPECT_EQ(tabs.HitTest(&hit), 2);
  CRect page = area_;
  page.OffsetRect(-page.left, -page.top);
  tabs.AdjustRect(FALSE, &page);
  EXPECT_GT(page.top, r.top);  // the page lies below the tabs
  EXPECT_TRUE(tabs.DeleteItem(0));
  EXPECT_EQ(tabs.GetItemCount(), 2);
  EXPECT_TRUE(tabs.DeleteAllItems());
  EXPECT_EQ(tabs.GetItemCount(), 0);
}

TEST_F(ControlClasses, TreeItemsTextDataChecksAndOrder) {
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_CHECKBOXES, area_, parent_, 6));
  HTREEITEM root = tree.InsertItem("Scanner");
  HTREEITEM b = tree.InsertItem("Beta", root);
  HTREEITEM a = tree.InsertItem("Alpha", root);
  EXPECT_EQ(tree.GetCount(), 3u);
  EXPECT_EQ(tree.GetRootItem(), root);
  EXPECT_EQ(tree.GetParentItem(a), root);
  EXPECT_TRUE(tree.ItemHasChildren(root));
  EXPECT_FALSE(tree.ItemHasChildren(a));
  EXPECT_EQ(tree.GetChildItem(root), b);
  EXPECT_TRUE(tree.SortChildren(root));
  EXPECT_EQ(tree.GetChildItem(root), a);
  EXPECT_EQ(tree.GetNextSiblingItem(a), b);
  EXPECT_EQ(tree.GetPrevSiblingItem(b), a);
  EXPECT_TRUE(tree.SetItemText(b, "Bravo"));
  EXPECT_EQ(tree.GetItemText(b), "Bravo");
  EXPECT_TRUE(tree.SetItemData(b, 0x1234));
  EXPECT_EQ(tree.GetItemData(b), 0x1234u);
  EXPECT_TRUE(tree.SetItemImage(b, 3, 4));
  int image = 0, selected = 0;
  EXPECT_TRUE(tree.GetItemImage(b, image, selected));
  EXPECT_EQ(image, 3);
  EXPECT_EQ(selected, 4);
  EXPECT_FALSE(tree.GetCheck(a));
  EXPECT_TRUE(tree.SetCheck(a));
  EXPECT_TRUE(tree.GetCheck(a));
  EXPECT_TRUE(tree.Expand(root, TVE_EXPAND));
  EXPECT_TRUE(tree.GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED);
  EXPECT_TRUE(tree.SelectItem(b));
  EXPECT_EQ(tree.GetSelectedItem(), b);
  EXPECT_TRUE(tree.DeleteItem(b));
  EXPECT_EQ(tree.GetCount(), 2u);
  EXPECT_TRUE(tree.DeleteAllItems());
  EXPECT_EQ(tree.GetCount(), 0u);
}

TEST_F(ControlClasses, ListViewRowsColumnsAndSelections) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, area_, parent_, 7));
  EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 100), 0);
  EXPECT_EQ(list.InsertColumn(1, "Size", LVCFMT_RIGHT, 60, 1), 1);
  EXPECT_EQ(list.GetColumnWidth(1), 60);
  EXPECT_EQ(list.InsertItem(0, "A4"), 0);
  EXPECT_EQ(list.InsertItem(1, "Letter"), 1);
  EXPECT_EQ(list.InsertItem(1, "A5"), 1);
  EXPECT_EQ(list.GetItemCount(), 3);
  EXPECT_TRUE(list.SetItemText(0, 1, "210 x 297"));
  EXPECT_EQ(list.GetItemText(0, 1), "210 x 297");
  EXPECT_EQ(list.GetItemText(1, 0), "A5");
  char buffer[4];
  EXPECT_EQ(list.GetItemText(2, 0, buffer, sizeof buffer), 3);  // cut to the buffer
  EXPECT_STREQ(buffer, "Let");
  EXPECT_TRUE(list.SetItemData(2, 77));
  EXPECT_EQ(list.GetItemData(2), 77u);
  LVFINDINFO find{};
  find.flags = LVFI_STRING;
  find.psz = "Letter";
  EXPECT_EQ(list.FindItem(&find), 2);
  // Selections, walked as the class library walks them.
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(list.GetSelectedCount(), 2u);
  std::vector<int> chosen;
  for (POSITION pos = list.GetFirstSelectedItemPosition(); pos != nullptr;) chosen.push_back(list.GetNextSelectedItem(pos));
  EXPECT_EQ(chosen, (std::vector<int>{0, 2}));
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
  EXPECT_EQ(list.GetNextItem(0, LVNI_SELECTED), 2);
  CRect row;
  ASSERT_TRUE(list.GetItemRect(1, &row, LVIR_BOUNDS));
  UINT flags = 0;
  EXPECT_EQ(list.HitTest(CPoint(row.left + 6, row.CenterPoint().y), &flags), 1);  // on the label's text
  EXPECT_EQ(flags, static_cast<UINT>(LVHT_ONITEMLABEL));
  EXPECT_EQ(list.HitTest(CPoint(row.left + 90, row.CenterPoint().y), &flags), -1);  // past it, in column 0
  EXPECT_TRUE(list.DeleteItem(1));
  EXPECT_EQ(list.GetItemText(1, 0), "Letter");
  EXPECT_TRUE(list.DeleteAllItems());
  EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ControlClasses, ListBoxStringsDataAndMultipleSelection) {
  CListBox box;
  ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | LBS_EXTENDEDSEL | LBS_NOTIFY, area_, parent_, 8));
  EXPECT_EQ(box.AddString("Low"), 0);
  EXPECT_EQ(box.AddString("High"), 1);
  EXPECT_EQ(box.InsertString(1, "Normal"), 1);
  EXPECT_EQ(box.GetCount(), 3);
  CString text;
  box.GetText(1, text);
  EXPECT_EQ(text, "Normal");
  EXPECT_EQ(box.GetTextLen(2), 4);
  EXPECT_EQ(box.FindStringExact(-1, "high"), 2);  // case does not count
  EXPECT_EQ(box.FindString(-1, "No"), 1);
  EXPECT_NE(box.SetItemData(2, 300), LB_ERR);
  EXPECT_EQ(box.GetItemData(2), 300u);
  EXPECT_EQ(box.SetSel(0, TRUE), 0);
  EXPECT_EQ(box.SetSel(2, TRUE), 0);
  EXPECT_EQ(box.GetSelCount(), 2);
  int items[4] = {};
  EXPECT_EQ(box.GetSelItems(4, items), 2);
  EXPECT_EQ(items[0], 0);
  EXPECT_EQ(items[1], 2);
  EXPECT_GT(box.GetSel(2), 0);
  EXPECT_EQ(box.DeleteString(0), 2);  // the count left
  EXPECT_EQ(box.GetItemData(1), 300u);
  box.ResetContent();
  EXPECT_EQ(box.GetCount(), 0);
  char none[8] = "x";
  EXPECT_EQ(box.GetText(0, none), LB_ERR);
}

TEST_F(ControlClasses, ImageListFromAStripWithAMaskColour) {
  // Two 4x4 images side by side: the first red with a magenta (transparent) corner, the second blue.
  std::vector<uint32_t> pixels(8 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) pixels[y * 8 + x] = x < 4 ? 0x00FF0000u : 0x000000FFu;
  pixels[0] = 0x00FF00FFu;
  CBitmap strip;
  ASSERT_TRUE(strip.CreateBitmap(8, 4, 1, 32, pixels.data()));
  BITMAP bm{};
  ASSERT_EQ(strip.GetBitmap(&bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 8);
  EXPECT_EQ(bm.bmHeight, 4);

  CImageList images;
  ASSERT_TRUE(images.Create(4, 4, ILC_COLOR24 | ILC_MASK, 0, 4));
  EXPECT_EQ(images.Add(&strip, RGB(255, 0, 255)), 0);
  EXPECT_EQ(images.GetImageCount(), 2);
  IMAGEINFO info{};
  ASSERT_TRUE(images.GetImageInfo(1, &info));
  EXPECT_EQ(info.rcImage.right - info.rcImage.left, 4);
  EXPECT_EQ(images.SetBkColor(CLR_NONE), CLR_NONE);
  EXPECT_EQ(images.GetBkColor(), CLR_NONE);

  // Drawn on white: the masked corner lets the white through, the rest is the image's colour.
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap canvas;
  ASSERT_TRUE(canvas.CreateBitmap(8, 4, 1, 32, nullptr));
  HGDIOBJ old = ::SelectObject(dc.m_hDC, canvas);
  RECT all{0, 0, 8, 4};
  ::FillRect(dc.m_hDC, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  EXPECT_TRUE(images.Draw(&dc, 0, CPoint(0, 0), ILD_TRANSPARENT));
  EXPECT_TRUE(images.Draw(&dc, 1, CPoint(4, 0), ILD_NORMAL));
  EXPECT_EQ(::GetPixel(dc.m_hDC, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(::GetPixel(dc.m_hDC, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(::GetPixel(dc.m_hDC, 5, 1), RGB(0, 0, 255));
  ::SelectObject(dc.m_hDC, old);

  EXPECT_TRUE(images.Remove(0));
  EXPECT_EQ(images.GetImageCount(), 1);
  HIMAGELIST handle = images.Detach();
  EXPECT_EQ(images.GetSafeHandle(), nullptr);
  CImageList again;
  EXPECT_TRUE(again.Attach(handle));
  EXPECT_EQ(again.GetImageCount(), 1);
  EXPECT_TRUE(again.DeleteImageList());
  EXPECT_EQ(again.GetSafeHandle(), nullptr);
}

}  // namespace
}  // namespace afxtest
