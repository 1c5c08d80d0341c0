// Loads custom data-source data whose record chain comes from the input, behind the identity
// header of the data source itself, into a data source opened against the scripted plain
// scanner; after a load the configuration is saved again. Nothing may crash, leak, loop without
// bound or read outside the block. The seeds are blocks that saves produced; with
// QUENTA_CUSTOMDATA_SEED naming a file, the fuzzer writes the records of a fresh save there.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Pelmo4700DSApp.h"
#include "Pelmo4700DataSource.h"
#include "scripted_driver.h"
#include "win32/memory.h"
#include "win32/root.h"

namespace {

struct Setup {
  Setup() {
    root = std::make_unique<win32::ScopedSystemRoot>();
    quenta_test::InstallPlainScriptedScanner();
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), &QuentaResources());
    source = std::make_unique<CPelmo4700DataSource>();
    source->Initialize(GetModuleHandleA(nullptr));
    app.Id = 1;
    app.ProtocolMajor = 2;
    TW_IDENTITY own = source->GetOwnIdentity();
    opened = source->DSEntry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &own) == TWRC_SUCCESS;
    if (const char* seed = std::getenv("QUENTA_CUSTOMDATA_SEED"); opened && seed != nullptr) WriteSeed(seed);
  }
  void WriteSeed(const char* path) {
    TW_CUSTOMDSDATA data{};
    if (source->DSEntry(&app, DG_CONTROL, DAT_CUSTOMDSDATA, MSG_GET, &data) != TWRC_SUCCESS) return;
    if (FILE* file = std::fopen(path, "wb")) {
      const auto* block = static_cast<const BYTE*>(GlobalLock(data.hData));
      std::fwrite(block + sizeof(TW_IDENTITY), 1, data.InfoLength - sizeof(TW_IDENTITY), file);
      GlobalUnlock(data.hData);
      std::fclose(file);
    }
    GlobalFree(data.hData);
  }
  std::unique_ptr<win32::ScopedSystemRoot> root;
  std::unique_ptr<CPelmo4700DataSource> source;
  TW_IDENTITY app{};
  bool opened = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (!setup.opened || size > (1u << 20)) return 0;
  TW_IDENTITY header = setup.source->GetOwnIdentity();
  header.Id = 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(header) + size);
  if (block == nullptr) return 0;
  auto* bytes = static_cast<BYTE*>(GlobalLock(block));
  std::memcpy(bytes, &header, sizeof(header));
  if (size > 0) std::memcpy(bytes + sizeof(header), data, size);
  GlobalUnlock(block);
  TW_CUSTOMDSDATA custom{static_cast<TW_UINT32>(sizeof(header) + size), block};
  if (setup.source->DSEntry(&setup.app, DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, &custom) == TWRC_SUCCESS) {
    TW_CUSTOMDSDATA saved{};
    if (setup.source->DSEntry(&setup.app, DG_CONTROL, DAT_CUSTOMDSDATA, MSG_GET, &saved) == TWRC_SUCCESS)
      GlobalFree(saved.hData);
  }
  GlobalFree(block);
  return 0;
}
