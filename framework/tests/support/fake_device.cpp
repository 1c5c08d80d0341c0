#include "fake_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "win32/memory.h"

namespace pelmo::test {

using Corvane::CTWAINArray;
using Corvane::CTWAINContainer;
using Corvane::CTWAINEnumeration;
using Corvane::CTWAINOneValue;

// ---- dialog ------------------------------------------------------------------------------------

FakeUIWindow::~FakeUIWindow() {
  if (m_source.dialog == this) m_source.dialog = nullptr;
}

bool FakeUIWindow::PreTranslateMessage(void* message) {
  // The test's "window message" is an int: non-zero when it is addressed to the dialog.
  return message != nullptr && *static_cast<int*>(message) != 0;
}

void FakeUIWindow::PressScan() { m_source.XferReady(); }
void FakeUIWindow::PressOK() { m_source.CloseDSOK(); }
void FakeUIWindow::PressCancel() { m_source.CloseDSReq(); }

// ---- device ------------------------------------------------------------------------------------

bool FakeDataSource::Called(const std::string& name) const {
  return std::find(calls.begin(), calls.end(), name) != calls.end();
}

void FakeDataSource::InitIdentity(TW_IDENTITY& identity) {
  MakeIdentity(identity, "Test Maker", "Test Family", "Test Scanner", 1, 5, TWLG_ENGLISH_USA, TWCY_USA, "test build",
               2, 1, DG_CONTROL | DG_IMAGE | DF_DS2);
}

void FakeDataSource::InitPhysicalExtents(float& minimumWidth, float& minimumHeight, float& physicalWidth,
                                         float& physicalHeight) {
  minimumWidth = script.minimumWidth;
  minimumHeight = script.minimumHeight;
  physicalWidth = script.physicalWidth;
  physicalHeight = script.physicalHeight;
}

void FakeDataSource::InitIBitDepth(TW_UINT16 pixelType, CTWAINEnumeration& list) {
  list.RemoveAll();
  switch (pixelType) {
    case TWPT_BW: list.AddValue(CTWAINOneValue(1u, TWTY_UINT16), true, true); break;
    case TWPT_GRAY:
      list.AddValue(CTWAINOneValue(8u, TWTY_UINT16), true, true);
      list.AddValue(CTWAINOneValue(4u, TWTY_UINT16));
      break;
    default: list.AddValue(CTWAINOneValue(24u, TWTY_UINT16), true, true); break;
  }
}

void FakeDataSource::InitIPixelType(CTWAINEnumeration& list) {
  list.RemoveAll();
  list.AddValue(CTWAINOneValue(TWPT_BW, TWTY_UINT16), true, true);
  list.AddValue(CTWAINOneValue(TWPT_GRAY, TWTY_UINT16));
  list.AddValue(CTWAINOneValue(TWPT_RGB, TWTY_UINT16));
}

void FakeDataSource::InitIPlanarChunky(CTWAINEnumeration& list) {
  list.RemoveAll();
  list.AddValue(CTWAINOneValue(TWPC_CHUNKY, TWTY_UINT16), true, true);
}

void FakeDataSource::InitIXResolution(CTWAINEnumeration& list) {
  list.RemoveAll();
  list.AddValue(CTWAINOneValue(100.0f));
  list.AddValue(CTWAINOneValue(200.0f), true, true);
  list.AddValue(CTWAINOneValue(300.0f));
}

void FakeDataSource::InitIYResolution(CTWAINEnumeration& list) { InitIXResolution(list); }

void FakeDataSource::InitSupportedCaps(CTWAINArray& list) {
  CTWAINDataSource::InitSupportedCaps(list);
  auto add = [&](TW_UINT16 id) {
    CTWAINOneValue item(id, TWTY_UINT16);
    if (!list.Contains(item)) list.Add(item);
  };
  for (TW_UINT16 id : script.extraCaps) add(id);
  if (!script.extendedCaps.empty()) add(CAP_EXTENDEDCAPS);
  if (script.cameraSides) {
    add(CAP_CAMERASIDE);
    add(kFakePerSideCap);
    m_PerSideCaps.RemoveAll();
    m_PerSideCaps.Add(CTWAINOneValue(kFakePerSideCap, TWTY_UINT16));
    m_cameraSide.RemoveAll();
    m_cameraSide.AddValue(CTWAINOneValue(TWCS_BOTH, TWTY_UINT16), true, true);
    m_cameraSide.AddValue(CTWAINOneValue(TWCS_TOP, TWTY_UINT16));
    m_cameraSide.AddValue(CTWAINOneValue(TWCS_BOTTOM, TWTY_UINT16));
  }
}

void FakeDataSource::BeginTransfer(TW_UINT16, TW_UINT32* lineLength) {
  calls.push_back("BeginTransfer");
  m_linesSent = 0;
  m_streamSent = 0;
  m_transferCalls = 0;
  if (lineLength != nullptr) *lineLength = script.bytesPerLine;
}

bool FakeDataSource::Transfer(BYTE* buffer, TW_UINT32 size, TW_UINT32* count, TW_UINT16 compression) {
  const int call = m_transferCalls++;
  if (call == script.cancelAtCall) CORVANE_THROW_CANCEL();
  if (call == script.failAtCall) CORVANE_THROW_FAILURE(script.failCondition);
  if (script.maxChunk != 0) size = std::min(size, script.maxChunk);
  bool done;
  if (compression != TWCP_NONE) {
    const size_t n = std::min<size_t>(size, script.image.size() - m_streamSent);
    if (n > 0) std::memcpy(buffer, script.image.data() + m_streamSent, n);
    m_streamSent += n;
    *count = static_cast<TW_UINT32>(n);
    done = m_streamSent >= script.image.size();
  } else {
    TW_UINT32 lines = std::min(size / script.bytesPerLine, script.lines - m_linesSent);
    for (TW_UINT32 i = 0; i < lines; ++i) {
      BYTE* to = buffer + static_cast<size_t>(i) * script.bytesPerLine;
      const size_t from = static_cast<size_t>(m_linesSent + i) * script.bytesPerLine;
      if (from + script.bytesPerLine <= script.image.size())
        std::memcpy(to, script.image.data() + from, script.bytesPerLine);
      else
        std::memset(to, 0x5A, script.bytesPerLine);
    }
    m_linesSent += lines;
    *count = lines * script.bytesPerLine;
    done = m_linesSent >= script.lines;
  }
  if (script.describeAfterCall) script.describeAfterCall(call, m_ImageInfo);
  if (done && script.describeAtEnd) script.describeAtEnd(m_ImageInfo);
  return done;
}

void FakeDataSource::InitIUnits(CTWAINEnumeration& list) {
  CTWAINDataSource::InitIUnits(list);
  if (!script.moreUnits) return;
  list.AddValue(CTWAINOneValue(TWUN_CENTIMETERS, TWTY_UINT16));
  list.AddValue(CTWAINOneValue(TWUN_PIXELS, TWTY_UINT16));
}

void FakeDataSource::InitIImageFileFormat(CTWAINEnumeration& list) {
  CTWAINDataSource::InitIImageFileFormat(list);
  for (TW_UINT16 format : script.moreFileFormats) list.AddValue(CTWAINOneValue(format, TWTY_UINT16));
}

void FakeDataSource::InitTIFFMultipage(CTWAINEnumeration& list) {
  CTWAINDataSource::InitTIFFMultipage(list);
  if (script.multipageTIFF) list.AddValue(CTWAINOneValue(1u, TWTY_BOOL));
}

void FakeDataSource::InitIPixelFlavor(CTWAINEnumeration& list) {
  CTWAINDataSource::InitIPixelFlavor(list);
  if (script.bothFlavors) list.AddValue(CTWAINOneValue(TWPF_VANILLA, TWTY_UINT16));
}

std::unique_ptr<Corvane::CTWAINUIWindow> FakeDataSource::CreateUIDialog(HWND, bool uiOnly) {
  calls.push_back("CreateUIDialog");
  auto window = std::make_unique<FakeUIWindow>(*this, uiOnly);
  dialog = window.get();
  return window;
}

TW_PENDINGXFERS FakeDataSource::GetPendingXfers() { return m_pending; }

TW_PENDINGXFERS FakeDataSource::EndPendingXfer() {
  calls.push_back("EndPendingXfer");
  if (m_pending.Count > 0) --m_pending.Count;
  return m_pending;
}

void FakeDataSource::ResetPendingXfers() {
  calls.push_back("ResetPendingXfers");
  m_pending.Count = 0;
}

void FakeDataSource::Open() {
  calls.push_back("Open");
  if (script.throwInOpen) CORVANE_THROW_FAILURE(TWCC_CHECKDEVICEONLINE);
  CTWAINDataSource::Open();
}

void FakeDataSource::Close() { calls.push_back("Close"); }

void FakeDataSource::Enable(HWND parent, bool showUI, bool uiOnly) {
  calls.push_back("Enable");
  m_pending.Count = script.pendingImages;
  m_prepareCalls = 0;
  CTWAINDataSource::Enable(parent, showUI, uiOnly);
  if (script.throwInEnable) CORVANE_THROW_FAILURE(TWCC_CHECKDEVICEONLINE);
}

void FakeDataSource::Disable() {
  calls.push_back("Disable");
  CTWAINDataSource::Disable();
}

bool FakeDataSource::BeforeXferReady(TW_IMAGEINFO& info) {
  calls.push_back("BeforeXferReady");
  if (!CTWAINDataSource::BeforeXferReady(info)) return false;
  if (script.describe) script.describe(info);
  size_t n = m_prepareCalls++;
  return n < script.prepareResults.size() ? script.prepareResults[n] : true;
}

CTWAINContainer FakeDataSource::GetAvailableCameraSide() {
  if (!script.cameraSides) DefaultBadCap(CAP_CAMERASIDE);
  return CTWAINContainer(m_cameraSide);
}

TW_UINT16 FakeDataSource::GetCurrentCameraSide() {
  if (!script.cameraSides) DefaultBadCap(CAP_CAMERASIDE);
  return m_cameraSide.GetCurrentValue().GetUInt16();
}

void FakeDataSource::SetCameraSide(const CTWAINEnumeration& value) {
  calls.push_back("SetCameraSide(list)");
  m_cameraSide = value;
}

void FakeDataSource::SetCameraSide(TW_UINT16 value) {
  calls.push_back("SetCameraSide(" + std::to_string(value) + ")");
  bool adjusted = false;
  if (!m_cameraSide.SelectValue(CTWAINOneValue(value, TWTY_UINT16), adjusted)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
}

CTWAINArray FakeDataSource::GetAvailableExtendedCaps() {
  if (script.extendedCaps.empty()) DefaultBadCap(CAP_EXTENDEDCAPS);
  CTWAINArray list;
  for (TW_UINT16 id : script.extendedCaps) list.Add(CTWAINOneValue(id, TWTY_UINT16));
  return list;
}

bool FakeDataSource::CustomGetCapability(TW_UINT16 capability, CTWAINContainer& result) {
  return CustomGetCurrentCapability(capability, result);
}

bool FakeDataSource::CustomGetCurrentCapability(TW_UINT16 capability, CTWAINContainer& result) {
  if (capability != kFakePerSideCap) return false;
  result.SetOneValue(CTWAINOneValue(perSideValues[GetCurrentCameraSide()], TWTY_UINT16));
  return true;
}

bool FakeDataSource::CustomSetCapability(TW_UINT16 capability, const CTWAINContainer& value) {
  if (capability != kFakePerSideCap) return false;
  TW_UINT16 side = GetCurrentCameraSide();
  if (side == script.failingSide) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  perSideValues[side] = value.GetOneValue().GetUInt16();
  return true;
}

bool FakeDataSource::CustomResetCapability(TW_UINT16 capability, CTWAINContainer& result) {
  if (capability != kFakePerSideCap) return false;
  const TW_UINT16 side = GetCurrentCameraSide();
  if (side == script.failingSide) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  perSideValues[side] = 0;
  result.SetOneValue(CTWAINOneValue(perSideValues[side], TWTY_UINT16));
  return true;
}

bool FakeDataSource::CustomQueryCapability(TW_UINT16 capability, TW_UINT32& mask) {
  if (capability != kFakePerSideCap) return false;
  mask = TWQC_GET | TWQC_GETCURRENT | TWQC_SET | TWQC_RESET;
  return true;
}

OperationOutcome Outcome(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Corvane::CTWAINOperationException& e) {
    return {e.GetReturnCode(), e.GetConditionCode()};
  }
  return {0, 0};
}

// ---- session -----------------------------------------------------------------------------------

Session::Session(bool useEntryPoints) {
  source.Initialize(nullptr);
  MakeIdentity(app, "App Maker", "App Family", "Test Application", 3, 2, TWLG_ENGLISH_USA, TWCY_USA, "app info", 2, 2,
               DG_CONTROL | DG_IMAGE | DF_APP2);
  app.Id = 7;
  if (useEntryPoints) {
    TW_ENTRYPOINT entry = dsm.EntryPoint();
    EXPECT_EQ(Call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &entry), TWRC_SUCCESS);
  }
}

Session::~Session() {
  for (TW_HANDLE handle : m_handles) {
    if (dsm.Owns(handle))
      dsm.Free(handle);
    else
      GlobalFree(handle);
  }
}

TW_UINT16 Session::Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  return source.DSEntry(&app, dg, dat, msg, data);
}

TW_UINT16 Session::CallFrom(TW_IDENTITY& origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  return source.DSEntry(&origin, dg, dat, msg, data);
}

TW_UINT16 Session::Condition() {
  TW_STATUS status{0xFFFF, 0xFFFF};
  EXPECT_EQ(Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
  return status.ConditionCode;
}

TW_UINT16 Session::OpenDS() {
  TW_IDENTITY identity = source.GetOwnIdentity();
  identity.Id = 42;
  return Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity);
}

TW_UINT16 Session::CloseDS() {
  TW_IDENTITY identity = source.GetOwnIdentity();
  return Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &identity);
}

TW_UINT16 Session::EnableDS(bool showUI) {
  TW_USERINTERFACE ui{static_cast<TW_BOOL>(showUI ? 1 : 0), 0, reinterpret_cast<TW_HANDLE>(uintptr_t{0x1234})};
  return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
}

TW_UINT16 Session::DisableDS() {
  TW_USERINTERFACE ui{0, 0, nullptr};
  return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
}

TW_UINT16 Session::EndXfer(TW_PENDINGXFERS* pending) {
  TW_PENDINGXFERS local{};
  return Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, pending != nullptr ? pending : &local);
}

void Session::GoToState(TW_INT32 state) {
  if (state >= 4) {
    ASSERT_EQ(OpenDS(), TWRC_SUCCESS);
  }
  if (state >= 5) {
    ASSERT_EQ(EnableDS(true), TWRC_SUCCESS);
  }
  if (state >= 6) {
    ASSERT_NE(source.dialog, nullptr);
    source.dialog->PressScan();
  }
  if (state >= 7) source.SetTwainState(7);  // as the start of an image transfer enters it
  ASSERT_EQ(source.GetTwainState(), state);
}

TW_UINT16 Session::Capability(TW_UINT16 msg, TW_CAPABILITY& capability) {
  TW_HANDLE before = capability.hContainer;
  TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, msg, &capability);
  TW_HANDLE after = capability.hContainer;
  if (after != nullptr && after != before) m_handles.push_back(after);
  return rc;
}

TW_HANDLE Session::AppHandle(const Corvane::CTWAINContainer& container) {
  TW_HANDLE handle = container.ToTWAINHandle();
  if (handle != nullptr) m_handles.push_back(handle);
  return handle;
}

}  // namespace pelmo::test
