// The maintenance tools' settings and log class. Both tools keep their files in one folder under
// the machine-wide application data folder ("\Orvit\zyx\Utilities\" unless replaced): the
// calibration tool a log file, the flash tool a small settings file of the form
//   [Settings]
//   File=<path>
//   Folder=<path>
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "win32/types.h"

class CUtilitySettings {
 public:
  // The sub-folder below the application data folder, unless SetFolderName replaces it.
  static constexpr const char* kDefaultFolderName = "\\Orvit\\zyx\\Utilities\\";
  // The longest line the reader takes whole: the longest key WriteSettings writes ("Folder"),
  // "=" and a path of MAX_PATH - 1 characters. Longer lines are passed over.
  static constexpr size_t kLongestLine = sizeof("Folder=") - 1 + MAX_PATH - 1;

  // Plain variant: the settings file only; it has no log.
  CUtilitySettings();
  // Log variant: also a log file of this name in the folder, closed until OpenLog.
  explicit CUtilitySettings(const char* logFileName);
  ~CUtilitySettings();
  CUtilitySettings(const CUtilitySettings&) = delete;
  CUtilitySettings& operator=(const CUtilitySettings&) = delete;

  // Opens the log, emptying an old one. Returns true when it cannot be opened (no log variant,
  // no folder, or the file cannot be created), false when the log is open.
  bool OpenLog();
  // With the flag non-zero and the log open, writes the text and a newline; the text is written
  // as it stands, never read as a format.
  void Log(int enabled, const char* text);

  // The value stored for the key in the settings file, or nullptr. The text lives in this object
  // and stays valid until the next call.
  const char* ReadValue(const char* key);
  // Rewrites the settings file with the two paths. The old file stays as it was when the new one
  // cannot be written whole.
  void WriteSettings(const char* filePath, const char* folderPath);

  // Appends the name to the settings file path; returns 0.
  int SetFileName(const char* name);
  // Replaces the sub-folder (a text that begins and ends with a backslash), makes the folder and
  // sets the settings file path to it. Returns the result of making the folder. The log file path
  // stays as it was.
  HRESULT SetFolderName(const char* name);

  // The paths, empty when there is none: no folder when the shell cannot name the application
  // data folder, and no file whose full path would not fit in MAX_PATH characters.
  const char* GetFolderPath() const { return m_FolderPath.c_str(); }
  const char* GetLogFilePath() const { return m_LogFilePath.c_str(); }
  const char* GetSettingsFilePath() const { return m_SettingsFilePath.c_str(); }

 private:
  HRESULT BuildFolderPath();
  bool HasSettingsFile() const { return !m_SettingsFilePath.empty() && m_HasSettingsFileName; }

  char m_Line[kLongestLine + 2] = {};  // a line, its newline and the NUL
  std::string m_FolderPath;
  std::string m_SubFolder = kDefaultFolderName;
  std::string m_LogFileName;  // empty in the plain variant
  std::string m_FileName;     // the settings file's name; empty until SetFileName
  std::string m_LogFilePath;
  std::string m_SettingsFilePath;
  bool m_HasSettingsFileName = false;
  std::FILE* m_LogFile = nullptr;
};
