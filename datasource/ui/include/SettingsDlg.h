// The settings dialog: the modeless window of template 153 that a scanning application gets when
// it enables the data source with its user interface. Scan (and Enter) start the scan, or accept
// the settings when the source was enabled for settings only; Cancel (and Escape, and the close
// box) put the settings back at disable and ask the manager to close the source.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "DataSource/CorvaneUIDialog.h"
#include "DataSourceUI.h"
#include "ErrorDlg.h"
#include "IndicatorsDlg.h"
#include "Themed.h"
#include "TreeCtrlCh.h"

class CPelmo4700DataSource;
class CImagePropertiesDlg;
class CAutoColor;
class CAdvancedOptionsDlg;
class CFrmSettingsDlg;
class CPrinterSettingsDlg;
class CProfilesDlg;
class CBackgroundDlg;
class CSettingsPage;

class CSettingsDlg : public Corvane::CTWAINModelessDialog, public CThemed {
 public:
  enum { IDD = 153 };
  CSettingsDlg(CPelmo4700DataSource* source, CWnd* parent, bool uiOnly);
  ~CSettingsDlg() override;
  CSettingsDlg(const CSettingsDlg&) = delete;
  CSettingsDlg& operator=(const CSettingsDlg&) = delete;

  CPelmo4700DataSource* m_pDataSource;
  bool m_bUIOnly;
  CTreeCtrlCh m_Tree;
  CButton m_ScanButton;

  // The pages, owned; their windows are made in OnInitDialog.
  CImagePropertiesDlg* m_pImageProperties;
  CAutoColor* m_pAutoColor;
  CAdvancedOptionsDlg* m_pAdvancedOptions;
  CFrmSettingsDlg* m_pFrmSettings;
  CPrinterSettingsDlg* m_pPrinterSettings;
  CProfilesDlg* m_pProfiles;
  CBackgroundDlg* m_pBackground;

  // The current selection the pages read when they refresh: the selected scan window's item id
  // (window number in bits 0-3, 0x40 for the back side) and its index in the window table, and
  // the selected imprinter (1 front, 4 back).
  std::uint8_t m_nCurItemID = 0;
  std::uint8_t m_nCurWndIndex = 0;
  std::uint8_t m_nCurPrinter = 1;

  // The page tree. Item data packs side (bit 31, back), group (bits 24-27: 1 scanner-wide,
  // 2 scan window, 4 imprinter), kind (bits 20-23: the page) and window number (bits 0-3); the
  // Profiles item also has bit 28.
  HTREEITEM FindTreeItem(DWORD itemData);
  bool SetWindowItemState(std::uint8_t itemId, int image);
  // The window table index of an item id (255: the current item id); 255 when there is none.
  std::uint8_t WindowIndexFromId(std::uint8_t itemId);
  void ShowSubWindows(bool show);
  void ShowAutoColorPage(std::uint8_t itemId, bool show);
  void ShowBackgroundSaturationPage(std::uint8_t itemId, bool show);
  void RebuildTree(bool selectProfiles);

  // Profiles: the registry values under the data source's own key, the profile folder (ends in
  // "\", empty when it cannot be made), the current profile and its snapshot of the custom data.
  std::string GetProfileRegistryKey();
  std::string GetLastUsedProfileName();
  bool SaveLastUsedProfileName(const std::string& name);
  bool GetLoadLastUsedProfile();
  void SetLoadLastUsedProfile(bool on);
  std::string GetProfileFolder();
  bool LoadProfileFile(const std::string& path);
  void SetCurrentProfile(const std::string& name);
  std::string GetCurrentProfileName() const;
  bool IsProfileChanged();
  void ResetToDefaults();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  // Enter and Escape, here and on every page.
  void OnOK() override { OnScan(); }
  void OnCancel() override;
  afx_msg void OnScan();

 protected:
  afx_msg void OnAbout();
  afx_msg void OnClose() { OnCancel(); }
  DECLARE_MESSAGE_MAP()

 private:
  // The framework's dialog, without a window, that ends the work through the manager.
  void Finish(bool ok);
  // The seven pages in the order their windows are made.
  std::array<CSettingsPage*, 7> Pages() const;
};

// The settings window of the data source core over the dialog.
class CSettingsDlgWindow : public Corvane::CTWAINDialogWindow<CSettingsWindow> {
 public:
  explicit CSettingsDlgWindow(CSettingsDlg* dialog) : CTWAINDialogWindow(dialog), m_pSettings(dialog) {}
  bool IsVisible() const override;
  CSettingsDlg* GetSettingsDialog() const { return m_pSettings; }

 private:
  CSettingsDlg* m_pSettings;
};

// The error dialog of the data source core over the dialog, which it owns.
class CErrorDlgWindow : public CErrorWindow {
 public:
  explicit CErrorDlgWindow(CErrorDlg* dialog) : m_pDialog(dialog) {}
  ~CErrorDlgWindow() override;
  CErrorDlgWindow(const CErrorDlgWindow&) = delete;
  CErrorDlgWindow& operator=(const CErrorDlgWindow&) = delete;
  void ShowError(const std::string& message, const std::string& second, bool cancel) override;
  void ShowErrorAndWait(const std::string& message, const std::string& second) override;
  bool IsVisible() const override;
  void DestroyWindow() override;
  CErrorDlg* GetDialog() const { return m_pDialog; }

 private:
  CErrorDlg* m_pDialog;
};

// The progress dialog of the data source core over the dialog, which it owns: letting it go
// destroys the window (the settings dialog takes input again) and deletes the dialog.
class CIndicatorsDlgWindow : public CProgressWindow {
 public:
  explicit CIndicatorsDlgWindow(CIndicatorsDlg* dialog) : m_pDialog(dialog) {}
  ~CIndicatorsDlgWindow() override;
  CIndicatorsDlgWindow(const CIndicatorsDlgWindow&) = delete;
  CIndicatorsDlgWindow& operator=(const CIndicatorsDlgWindow&) = delete;
  void SetTitle(const std::string& title) override;
  void SetStatusText(const std::string& text) override;
  void PumpMessages() override;
  bool IsCancelled() const override;
  CIndicatorsDlg* GetDialog() const { return m_pDialog; }

 private:
  CIndicatorsDlg* m_pDialog;
};

// The dialog templates of the data source's dialogs, as resources of its module.
const std::vector<win32::ResourceEntry>& DataSourceDialogResources();

// The dialogs of the data source in place of the headless ones, with the window ids of real
// windows.
std::unique_ptr<CDataSourceUIFactory> MakeDataSourceDialogs();
