// Opens the data source against a driver whose replies come from the input: the capability block
// (escape 2), the colour profiles (escape 9) and the settings block (escape 3, probe and full
// read), each as a 16-bit length and its bytes, in that order; a reply the input does not reach is
// a failure. Every open is closed again; nothing may crash, leak or read outside its buffers.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Escape/EscapeRecords.h"
#include "Pelmo4700DSApp.h"
#include "Pelmo4700DataSource.h"
#include "scripted_driver.h"
#include "win32/root.h"

namespace {

struct Setup {
  Setup() {
    root = std::make_unique<win32::ScopedSystemRoot>();
    quenta_test::InstallScriptedScanner();
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), &QuentaResources());
  }
  std::unique_ptr<win32::ScopedSystemRoot> root;
};

bool Take(const uint8_t*& data, size_t& size, quenta_test::EscapeReply* reply) {
  if (size < 2) return false;
  size_t length = static_cast<size_t>(data[0] | (data[1] << 8));
  data += 2;
  size -= 2;
  if (length > size) length = size;
  reply->hr = S_OK;
  reply->data.assign(data, data + length);
  reply->actual = -1;
  data += length;
  size -= length;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  quenta_test::DriverScript& script = quenta_test::Script();
  script = {};
  quenta_test::EscapeReply reply;
  if (Take(data, size, &reply)) script.replies[Escape::GetScannerCaps] = reply;
  if (Take(data, size, &reply)) script.replies[Escape::GetICC] = reply;
  if (Take(data, size, &reply)) script.replies[Escape::GetScannerSettings] = reply;
  if (Take(data, size, &reply)) script.later[Escape::GetScannerSettings] = reply;

  CPelmo4700DataSource source;
  source.Initialize(GetModuleHandleA(nullptr));
  TW_IDENTITY app{};
  app.Id = 1;
  app.ProtocolMajor = 2;
  TW_IDENTITY own = source.GetOwnIdentity();
  if (source.DSEntry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &own) == TWRC_SUCCESS) {
    // What the open built must be whole.
    volatile BYTE sum = 0;
    const BYTE* table = source.GetWindowTable();
    for (size_t i = 0; table != nullptr && i < kSettingsHeaderSize + kScanWindowSize * source.GetWindowCount(); ++i)
      sum = static_cast<BYTE>(sum + table[i]);
    source.DSEntry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &own);
  }
  return 0;
}
