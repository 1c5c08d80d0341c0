#include "image_pages_session.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace quenta_ui_test {

namespace {

TW_UINT32 RawItem(TW_UINT16 itemType, float value) {
  if (itemType == TWTY_FIX32) {
    TW_FIX32 fix = FloatToFIX32(value);
    TW_UINT32 raw = 0;
    std::memcpy(&raw, &fix, sizeof raw);
    return raw;
  }
  return static_cast<TW_UINT32>(static_cast<int32_t>(std::lround(value)));
}

float Value(TW_UINT16 itemType, TW_UINT32 raw) {
  switch (itemType) {
    case TWTY_FIX32: {
      TW_FIX32 fix;
      std::memcpy(&fix, &raw, sizeof fix);
      return FIX32ToFloat(fix);
    }
    case TWTY_INT8:
      return static_cast<float>(static_cast<int8_t>(raw));
    case TWTY_INT16:
      return static_cast<float>(static_cast<int16_t>(raw));
    case TWTY_INT32:
      return static_cast<float>(static_cast<int32_t>(raw));
    case TWTY_UINT8:
      return static_cast<float>(raw & 0xFF);
    case TWTY_UINT16:
    case TWTY_BOOL:
      return static_cast<float>(raw & 0xFFFF);
    default:
      return static_cast<float>(raw);
  }
}

}  // namespace

TW_UINT16 ImagePagesSession::SetOne(TW_UINT16 cap, TW_UINT16 itemType, float value) {
  auto* one = static_cast<TW_ONEVALUE*>(std::calloc(1, sizeof(TW_ONEVALUE)));
  one->ItemType = itemType;
  one->Item = RawItem(itemType, value);
  TW_CAPABILITY capability{cap, TWON_ONEVALUE, one};
  const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
  std::free(one);
  return rc;
}

TW_UINT16 ImagePagesSession::SetRange(TW_UINT16 cap, TW_UINT16 itemType, float minimum, float maximum, float step,
                                      float current) {
  auto* range = static_cast<TW_RANGE*>(std::calloc(1, sizeof(TW_RANGE)));
  range->ItemType = itemType;
  range->MinValue = RawItem(itemType, minimum);
  range->MaxValue = RawItem(itemType, maximum);
  range->StepSize = RawItem(itemType, step);
  range->DefaultValue = RawItem(itemType, current);
  range->CurrentValue = RawItem(itemType, current);
  TW_CAPABILITY capability{cap, TWON_RANGE, range};
  const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
  std::free(range);
  return rc;
}

float ImagePagesSession::Current(TW_UINT16 cap) {
  TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
  if (Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &capability) != TWRC_SUCCESS) return NAN;
  float value = NAN;
  if (capability.ConType == TWON_ONEVALUE) {
    const auto* one = static_cast<const TW_ONEVALUE*>(capability.hContainer);
    value = Value(one->ItemType, one->Item);
  } else if (capability.ConType == TWON_RANGE) {
    const auto* range = static_cast<const TW_RANGE*>(capability.hContainer);
    value = Value(range->ItemType, range->CurrentValue);
  }
  std::free(capability.hContainer);
  return value;
}

std::array<float, 3> ImagePagesSession::Range(TW_UINT16 cap) {
  TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
  std::array<float, 3> out{NAN, NAN, NAN};
  if (Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability) != TWRC_SUCCESS) return out;
  if (capability.ConType == TWON_RANGE) {
    const auto* range = static_cast<const TW_RANGE*>(capability.hContainer);
    out = {Value(range->ItemType, range->MinValue), Value(range->ItemType, range->MaxValue),
           Value(range->ItemType, range->CurrentValue)};
  }
  std::free(capability.hContainer);
  return out;
}

void ImagePagesSession::SelectCameraSide(TW_UINT16 side) {
  EXPECT_EQ(SetOne(CAP_CAMERASIDE, TWTY_UINT16, side), TWRC_SUCCESS) << SourceCondition();
}

HWND ImagePagesSession::Page(int controlId) {
  HWND dialog = SettingsDialog();
  if (dialog == nullptr) return nullptr;
  // The shown page first: several pages use the same ids.
  HWND found = nullptr;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgItem(child, controlId) == nullptr) continue;
    if (IsWindowVisible(child)) return child;
    if (found == nullptr) found = child;
  }
  return found;
}

HTREEITEM ImagePagesSession::TreeItem(DWORD data) {
  HWND tree = GetDlgItem(SettingsDialog(), 1045);
  std::vector<HTREEITEM> pending;
  for (auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item != nullptr;
       item =
           reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))))
    pending.push_back(item);
  for (size_t i = 0; i < pending.size() && i < 1000; ++i) {
    TVITEMA info{};
    info.mask = TVIF_PARAM;
    info.hItem = pending[i];
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info));
    if (static_cast<DWORD>(info.lParam) == data) return pending[i];
    for (auto child = reinterpret_cast<HTREEITEM>(
             SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(pending[i])));
         child != nullptr; child = reinterpret_cast<HTREEITEM>(
                               SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child))))
      pending.push_back(child);
  }
  return nullptr;
}

int ImagePagesSession::StateImage(DWORD data) {
  HTREEITEM item = TreeItem(data);
  if (item == nullptr) return -1;
  HWND tree = GetDlgItem(SettingsDialog(), 1045);
  return static_cast<int>(SendMessageA(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK) >>
                          12);
}

void ImagePagesSession::Select(DWORD data) { Click(data, false); }

void ImagePagesSession::ClickBox(DWORD data) { Click(data, true); }

void ImagePagesSession::Click(DWORD data, bool box) {
  HTREEITEM item = TreeItem(data);
  ASSERT_NE(item, nullptr) << "no tree item 0x" << std::hex << data;
  HWND tree = GetDlgItem(SettingsDialog(), 1045);
  SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  RECT label{};
  *reinterpret_cast<HTREEITEM*>(&label) = item;
  ASSERT_TRUE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)))
      << "tree item 0x" << std::hex << data << " is hidden";
  // The state image sits just left of the label.
  afx::sim::ClickAt(tree, POINT{box ? label.left - 8 : (label.left + label.right) / 2, (label.top + label.bottom) / 2});
  Pump();
}

std::vector<std::uint8_t> ImagePagesSession::CustomData() {
  TW_CUSTOMDSDATA data{};
  std::vector<std::uint8_t> out;
  if (Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_GET, &data) != TWRC_SUCCESS) return out;
  const auto* bytes = static_cast<const std::uint8_t*>(data.hData);
  out.assign(bytes, bytes + data.InfoLength);
  std::free(data.hData);
  return out;
}

std::vector<std::vector<std::uint8_t>> ImagePagesSession::LastWindowRecords() {
  constexpr size_t kHeader = 8, kRecord = 136;
  std::vector<std::vector<std::uint8_t>> records;
  for (const emulator::CommandRecord& c : TestRoot().scanner().Commands()) {
    if (c.opcode() != 0x24) continue;
    records.clear();
    for (size_t at = kHeader; at + kRecord <= c.dataOut.size(); at += kRecord)
      records.emplace_back(c.dataOut.begin() + static_cast<std::ptrdiff_t>(at),
                           c.dataOut.begin() + static_cast<std::ptrdiff_t>(at + kRecord));
  }
  return records;
}

std::vector<std::uint8_t> ImagePagesSession::LastWindowRecord(std::uint8_t id) {
  for (std::vector<std::uint8_t>& record : LastWindowRecords())
    if (record[0] == id) return record;
  return {};
}

std::string ImagePagesSession::ScanToFile(TW_UINT16 format, const char* name) {
  notices_.clear();
  afx::sim::Click(GetDlgItem(SettingsDialog(), IDOK));
  Pump();
  if (notices_ != std::vector<TW_UINT16>{MSG_XFERREADY}) return {};
  TW_SETUPFILEXFER setup{};
  const std::string path = (TestRoot().path() / name).string();
  std::snprintf(setup.FileName, sizeof setup.FileName, "%s", path.c_str());
  setup.Format = format;
  TW_PENDINGXFERS pending{};
  const bool done = Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup) == TWRC_SUCCESS &&
                    Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr) == TWRC_XFERDONE;
  Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
  if (pending.Count != 0) Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
  return done ? path : std::string();
}

void ImagePagesSession::MarkTrace() { traceMark_ = TestRoot().Trace().size(); }

std::string ImagePagesSession::TraceSinceMark() {
  const std::string trace = TestRoot().Trace();
  return trace.size() > traceMark_ ? trace.substr(traceMark_) : std::string();
}

}  // namespace quenta_ui_test
