// The process token: its groups (Administrators when the user is a member) and its privileges,
// and the well-known SIDs the programs compare with.
#include <algorithm>
#include <cstddef>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "setup/machine.h"
#include "setup/security.h"
#include "win32/errors.h"
#include "win32/sync.h"

namespace {

// A SID as Windows lays it out: revision, count, authority, then the sub-authorities.
struct SidBytes {
  BYTE revision = 1;
  BYTE count = 0;
  SID_IDENTIFIER_AUTHORITY authority{};
  DWORD sub[8] = {};
};
constexpr size_t SidSize(BYTE count) { return 8 + 4u * count; }

std::vector<BYTE> MakeSid(BYTE authority, std::initializer_list<DWORD> subs) {
  SidBytes s;
  s.authority.Value[5] = authority;
  for (DWORD v : subs) s.sub[s.count++] = v;
  std::vector<BYTE> bytes(SidSize(s.count));
  std::memcpy(bytes.data(), &s, bytes.size());
  return bytes;
}

struct Privilege {
  const char* name;
  DWORD luid;
  bool enabled;
};

struct TokenState {
  std::mutex m;
  bool administrator = true;
  std::vector<Privilege> privileges;
  TokenState() { Reset(); }
  void Reset() { privileges = {{SE_SHUTDOWN_NAME, 19, false}, {SE_CHANGE_NOTIFY_NAME, 23, true}}; }
};
TokenState& Token() {
  static TokenState* t = new TokenState;
  return *t;
}

class ProcessToken : public win32::KernelObject {
 public:
  explicit ProcessToken(DWORD access) : access(access) {}
  DWORD access;
};

std::shared_ptr<ProcessToken> TokenOf(HANDLE handle) { return win32::LookupHandleAs<ProcessToken>(handle); }

std::vector<std::vector<BYTE>> Groups() {
  std::vector<std::vector<BYTE>> groups = {MakeSid(1, {0}), MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS})};
  if (setup::IsAdministrator()) groups.push_back(MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}));
  return groups;
}

size_t SidLength(PSID sid) { return SidSize(static_cast<const BYTE*>(sid)[1]); }

}  // namespace

namespace setup {

void SetAdministrator(bool member) {
  std::lock_guard<std::mutex> g(Token().m);
  Token().administrator = member;
}

bool IsAdministrator() {
  std::lock_guard<std::mutex> g(Token().m);
  return Token().administrator;
}

bool ShutdownPrivilegeEnabled() {
  std::lock_guard<std::mutex> g(Token().m);
  for (const Privilege& p : Token().privileges)
    if (std::strcmp(p.name, SE_SHUTDOWN_NAME) == 0) return p.enabled;
  return false;
}

void ResetToken() {
  std::lock_guard<std::mutex> g(Token().m);
  Token().Reset();
}

}  // namespace setup

BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD a0, DWORD a1, DWORD a2, DWORD a3,
                              DWORD a4, DWORD a5, DWORD a6, DWORD a7, PSID* sid) {
  if (authority == nullptr || sid == nullptr || count == 0 || count > 8) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SidBytes s;
  s.count = count;
  s.authority = *authority;
  const DWORD subs[8] = {a0, a1, a2, a3, a4, a5, a6, a7};
  std::memcpy(s.sub, subs, sizeof subs);
  void* out = std::malloc(SidSize(count));
  if (out == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  std::memcpy(out, &s, SidSize(count));
  *sid = out;
  return TRUE;
}

PVOID FreeSid(PSID sid) {
  std::free(sid);
  return nullptr;
}

BOOL IsValidSid(PSID sid) {
  if (sid == nullptr) return FALSE;
  const BYTE* b = static_cast<const BYTE*>(sid);
  return b[0] == 1 && b[1] <= 8 ? TRUE : FALSE;
}

BOOL EqualSid(PSID a, PSID b) {
  if (!IsValidSid(a) || !IsValidSid(b)) return FALSE;
  return SidLength(a) == SidLength(b) && std::memcmp(a, b, SidLength(a)) == 0 ? TRUE : FALSE;
}

BOOL OpenProcessToken(HANDLE process, DWORD access, PHANDLE token) {
  if (token == nullptr || process != GetCurrentProcess()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *token = win32::InsertHandle(std::make_shared<ProcessToken>(access));
  return TRUE;
}

BOOL OpenThreadToken(HANDLE, DWORD, BOOL, PHANDLE token) {
  if (token != nullptr) *token = nullptr;
  SetLastError(ERROR_NO_TOKEN);
  return FALSE;
}

BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID buffer, DWORD size, PDWORD returned) {
  auto t = TokenOf(token);
  if (!t || returned == nullptr) {
    SetLastError(t ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!(t->access & TOKEN_QUERY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::vector<BYTE> out;
  if (kind == TokenGroups) {
    const auto groups = Groups();
    size_t head = offsetof(TOKEN_GROUPS, Groups) + sizeof(SID_AND_ATTRIBUTES) * groups.size();
    size_t total = head;
    for (const auto& g : groups) total += g.size();
    *returned = static_cast<DWORD>(total);
    if (buffer == nullptr || size < total) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    auto* base = static_cast<BYTE*>(buffer);
    auto* record = static_cast<TOKEN_GROUPS*>(buffer);
    record->GroupCount = static_cast<DWORD>(groups.size());
    size_t at = head;
    for (size_t i = 0; i < groups.size(); ++i) {
      std::memcpy(base + at, groups[i].data(), groups[i].size());
      SID_AND_ATTRIBUTES entry{base + at, SE_GROUP_ENABLED};
      std::memcpy(base + offsetof(TOKEN_GROUPS, Groups) + i * sizeof entry, &entry, sizeof entry);
      at += groups[i].size();
    }
    return TRUE;
  }
  if (kind == TokenPrivileges) {
    std::lock_guard<std::mutex> g(Token().m);
    const auto& privileges = Token().privileges;
    size_t total = offsetof(TOKEN_PRIVILEGES, Privileges) + sizeof(LUID_AND_ATTRIBUTES) * privileges.size();
    *returned = static_cast<DWORD>(total);
    if (buffer == nullptr || size < total) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    auto* base = static_cast<BYTE*>(buffer);
    static_cast<TOKEN_PRIVILEGES*>(buffer)->PrivilegeCount = static_cast<DWORD>(privileges.size());
    for (size_t i = 0; i < privileges.size(); ++i) {
      LUID_AND_ATTRIBUTES entry{{privileges[i].luid, 0}, privileges[i].enabled ? SE_PRIVILEGE_ENABLED : 0u};
      std::memcpy(base + offsetof(TOKEN_PRIVILEGES, Privileges) + i * sizeof entry, &entry, sizeof entry);
    }
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

BOOL CheckTokenMembership(HANDLE token, PSID group, LPBOOL member) {
  if (member == nullptr || !IsValidSid(group) || (token != nullptr && !TokenOf(token))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *member = FALSE;
  for (auto& sid : Groups())
    if (EqualSid(sid.data(), group)) *member = TRUE;
  return TRUE;
}

BOOL LookupPrivilegeValueA(LPCSTR system, LPCSTR name, PLUID luid) {
  if (name == nullptr || luid == nullptr || (system != nullptr && system[0] != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(Token().m);
  for (const Privilege& p : Token().privileges)
    if (std::strcmp(p.name, name) == 0) {
      *luid = LUID{p.luid, 0};
      return TRUE;
    }
  SetLastError(ERROR_NO_SUCH_PRIVILEGE);
  return FALSE;
}

BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES newState, DWORD, PTOKEN_PRIVILEGES previous,
                           PDWORD returned) {
  auto t = TokenOf(token);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!(t->access & TOKEN_ADJUST_PRIVILEGES)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The earlier state is not handed back: no caller here asks for it.
  (void)previous;
  if (returned != nullptr) *returned = 0;
  std::lock_guard<std::mutex> g(Token().m);
  auto& privileges = Token().privileges;
  if (disableAll) {
    for (Privilege& p : privileges) p.enabled = false;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  if (newState == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  bool all = true;
  auto* entries = reinterpret_cast<BYTE*>(newState) + offsetof(TOKEN_PRIVILEGES, Privileges);
  for (DWORD i = 0; i < newState->PrivilegeCount && i < 64; ++i) {
    LUID_AND_ATTRIBUTES e;
    std::memcpy(&e, entries + i * sizeof e, sizeof e);
    auto p = std::find_if(privileges.begin(), privileges.end(), [&](const Privilege& x) { return x.luid == e.Luid.LowPart; });
    if (p == privileges.end()) {
      all = false;
      continue;
    }
    p->enabled = (e.Attributes & SE_PRIVILEGE_ENABLED) != 0;
  }
  SetLastError(all ? ERROR_SUCCESS : static_cast<DWORD>(ERROR_NOT_ALL_ASSIGNED));
  return TRUE;
}
