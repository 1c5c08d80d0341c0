// The class library's common control classes and image lists.
#include "module.h"

namespace afx::mfc {

std::unique_ptr<CWnd> MakeCommonControlTemporary(const CString& cls) {
  if (cls.CompareNoCase(WC_TREEVIEWA) == 0) return std::make_unique<CTreeCtrl>();
  if (cls.CompareNoCase(WC_LISTVIEWA) == 0) return std::make_unique<CListCtrl>();
  if (cls.CompareNoCase(WC_TABCONTROLA) == 0) return std::make_unique<CTabCtrl>();
  if (cls.CompareNoCase(TRACKBAR_CLASSA) == 0) return std::make_unique<CSliderCtrl>();
  if (cls.CompareNoCase(UPDOWN_CLASSA) == 0) return std::make_unique<CSpinButtonCtrl>();
  if (cls.CompareNoCase(PROGRESS_CLASSA) == 0) return std::make_unique<CProgressCtrl>();
  if (cls.CompareNoCase(TOOLTIPS_CLASSA) == 0) return std::make_unique<CToolTipCtrl>();
  if (cls.CompareNoCase(WC_SCROLLBARA) == 0) return std::make_unique<CScrollBar>();
  return nullptr;
}

}  // namespace afx::mfc

namespace {
constexpr int kImageList = 102;
}

// ---------------------------------------------------------------------------------------------
// Image lists.

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Attach(HIMAGELIST list) {
  if (list == nullptr) return FALSE;
  m_hImageList = list;
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST h = m_hImageList;
  m_hImageList = nullptr;
  return h;
}

CImageList* CImageList::FromHandle(HIMAGELIST list) {
  return afx::mfc::TemporaryObject<CImageList, HIMAGELIST, &CImageList::m_hImageList>(list, kImageList);
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
  return Attach(::ImageList_Create(cx, cy, flags, initial, grow));
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask) {
  return Create(MAKEINTRESOURCEA(bitmapId), cx, grow, mask);
}

BOOL CImageList::Create(LPCTSTR bitmapName, int cx, int grow, COLORREF mask) {
  return Attach(::ImageList_LoadImageA(AfxGetResourceHandle(), bitmapName, cx, grow, mask, IMAGE_BITMAP, 0));
}

BOOL CImageList::DeleteImageList() {
  if (m_hImageList == nullptr) return FALSE;
  return ::ImageList_Destroy(Detach());
}

// ---------------------------------------------------------------------------------------------
// Creation.

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_TREEVIEWA, nullptr, style, rect, parent, id);
}
BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_LISTVIEWA, nullptr, style, rect, parent, id);
}
BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_TABCONTROLA, nullptr, style, rect, parent, id);
}
BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(TRACKBAR_CLASSA, nullptr, style, rect, parent, id);
}
BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(UPDOWN_CLASSA, nullptr, style, rect, parent, id);
}
BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(PROGRESS_CLASSA, nullptr, style, rect, parent, id);
}

// ---------------------------------------------------------------------------------------------
// Tree control.

HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCTSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                                LPARAM param, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCT ins{};
  ins.hParent = parent;
  ins.hInsertAfter = after;
  ins.item.mask = mask;
  ins.item.pszText = const_cast<LPSTR>(text);
  ins.item.iImage = image;
  ins.item.iSelectedImage = selectedImage;
  ins.item.state = state;
  ins.item.stateMask = stateMask;
  ins.item.lParam = param;
  return InsertItem(&ins);
}

BOOL CTreeCtrl::SetItem(HTREEITEM item, UINT mask, LPCTSTR text, int image, int selectedImage, UINT state,
                        UINT stateMask, LPARAM param) {
  TVITEM v{};
  v.hItem = item;
  v.mask = mask;
  v.pszText = const_cast<LPSTR>(text);
  v.iImage = image;
  v.iSelectedImage = selectedImage;
  v.state = state;
  v.stateMask = stateMask;
  v.lParam = param;
  return SetItem(&v);
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
  char text[1024] = {};
  TVITEM v{};
  v.hItem = item;
  v.mask = TVIF_TEXT;
  v.pszText = text;
  v.cchTextMax = sizeof text;
  GetItem(&v);
  return CString(text);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEM v{};
  v.hItem = item;
  v.mask = TVIF_PARAM;
  GetItem(&v);
  return static_cast<DWORD_PTR>(v.lParam);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  TVITEM v{};
  v.hItem = item;
  v.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  if (!GetItem(&v)) return FALSE;
  image = v.iImage;
  selectedImage = v.iSelectedImage;
  return TRUE;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  TVITEM v{};
  v.hItem = item;
  v.mask = TVIF_CHILDREN;
  GetItem(&v);
  return v.cChildren != 0;
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int kind) {
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
      SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(list != nullptr ? list->m_hImageList : nullptr))));
}

CImageList* CTreeCtrl::GetImageList(int kind) const {
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(kind))));
}

HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const {
  TVHITTESTINFO info{point, 0, nullptr};
  HTREEITEM item = HitTest(&info);
  if (flags != nullptr) *flags = info.flags;
  return item;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const {
  if (rect == nullptr) return FALSE;
  *reinterpret_cast<HTREEITEM*>(rect) = item;
  return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, static_cast<WPARAM>(textOnly), reinterpret_cast<LPARAM>(rect)));
}

CEdit* CTreeCtrl::EditLabel(HTREEITEM item) {
  return static_cast<CEdit*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(item)))));
}

CEdit* CTreeCtrl::GetEditControl() const {
  return static_cast<CEdit*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(TVM_GETEDITCONTROL))));
}

// ---------------------------------------------------------------------------------------------
// List control.

int CListCtrl::InsertColumn(int column, LPCTSTR heading, int format, int width, int subItem) {
  LVCOLUMN c{};
  c.mask = LVCF_FMT | LVCF_TEXT;
  c.fmt = format;
  c.pszText = const_cast<LPSTR>(heading);
  if (width != -1) {
    c.mask |= LVCF_WIDTH;
    c.cx = width;
  }
  if (subItem != -1) {
    c.mask |= LVCF_SUBITEM;
    c.iSubItem = subItem;
  }
  return InsertColumn(column, &c);
}

int CListCtrl::InsertItem(UINT mask, int index, LPCTSTR text, UINT state, UINT stateMask, int image, LPARAM param) {
  LVITEM v{};
  v.mask = mask;
  v.iItem = index;
  v.pszText = const_cast<LPSTR>(text);
  v.state = state;
  v.stateMask = stateMask;
  v.iImage = image;
  v.lParam = param;
  return InsertItem(&v);
}

BOOL CListCtrl::SetItem(int index, int subItem, UINT mask, LPCTSTR text, int image, UINT state, UINT stateMask,
                        LPARAM param) {
  LVITEM v{};
  v.mask = mask;
  v.iItem = index;
  v.iSubItem = subItem;
  v.pszText = const_cast<LPSTR>(text);
  v.iImage = image;
  v.state = state;
  v.stateMask = stateMask;
  v.lParam = param;
  return SetItem(&v);
}

CString CListCtrl::GetItemText(int index, int subItem) const {
  char text[1024] = {};
  GetItemText(index, subItem, text, sizeof text);
  return CString(text);
}

int CListCtrl::GetItemText(int index, int subItem, LPTSTR buffer, int size) const {
  LVITEM v{};
  v.iSubItem = subItem;
  v.pszText = buffer;
  v.cchTextMax = size;
  return static_cast<int>(SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&v)));
}

BOOL CListCtrl::SetItemText(int index, int subItem, LPCTSTR text) {
  LVITEM v{};
  v.iSubItem = subItem;
  v.pszText = const_cast<LPSTR>(text);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&v)));
}

DWORD_PTR CListCtrl::GetItemData(int index) const {
  LVITEM v{};
  v.mask = LVIF_PARAM;
  v.iItem = index;
  GetItem(&v);
  return static_cast<DWORD_PTR>(v.lParam);
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  LVITEM v{};
  v.state = state;
  v.stateMask = mask;
  return SetItemState(index, &v);
}

// Positions are the item index plus one, so that the end is null.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  int first = GetNextItem(-1, LVNI_SELECTED);
  return reinterpret_cast<POSITION>(static_cast<INT_PTR>(first + 1));
}

int CListCtrl::GetNextSelectedItem(POSITION& position) const {
  int index = static_cast<int>(reinterpret_cast<INT_PTR>(position)) - 1;
  int next = GetNextItem(index, LVNI_SELECTED);
  position = reinterpret_cast<POSITION>(static_cast<INT_PTR>(next + 1));
  return index;
}

BOOL CListCtrl::GetItemRect(int index, LPRECT rect, UINT code) const {
  if (rect == nullptr) return FALSE;
  rect->left = static_cast<LONG>(code);
  return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

BOOL CListCtrl::GetSubItemRect(int index, int subItem, int code, CRect& rect) const {
  rect.top = subItem;
  rect.left = code;
  return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(static_cast<RECT*>(&rect))));
}

int CListCtrl::HitTest(CPoint point, UINT* flags) const {
  LVHITTESTINFO info{};
  info.pt = point;
  int index = HitTest(&info);
  if (flags != nullptr) *flags = info.flags;
  return index;
}

CImageList* CListCtrl::SetImageList(CImageList* list, int kind) {
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
      SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(list != nullptr ? list->m_hImageList : nullptr))));
}

CImageList* CListCtrl::GetImageList(int kind) const {
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(kind))));
}

CEdit* CListCtrl::EditLabel(int index) {
  return static_cast<CEdit*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_EDITLABELA, static_cast<WPARAM>(index)))));
}

CEdit* CListCtrl::GetEditControl() const {
  return static_cast<CEdit*>(CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_GETEDITCONTROL))));
}

// ---------------------------------------------------------------------------------------------
// Tab control.

LONG CTabCtrl::InsertItem(UINT mask, int index, LPCTSTR text, int image, LPARAM param) {
  TCITEM item{};
  item.mask = mask;
  item.pszText = const_cast<LPSTR>(text);
  item.iImage = image;
  item.lParam = param;
  return InsertItem(index, &item);
}

CSize CTabCtrl::SetItemSize(CSize size) {
  return CSize(static_cast<DWORD>(SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy))));
}

CImageList* CTabCtrl::SetImageList(CImageList* list) {
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
      SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list != nullptr ? list->m_hImageList : nullptr))));
}

CImageList* CTabCtrl::GetImageList() const {
  return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST)));
}

// ---------------------------------------------------------------------------------------------
// Tool tip control.

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  HWND h = ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | style, 0, 0, 0, 0, AfxGetSafeHwnd(parent), nullptr,
                             AfxGetInstanceHandle(), nullptr);
  return h != nullptr && SubclassWindow(h);
}

void CToolTipCtrl::FillInToolInfo(TOOLINFO& info, CWnd* wnd, UINT_PTR id) const {
  info = TOOLINFO{};
  info.cbSize = sizeof info;
  HWND h = AfxGetSafeHwnd(wnd);
  if (id == 0) {
    // The window itself is the tool; its parent is asked for the text.
    info.hwnd = ::GetParent(h);
    info.uFlags = TTF_IDISHWND;
    info.uId = reinterpret_cast<UINT_PTR>(h);
  } else {
    info.hwnd = h;
    info.uId = id;
  }
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCTSTR text, LPCRECT rect, UINT_PTR id) {
  TOOLINFO info;
  FillInToolInfo(info, wnd, id);
  if (rect != nullptr) info.rect = *rect;
  else if (id != 0) ::GetClientRect(AfxGetSafeHwnd(wnd), &info.rect);
  info.lpszText = const_cast<LPSTR>(text);
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT textId, LPCRECT rect, UINT_PTR id) {
  TOOLINFO info;
  FillInToolInfo(info, wnd, id);
  if (rect != nullptr) info.rect = *rect;
  else if (id != 0) ::GetClientRect(AfxGetSafeHwnd(wnd), &info.rect);
  info.hinst = AfxGetResourceHandle();
  info.lpszText = MAKEINTRESOURCEA(textId);
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR id) {
  TOOLINFO info;
  FillInToolInfo(info, wnd, id);
  SendMessage(TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR text, CWnd* wnd, UINT_PTR id) {
  TOOLINFO info;
  FillInToolInfo(info, wnd, id);
  info.lpszText = const_cast<LPSTR>(text);
  SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(UINT textId, CWnd* wnd, UINT_PTR id) {
  TOOLINFO info;
  FillInToolInfo(info, wnd, id);
  info.hinst = AfxGetResourceHandle();
  info.lpszText = MAKEINTRESOURCEA(textId);
  SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::GetText(CString& text, CWnd* wnd, UINT_PTR id) const {
  TOOLINFO info;
  FillInToolInfo(info, wnd, id);
  char buffer[256] = {};
  info.lpszText = buffer;
  SendMessage(TTM_GETTEXTA, sizeof buffer, reinterpret_cast<LPARAM>(&info));
  text = buffer;
}

BOOL CToolTipCtrl::GetToolInfo(TOOLINFO& info, CWnd* wnd, UINT_PTR id) const {
  FillInToolInfo(info, wnd, id);
  return static_cast<BOOL>(SendMessage(TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR id, LPCRECT rect) {
  TOOLINFO info;
  FillInToolInfo(info, wnd, id);
  if (rect != nullptr) info.rect = *rect;
  SendMessage(TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&info));
}
