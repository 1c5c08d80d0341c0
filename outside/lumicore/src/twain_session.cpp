#include "twain_session.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "afx/winuser.h"
#include "twain/bytes.h"
#include "twain/manager.h"

namespace lumicore {

namespace {

// Bounds on what the source hands over: sources listed, messages taken after the start.
constexpr int kMaxSources = 256;
constexpr int kMaxMessages = 64;

using twain::GetAt;
using twain::PutAt;

void Fill(char* field, size_t size, const std::string& text) { std::snprintf(field, size, "%s", text.c_str()); }

// A native transfer's bitmap (a packed DIB) made into an image, through the BMP reader with a
// file header of its own; false for a malformed one.
bool DibImage(const uint8_t* dib, Image* image) {
  const uint32_t headerSize = GetAt<uint32_t>(dib);
  const int32_t width = GetAt<int32_t>(dib + 4), height = GetAt<int32_t>(dib + 8);
  const uint16_t bitCount = GetAt<uint16_t>(dib + 14);
  uint32_t colours = GetAt<uint32_t>(dib + 32);
  if (colours == 0 && bitCount <= 8) colours = 1u << bitCount;
  const uint64_t w = static_cast<uint64_t>(width < 0 ? -static_cast<int64_t>(width) : width);
  const uint64_t rows = static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);
  const uint64_t stride = ((w * bitCount + 31) / 32) * 4;
  if (headerSize < 40 || headerSize > 124 || colours > 256 || bitCount < 1 || bitCount > 32 || w == 0 || rows == 0 ||
      w * rows > kMaxImagePixels)
    return false;
  const uint64_t dibSize = headerSize + colours * 4ull + stride * rows;
  std::vector<uint8_t> file(14 + dibSize);
  file[0] = 'B';
  file[1] = 'M';
  PutAt<uint32_t>(file.data() + 2, static_cast<uint32_t>(file.size()));
  PutAt<uint32_t>(file.data() + 10, static_cast<uint32_t>(14 + headerSize + colours * 4));
  std::memcpy(file.data() + 14, dib, dibSize);
  std::string error;
  return DecodeImage(file.data(), file.size(), image, &error);
}

}  // namespace

int ConditionError(TW_UINT16 condition) { return kErrorConditionBase + condition; }

std::string ConditionText(int code) {
  static const std::map<int, std::string> kTexts = {
      {TWCC_BUMMER, "The scanner's source failed."},
      {TWCC_LOWMEMORY, "There is not enough memory to scan."},
      {TWCC_OPERATIONERROR, "The scanner reports an error."},
      {TWCC_SEQERROR, "The scanner's source was called out of order."},
      {TWCC_PAPERJAM, "Paper jam: clear the paper path and scan again."},
      {TWCC_PAPERDOUBLEFEED, "Double feed: separate the sheets and scan them again."},
      {TWCC_CHECKDEVICEONLINE, "The scanner does not answer: check that it is switched on and connected."},
      {TWCC_INTERLOCK, "The scanner's cover is open: close it and scan again."},
      {TWCC_NOMEDIA, "There is no paper in the document feeder."},
  };
  auto found = kTexts.find(code - kErrorConditionBase);
  return found != kTexts.end() ? found->second : "";
}

int ResolutionCode(int dotsPerInch) {
  static const std::map<int, int> kCodes = {{75, 1},   {100, 2},   {150, 4},    {200, 8},    {240, 16},  {300, 32},
                                            {400, 64}, {600, 128}, {180, 512}, {360, 1024}, {720, 2048}};
  auto found = kCodes.find(dotsPerInch);
  return found != kCodes.end() ? found->second : 0;
}

TwainSession::TwainSession() {
  app_.Version.MajorNum = 4;
  app_.Version.MinorNum = 2;
  app_.Version.Language = TWLG_ENGLISH_USA;
  app_.Version.Country = TWCY_USA;
  Fill(app_.Version.Info, sizeof app_.Version.Info, "Lumicore 4.2");
  app_.ProtocolMajor = 2;
  app_.ProtocolMinor = 2;
  app_.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
  Fill(app_.Manufacturer, sizeof app_.Manufacturer, "Lumicore");
  Fill(app_.ProductFamily, sizeof app_.ProductFamily, "Imaging Controls");
  Fill(app_.ProductName, sizeof app_.ProductName, "Lumicore Scan");
}

TwainSession::~TwainSession() { Close(); }

TW_UINT16 TwainSession::Call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  return twain::DSM_Entry(&app_, dest, dg, dat, msg, data);
}

TW_UINT16 TwainSession::Condition(TW_IDENTITY* dest) {
  TW_STATUS status{};
  Call(dest, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  return status.ConditionCode;
}

bool TwainSession::OpenManager() {
  if (managerOpen_) return true;
  TW_UINT32 parent = 0;
  if (Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) != TWRC_SUCCESS) return false;
  managerOpen_ = true;
  if (Call(nullptr, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &entry_) != TWRC_SUCCESS || entry_.DSM_MemAllocate == nullptr ||
      entry_.DSM_MemFree == nullptr || entry_.DSM_MemLock == nullptr || entry_.DSM_MemUnlock == nullptr) {
    Close();
    return false;
  }
  return true;
}

std::vector<std::string> TwainSession::Sources() {
  TwainSession session;
  std::vector<std::string> names;
  if (!session.OpenManager()) return names;
  TW_IDENTITY s{};
  for (TW_UINT16 rc = session.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &s);
       rc == TWRC_SUCCESS && static_cast<int>(names.size()) < kMaxSources;
       rc = session.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &s))
    names.emplace_back(s.ProductName, strnlen(s.ProductName, sizeof s.ProductName));
  return names;
}

bool TwainSession::Open(const std::string& name, std::string* opened, TW_UINT16* condition) {
  Close();
  if (!OpenManager()) {
    *condition = TWCC_BUMMER;
    return false;
  }
  source_ = TW_IDENTITY{};
  if (name != kDefaultSource) {
    if (name.size() >= sizeof source_.ProductName) {
      *condition = TWCC_NODS;
      Close();
      return false;
    }
    Fill(source_.ProductName, sizeof source_.ProductName, name);
  }
  if (Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_) != TWRC_SUCCESS) {
    *condition = Condition(nullptr);
    Close();
    return false;
  }
  sourceOpen_ = true;
  *opened = std::string(source_.ProductName, strnlen(source_.ProductName, sizeof source_.ProductName));
  return true;
}

void TwainSession::Close() {
  if (enabled_) Stop();
  if (sourceOpen_) Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
  sourceOpen_ = false;
  if (managerOpen_) Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
  managerOpen_ = false;
  // Messages of the closed source are no one's now.
  TW_UINT16 msg = 0;
  for (int i = 0; i < kMaxMessages && twain::TakePendingMessage(app_.Id, &msg); ++i) {
  }
}

bool TwainSession::Set(TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 value) {
  TW_HANDLE handle = entry_.DSM_MemAllocate(sizeof(TW_ONEVALUE));
  if (handle == nullptr) return false;
  auto* p = static_cast<uint8_t*>(entry_.DSM_MemLock(handle));
  PutAt<TW_UINT16>(p, itemType);
  PutAt<TW_UINT32>(p + 2, value);
  entry_.DSM_MemUnlock(handle);
  TW_CAPABILITY capability{cap, TWON_ONEVALUE, handle};
  const TW_UINT16 rc = Call(&source_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
  entry_.DSM_MemFree(handle);
  return rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS;
}

bool TwainSession::SetLetterFrame() {
  TW_HANDLE handle = entry_.DSM_MemAllocate(2 + sizeof(TW_FRAME));
  if (handle == nullptr) return false;
  auto* p = static_cast<uint8_t*>(entry_.DSM_MemLock(handle));
  PutAt<TW_UINT16>(p, TWTY_FRAME);
  // Left, top, right and bottom in inches as whole and sixteen-bit fraction: 0, 0, 8.5, 11.
  const TW_INT16 whole[4] = {0, 0, 8, 11};
  const TW_UINT16 fraction[4] = {0, 0, 0x8000, 0};
  for (int i = 0; i < 4; ++i) {
    PutAt<TW_INT16>(p + 2 + 4 * i, whole[i]);
    PutAt<TW_UINT16>(p + 4 + 4 * i, fraction[i]);
  }
  entry_.DSM_MemUnlock(handle);
  TW_CAPABILITY capability{ICAP_FRAMES, TWON_ONEVALUE, handle};
  const TW_UINT16 rc = Call(&source_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
  entry_.DSM_MemFree(handle);
  return rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS;
}

bool TwainSession::FeederLoaded() {
  TW_CAPABILITY capability{CAP_FEEDERLOADED, TWON_DONTCARE16, nullptr};
  if (Call(&source_, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &capability) != TWRC_SUCCESS ||
      capability.hContainer == nullptr)
    return true;  // the source does not say: the failure stands as it is
  const auto* p = static_cast<const uint8_t*>(entry_.DSM_MemLock(capability.hContainer));
  // A one-value, or an enumeration of the two truth values with its current index.
  bool loaded = true;
  if (p != nullptr && GetAt<TW_UINT16>(p) == TWTY_BOOL) {
    if (capability.ConType == TWON_ONEVALUE) {
      loaded = GetAt<TW_UINT16>(p + 2) != 0;
    } else if (capability.ConType == TWON_ENUMERATION) {
      const TW_UINT32 count = GetAt<TW_UINT32>(p + 2), current = GetAt<TW_UINT32>(p + 6);
      if (current < count && current < 2) loaded = GetAt<TW_UINT16>(p + 14 + 2 * current) != 0;
    }
  }
  entry_.DSM_MemUnlock(capability.hContainer);
  entry_.DSM_MemFree(capability.hContainer);
  return loaded;
}

bool TwainSession::Start(const ScanChoices& choices, HWND parent, TW_UINT16* condition, bool* emptyFeeder) {
  *emptyFeeder = false;
  if (!sourceOpen_ || enabled_) {
    *condition = TWCC_SEQERROR;
    return false;
  }
  // No progress or error dialogs of the source: the control reports through its events.
  Set(CAP_INDICATORS, TWTY_BOOL, 0);
  // Letter paper: the control has no page size of its own.
  if (Set(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES)) SetLetterFrame();
  // Asked before the start: a source that fails its start for want of paper says so only here.
  const bool loaded = FeederLoaded();
  const TW_UINT32 dpi = static_cast<TW_UINT32>(choices.dotsPerInch) & 0xFFFFu;  // Whole, Frac 0
  bool set = Set(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE) &&
             Set(ICAP_PIXELTYPE, TWTY_UINT16, choices.colour ? TWPT_RGB : TWPT_BW) &&
             Set(ICAP_XRESOLUTION, TWTY_FIX32, dpi) && Set(ICAP_YRESOLUTION, TWTY_FIX32, dpi);
  // Simplex is what every scanner does; duplex only a duplex one.
  const bool duplexSet = Set(CAP_DUPLEXENABLED, TWTY_BOOL, choices.duplex ? 1 : 0);
  set = set && (duplexSet || !choices.duplex);
  if (!set) {
    *condition = Condition(&source_);
    return false;
  }
  TW_USERINTERFACE ui{0, 0, parent};
  if (Call(&source_, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) {
    *condition = Condition(&source_);
    *emptyFeeder = !loaded;
    return false;
  }
  enabled_ = true;
  if (!WaitForTransfer()) {
    *condition = Condition(&source_);
    Stop();
    return false;
  }
  return true;
}

// The source's ready message, taken from the manager's queue; the thread's messages are pumped
// once in between, so that a source that posts it finds it delivered. Bounded: a source that
// never says it is ready ends the job.
bool TwainSession::WaitForTransfer() {
  for (int i = 0; i < kMaxMessages; ++i) {
    TW_UINT16 msg = 0;
    if (!twain::TakePendingMessage(app_.Id, &msg)) {
      MSG message{};
      if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return false;
      TranslateMessage(&message);
      DispatchMessageA(&message);
      continue;
    }
    if (msg == MSG_XFERREADY) return true;
    if (msg == MSG_CLOSEDSREQ) return false;
  }
  return false;
}

bool TwainSession::Transfer(ScannedPage* page, TW_UINT16* condition) {
  TW_IMAGEINFO info{};
  if (Call(&source_, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) {
    *condition = Condition(&source_);
    return false;
  }
  TW_HANDLE dib = nullptr;
  if (Call(&source_, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib) != TWRC_XFERDONE || dib == nullptr) {
    *condition = Condition(&source_);
    if (*condition == TWCC_SUCCESS) *condition = TWCC_BUMMER;
    return false;
  }
  const auto* p = static_cast<const uint8_t*>(entry_.DSM_MemLock(dib));
  const bool ok = p != nullptr && DibImage(p, &page->image);
  entry_.DSM_MemUnlock(dib);
  entry_.DSM_MemFree(dib);
  if (!ok) {
    *condition = TWCC_BUMMER;
    return false;
  }
  page->xResolution = info.XResolution.Whole;
  page->yResolution = info.YResolution.Whole;
  return true;
}

bool TwainSession::EndPage() {
  TW_PENDINGXFERS pending{0, 0};
  if (Call(&source_, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS) return false;
  return pending.Count != 0;
}

void TwainSession::Stop() {
  if (!enabled_) return;
  TW_PENDINGXFERS pending{0, 0};
  Call(&source_, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
  TW_USERINTERFACE ui{0, 0, nullptr};
  Call(&source_, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  enabled_ = false;
}

}  // namespace lumicore
