// Native and memory transfers of an A4 300 dpi colour page through DS_Entry, from a device that
// holds the decoded rows, against a plain memcpy of the same bytes in the same run:
//   native: the bitmap block (rows bottom-up, blue-green-red) against a memcpy of the page into a
//           new block of the same size, as an application copying the page would make it;
//   memory: the page in 64 KiB strips into the application's buffer against a memcpy of the
//           page into a buffer that is already there.
// Prints the median time of each and "ratio twain_native_transfer ..." and
// "ratio twain_memory_transfer ...".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "DataSource/CorvaneDataSource.h"
#include "win32/memory.h"
#include "win32/root.h"

namespace {

constexpr int kWidth = 2480;  // A4 at 300 dpi
constexpr int kHeight = 3508;
constexpr TW_UINT32 kLine = kWidth * 3;
constexpr int kRounds = 15;

class NoWindow : public Corvane::CTWAINUIWindow {
 public:
  void ShowWindow(bool) override {}
  void DestroyWindow() override {}
  bool PreTranslateMessage(void*) override { return false; }
};

// A scanner whose page is already decoded in memory.
class HeldPageSource : public Corvane::CTWAINDataSource {
 public:
  explicit HeldPageSource(const std::vector<uint8_t>& page) : m_page(page) {}
  void InitIdentity(TW_IDENTITY& identity) override {
    MakeIdentity(identity, "Bench", "Bench", "Held page", 1, 0, TWLG_ENGLISH_USA, TWCY_USA, "", 2, 0,
                 DG_CONTROL | DG_IMAGE | DF_DS2);
  }
  void InitPhysicalExtents(float& minimumWidth, float& minimumHeight, float& physicalWidth,
                           float& physicalHeight) override {
    minimumWidth = minimumHeight = 1;
    physicalWidth = 8.27f;
    physicalHeight = 11.69f;
  }
  void InitIBitDepth(TW_UINT16, Corvane::CTWAINEnumeration& list) override { One(list, 24); }
  void InitIPixelType(Corvane::CTWAINEnumeration& list) override { One(list, TWPT_RGB); }
  void InitIPlanarChunky(Corvane::CTWAINEnumeration& list) override { One(list, TWPC_CHUNKY); }
  void InitIXResolution(Corvane::CTWAINEnumeration& list) override {
    list.RemoveAll();
    list.AddValue(Corvane::CTWAINOneValue(300.0f), true, true);
  }
  void InitIYResolution(Corvane::CTWAINEnumeration& list) override { InitIXResolution(list); }
  bool BeforeXferReady(TW_IMAGEINFO& info) override {
    if (!CTWAINDataSource::BeforeXferReady(info)) return false;
    info.ImageWidth = kWidth;
    info.ImageLength = kHeight;
    return true;
  }
  void BeginTransfer(TW_UINT16, TW_UINT32* lineLength) override {
    m_sent = 0;
    *lineLength = kLine;
  }
  bool Transfer(BYTE* buffer, TW_UINT32 size, TW_UINT32* count, TW_UINT16) override {
    const size_t n = std::min<size_t>(size / kLine * kLine, m_page.size() - m_sent);
    std::memcpy(buffer, m_page.data() + m_sent, n);
    m_sent += n;
    *count = static_cast<TW_UINT32>(n);
    return m_sent >= m_page.size();
  }
  std::unique_ptr<Corvane::CTWAINUIWindow> CreateUIDialog(HWND, bool) override { return std::make_unique<NoWindow>(); }
  TW_PENDINGXFERS GetPendingXfers() override { return {1000, 0}; }
  TW_PENDINGXFERS EndPendingXfer() override { return {1000, 0}; }
  void ResetPendingXfers() override {}
  bool IsDeviceOnline() override { return true; }
  bool SupportsEnableDSUIOnly() override { return false; }
  bool IsUIControllable() override { return true; }
  TW_SETUPMEMXFER GetDefaultSetupMemXfer() override { return {65536, 65536, 1048576}; }

 private:
  static void One(Corvane::CTWAINEnumeration& list, TW_UINT16 value) {
    list.RemoveAll();
    list.AddValue(Corvane::CTWAINOneValue(value, TWTY_UINT16), true, true);
  }
  const std::vector<uint8_t>& m_page;
  size_t m_sent = 0;
};

std::vector<uint8_t> MakePage() {
  std::vector<uint8_t> page(static_cast<size_t>(kLine) * kHeight);
  uint32_t seed = 11;
  for (auto& byte : page) {
    seed = seed * 1103515245 + 12345;
    byte = static_cast<uint8_t>(seed >> 16);
  }
  return page;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s failed\n", what);
  std::exit(1);
}

}  // namespace

int main() {
  win32::ScopedSystemRoot root;
  const std::vector<uint8_t> page = MakePage();
  HeldPageSource source(page);
  source.Initialize(nullptr);
  TW_IDENTITY app{};
  MakeIdentity(app, "Bench", "Bench", "Application", 1, 0, TWLG_ENGLISH_USA, TWCY_USA, "", 2, 0,
               DG_CONTROL | DG_IMAGE | DF_APP2);
  app.Id = 1;
  TW_IDENTITY own = source.GetOwnIdentity();
  own.Id = 2;
  Check(source.DSEntry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &own) == TWRC_SUCCESS, "MSG_OPENDS");
  TW_USERINTERFACE ui{0, 0, nullptr};
  Check(source.DSEntry(&app, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) == TWRC_SUCCESS, "MSG_ENABLEDS");
  Check(source.GetTwainState() == 6, "transfer ready");

  auto native = [&] {
    TW_HANDLE handle = nullptr;
    Check(source.DSEntry(&app, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle) == TWRC_XFERDONE, "native");
    size_t size = GlobalSize(handle);
    GlobalFree(handle);
    TW_PENDINGXFERS pending{};
    Check(source.DSEntry(&app, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) == TWRC_SUCCESS, "end");
    return size;
  };
  std::vector<uint8_t> strip(65536);
  auto memory = [&] {
    size_t bytes = 0;
    for (;;) {
      TW_IMAGEMEMXFER record{};
      record.Memory.Length = static_cast<TW_UINT32>(strip.size());
      record.Memory.TheMem = strip.data();
      TW_UINT16 rc = source.DSEntry(&app, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &record);
      bytes += record.BytesWritten;
      if (rc == TWRC_XFERDONE) break;
      Check(rc == TWRC_SUCCESS, "memory strip");
    }
    TW_PENDINGXFERS pending{};
    Check(source.DSEntry(&app, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) == TWRC_SUCCESS, "end");
    return bytes;
  };
  auto copyIntoNewBlock = [&] {
    auto* block = static_cast<uint8_t*>(std::malloc(page.size()));
    std::memcpy(block, page.data(), page.size());
    size_t check = block[page.size() / 2];
    std::free(block);
    return check;
  };
  std::vector<uint8_t> standing(page.size(), 1);
  auto copyIntoStanding = [&] {
    std::memcpy(standing.data(), page.data(), page.size());
    return static_cast<size_t>(standing[page.size() / 3]);
  };

  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
  size_t sink = native() + memory() + copyIntoNewBlock() + copyIntoStanding();  // warm up
  std::vector<double> tNative, tNewBlock, tMemory, tStanding;
  for (int round = 0; round < kRounds; ++round) {
    auto t0 = Clock::now();
    sink += copyIntoNewBlock();
    auto t1 = Clock::now();
    sink += native();
    auto t2 = Clock::now();
    sink += copyIntoStanding();
    auto t3 = Clock::now();
    sink += memory();
    auto t4 = Clock::now();
    tNewBlock.push_back(ms(t0, t1));
    tNative.push_back(ms(t1, t2));
    tStanding.push_back(ms(t2, t3));
    tMemory.push_back(ms(t3, t4));
  }
  const double n = Median(tNative), nb = Median(tNewBlock), m = Median(tMemory), sb = Median(tStanding);
  std::printf("page %dx%d colour, %zu bytes\n", kWidth, kHeight, page.size());
  std::printf("memcpy into a new block:        %.2f ms (median of %d)\n", nb, kRounds);
  std::printf("native transfer (bitmap):       %.2f ms\n", n);
  std::printf("memcpy into a standing buffer:  %.2f ms\n", sb);
  std::printf("memory transfer (64 KiB strips): %.2f ms\n", m);
  std::printf("(checksum %zu)\n", sink);
  std::printf("ratio twain_native_transfer %.3f\n", n / nb);
  std::printf("ratio twain_memory_transfer %.3f\n", m / sb);
  return 0;
}
