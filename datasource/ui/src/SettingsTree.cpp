// The settings dialog's page tree: its items and their check boxes (state images), the selection
// that shows a page, and the rules by which windows and imprinters are switched on and off.
#include <cstdio>
#include <vector>

#include "AdvancedOptionsDlg.h"
#include "AutoColor.h"
#include "BackgroundDlg.h"
#include "BitmapFile.h"
#include "FrmSettingsDlg.h"
#include "ImagePropertiesDlg.h"
#include "LoadResString.h"
#include "Pelmo4700DataSource.h"
#include "PrinterSettingsDlg.h"
#include "ProfilesDlg.h"
#include "SettingsDlg.h"

using namespace SettingsTree;

namespace {

constexpr int kStateImageSize = 16;
constexpr int kStateImageCount = 7;
constexpr UINT kMultistreamBox = 1001;  // on the frame settings page

enum TreeText : UINT {
  IDS_PROFILES = 10096,
  IDS_SCANNER_PROPERTIES = 10097,
  IDS_IMPRINTER = 10098,
  IDS_FRONT_IMPRINTER = 10099,
  IDS_BACK_IMPRINTER = 10100,
  IDS_FRONT_PAGE = 10101,
  IDS_BACK_PAGE = 10102,
  IDS_WINDOW_N = 10103,
  IDS_IMAGE_SETTINGS = 10104,
  IDS_SUB_WINDOWS = 10105,
  IDS_AUTO_COLOR = 10106,
  IDS_BACKGROUND = 10107,
};

// The imprinters by tree side: printer 0 in front, printer 3 at the back.
constexpr TW_UINT8 PrinterOf(bool back) { return back ? 3 : 0; }

// The check boxes: a blank picture, then an empty box, a checked box and a box with "=", then
// greyed copies of the three. White is the transparent colour.
std::uint32_t StateImagePixel(int x, int y) {
  constexpr std::uint32_t kWhite = 0xFFFFFF;
  const int image = x / kStateImageSize;
  x %= kStateImageSize;
  if (image == 0) return kWhite;
  const bool grey = image > kSameAsFront;
  const int shape = grey ? image - kGreyOffset : image;
  const std::uint32_t frame = grey ? 0xA0A0A0 : 0x404040;
  const std::uint32_t inside = grey ? 0xE4E4E4 : 0xFCFCFC;
  const std::uint32_t mark = grey ? 0x909090 : 0x000000;
  // The box: 12 x 12 pixels from (2, 2).
  if (x < 2 || x > 13 || y < 2 || y > 13) return kWhite;
  if (x == 2 || x == 13 || y == 2 || y == 13) return frame;
  if (shape == kOn) {
    // A tick from (4, 7) down to (6, 9) and up to (11, 4), two pixels thick.
    const int low = x <= 6 ? 7 + (x - 4) : 9 - (x - 6);
    if (x >= 4 && x <= 11 && (y == low || y == low + 1)) return mark;
  } else if (shape == kSameAsFront) {
    if (x >= 5 && x <= 10 && (y == 5 || y == 6 || y == 9 || y == 10)) return mark;
  }
  return inside;
}

bool IsGroupItem(DWORD data) {
  const DWORD group = GroupOf(data);
  return (group == kScanWindow || group == kImprinter || group == kOtherGroup) && KindOf(data) == kGroupItem;
}

}  // namespace

win32::ResourceEntry StateImagesResource() {
  static const std::vector<BYTE> bmp =
      MakeBitmapFile(kStateImageSize * kStateImageCount, kStateImageSize, StateImagePixel);
  static const afx::BitmapResource resource{bmp.data(), bmp.size()};
  return {RT_BITMAP, CSettingsDlg::IDB_STATE_IMAGES, &resource, sizeof resource};
}

HTREEITEM CSettingsDlg::InsertTreeItem(const std::string& text, DWORD data, int image, HTREEITEM parent,
                                       HTREEITEM after) {
  return m_Tree.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_STATE, text.c_str(), 0, 0,
                           INDEXTOSTATEIMAGEMASK(static_cast<UINT>(image)), TVIS_STATEIMAGEMASK,
                           static_cast<LPARAM>(data), parent, after);
}

int CSettingsDlg::ItemImage(HTREEITEM item) const {
  return static_cast<int>(m_Tree.GetItemState(item, TVIS_STATEIMAGEMASK) >> 12);
}

void CSettingsDlg::SetItemImage(HTREEITEM item, int image) {
  m_Tree.SetItemState(item, INDEXTOSTATEIMAGEMASK(static_cast<UINT>(image)), TVIS_STATEIMAGEMASK);
}

HTREEITEM CSettingsDlg::FindTreeItem(DWORD itemData) {
  HTREEITEM item = m_Tree.GetRootItem();
  while (item != nullptr) {
    if (static_cast<DWORD>(m_Tree.GetItemData(item)) == itemData) return item;
    // Pre-order: the children first, then the next sibling, climbing when a level ends.
    HTREEITEM next = m_Tree.GetChildItem(item);
    while (next == nullptr && item != nullptr) {
      next = m_Tree.GetNextSiblingItem(item);
      if (next == nullptr) item = m_Tree.GetParentItem(item);
    }
    item = next;
  }
  return nullptr;
}

bool CSettingsDlg::SetWindowItemState(std::uint8_t itemId, int image) {
  HTREEITEM item = FindTreeItem(WindowItemData(itemId, kFrameSettings));
  if (item == nullptr) return false;
  if (image > kSameAsFront) m_Tree.Expand(item, TVE_COLLAPSE);
  SetItemImage(item, image);
  return true;
}

std::uint8_t CSettingsDlg::WindowIndexFromId(std::uint8_t itemId) {
  if (itemId == 255) itemId = m_nCurItemID;
  const Corvane::CTWAINEnumeration ids = m_pDataSource->GetAvailablePelmo_AdvWndID().GetEnumeration();
  for (TW_UINT32 i = 0; i < ids.GetSize() && i < 255; ++i)
    if ((ids.GetAt(i).GetValue() & 0xFF) == itemId) return static_cast<std::uint8_t>(i);
  return 255;
}

void CSettingsDlg::AddPrinterItem(bool back, HTREEITEM parent) {
  HTREEITEM item = InsertTreeItem(LoadResString(back ? IDS_BACK_IMPRINTER : IDS_FRONT_IMPRINTER),
                                  ItemData(back, kImprinter, kImprinterPage, 0), kOff, parent);
  const TW_UINT8 printer = PrinterOf(back);
  const bool enabled = m_pDataSource->GetCurrentPrinterEnabled(printer);
  const bool changeable = m_pDataSource->GetAvailablePrinterEnabled(printer).GetEnumeration().GetSize() >= 2;
  SetItemImage(item, (enabled ? kOn : kOff) + (changeable ? 0 : kGreyOffset));
}

HTREEITEM CSettingsDlg::AddWindowItem(std::uint8_t window, bool back, HTREEITEM parent) {
  const std::uint8_t id = static_cast<std::uint8_t>(window | (back ? 0x40 : 0));
  const std::uint8_t index = WindowIndexFromId(id);
  if (index >= m_pDataSource->GetWindowCount()) return nullptr;
  int colourKind = 0;
  switch (m_pDataSource->GetCurrentIPixelType(index)) {
    case TWPT_GRAY:
      colourKind = 1;
      break;
    case TWPT_RGB:
      colourKind = m_pDataSource->GetCurrentPelmo_ACD_Enable(index) && !m_pDataSource->GetCurrentPelmo_DocVeryLong()
                       ? 3
                       : 2;
      break;
    default:
      break;
  }
  std::string text;
  if (window == 0) {
    text = LoadResString(back ? IDS_BACK_PAGE : IDS_FRONT_PAGE);
  } else {
    char buffer[300];
    std::snprintf(buffer, sizeof buffer, LoadResString(IDS_WINDOW_N).c_str(), window);
    text = buffer;
  }
  HTREEITEM item = InsertTreeItem(text, ItemData(back, kScanWindow, kFrameSettings, window), kOff, parent);
  InsertTreeItem(LoadResString(IDS_IMAGE_SETTINGS), ItemData(back, kScanWindow, kImageSettings, window), kNoBox, item);
  ShowAutoColorPage(id, colourKind == 3);
  ShowBackgroundSaturationPage(id, colourKind >= 2);
  return item;
}

void CSettingsDlg::ShowWindowSubItem(std::uint8_t itemId, DWORD kind, DWORD afterKind, bool show) {
  HTREEITEM window = FindTreeItem(WindowItemData(itemId, kFrameSettings));
  if (window == nullptr) return;
  HTREEITEM item = FindTreeItem(WindowItemData(itemId, kind));
  if (!show) {
    if (item != nullptr) {
      const bool ignoring = m_bIgnoreSelChange;
      m_bIgnoreSelChange = true;
      m_Tree.DeleteItem(item);
      m_bIgnoreSelChange = ignoring;
    }
    return;
  }
  if (item != nullptr) return;
  HTREEITEM after = FindTreeItem(WindowItemData(itemId, afterKind));
  const UINT text = kind == kAutoColor ? IDS_AUTO_COLOR : IDS_BACKGROUND;
  InsertTreeItem(LoadResString(text), WindowItemData(itemId, kind), kNoBox, window, after != nullptr ? after : TVI_LAST);
}

void CSettingsDlg::ShowAutoColorPage(std::uint8_t itemId, bool show) {
  ShowWindowSubItem(itemId, kAutoColor, kBackground, show);
}

void CSettingsDlg::ShowBackgroundSaturationPage(std::uint8_t itemId, bool show) {
  ShowWindowSubItem(itemId, kBackground, kImageSettings, show);
}

void CSettingsDlg::ShowSubWindows(bool show) {
  const bool duplex = m_pDataSource->GetDuplex() != 0;
  const int count = m_pDataSource->GetWindowCount();
  const int perSide = duplex ? count / 2 : count;
  const DWORD frontGroup = ItemData(false, kScanWindow, kGroupItem, 0);
  const DWORD backGroup = ItemData(true, kScanWindow, kGroupItem, 0);
  if (!show) {
    const bool ignoring = m_bIgnoreSelChange;
    m_bIgnoreSelChange = true;
    for (DWORD group : {frontGroup, backGroup})
      if (HTREEITEM item = FindTreeItem(group)) m_Tree.DeleteItem(item);
    m_bIgnoreSelChange = ignoring;
    return;
  }
  auto addGroup = [&](bool back) {
    const DWORD groupData = back ? backGroup : frontGroup;
    if (FindTreeItem(groupData) != nullptr) return;
    HTREEITEM main = FindTreeItem(ItemData(back, kScanWindow, kFrameSettings, 0));
    if (main == nullptr) return;
    HTREEITEM group = InsertTreeItem(LoadResString(IDS_SUB_WINDOWS), groupData, kNoBox, main);
    for (int n = 1; n < perSide && n < 16; ++n) AddWindowItem(static_cast<std::uint8_t>(n), back, group);
  };
  addGroup(false);
  if (duplex) addGroup(true);
  const Corvane::CTWAINEnumeration ids = m_pDataSource->GetAvailablePelmo_AdvWndID().GetEnumeration();
  const BYTE* sameAsFront = m_pDataSource->GetSameAsFront();
  for (int index = duplex ? 2 : 1; index < count && static_cast<TW_UINT32>(index) < ids.GetSize(); ++index) {
    int image = kOff;
    if (m_pDataSource->GetCurrentPelmo_AdvWndEnable(static_cast<TW_UINT32>(index)))
      image = sameAsFront != nullptr && sameAsFront[index] != 0 ? kSameAsFront : kOn;
    SetWindowItemState(static_cast<std::uint8_t>(ids.GetAt(static_cast<TW_UINT32>(index)).GetValue()), image);
  }
}

void CSettingsDlg::RebuildTree(bool selectProfiles) {
  m_bIgnoreSelChange = true;
  m_Tree.DeleteAllItems();
  m_bIgnoreSelChange = false;

  InsertTreeItem(LoadResString(IDS_PROFILES), kProfilesItem, kNoBox, TVI_ROOT);
  HTREEITEM scanner =
      InsertTreeItem(LoadResString(IDS_SCANNER_PROPERTIES), ItemData(false, kScannerWide, kAdvancedOptions, 0), kNoBox,
                     TVI_ROOT);
  const BYTE imprinters = m_pDataSource->GetScannerCaps()[Escape::Caps::kImprinters];
  if ((imprinters & 0x90) != 0) {
    HTREEITEM group = InsertTreeItem(LoadResString(IDS_IMPRINTER), ItemData(false, kImprinter, kGroupItem, 0), kNoBox,
                                     scanner);
    if ((imprinters & 0x80) != 0) AddPrinterItem(false, group);
    if ((imprinters & 0x10) != 0) AddPrinterItem(true, group);
  }
  AddWindowItem(0, false, TVI_ROOT);
  AddWindowItem(0, true, TVI_ROOT);

  const bool duplex = m_pDataSource->GetDuplex() != 0;
  const int count = m_pDataSource->GetWindowCount();
  bool anyExtra = false;
  for (int index = duplex ? 2 : 1; index < count && !anyExtra; ++index)
    anyExtra = m_pDataSource->GetCurrentPelmo_AdvWndEnable(static_cast<TW_UINT32>(index));

  switch (m_pDataSource->GetScanMode()) {
    case 0:
      SetWindowItemState(0, kOn);
      SetWindowItemState(0x40, kOff);
      break;
    case 1:
      SetWindowItemState(0, kOff);
      SetWindowItemState(0x40, kOn + kGreyOffset);
      break;
    case 2:
      SetWindowItemState(0, kOn);
      SetWindowItemState(0x40, kSameAsFront);
      break;
    default: {
      bool frontOn = false;
      for (int index = 0; duplex && index < count && !frontOn; index += 2)
        frontOn = m_pDataSource->GetCurrentPelmo_AdvWndEnable(static_cast<TW_UINT32>(index));
      const Corvane::CTWAINEnumeration ids = m_pDataSource->GetAvailablePelmo_AdvWndID().GetEnumeration();
      const BYTE* sameAsFront = m_pDataSource->GetSameAsFront();
      for (int index = 0; index < (duplex ? 2 : 1) && index < count && static_cast<TW_UINT32>(index) < ids.GetSize();
           ++index) {
        int image = kOff;
        if (m_pDataSource->GetCurrentPelmo_AdvWndEnable(static_cast<TW_UINT32>(index)))
          image = sameAsFront != nullptr && sameAsFront[index] != 0 ? kSameAsFront : kOn;
        if (index == 1 && !frontOn) image += kGreyOffset;
        SetWindowItemState(static_cast<std::uint8_t>(ids.GetAt(static_cast<TW_UINT32>(index)).GetValue()), image);
      }
      ShowSubWindows(anyExtra);
      break;
    }
  }

  if (m_pFrmSettings->GetSafeHwnd() != nullptr)
    ::CheckDlgButton(m_pFrmSettings->GetSafeHwnd(), kMultistreamBox, anyExtra ? BST_CHECKED : BST_UNCHECKED);

  if (selectProfiles) {
    m_bIgnoreSelChange = true;
    m_Tree.SelectItem(FindTreeItem(kProfilesItem));
    m_bIgnoreSelChange = false;
  } else {
    m_Tree.SelectItem(FindTreeItem(ItemData(false, kScanWindow, kFrameSettings, 0)));
  }
}

void CSettingsDlg::ShowPage(DWORD itemData) {
  for (CSettingsPage* page : Pages())
    if (page->GetSafeHwnd() != nullptr && (page->GetStyle() & WS_VISIBLE) != 0) page->ShowWindow(SW_HIDE);
  const DWORD group = GroupOf(itemData);
  if (group == kImprinter) m_nCurPrinter = IsBack(itemData) ? 4 : 1;
  if (group == kScanWindow) {
    m_nCurItemID = static_cast<std::uint8_t>(WindowOf(itemData) | (IsBack(itemData) ? 0x40 : 0));
    m_nCurWndIndex = WindowIndexFromId(m_nCurItemID);
  }
  CSettingsPage* page = nullptr;
  switch (KindOf(itemData)) {
    case kAdvancedOptions:
      page = m_pAdvancedOptions;
      break;
    case kImprinterPage:
      page = m_pPrinterSettings;
      break;
    case kFrameSettings:
      page = m_pFrmSettings;
      break;
    case kImageSettings:
      page = m_pImageProperties;
      break;
    case kAutoColor:
      page = m_pAutoColor;
      break;
    case kProfiles:
      page = m_pProfiles;
      break;
    case kBackground:
      page = m_pBackground;
      break;
    default:
      break;
  }
  if (page != nullptr && page->GetSafeHwnd() != nullptr) page->ShowWindow(SW_SHOW);
}

void CSettingsDlg::OnSelChangedTree(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (m_bIgnoreSelChange) return;
  HTREEITEM item = reinterpret_cast<NMTREEVIEWA*>(header)->itemNew.hItem;
  if (item == nullptr) {
    m_Tree.SelectItem(m_Tree.GetRootItem());
    return;
  }
  const DWORD data = static_cast<DWORD>(m_Tree.GetItemData(item));
  if (IsGroupItem(data)) {
    m_Tree.Expand(item, TVE_EXPAND);
    if (HTREEITEM child = m_Tree.GetChildItem(item)) m_Tree.SelectItem(child);
    return;
  }
  ShowPage(data);
}

void CSettingsDlg::OnItemExpandingTree(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* nm = reinterpret_cast<NMTREEVIEWA*>(header);
  HTREEITEM item = nm->itemNew.hItem;
  if (item == nullptr) return;
  if ((nm->action & TVE_EXPAND) != 0 && ItemImage(item) >= kSameAsFront) {
    *result = 1;
    return;
  }
  if ((nm->action & TVE_COLLAPSE) != 0 && IsGroupItem(static_cast<DWORD>(m_Tree.GetItemData(item))) &&
      nm->itemNew.cChildren != 0) {
    HTREEITEM selected = m_Tree.GetSelectedItem();
    if (selected != nullptr && m_Tree.GetParentItem(selected) == item) {
      if (HTREEITEM parent = m_Tree.GetParentItem(item)) m_Tree.SelectItem(parent);
    }
  }
}
