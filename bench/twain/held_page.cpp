#include "held_page.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

namespace {

class NoWindow : public Corvane::CTWAINUIWindow {
 public:
  void ShowWindow(bool) override {}
  void DestroyWindow() override {}
  bool PreTranslateMessage(void*) override { return false; }
};

void One(Corvane::CTWAINEnumeration& list, TW_UINT16 value) {
  list.RemoveAll();
  list.AddValue(Corvane::CTWAINOneValue(value, TWTY_UINT16), true, true);
}

}  // namespace

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s failed\n", what);
  std::exit(1);
}

std::vector<uint8_t> NoisyBytes(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  for (auto& byte : bytes) {
    seed = seed * 1103515245 + 12345;
    byte = static_cast<uint8_t>(seed >> 16);
  }
  return bytes;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void HeldPageSource::Start(TW_IDENTITY& app, TW_UINT16 mechanism) {
  Initialize(nullptr);
  TW_IDENTITY own = GetOwnIdentity();
  own.Id = 2;
  Check(DSEntry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &own) == TWRC_SUCCESS, "MSG_OPENDS");
  SetIXferMech(mechanism);
  TW_USERINTERFACE ui{0, 0, nullptr};
  Check(DSEntry(&app, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) == TWRC_SUCCESS, "MSG_ENABLEDS");
  Check(GetTwainState() == 6, "transfer ready");
}

void HeldPageSource::InitIdentity(TW_IDENTITY& identity) {
  MakeIdentity(identity, "Bench", "Bench", "Held page", 1, 0, TWLG_ENGLISH_USA, TWCY_USA, "", 2, 0,
               DG_CONTROL | DG_IMAGE | DF_DS2);
}

void HeldPageSource::InitPhysicalExtents(float& minimumWidth, float& minimumHeight, float& physicalWidth,
                                         float& physicalHeight) {
  minimumWidth = minimumHeight = 1;
  physicalWidth = 8.27f;
  physicalHeight = 11.69f;
}

void HeldPageSource::InitIBitDepth(TW_UINT16, Corvane::CTWAINEnumeration& list) {
  One(list, static_cast<TW_UINT16>(m_page.bitsPerPixel));
}
void HeldPageSource::InitIPixelType(Corvane::CTWAINEnumeration& list) { One(list, m_page.pixelType); }
void HeldPageSource::InitIPlanarChunky(Corvane::CTWAINEnumeration& list) { One(list, TWPC_CHUNKY); }
void HeldPageSource::InitIXResolution(Corvane::CTWAINEnumeration& list) {
  list.RemoveAll();
  list.AddValue(Corvane::CTWAINOneValue(m_page.dpi), true, true);
}
void HeldPageSource::InitIYResolution(Corvane::CTWAINEnumeration& list) { InitIXResolution(list); }

bool HeldPageSource::BeforeXferReady(TW_IMAGEINFO& info) {
  if (!CTWAINDataSource::BeforeXferReady(info)) return false;
  info.ImageWidth = m_page.width;
  info.ImageLength = m_page.height;
  info.Compression = m_page.compression;
  return true;
}

void HeldPageSource::BeginTransfer(TW_UINT16, TW_UINT32* lineLength) {
  m_sent = 0;
  *lineLength = LineLength();
}

bool HeldPageSource::Transfer(BYTE* buffer, TW_UINT32 size, TW_UINT32* count, TW_UINT16 compression) {
  size_t n = std::min<size_t>(size, m_page.bytes.size() - m_sent);
  if (compression == TWCP_NONE) n = n / LineLength() * LineLength();  // whole lines
  std::memcpy(buffer, m_page.bytes.data() + m_sent, n);
  m_sent += n;
  *count = static_cast<TW_UINT32>(n);
  return m_sent >= m_page.bytes.size();
}

std::unique_ptr<Corvane::CTWAINUIWindow> HeldPageSource::CreateUIDialog(HWND, bool) {
  return std::make_unique<NoWindow>();
}

}  // namespace bench
