#include "settings_support.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "DataSource/CorvaneValues.h"
#include "afx/commctrl.h"
#include "afx/sim.h"
#include "emulator/scanner.h"

namespace quenta_ui_test {

namespace {
constexpr int kTreeId = 1045;

void Walk(HWND tree, HTREEITEM item, int depth, const std::function<void(HTREEITEM, int)>& visit) {
  for (; item != nullptr;
       item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
    visit(item, depth);
    Walk(tree,
         reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))),
         depth + 1, visit);
  }
}

std::string Text(HWND tree, HTREEITEM item) {
  char text[260] = {};
  TVITEMA tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = text;
  tv.cchTextMax = sizeof text;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
  return text;
}

HTREEITEM Root(HWND tree) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
}

}  // namespace

HWND SettingsSession::Tree() const {
  HWND dialog = SettingsDialog();
  return dialog != nullptr ? GetDlgItem(dialog, kTreeId) : nullptr;
}

std::vector<std::string> SettingsSession::TreeLines() const {
  std::vector<std::string> lines;
  HWND tree = Tree();
  Walk(tree, Root(tree), 0, [&](HTREEITEM item, int depth) {
    char line[400];
    std::snprintf(line, sizeof line, "%s%s %08X %d", std::string(static_cast<size_t>(depth) * 2, ' ').c_str(),
                  Text(tree, item).c_str(), static_cast<unsigned>(ItemData(item)), ItemImage(item));
    lines.push_back(line);
  });
  return lines;
}

HTREEITEM SettingsSession::Item(const std::string& text) const {
  HTREEITEM found = nullptr;
  HWND tree = Tree();
  Walk(tree, Root(tree), 0, [&](HTREEITEM item, int) {
    if (found == nullptr && Text(tree, item) == text) found = item;
  });
  return found;
}

DWORD SettingsSession::ItemData(HTREEITEM item) const {
  TVITEMA tv{};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  SendMessageA(Tree(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
  return static_cast<DWORD>(tv.lParam);
}

int SettingsSession::ItemImage(HTREEITEM item) const {
  return static_cast<int>(
      SendMessageA(Tree(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK) >> 12);
}

std::string SettingsSession::SelectedText() const {
  HWND tree = Tree();
  auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  return item != nullptr ? Text(tree, item) : std::string();
}

void SettingsSession::ClickLabel(const std::string& text) {
  HWND tree = Tree();
  HTREEITEM item = Item(text);
  ASSERT_NE(item, nullptr) << text;
  SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  RECT r{};
  *reinterpret_cast<HTREEITEM*>(&r) = item;
  ASSERT_NE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)), 0) << text;
  afx::sim::ClickAt(tree, POINT{r.left + 4, (r.top + r.bottom) / 2});
  Pump();
}

void SettingsSession::ClickBox(const std::string& text) {
  HWND tree = Tree();
  HTREEITEM item = Item(text);
  ASSERT_NE(item, nullptr) << text;
  SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  RECT r{};
  *reinterpret_cast<HTREEITEM*>(&r) = item;
  ASSERT_NE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)), 0) << text;
  // The state image sits just left of the label.
  const POINT p{r.left - 8, (r.top + r.bottom) / 2};
  TVHITTESTINFO hit{};
  hit.pt = p;
  SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  ASSERT_EQ(hit.hItem, item) << text;
  ASSERT_NE(hit.flags & TVHT_ONITEMSTATEICON, 0u) << text;
  afx::sim::ClickAt(tree, p);
  Pump();
}

UINT SettingsSession::ShownPage() const {
  // The pages are the dialog's child dialogs, made in this order.
  static const UINT kPages[] = {10043, 144, 10042, 146, 148, 161, 10047};
  HWND dialog = SettingsDialog();
  UINT shown = 0;
  size_t n = 0;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassNameA(child, cls, sizeof cls);
    if (std::strcmp(cls, "#32770") != 0 || n >= std::size(kPages)) continue;
    if ((GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) != 0) shown = shown == 0 ? kPages[n] : 0xFFFF;
    ++n;
  }
  return shown;
}

int SettingsSession::CurrentValue(TW_UINT16 capability) {
  TW_CAPABILITY cap{capability, TWON_DONTCARE16, nullptr};
  if (Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS) return -1;
  int value = -1;
  if (auto* bytes = static_cast<const BYTE*>(twain::DSM_MemLock(cap.hContainer))) {
    TW_UINT16 type = 0;
    std::memcpy(&type, bytes, 2);
    if (type == TWTY_UINT8 || type == TWTY_INT8) {
      value = bytes[2];
    } else if (type == TWTY_BOOL || type == TWTY_UINT16 || type == TWTY_INT16) {
      TW_UINT16 v = 0;
      std::memcpy(&v, bytes + 2, 2);
      value = v;
    } else {
      TW_UINT32 v = 0;
      std::memcpy(&v, bytes + 2, 4);
      value = static_cast<int>(v);
    }
    twain::DSM_MemUnlock(cap.hContainer);
  }
  twain::DSM_MemFree(cap.hContainer);
  return value;
}

TW_UINT16 SettingsSession::SetValue(TW_UINT16 capability, TW_UINT16 type, TW_UINT32 value) {
  TW_HANDLE handle = twain::DSM_MemAllocate(sizeof(TW_ONEVALUE));
  auto* one = static_cast<TW_ONEVALUE*>(twain::DSM_MemLock(handle));
  one->ItemType = type;
  one->Item = value;
  twain::DSM_MemUnlock(handle);
  TW_CAPABILITY cap{capability, TWON_ONEVALUE, handle};
  const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
  twain::DSM_MemFree(handle);
  return rc;
}

TW_UINT16 SettingsSession::SetList(TW_UINT16 capability, TW_UINT16 type, const std::vector<TW_UINT32>& values) {
  // Items of 16 bits (the Boolean and 16-bit types these tests use).
  TW_HANDLE handle = twain::DSM_MemAllocate(static_cast<TW_UINT32>(14 + 2 * values.size()));
  auto* bytes = static_cast<BYTE*>(twain::DSM_MemLock(handle));
  TW_ENUMERATION header{};
  header.ItemType = type;
  header.NumItems = static_cast<TW_UINT32>(values.size());
  std::memcpy(bytes, &header, 14);
  for (size_t i = 0; i < values.size(); ++i) {
    const auto v = static_cast<TW_UINT16>(values[i]);
    std::memcpy(bytes + 14 + 2 * i, &v, 2);
  }
  twain::DSM_MemUnlock(handle);
  TW_CAPABILITY cap{capability, TWON_ENUMERATION, handle};
  const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
  twain::DSM_MemFree(handle);
  return rc;
}

int SettingsSession::WindowEnabled(TW_UINT8 windowId) {
  if (SetValue(0x8828, TWTY_UINT8, windowId) != TWRC_SUCCESS) return -1;
  return CurrentValue(0x8827);
}

void SettingsSession::StartBmpScan(uint32_t sheets) {
  emulator::ScannerConfig config;
  config.duplex = false;
  config.sheets = sheets;
  OpenSource(config);
  ASSERT_EQ(UseLetterFrame(), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(SetValue(ICAP_XFERMECH, TWTY_UINT16, TWSX_FILE), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(SetValue(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, TWFF_BMP), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
  notices_.clear();
}

HWND SettingsSession::ProgressDialog() {
  for (HWND top : afx::sim::TopLevelWindows())
    if (afx::sim::Text(top).rfind("Selbrin Pelmo Document Imaging", 0) == 0) return top;
  return nullptr;
}

TW_UINT16 SettingsSession::TransferPage(int n, std::filesystem::path* file) {
  TW_SETUPFILEXFER setup{};
  *file = RootPath() / ("page" + std::to_string(n) + ".bmp");
  std::snprintf(setup.FileName, sizeof setup.FileName, "%s", file->c_str());
  setup.Format = TWFF_BMP;
  EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
  return Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
}

TW_UINT16 SettingsSession::EndTransfer() {
  TW_PENDINGXFERS pending{};
  Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
  return pending.Count;
}

TW_UINT16 SettingsSession::UseLetterFrame() {
  TW_FRAME letter;
  MakeFrame(letter, 0, 0, 8.5f, 11);
  TW_HANDLE handle = twain::DSM_MemAllocate(2 + sizeof letter);
  auto* bytes = static_cast<BYTE*>(twain::DSM_MemLock(handle));
  const TW_UINT16 type = TWTY_FRAME;
  std::memcpy(bytes, &type, 2);
  std::memcpy(bytes + 2, &letter, sizeof letter);
  twain::DSM_MemUnlock(handle);
  TW_CAPABILITY cap{ICAP_FRAMES, TWON_ONEVALUE, handle};
  const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
  twain::DSM_MemFree(handle);
  return rc == TWRC_CHECKSTATUS ? TWRC_SUCCESS : rc;
}

int SettingsSession::PrinterEnabled(TW_UINT16 printer) {
  if (SetValue(CAP_PRINTER, TWTY_UINT16, printer) != TWRC_SUCCESS) return -1;
  return CurrentValue(CAP_PRINTERENABLED);
}

}  // namespace quenta_ui_test
