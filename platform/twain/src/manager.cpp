// The data source manager stand-in: the applications that opened it, the sources it lists below
// its folder, the sources each application opened, and the messages between them.
#include "twain/manager.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#include "win32/memory.h"

namespace fs = std::filesystem;

namespace twain {

namespace {

// Bounds of what a folder may make the manager do.
constexpr size_t kMaxSources = 256;
constexpr int kMaxFolderDepth = 8;
constexpr size_t kMaxPendingMessages = 256;

struct Source {
  std::string path;
  TW_IDENTITY identity{};  // as the source gave it, with the manager's Id
};

struct OpenSource {
  Source source;
  void* dl = nullptr;
  DSENTRYPROC entry = nullptr;
  DSMENTRYPROC callback = nullptr;
};

struct Application {
  TW_IDENTITY identity{};
  std::vector<Source> sources;  // listed at MSG_OPENDSM
  size_t next = 0;              // the next source of MSG_GETNEXT
  std::map<TW_UINT32, OpenSource> open;
  std::deque<TW_UINT16> pending;
  TW_UINT16 condition = TWCC_SUCCESS;
};

struct Manager {
  std::recursive_mutex lock;
  std::string folder;
  MemoryModel memory = MemoryModel::Linux;
  std::map<TW_UINT32, Application> applications;
  TW_UINT32 nextApplicationId = 1;
  TW_UINT16 condition = TWCC_SUCCESS;  // of calls from no known application
};

Manager& manager() {
  static Manager* m = new Manager;  // never destroyed: sources may call back during teardown
  return *m;
}

std::string DefaultFolder() {
  if (const char* env = std::getenv("PELMO_TWAIN_PATH"); env != nullptr && *env != '\0') return env;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&DefaultFolder), &info) != 0 && info.dli_fname != nullptr) {
    std::error_code ec;
    fs::path library = fs::weakly_canonical(fs::path(info.dli_fname), ec);
    return (library.parent_path() / "twain").string();
  }
  return {};
}

bool AcceptedProtocol(const TW_IDENTITY& identity) {
  if (identity.ProtocolMajor == 1) return identity.ProtocolMinor >= 5 && identity.ProtocolMinor <= 9;
  if (identity.ProtocolMajor == 2) return identity.ProtocolMinor <= 9;
  return false;
}

bool AcceptedIdentity(const TW_IDENTITY& identity) {
  const TW_UINT32 groups = DG_CONTROL | DG_IMAGE;
  return AcceptedProtocol(identity) && (identity.SupportedGroups & groups) == groups;
}

// A source library and its entry; false when it cannot be loaded or has no DS_Entry.
bool LoadSource(const std::string& path, void** dl, DSENTRYPROC* entry) {
  *dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (*dl == nullptr) return false;
  *entry = reinterpret_cast<DSENTRYPROC>(dlsym(*dl, "DS_Entry"));
  if (*entry == nullptr) {
    dlclose(*dl);
    *dl = nullptr;
    return false;
  }
  return true;
}

// The files that may be sources: regular files (not links) whose name contains ".ds".
std::vector<std::string> SourceFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  if (folder.empty()) return files;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (it.depth() >= kMaxFolderDepth) it.disable_recursion_pending();
    std::error_code statusEc;
    fs::file_status status = it->symlink_status(statusEc);
    if (statusEc || !fs::is_regular_file(status)) continue;
    if (it->path().filename().string().find(".ds") == std::string::npos) continue;
    files.push_back(it->path().string());
    if (files.size() >= kMaxSources) break;
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Loads every candidate, asks its identity and unloads it again; Ids count from 1 in list order.
std::vector<Source> ListSources(const std::string& folder, const TW_IDENTITY& application) {
  std::vector<Source> sources;
  for (const std::string& path : SourceFiles(folder)) {
    void* dl = nullptr;
    DSENTRYPROC entry = nullptr;
    if (!LoadSource(path, &dl, &entry)) continue;
    TW_IDENTITY origin = application;
    TW_IDENTITY identity{};
    TW_UINT16 rc = entry(&origin, DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity);
    dlclose(dl);
    if (rc != TWRC_SUCCESS || !AcceptedIdentity(identity)) continue;
    identity.Id = static_cast<TW_UINT32>(sources.size() + 1);
    sources.push_back({path, identity});
  }
  return sources;
}

bool SameName(const char* a, const char* b) { return std::strncmp(a, b, sizeof(TW_STR32)) == 0; }

TW_UINT16 Fail(TW_UINT16* condition, TW_UINT16 code) {
  *condition = code;
  return TWRC_FAILURE;
}

TW_ENTRYPOINT EntryPoints() {
  TW_ENTRYPOINT entry{};
  entry.Size = sizeof(TW_ENTRYPOINT);
  entry.DSM_Entry = &DSM_Entry;
  entry.DSM_MemAllocate = &DSM_MemAllocate;
  entry.DSM_MemFree = &DSM_MemFree;
  entry.DSM_MemLock = &DSM_MemLock;
  entry.DSM_MemUnlock = &DSM_MemUnlock;
  return entry;
}

// A call into an open source, with a fresh copy of the application's identity as the origin.
TW_UINT16 CallSource(const Application& app, const OpenSource& source, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                     TW_MEMREF data) {
  TW_IDENTITY origin = app.identity;
  return source.entry(&origin, dg, dat, msg, data);
}

TW_UINT16 SourceCondition(const Application& app, const OpenSource& source) {
  TW_STATUS status{};
  if (CallSource(app, source, DG_CONTROL, DAT_STATUS, MSG_GET, &status) != TWRC_SUCCESS) return TWCC_OPERATIONERROR;
  return status.ConditionCode;
}

TW_UINT16 OpenSourceOf(Application& app, TW_IDENTITY* requested) {
  if (requested == nullptr) return Fail(&app.condition, TWCC_BADVALUE);
  const Source* chosen = nullptr;
  for (const Source& s : app.sources) {
    if (requested->Id != 0 ? s.identity.Id == requested->Id
                           : requested->ProductName[0] == '\0' || SameName(s.identity.ProductName, requested->ProductName)) {
      chosen = &s;
      break;
    }
  }
  if (chosen == nullptr) return Fail(&app.condition, TWCC_NODS);
  if (app.open.count(chosen->identity.Id) != 0) return Fail(&app.condition, TWCC_SEQERROR);
  OpenSource open;
  open.source = *chosen;
  if (!LoadSource(open.source.path, &open.dl, &open.entry)) return Fail(&app.condition, TWCC_OPERATIONERROR);
  if ((open.source.identity.SupportedGroups & DF_DS2) != 0) {
    TW_ENTRYPOINT entry = EntryPoints();
    if (CallSource(app, open, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &entry) != TWRC_SUCCESS) {
      TW_UINT16 condition = SourceCondition(app, open);
      dlclose(open.dl);
      return Fail(&app.condition, condition != TWCC_SUCCESS ? condition : TWCC_OPERATIONERROR);
    }
  }
  *requested = open.source.identity;
  TW_UINT16 rc = CallSource(app, open, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, requested);
  if (rc != TWRC_SUCCESS) {
    app.condition = SourceCondition(app, open);
    dlclose(open.dl);
    return rc;
  }
  // The manager's Id stands, whatever the source wrote into the record.
  requested->Id = open.source.identity.Id;
  app.open.emplace(open.source.identity.Id, open);
  return TWRC_SUCCESS;
}

TW_UINT16 CloseSourceOf(Application& app, TW_IDENTITY* source) {
  if (source == nullptr) return Fail(&app.condition, TWCC_BADVALUE);
  auto it = app.open.find(source->Id);
  if (it == app.open.end()) return Fail(&app.condition, TWCC_BADDEST);
  TW_UINT16 rc = CallSource(app, it->second, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, source);
  if (rc != TWRC_SUCCESS) {
    app.condition = SourceCondition(app, it->second);
    return rc;
  }
  void* dl = it->second.dl;
  app.open.erase(it);
  dlclose(dl);
  return TWRC_SUCCESS;
}

TW_UINT16 IdentityMessage(Manager& m, Application& app, TW_UINT16 msg, TW_MEMREF data) {
  auto* identity = static_cast<TW_IDENTITY*>(data);
  switch (msg) {
    case MSG_GETFIRST:
    case MSG_GETNEXT:
      if (identity == nullptr) return Fail(&app.condition, TWCC_BADVALUE);
      if (msg == MSG_GETFIRST) app.next = 0;
      if (app.next >= app.sources.size()) return TWRC_ENDOFLIST;
      *identity = app.sources[app.next++].identity;
      return TWRC_SUCCESS;
    case MSG_GETDEFAULT:
      if (identity == nullptr) return Fail(&app.condition, TWCC_BADVALUE);
      if (app.sources.empty()) return Fail(&app.condition, TWCC_NODS);
      *identity = app.sources.front().identity;
      return TWRC_SUCCESS;
    case MSG_OPENDS: return OpenSourceOf(app, identity);
    case MSG_CLOSEDS: return CloseSourceOf(app, identity);
    case MSG_USERSELECT: return Fail(&app.condition, TWCC_OPERATIONERROR);  // no display to choose on
    default: (void)m; return Fail(&app.condition, TWCC_BADPROTOCOL);
  }
}

// A message of a source for its application: to the callback when there is one, else queued.
TW_UINT16 SourceMessage(Manager& m, TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT16 msg) {
  if (msg != MSG_XFERREADY && msg != MSG_CLOSEDSREQ && msg != MSG_CLOSEDSOK && msg != MSG_DEVICEEVENT)
    return Fail(&m.condition, TWCC_BADPROTOCOL);
  if (origin == nullptr || dest == nullptr) return Fail(&m.condition, TWCC_BADVALUE);
  auto app = m.applications.find(dest->Id);
  if (app == m.applications.end()) return Fail(&m.condition, TWCC_BADDEST);
  auto source = app->second.open.find(origin->Id);
  if (source == app->second.open.end()) return Fail(&m.condition, TWCC_BADDEST);
  if (source->second.callback != nullptr) {
    TW_IDENTITY from = source->second.source.identity;
    TW_IDENTITY to = app->second.identity;
    DSMENTRYPROC callback = source->second.callback;
    callback(&from, &to, DG_CONTROL, DAT_NULL, msg, nullptr);
    return TWRC_SUCCESS;
  }
  if (app->second.pending.size() >= kMaxPendingMessages) return Fail(&app->second.condition, TWCC_LOWMEMORY);
  app->second.pending.push_back(msg);
  return TWRC_SUCCESS;
}

TW_UINT16 ManagerMessage(Manager& m, TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                         TW_MEMREF data) {
  if (dg != DG_CONTROL) return Fail(&m.condition, TWCC_BADPROTOCOL);
  if (dat == DAT_PARENT && msg == MSG_OPENDSM) {
    if (m.applications.count(origin->Id) != 0) return Fail(&m.applications[origin->Id].condition, TWCC_SEQERROR);
    TW_UINT32 id = m.nextApplicationId++;
    origin->Id = id;
    if ((origin->SupportedGroups & DF_APP2) != 0) origin->SupportedGroups |= DF_DSM2;
    Application& app = m.applications[id];
    app.identity = *origin;
    app.sources = ListSources(m.folder.empty() ? DefaultFolder() : m.folder, app.identity);
    return TWRC_SUCCESS;
  }
  auto found = m.applications.find(origin->Id);
  if (found == m.applications.end()) {
    if (dat == DAT_STATUS && msg == MSG_GET && data != nullptr) {
      auto* status = static_cast<TW_STATUS*>(data);
      status->ConditionCode = m.condition;
      status->Reserved = 0;
      m.condition = TWCC_SUCCESS;
      return TWRC_SUCCESS;
    }
    return Fail(&m.condition, TWCC_SEQERROR);
  }
  Application& app = found->second;
  switch (dat) {
    case DAT_PARENT:
      if (msg != MSG_CLOSEDSM) return Fail(&app.condition, TWCC_BADPROTOCOL);
      if (!app.open.empty()) return Fail(&app.condition, TWCC_SEQERROR);
      m.applications.erase(found);
      return TWRC_SUCCESS;
    case DAT_IDENTITY: return IdentityMessage(m, app, msg, data);
    case DAT_ENTRYPOINT: {
      if (msg != MSG_GET) return Fail(&app.condition, TWCC_BADPROTOCOL);
      auto* entry = static_cast<TW_ENTRYPOINT*>(data);
      if (entry == nullptr) return Fail(&app.condition, TWCC_BADVALUE);
      *entry = EntryPoints();
      return TWRC_SUCCESS;
    }
    case DAT_STATUS: {
      if (msg != MSG_GET) return Fail(&app.condition, TWCC_BADPROTOCOL);
      auto* status = static_cast<TW_STATUS*>(data);
      if (status == nullptr) return Fail(&app.condition, TWCC_BADVALUE);
      status->ConditionCode = app.condition;
      status->Reserved = 0;
      app.condition = TWCC_SUCCESS;
      return TWRC_SUCCESS;
    }
    default: return Fail(&app.condition, TWCC_BADPROTOCOL);
  }
}

}  // namespace

void SetSourceFolder(const std::string& folder) {
  Manager& m = manager();
  std::lock_guard<std::recursive_mutex> g(m.lock);
  m.folder = folder;
}

std::string SourceFolder() {
  Manager& m = manager();
  std::lock_guard<std::recursive_mutex> g(m.lock);
  return m.folder.empty() ? DefaultFolder() : m.folder;
}

void SetMemoryModel(MemoryModel model) {
  Manager& m = manager();
  std::lock_guard<std::recursive_mutex> g(m.lock);
  m.memory = model;
}

MemoryModel GetMemoryModel() {
  Manager& m = manager();
  std::lock_guard<std::recursive_mutex> g(m.lock);
  return m.memory;
}

TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                    TW_MEMREF data) {
  Manager& m = manager();
  std::lock_guard<std::recursive_mutex> g(m.lock);
  if (origin == nullptr) return Fail(&m.condition, TWCC_BADVALUE);
  if (dat == DAT_NULL) return SourceMessage(m, origin, dest, msg);
  if (dest == nullptr) return ManagerMessage(m, origin, dg, dat, msg, data);

  auto app = m.applications.find(origin->Id);
  if (app == m.applications.end()) return Fail(&m.condition, TWCC_SEQERROR);
  auto source = app->second.open.find(dest->Id);
  if (source == app->second.open.end()) return Fail(&app->second.condition, TWCC_BADDEST);
  if (dg == DG_CONTROL && dat == DAT_CALLBACK) {
    if (msg != MSG_REGISTER_CALLBACK) return Fail(&app->second.condition, TWCC_BADPROTOCOL);
    auto* callback = static_cast<TW_CALLBACK*>(data);
    if (callback == nullptr) return Fail(&app->second.condition, TWCC_BADVALUE);
    source->second.callback = reinterpret_cast<DSMENTRYPROC>(callback->CallBackProc);
    return TWRC_SUCCESS;
  }
  if (dg == DG_CONTROL && dat == DAT_IDENTITY && (msg == MSG_OPENDS || msg == MSG_CLOSEDS))
    return Fail(&app->second.condition, TWCC_BADPROTOCOL);  // the manager's own triplets
  OpenSource call = source->second;  // the source may close itself through the manager meanwhile
  return CallSource(app->second, call, dg, dat, msg, data);
}

bool TakePendingMessage(TW_UINT32 applicationId, TW_UINT16* msg) {
  Manager& m = manager();
  std::lock_guard<std::recursive_mutex> g(m.lock);
  auto app = m.applications.find(applicationId);
  if (app == m.applications.end() || app->second.pending.empty() || msg == nullptr) return false;
  *msg = app->second.pending.front();
  app->second.pending.pop_front();
  return true;
}

TW_HANDLE DSM_MemAllocate(TW_UINT32 size) {
  if (GetMemoryModel() == MemoryModel::Global) return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  return size == 0 ? nullptr : std::calloc(size, 1);
}

// Under the Linux model a handle is its memory, but an application written for the platform's
// own memory may still hand a source a movable global block (a token that points nowhere): the
// global heap knows those, and they are locked, unlocked and freed as global blocks.
namespace {
bool IsGlobalBlock(TW_HANDLE handle) {
  return GetMemoryModel() == MemoryModel::Global || (handle != nullptr && GlobalSize(handle) != 0);
}
}  // namespace

void DSM_MemFree(TW_HANDLE handle) {
  if (IsGlobalBlock(handle))
    GlobalFree(handle);
  else
    std::free(handle);
}

TW_MEMREF DSM_MemLock(TW_HANDLE handle) {
  if (IsGlobalBlock(handle)) return GlobalLock(handle);
  return handle;
}

void DSM_MemUnlock(TW_HANDLE handle) {
  if (IsGlobalBlock(handle)) GlobalUnlock(handle);
}

}  // namespace twain
