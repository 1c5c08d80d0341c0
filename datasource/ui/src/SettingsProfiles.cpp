// The settings dialog's profile support: the registry values of the last used profile, the
// profile folder of the scanner model, loading a profile file, and the current profile with the
// snapshot that tells whether its settings were changed since.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "DataSource/CorvaneExceptions.h"
#include "DataSource/CorvaneMemory.h"
#include "DataSource/CorvaneValues.h"
#include "LoadResString.h"
#include "Pelmo4700DataSource.h"
#include "SettingsDlg.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/registry.h"

namespace {

constexpr UINT IDS_DEFAULT_PROFILE = 388;
constexpr char kLastUsedName[] = "LastUsedProfileName";
constexpr char kLoadLastUsed[] = "LoadLastUsedProfile";
constexpr char kProfilesFolder[] = "PELMO\\Pelmo4700_quenta\\";
// A profile is the data source's custom data, a few kilobytes; a larger file is no profile.
constexpr std::uint64_t kMaxProfileSize = 16u << 20;

// Path separators, the drive colon and control characters have no place in one file name.
bool IsNameCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return c != '\\' && c != '/' && c != ':' && byte >= 0x20 && byte != 0x7F;
}

// The scanner's model string as one folder name: separators, ':' and control characters become
// '_', and so does a name that is "." or "..", so the folder stays inside the profiles folder.
std::string ModelFolderName(const std::string& model) {
  std::string name = model;
  for (char& c : name)
    if (!IsNameCharacter(c)) c = '_';
  if (name == "." || name == "..") name.assign(name.size(), '_');
  return name;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The text of a registry value read into `buffer`: only the `size` bytes returned count, up to
// the first zero among them.
std::string TextWithin(const char* buffer, DWORD size) {
  const void* zero = std::memchr(buffer, 0, size);
  return std::string(buffer, zero != nullptr ? static_cast<const char*>(zero) - buffer : size);
}

}  // namespace

bool IsPlainProfileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (!IsNameCharacter(c)) return false;
  return true;
}

std::string CSettingsDlg::GetProfileRegistryKey() {
  const TW_IDENTITY identity = m_pDataSource->GetIdentity();
  char key[200];
  std::snprintf(key, sizeof key, "Software\\%s\\%s\\%d.%d", GetIdentityManufacturer(identity).c_str(),
                GetIdentityProductName(identity).c_str(), identity.Version.MajorNum,
                identity.Version.MinorNum);
  return key;
}

bool CSettingsDlg::SaveLastUsedProfileName(const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, GetProfileRegistryKey().c_str(), 0,
                    KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return false;
  const LONG rc = RegSetValueExA(key, kLastUsedName, 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                                 static_cast<DWORD>(name.size() + 1));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

std::string CSettingsDlg::GetLastUsedProfileName() {
  std::string name = LoadResString(IDS_DEFAULT_PROFILE);
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, GetProfileRegistryKey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return name;
  char buffer[MAX_PATH] = {};
  DWORD type = 0;
  DWORD size = sizeof buffer;
  if (RegQueryValueExA(key, kLastUsedName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && size <= sizeof buffer && (size == 0 || buffer[size - 1] == 0))
    name = TextWithin(buffer, size);
  RegCloseKey(key);
  return name;
}

bool CSettingsDlg::GetLoadLastUsedProfile() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, GetProfileRegistryKey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  DWORD value = 0;
  DWORD type = 0;
  DWORD size = sizeof value;
  const bool on = RegQueryValueExA(key, kLoadLastUsed, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                      ERROR_SUCCESS &&
                  type == REG_DWORD && size == sizeof value && value == 1;
  RegCloseKey(key);
  return on;
}

void CSettingsDlg::SetLoadLastUsedProfile(bool on) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, GetProfileRegistryKey().c_str(), 0, KEY_READ | KEY_SET_VALUE, &key) !=
      ERROR_SUCCESS)
    return;
  const DWORD value = on ? 1 : 0;
  RegSetValueExA(key, kLoadLastUsed, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

std::string CSettingsDlg::GetProfileFolder() {
  char appData[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathA(nullptr, appData, CSIDL_APPDATA, TRUE)) return {};
  std::string path = appData;
  if (path.empty() || path.back() != '\\') path += '\\';
  path += kProfilesFolder;
  path += ModelFolderName(m_pDataSource->GetCapsStrings().text[1]);
  if (path.back() != '\\') path += '\\';
  if (path.size() >= MAX_PATH) return {};
  if (IsFolder(path)) return path;
  // Made level by level, each level named by its whole path: the process's current directory is
  // left alone.
  for (size_t end = path.find('\\'); end != std::string::npos; end = path.find('\\', end + 1)) {
    const std::string level = path.substr(0, end);
    if (level.empty() || level.back() == ':' || IsFolder(level)) continue;
    if (!CreateDirectoryA(level.c_str(), nullptr) && !IsFolder(level)) return {};
  }
  return path;
}

bool CSettingsDlg::LoadProfileFile(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  SetLastError(NO_ERROR);
  const DWORD low = GetFileSize(file, &high);
  const bool measured = low != INVALID_FILE_SIZE || GetLastError() == NO_ERROR;
  const std::uint64_t size = static_cast<std::uint64_t>(high) << 32 | low;
  bool loaded = false;
  if (measured && size > 0 && size <= kMaxProfileSize) {
    // A block of the data source's memory, as the custom data always travels in.
    TW_HANDLE block = DSMAlloc(static_cast<TW_UINT32>(size));
    if (block != nullptr) {
      bool read = false;
      if (void* bytes = DSMLock(block)) {
        DWORD got = 0;
        read = ReadFile(file, bytes, static_cast<DWORD>(size), &got, nullptr) && got == size;
        DSMUnlock(block);
      }
      CloseHandle(file);
      file = INVALID_HANDLE_VALUE;
      if (read) {
        try {
          m_pDataSource->SetCustomDSData(block);
          loaded = true;
        } catch (const Corvane::CTWAINException&) {
          loaded = false;
        }
      }
      DSMFree(block);
    }
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return loaded;
}

void CSettingsDlg::FreeProfileSnapshot() {
  if (m_hProfileData != nullptr) DSMFree(m_hProfileData);
  m_hProfileData = nullptr;
  m_nProfileDataSize = 0;
}

void CSettingsDlg::SetCurrentProfile(const std::string& name) {
  FreeProfileSnapshot();
  if (name.empty()) {
    m_strProfileName.clear();
    if (GetSafeHwnd() != nullptr) SetWindowText(m_strCaption.c_str());
    return;
  }
  m_strProfileName = name;
  if (GetSafeHwnd() != nullptr) SetWindowText((m_strCaption + " - " + name).c_str());
  try {
    TW_HANDLE block = nullptr;
    TW_UINT32 size = 0;
    m_pDataSource->GetCustomDSData(block, size);
    m_hProfileData = block;
    m_nProfileDataSize = block != nullptr ? size : 0;
  } catch (const Corvane::CTWAINException&) {
    // No snapshot: the profile then never counts as changed.
  }
}

std::string CSettingsDlg::GetCurrentProfileName() const { return m_strProfileName; }

bool CSettingsDlg::IsProfileChanged() {
  if (m_nProfileDataSize == 0 || m_hProfileData == nullptr) return false;
  const auto* snapshot = static_cast<const BYTE*>(DSMLock(m_hProfileData));
  if (snapshot == nullptr) return false;
  bool changed = false;
  try {
    TW_HANDLE current = nullptr;
    TW_UINT32 size = 0;
    m_pDataSource->GetCustomDSData(current, size);
    if (size != m_nProfileDataSize) {
      changed = true;
    } else if (const auto* bytes = static_cast<const BYTE*>(DSMLock(current))) {
      changed = std::memcmp(bytes, snapshot, size) != 0;
      DSMUnlock(current);
    }
    DSMFree(current);
  } catch (const Corvane::CTWAINException&) {
    changed = false;
  }
  DSMUnlock(m_hProfileData);
  return changed;
}

void CSettingsDlg::ResetToDefaults() {
  const TW_UINT16 mechanism = m_pDataSource->GetCurrentIXferMech();
  const TW_INT16 count = m_pDataSource->GetCurrentXferCount();
  m_pDataSource->ResetAllCapabilities();
  try {
    m_pDataSource->SetIXferMech(mechanism);
  } catch (const Corvane::CTWAINException&) {
    // The default mechanism stays.
  }
  try {
    m_pDataSource->SetXferCount(count);
  } catch (const Corvane::CTWAINException&) {
    // The default count stays.
  }
}

void CSettingsDlg::LoadStartupProfile() {
  const std::string defaults = LoadResString(IDS_DEFAULT_PROFILE);
  const std::string name = GetLastUsedProfileName();
  if (strcasecmp(name.c_str(), defaults.c_str()) != 0) {
    // A name that is no plain file name counts as missing: it could name a file elsewhere.
    bool loaded = false;
    try {
      loaded = IsPlainProfileName(name) && LoadProfileFile(GetProfileFolder() + name + ".prf");
    } catch (const Corvane::CTWAINException&) {
      loaded = false;
    }
    if (!loaded) {
      ResetToDefaults();
      SaveLastUsedProfileName(defaults);
    }
  } else {
    ResetToDefaults();
  }
  m_pDataSource->RefreshScanMode();
  m_pDataSource->TrnasferAPItoUImode();
}
