// A scanner for the transfer benchmarks whose page is already in memory: decoded rows, or the
// bytes of a compressed page. It is opened and enabled without a user interface, so every
// image transfer of a run can follow the last one at once.
#pragma once

#include <cstdint>
#include <vector>

#include "DataSource/CorvaneDataSource.h"

namespace bench {

struct HeldPage {
  int width = 0, height = 0;
  TW_UINT16 pixelType = TWPT_RGB;
  int bitsPerPixel = 24;
  TW_UINT16 compression = TWCP_NONE;
  float dpi = 300;
  std::vector<uint8_t> bytes;  // rows of (bitsPerPixel * width + 7) / 8 bytes, or the compressed page
};

class HeldPageSource : public Corvane::CTWAINDataSource {
 public:
  explicit HeldPageSource(const HeldPage& page) : m_page(page) {}
  // Opens the source for `app`, with `mechanism`, enables it without user interface: state 6.
  void Start(TW_IDENTITY& app, TW_UINT16 mechanism);

  void InitIdentity(TW_IDENTITY& identity) override;
  void InitPhysicalExtents(float& minimumWidth, float& minimumHeight, float& physicalWidth,
                           float& physicalHeight) override;
  void InitIBitDepth(TW_UINT16 pixelType, Corvane::CTWAINEnumeration& list) override;
  void InitIPixelType(Corvane::CTWAINEnumeration& list) override;
  void InitIPlanarChunky(Corvane::CTWAINEnumeration& list) override;
  void InitIXResolution(Corvane::CTWAINEnumeration& list) override;
  void InitIYResolution(Corvane::CTWAINEnumeration& list) override;
  bool BeforeXferReady(TW_IMAGEINFO& info) override;
  void BeginTransfer(TW_UINT16 compression, TW_UINT32* lineLength) override;
  bool Transfer(BYTE* buffer, TW_UINT32 size, TW_UINT32* count, TW_UINT16 compression) override;
  std::unique_ptr<Corvane::CTWAINUIWindow> CreateUIDialog(HWND parent, bool uiOnly) override;
  TW_PENDINGXFERS GetPendingXfers() override { return {1000, 0}; }
  TW_PENDINGXFERS EndPendingXfer() override { return {1000, 0}; }
  void ResetPendingXfers() override {}
  bool IsDeviceOnline() override { return true; }
  bool SupportsEnableDSUIOnly() override { return false; }
  bool IsUIControllable() override { return true; }
  TW_SETUPMEMXFER GetDefaultSetupMemXfer() override { return {65536, 65536, 1048576}; }

 private:
  TW_UINT32 LineLength() const { return static_cast<TW_UINT32>((m_page.bitsPerPixel * m_page.width + 7) / 8); }
  const HeldPage& m_page;
  size_t m_sent = 0;
};

// Bytes of a noisy page, the same for every run.
std::vector<uint8_t> NoisyBytes(size_t size, uint32_t seed);
// Stops the run when a step fails.
void Check(bool ok, const char* what);
double Median(std::vector<double> values);

}  // namespace bench
