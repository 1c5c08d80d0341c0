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
#include <vector>

#include "held_page.h"
#include "win32/memory.h"
#include "win32/root.h"

namespace {

constexpr int kWidth = 2480;  // A4 at 300 dpi
constexpr int kHeight = 3508;
constexpr int kRounds = 15;

std::vector<uint8_t> MakePage() { return bench::NoisyBytes(static_cast<size_t>(kWidth) * 3 * kHeight, 11); }

}  // namespace

int main() {
  using bench::Check;
  win32::ScopedSystemRoot root;
  bench::HeldPage held;
  held.width = kWidth;
  held.height = kHeight;
  held.bytes = MakePage();
  const std::vector<uint8_t>& page = held.bytes;
  bench::HeldPageSource source(held);
  TW_IDENTITY app{};
  MakeIdentity(app, "Bench", "Bench", "Application", 1, 0, TWLG_ENGLISH_USA, TWCY_USA, "", 2, 0,
               DG_CONTROL | DG_IMAGE | DF_APP2);
  app.Id = 1;
  source.Start(app, TWSX_NATIVE);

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
  const double n = bench::Median(tNative), nb = bench::Median(tNewBlock), m = bench::Median(tMemory),
               sb = bench::Median(tStanding);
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
