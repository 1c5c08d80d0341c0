// The data source manager as applications on this platform meet it: DSM_Entry and the four memory
// entry points. It behaves as the Linux TWAIN data source manager does, so that a source that
// works here works under that manager too:
// - sources are the regular files whose name contains ".ds" anywhere below its folder;
// - to list them it loads each one, asks DG_CONTROL / DAT_IDENTITY / MSG_GET and unloads it
//   again; MSG_OPENDS loads the source anew, so nothing survives from the listing;
// - it accepts a source of protocol 1.5 to 1.9 or 2.0 to 2.9 whose SupportedGroups holds
//   DG_CONTROL and DG_IMAGE, and gives it an Id of its own choosing;
// - every call to a source carries a fresh copy of the application's identity as the origin;
// - a DF_DS2 source gets DAT_ENTRYPOINT / MSG_SET (Size 44) just before MSG_OPENDS, and the open
//   fails when the source refuses it;
// - in the Linux memory model DSM_MemAllocate is calloc (null for 0 bytes), DSM_MemLock returns the
//   handle itself, DSM_MemUnlock does nothing and the application frees with free().
// There is no display: MSG_USERSELECT fails.
#pragma once

#include <string>

#include "twain/twain.h"

namespace twain {

// The folder below which sources are found: the one set, else $PELMO_TWAIN_PATH, else the folder
// "twain" beside the folder of this library (lib/twain of the build or of the installation).
void SetSourceFolder(const std::string& folder);  // empty: the default again
std::string SourceFolder();

// How the memory entry points work. Linux: calloc and free (the default). Global: movable global
// memory blocks of the platform, as the Windows manager hands out.
enum class MemoryModel { Linux, Global };
void SetMemoryModel(MemoryModel model);
MemoryModel GetMemoryModel();

// The manager's entry: applications call it with a null destination for the manager's own
// triplets (DAT_PARENT, DAT_IDENTITY, DAT_ENTRYPOINT, DAT_STATUS) and with a source's identity for
// the source's; sources call it with DAT_NULL for MSG_XFERREADY, MSG_CLOSEDSREQ, MSG_CLOSEDSOK
// and MSG_DEVICEEVENT, which reach the application's registered callback.
TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                    TW_MEMREF data);

TW_HANDLE DSM_MemAllocate(TW_UINT32 size);
void DSM_MemFree(TW_HANDLE handle);
TW_MEMREF DSM_MemLock(TW_HANDLE handle);
void DSM_MemUnlock(TW_HANDLE handle);

// Messages from a source that arrived while its application had no callback, oldest first; the
// application collects them here (a polling application's MSG_PROCESSEVENT loop would).
bool TakePendingMessage(TW_UINT32 applicationId, TW_UINT16* msg);

}  // namespace twain
