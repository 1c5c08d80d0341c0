#include "option_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace quenta_ui_test {

TW_UINT16 PageSession::SetOne(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value) {
  BYTE bytes[6];
  std::memcpy(bytes, &type, 2);
  std::memcpy(bytes + 2, &value, 4);
  auto* container = static_cast<BYTE*>(std::calloc(1, sizeof bytes));
  std::memcpy(container, bytes, sizeof bytes);
  TW_CAPABILITY capability{cap, TWON_ONEVALUE, container};
  const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
  std::free(container);
  return rc;
}

TW_UINT16 PageSession::SetFix32(TW_UINT16 cap, float value) {
  const auto fixed = static_cast<int32_t>(std::lround(value * 65536.0f));
  TW_FIX32 fix{static_cast<TW_INT16>(fixed >> 16), static_cast<TW_UINT16>(fixed & 0xFFFF)};
  TW_UINT32 item = 0;
  std::memcpy(&item, &fix, 4);
  return SetOne(cap, TWTY_FIX32, item);
}

TW_UINT16 PageSession::SetString(TW_UINT16 cap, const std::string& text) {
  auto* container = static_cast<BYTE*>(std::calloc(1, 2 + 256));
  const TW_UINT16 type = TWTY_STR255;
  std::memcpy(container, &type, 2);
  std::memcpy(container + 2, text.data(), std::min<size_t>(text.size(), 255));
  TW_CAPABILITY capability{cap, TWON_ONEVALUE, container};
  const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
  std::free(container);
  return rc;
}

namespace {

size_t ItemSize(TW_UINT16 type) {
  switch (type) {
    case TWTY_INT8: case TWTY_UINT8: return 1;
    case TWTY_INT16: case TWTY_UINT16: case TWTY_BOOL: return 2;
    case TWTY_STR32: return 34;
    case TWTY_STR64: return 66;
    case TWTY_STR128: return 130;
    case TWTY_STR255: return 256;
    default: return 4;
  }
}

// The current container of a capability: one value, an enumeration's current item or an array's
// items, each item's bytes.
std::vector<std::vector<BYTE>> Current(TW_UINT16 cap, const std::function<TW_UINT16(TW_CAPABILITY*)>& call) {
  TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
  if (call(&capability) != TWRC_SUCCESS || capability.hContainer == nullptr) {
    ADD_FAILURE() << "capability 0x" << std::hex << cap << " cannot be read";
    return {};
  }
  const auto* bytes = static_cast<const BYTE*>(capability.hContainer);
  TW_UINT16 type = 0;
  std::memcpy(&type, bytes, 2);
  const size_t size = ItemSize(type);
  std::vector<std::vector<BYTE>> items;
  if (capability.ConType == TWON_ARRAY) {
    TW_UINT32 count = 0;
    std::memcpy(&count, bytes + 2, 4);
    for (TW_UINT32 i = 0; i < count; ++i) items.emplace_back(bytes + 6 + i * size, bytes + 6 + (i + 1) * size);
  } else if (capability.ConType == TWON_ENUMERATION) {
    TW_UINT32 count = 0, current = 0;
    std::memcpy(&count, bytes + 2, 4);
    std::memcpy(&current, bytes + 6, 4);
    if (current < count) items.emplace_back(bytes + 14 + current * size, bytes + 14 + (current + 1) * size);
  } else if (capability.ConType == TWON_ONEVALUE) {
    items.emplace_back(bytes + 2, bytes + 2 + std::max<size_t>(size, 4));
  } else {
    ADD_FAILURE() << "capability 0x" << std::hex << cap << " answers container " << capability.ConType;
  }
  std::free(capability.hContainer);
  return items;
}

}  // namespace

TW_UINT32 PageSession::CurrentOne(TW_UINT16 cap) {
  const auto items = Current(cap, [this](TW_CAPABILITY* c) { return Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, c); });
  if (items.empty() || items[0].size() < 4) return 0xFFFFFFFF;
  TW_UINT32 value = 0;
  std::memcpy(&value, items[0].data(), 4);
  return value;
}

float PageSession::CurrentFix32(TW_UINT16 cap) {
  const TW_UINT32 item = CurrentOne(cap);
  TW_FIX32 fix{};
  std::memcpy(&fix, &item, 4);
  return static_cast<float>(fix.Whole) + static_cast<float>(fix.Frac) / 65536.0f;
}

std::string PageSession::CurrentString(TW_UINT16 cap) {
  const auto items = Current(cap, [this](TW_CAPABILITY* c) { return Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, c); });
  if (items.empty()) return {};
  const auto* text = reinterpret_cast<const char*>(items[0].data());
  return std::string(text, strnlen(text, items[0].size()));
}

std::vector<int> PageSession::CurrentArray(TW_UINT16 cap) {
  const auto items = Current(cap, [this](TW_CAPABILITY* c) { return Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, c); });
  std::vector<int> values;
  for (const auto& item : items) values.push_back(item.empty() ? -1 : item[0]);
  return values;
}

HWND PageSession::PageWith(const char* text) const {
  HWND settings = SettingsDialog();
  if (settings == nullptr) return nullptr;
  for (HWND child = GetWindow(settings, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    if (afx::sim::FindChildByText(child, text) != nullptr) return child;
  return nullptr;
}

}  // namespace quenta_ui_test

namespace quenta_ui_test {

HWND PageSession::SelectPage(const std::string& treeItem, const char* pageText) {
  ClickLabel(treeItem);
  Pump();
  HWND page = PageWith(pageText);
  if (page == nullptr || !afx::sim::Visible(page)) {
    ADD_FAILURE() << "the item " << treeItem << " shows no page with " << pageText;
    return nullptr;
  }
  return page;
}

}  // namespace quenta_ui_test
