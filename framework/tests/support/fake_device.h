// A scripted device class over the framework and a fake dialog, for tests of the protocol core,
// the capabilities and the transfers. The script says what the "scanner" has and does; the
// record says what the framework asked of it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DataSource/CorvaneDataSource.h"
#include "fake_dsm.h"

namespace pelmo::test {

class FakeDataSource;

// The data source's dialog: its buttons call the framework's callbacks.
class FakeUIWindow : public Corvane::CTWAINUIWindow {
 public:
  explicit FakeUIWindow(FakeDataSource& source, bool uiOnly) : m_source(source), m_uiOnly(uiOnly) {}
  ~FakeUIWindow() override;
  void ShowWindow(bool show) override { m_visible = show; ++m_showCalls; }
  void DestroyWindow() override { m_destroyed = true; }
  bool PreTranslateMessage(void* message) override;

  void PressScan();
  void PressOK();
  void PressCancel();
  bool Visible() const { return m_visible; }
  bool UIOnly() const { return m_uiOnly; }
  int ShowCalls() const { return m_showCalls; }

 private:
  FakeDataSource& m_source;
  bool m_uiOnly;
  bool m_visible = false;
  bool m_destroyed = false;
  int m_showCalls = 0;
};

// A custom capability the fake keeps for each camera side: TWTY_UINT16 one-values.
constexpr TW_UINT16 kFakePerSideCap = 0x8801;

struct FakeScript {
  TW_UINT16 pendingImages = 2;
  bool uiControllable = true;
  bool deviceOnline = true;
  bool enableDSUIOnly = true;
  bool throwInOpen = false;
  bool throwInEnable = false;
  // Results of successive BeforeXferReady calls of the device; true once the list is used up.
  std::vector<bool> prepareResults;
  // Capabilities added to the framework's supported list.
  std::vector<TW_UINT16> extraCaps;
  // Capabilities CAP_EXTENDEDCAPS offers (listed only when not empty).
  std::vector<TW_UINT16> extendedCaps;
  // The camera-side capability and the per-side custom capability kFakePerSideCap.
  bool cameraSides = false;
  // The side (TWCS_TOP or TWCS_BOTTOM) on which setting or resetting kFakePerSideCap fails with
  // TWCC_BADVALUE.
  TW_UINT16 failingSide = 0xFFFF;
  // Lines the image has, each `bytesPerLine` bytes: taken from `image` when it is not empty, else
  // 0x5A. A compressed page (a non-zero compression asked of Transfer) is `image` as a stream.
  TW_UINT32 lines = 4;
  TW_UINT32 bytesPerLine = 8;
  std::vector<BYTE> image;
  // At most this many bytes per Transfer call (0: as many whole lines as fit).
  TW_UINT32 maxChunk = 0;
  // Changes the image description after the framework made it, as a device would; `describeAtEnd`
  // when the device has delivered the last data (for pages whose length it learns at the end).
  std::function<void(TW_IMAGEINFO&)> describe;
  std::function<void(TW_IMAGEINFO&)> describeAtEnd;
  // Changes the image description after the Transfer call `call` (counted from 0) has delivered.
  std::function<void(int call, TW_IMAGEINFO&)> describeAfterCall;
  // The device's ICAP_UNDEFINEDIMAGESIZE value (listed through extraCaps).
  bool undefinedSize = false;
  // The Transfer call, counted from 0 for each image, that the user cancels, or that fails with
  // `failCondition`.
  int cancelAtCall = -1;
  int failAtCall = -1;
  TW_UINT32 failCondition = 0x8001;
  // TWPF_VANILLA besides TWPF_CHOCOLATE in ICAP_PIXELFLAVOR.
  bool bothFlavors = false;
  // Centimetres and pixels besides inches in ICAP_UNITS.
  bool moreUnits = false;
  // TRUE besides FALSE in the framework's multi-page TIFF capability.
  bool multipageTIFF = false;
  // File formats besides the framework's TWFF_BMP and TWFF_TIFF.
  std::vector<TW_UINT16> moreFileFormats;
  // The device's memory set-up.
  TW_SETUPMEMXFER memorySetup{65536, 65536, 1048576};
  float physicalWidth = 8.5f, physicalHeight = 14.0f, minimumWidth = 1.0f, minimumHeight = 2.0f;
};

class FakeDataSource : public Corvane::CTWAINDataSource {
 public:
  FakeScript script;
  std::vector<std::string> calls;  // lifecycle calls in order
  FakeUIWindow* dialog = nullptr;  // the dialog while it exists
  std::map<TW_UINT16, TW_UINT16> perSideValues;  // side -> value of kFakePerSideCap

  ~FakeDataSource() override { Terminate(); }
  bool Called(const std::string& name) const;

  // The device's operations.
  void InitIdentity(TW_IDENTITY& identity) override;
  void InitPhysicalExtents(float& minimumWidth, float& minimumHeight, float& physicalWidth,
                           float& physicalHeight) override;
  void InitIBitDepth(TW_UINT16 pixelType, Corvane::CTWAINEnumeration& list) override;
  void InitIPixelType(Corvane::CTWAINEnumeration& list) override;
  void InitIPlanarChunky(Corvane::CTWAINEnumeration& list) override;
  void InitIXResolution(Corvane::CTWAINEnumeration& list) override;
  void InitIYResolution(Corvane::CTWAINEnumeration& list) override;
  void InitSupportedCaps(Corvane::CTWAINArray& list) override;
  void BeginTransfer(TW_UINT16 compression, TW_UINT32* lineLength) override;
  bool Transfer(BYTE* buffer, TW_UINT32 size, TW_UINT32* count, TW_UINT16 compression) override;
  std::unique_ptr<Corvane::CTWAINUIWindow> CreateUIDialog(HWND parent, bool uiOnly) override;
  TW_PENDINGXFERS GetPendingXfers() override;
  TW_PENDINGXFERS EndPendingXfer() override;
  void ResetPendingXfers() override;
  bool IsDeviceOnline() override { return script.deviceOnline; }
  bool SupportsEnableDSUIOnly() override { return script.enableDSUIOnly; }
  bool IsUIControllable() override { return script.uiControllable; }
  void Open() override;
  void Close() override;
  void Enable(HWND parent, bool showUI, bool uiOnly) override;
  void Disable() override;
  bool BeforeXferReady(TW_IMAGEINFO& info) override;

  bool GetCurrentIUndefinedImageSize() override { return script.undefinedSize; }
  void InitIPixelFlavor(Corvane::CTWAINEnumeration& list) override;
  void InitIUnits(Corvane::CTWAINEnumeration& list) override;
  void InitIImageFileFormat(Corvane::CTWAINEnumeration& list) override;
  void InitTIFFMultipage(Corvane::CTWAINEnumeration& list) override;
  // Calls of Transfer for the current image.
  int TransferCalls() const { return m_transferCalls; }

  // The camera sides, when the script has them.
  Corvane::CTWAINContainer GetAvailableCameraSide() override;
  TW_UINT16 GetCurrentCameraSide() override;
  void SetCameraSide(const Corvane::CTWAINEnumeration& value) override;
  void SetCameraSide(TW_UINT16 value) override;
  TW_UINT32 QuerySupportCameraSide() override { return 31; }
  bool CustomGetCapability(TW_UINT16 capability, Corvane::CTWAINContainer& result) override;
  bool CustomGetCurrentCapability(TW_UINT16 capability, Corvane::CTWAINContainer& result) override;
  bool CustomSetCapability(TW_UINT16 capability, const Corvane::CTWAINContainer& value) override;
  // Resets the per-side capability of the current side to 0 (fails on the failing side).
  bool CustomResetCapability(TW_UINT16 capability, Corvane::CTWAINContainer& result) override;
  bool CustomQueryCapability(TW_UINT16 capability, TW_UINT32& mask) override;

  // What the scanner's device class offers besides: extended capabilities, its memory set-up.
  Corvane::CTWAINArray GetAvailableExtendedCaps() override;
  TW_UINT32 QuerySupportExtendedCaps() override { return 13; }
  TW_SETUPMEMXFER GetDefaultSetupMemXfer() override { return script.memorySetup; }
  void ResetAllCapabilities() override { ++resetAllCalls; }
  int resetAllCalls = 0;

  // Test access to the framework's members.
  Corvane::CTWAINArray& PerSideCaps() { return m_PerSideCaps; }
  TW_IMAGEINFO& ImageInfo() { return m_ImageInfo; }
  void ForceState(TW_INT32 state) { m_TwainState = state; }

 private:
  TW_PENDINGXFERS m_pending{0, 0};
  size_t m_prepareCalls = 0;
  TW_UINT32 m_linesSent = 0;
  size_t m_streamSent = 0;
  int m_transferCalls = 0;
  Corvane::CTWAINEnumeration m_cameraSide;
};

// Runs an operation of the source and returns the return code and condition it raised (0, 0 when
// it raised nothing).
using OperationOutcome = std::pair<TW_INT32, TW_UINT32>;
OperationOutcome Outcome(const std::function<void()>& operation);
inline const OperationOutcome kAccepted{0, 0}, kAdjusted{TWRC_CHECKSTATUS, TWCC_BADVALUE},
    kRefused{TWRC_FAILURE, TWCC_BADVALUE};

// One application talking to one data source through DS_Entry, with the fake manager.
class Session {
 public:
  explicit Session(bool useEntryPoints = true);
  FakeDSM dsm;
  FakeDataSource source;
  TW_IDENTITY app{};

  TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 CallFrom(TW_IDENTITY& origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  // DAT_STATUS MSG_GET: the condition of the preceding triplet.
  TW_UINT16 Condition();
  TW_UINT16 OpenDS();
  TW_UINT16 CloseDS();
  TW_UINT16 EnableDS(bool showUI = true);
  TW_UINT16 DisableDS();
  TW_UINT16 EndXfer(TW_PENDINGXFERS* pending = nullptr);
  // Drives the source from state 3 to `state` (4: open, 5: enabled, 6: transfer ready,
  // 7: transferring, as a transfer would enter it).
  void GoToState(TW_INT32 state);
  // A capability triplet; the returned handle, if any, is freed by the session.
  TW_UINT16 Capability(TW_UINT16 msg, TW_CAPABILITY& capability);
  // A container handle from the application's side, freed by the session.
  TW_HANDLE AppHandle(const Corvane::CTWAINContainer& container);
  ~Session();

 private:
  std::vector<TW_HANDLE> m_handles;
};

}  // namespace pelmo::test
