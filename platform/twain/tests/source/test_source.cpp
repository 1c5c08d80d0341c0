// A small TWAIN data source for the manager's tests, built in several kinds (the protocol and
// groups it declares, and whether it refuses the manager's entry points). It appends a line for
// every load, unload and call to the file named by $TWAIN_TEST_SOURCE_LOG, so that the tests see
// what the manager did to it even after it was unloaded.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "twain/twain.h"

#ifndef SOURCE_NAME
#define SOURCE_NAME "Alpha Source"
#endif
#ifndef SOURCE_PROTOCOL_MAJOR
#define SOURCE_PROTOCOL_MAJOR 2
#endif
#ifndef SOURCE_PROTOCOL_MINOR
#define SOURCE_PROTOCOL_MINOR 0
#endif
#ifndef SOURCE_GROUPS
#define SOURCE_GROUPS (DG_CONTROL | DG_IMAGE | DF_DS2)
#endif
#ifndef SOURCE_REFUSES_ENTRYPOINT
#define SOURCE_REFUSES_ENTRYPOINT 0
#endif

namespace {

TW_ENTRYPOINT g_entry{};
TW_IDENTITY g_self{};
TW_IDENTITY g_app{};
TW_UINT16 g_condition = TWCC_SUCCESS;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
  const char* path = std::getenv("TWAIN_TEST_SOURCE_LOG");
  if (path == nullptr) return;
  FILE* f = std::fopen(path, "a");
  if (f == nullptr) return;
  std::fprintf(f, "%s ", SOURCE_NAME);
  va_list args;
  va_start(args, format);
  std::vfprintf(f, format, args);
  va_end(args);
  std::fputc('\n', f);
  std::fclose(f);
}

__attribute__((constructor)) void Loaded() { Log("load"); }
__attribute__((destructor)) void Unloaded() { Log("unload"); }

void Identity(TW_IDENTITY* identity) {
  std::memset(identity, 0, sizeof(*identity));
  identity->Id = 777;  // the manager must put its own Id in place of this
  identity->Version.MajorNum = 1;
  identity->ProtocolMajor = SOURCE_PROTOCOL_MAJOR;
  identity->ProtocolMinor = SOURCE_PROTOCOL_MINOR;
  identity->SupportedGroups = SOURCE_GROUPS;
  std::strcpy(identity->Manufacturer, "Test Maker");
  std::strcpy(identity->ProductFamily, "Test Family");
  std::strcpy(identity->ProductName, SOURCE_NAME);
}

TW_UINT16 Notify(TW_UINT16 msg) {
  if (g_entry.DSM_Entry == nullptr) return TWRC_FAILURE;
  TW_IDENTITY app = g_app;
  TW_UINT16 rc = g_entry.DSM_Entry(&g_self, &app, DG_CONTROL, DAT_NULL, msg, nullptr);
  Log("notify %04x rc %u", msg, rc);
  return rc;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat,
                                                                      TW_UINT16 msg, TW_MEMREF data) {
  Log("call dg %u dat %04x msg %04x origin %p id %u", dg, dat, msg, static_cast<void*>(origin),
      origin != nullptr ? origin->Id : 0);
  if (dg != DG_CONTROL) return TWRC_FAILURE;
  switch (dat) {
    case DAT_IDENTITY:
      if (msg == MSG_GET) {
        Identity(static_cast<TW_IDENTITY*>(data));
        return TWRC_SUCCESS;
      }
      if (msg == MSG_OPENDS) {
        g_self = *static_cast<TW_IDENTITY*>(data);
        g_app = *origin;
        Log("opened as %u", g_self.Id);
        return TWRC_SUCCESS;
      }
      if (msg == MSG_CLOSEDS) return TWRC_SUCCESS;
      return TWRC_FAILURE;
    case DAT_ENTRYPOINT: {
      auto* entry = static_cast<TW_ENTRYPOINT*>(data);
      Log("entrypoint size %u", entry->Size);
      if (SOURCE_REFUSES_ENTRYPOINT) {
        g_condition = TWCC_BADPROTOCOL;
        return TWRC_FAILURE;
      }
      g_entry = *entry;
      return TWRC_SUCCESS;
    }
    case DAT_USERINTERFACE: {
      auto* ui = static_cast<TW_USERINTERFACE*>(data);
      if (msg == MSG_ENABLEDS) return Notify(ui->ShowUI != 0 ? MSG_CLOSEDSREQ : MSG_XFERREADY);
      if (msg == MSG_ENABLEDSUIONLY) {
        Notify(0x0999);  // not a message a source may send
        return Notify(MSG_CLOSEDSOK);
      }
      return TWRC_SUCCESS;
    }
    case DAT_STATUS: {
      auto* status = static_cast<TW_STATUS*>(data);
      status->ConditionCode = g_condition;
      g_condition = TWCC_SUCCESS;
      return TWRC_SUCCESS;
    }
    default:
      g_condition = TWCC_BADPROTOCOL;
      return TWRC_FAILURE;
  }
}
