#include "UtilitySettings.h"

#include "UtilityFiles.h"
#include "settings_reader.h"
#include "win32/errors.h"
#include "win32/files.h"

namespace {

// Windows' error for a path longer than its buffer.
constexpr DWORD kErrorFilenameExcedRange = 206;

// A path is usable only when it fits, with its NUL, in a MAX_PATH buffer: one that would not fit
// is neither cut nor written past its end; its file is simply not used.
bool Fits(const std::string& path) { return path.size() < MAX_PATH; }

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return {};
  std::string path = folder + name;
  return Fits(path) ? path : std::string();
}

}  // namespace

CUtilitySettings::CUtilitySettings() {
  BuildFolderPath();
  m_SettingsFilePath = m_FolderPath;
}

CUtilitySettings::CUtilitySettings(const char* logFileName) : m_LogFileName(logFileName ? logFileName : "") {
  BuildFolderPath();
  if (!m_LogFileName.empty()) m_LogFilePath = Joined(m_FolderPath, m_LogFileName);
  m_SettingsFilePath = m_FolderPath;
}

CUtilitySettings::~CUtilitySettings() {
  if (m_LogFile) std::fclose(m_LogFile);
}

// The application data folder followed by the sub-folder, made with its parents. Without an
// application data folder, or when the whole does not fit, there is no folder (and so no files).
HRESULT CUtilitySettings::BuildFolderPath() {
  m_FolderPath.clear();
  char base[MAX_PATH] = {};
  HRESULT result = SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, base);
  if (FAILED(result)) return result;
  std::string folder = std::string(base) + m_SubFolder;
  if (!Fits(folder)) return HRESULT_FROM_WIN32(kErrorFilenameExcedRange);
  m_FolderPath = folder;
  return SHPathPrepareForWriteA(nullptr, nullptr, m_FolderPath.c_str(), SHPPFW_DIRCREATE);
}

bool CUtilitySettings::OpenLog() {
  if (m_LogFile) {
    std::fclose(m_LogFile);
    m_LogFile = nullptr;
  }
  if (m_LogFilePath.empty()) return true;
  m_LogFile = OpenUtilityFile(m_LogFilePath.c_str(), "w");
  return m_LogFile == nullptr;
}

void CUtilitySettings::Log(int enabled, const char* text) {
  if (!enabled || !m_LogFile) return;
  std::fputs(text ? text : "(null)", m_LogFile);
  std::fputc('\n', m_LogFile);
}

const char* CUtilitySettings::ReadValue(const char* key) {
  if (!key || !HasSettingsFile()) return nullptr;
  std::FILE* file = OpenUtilityFile(m_SettingsFilePath.c_str(), "r");
  if (!file) return nullptr;
  const char* value = utilities::detail::ReadSettingsValue(file, key, m_Line, sizeof m_Line);
  std::fclose(file);
  return value;
}

void CUtilitySettings::WriteSettings(const char* filePath, const char* folderPath) {
  if (!HasSettingsFile()) return;
  CFileReplacement settings(m_SettingsFilePath.c_str());
  std::FILE* file = settings.file();
  if (!file) return;
  std::fprintf(file, "[Settings]\nFile=%s\nFolder=%s\n", filePath ? filePath : "(null)",
               folderPath ? folderPath : "(null)");
  settings.Commit();
}

int CUtilitySettings::SetFileName(const char* name) {
  m_FileName = name ? name : "";
  m_HasSettingsFileName = !m_FileName.empty();
  // As the only caller does it once, right after construction, the name is simply appended.
  m_SettingsFilePath = Joined(m_SettingsFilePath, m_FileName);
  return 0;
}

HRESULT CUtilitySettings::SetFolderName(const char* name) {
  if (!name) return E_INVALIDARG;
  m_SubFolder = name;
  HRESULT result = BuildFolderPath();
  m_SettingsFilePath = m_FolderPath;
  m_HasSettingsFileName = false;
  return result;
}
