// The installer's one dialog (template 102): its start checks, and on OK the installation: keep the
// first image folder of the previous installation, remove the older generation of the demo and the
// previous installation, copy the medium's "Program" folder, write "ZYXDemo.ini" and the registry,
// and make the program shortcuts. The dialog closes with OK only after a complete installation (or,
// silent, when a newer version is installed); after a failure it stays open with both buttons.
#pragma once

#include <memory>
#include <string>

#include "afx/afxwin.h"
#include "demosetup/SetupLng.h"

class CSetupDlg : public CDialog {
 public:
  // The toolkit's settings file "Orvit200.ini" and the demo's settings file "ZYXDemo.ini", found
  // by the rules of the demo's package (see ToolkitSettingsPath and SettingsPath).
  CSetupDlg(const std::string& toolkitSettings, const std::string& settings);
  ~CSetupDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;

  // The common application data folder + "\Orvit\Zyx\Orvit200.ini" when that folder exists, else
  // the bare name; and "ZYXDemo.ini" under the common application data folder's "Orvit\ScanDemo"
  // (made, one level, when missing), else the bare name "zyxdemo.ini".
  static std::string ToolkitSettingsPath();
  static std::string SettingsPath();

  // State for the program and its tests.
  bool Silent() const { return m_bSilent; }
  bool DesktopShortcut() const { return m_bDesktop; }
  const std::string& InstallFolder() const { return m_InstallFolder; }
  const std::string& InstalledVersion() const { return m_InstalledVersion; }
  const std::string& VersionToInstall() const { return m_VersionToInstall; }
  const std::string& LanguageName() const { return m_LanguageName; }
  const setupdemo::CWynLng* Language() const { return m_pLng.get(); }
  bool Completed() const { return m_bCompleted; }

 protected:
  // Start checks.
  void ReadInstalledVersion();
  bool FindToolkitFolder();
  bool IsDemoRunning() const;
  void ReadShellFolders();
  void SetFormattedText(int control, UINT textId, const std::string& value);

  // The four steps of OK.
  void KeepImages();
  void RemoveOlderGeneration();
  void RemovePreviousInstall();
  void Install();
  bool InstallFiles(const std::string& source);
  void WriteSettings(const std::string& startMenu, const std::string& txt1, const std::string& txt2);
  bool WriteRegistry();
  bool MakeShortcuts(const std::string& startMenu, const std::string& txt1, const std::string& txt2,
                     const std::string& d1, const std::string& d2);
  // Only a folder that holds the demo or its remover, and is no drive root nor a folder of the
  // system, may lose its contents to the previous installation's removal.
  bool IsInstallFolder(const std::string& folder) const;

  // The routines the steps share.
  bool CreateFolderPath(const std::string& path);
  bool CopyFolder(const std::string& source, const std::string& destination, HWND status);
  bool CopyFolderTree(const std::string& source, const std::string& destination, HWND status, int depth);
  bool CreateShortcut(const std::string& shortcut, const std::string& target, const std::string& description);
  // Deletes a shortcut of the desktop or the quick launch bar and tells the shell.
  void DeleteShellShortcut(const std::string& path);
  std::string Setting(const char* section, const char* key, const char* defaultValue) const;
  std::string Text(UINT id) const;

  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  DECLARE_MESSAGE_MAP()

 private:
  std::unique_ptr<setupdemo::CWynLng> m_pLng;
  HICON m_hIcon = nullptr;
  bool m_bSilent = false;
  bool m_bDesktop = true;
  bool m_bCompleted = false;
  std::string m_InstallFolder;
  std::string m_LanguageName = "English";
  std::string m_InstalledVersion;
  std::string m_VersionToInstall;
  DWORD m_dwMajor = 0, m_dwMinor = 0;
  std::string m_ToolkitSettings;
  std::string m_Settings;
  std::string m_ProgramFiles;  // "" when the registry does not name it
  std::string m_CommonPrograms;
  std::string m_CommonDesktop;
  std::string m_UserDesktop;
  std::string m_QuickLaunch;
};

// The language manager that the control relabelling reads (the dialog publishes its own).
extern setupdemo::CWynLng* g_pSetupLanguage;
