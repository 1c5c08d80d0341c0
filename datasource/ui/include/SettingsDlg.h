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

// The packed item data of the settings tree: side in bit 31 (back), group in bits 24-27, kind in
// bits 20-23 and the window number in bits 0-3; the Profiles item also has bit 28.
namespace SettingsTree {
enum Group : DWORD { kScannerWide = 1, kScanWindow = 2, kImprinter = 4, kOtherGroup = 8 };
// The page an item shows; kind 0 under a scan window or imprinter group marks a group item.
enum Kind : DWORD {
  kGroupItem = 0,
  kAdvancedOptions = 1,
  kImprinterPage = 3,
  kFrameSettings = 5,
  kImageSettings = 6,
  kAutoColor = 7,
  kProfiles = 9,
  kBackground = 10,
};
constexpr DWORD kBack = 0x80000000u;
constexpr DWORD kProfilesFlag = 0x10000000u;
constexpr DWORD ItemData(bool back, DWORD group, DWORD kind, DWORD window) {
  return (back ? kBack : 0u) | (group & 0xFu) << 24 | (kind & 0xFu) << 20 | (window & 0xFu);
}
constexpr bool IsBack(DWORD data) { return (data & kBack) != 0; }
constexpr DWORD GroupOf(DWORD data) { return data >> 24 & 0xFu; }
constexpr DWORD KindOf(DWORD data) { return data >> 20 & 0xFu; }
constexpr DWORD WindowOf(DWORD data) { return data & 0xFu; }
constexpr DWORD kProfilesItem = kProfilesFlag | ItemData(false, 0, kProfiles, 0);
// The item of a scan window's page by item id (window number in bits 0-3, 0x40 for the back).
constexpr DWORD WindowItemData(std::uint8_t itemId, DWORD kind) {
  return ItemData((itemId & 0x40) != 0, kScanWindow, kind, itemId & 0xFu);
}
// State images: 0 none, 1 off, 2 on, 3 same as the front window, 4 to 6 the greyed 1 to 3.
enum Image : int { kNoBox = 0, kOff = 1, kOn = 2, kSameAsFront = 3, kGreyOffset = 3 };
}  // namespace SettingsTree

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
  CImageList m_StateImages;
  CButton m_ScanButton;
  enum { IDB_STATE_IMAGES = 154 };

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
  // Set while the dialog itself deletes or selects items: its selection handler does nothing.
  bool m_bIgnoreSelChange = false;

  // The caption as the template gives it, and the current profile: its name (empty for none) and
  // the data source's custom data as it was when it was set (a block of the data source's memory,
  // owned).
  std::string m_strCaption;
  std::string m_strProfileName;
  TW_HANDLE m_hProfileData = nullptr;
  TW_UINT32 m_nProfileDataSize = 0;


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
  // Adds a window's item with its sub-items under `parent`; null when the window does not exist.
  HTREEITEM AddWindowItem(std::uint8_t window, bool back, HTREEITEM parent);
  // Shows the page of an item's data with the selection it implies.
  void ShowPage(DWORD itemData);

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
  afx_msg void OnHelp();
  afx_msg void OnSelChangedTree(NMHDR* header, LRESULT* result);
  afx_msg void OnClickTree(NMHDR* header, LRESULT* result);
  afx_msg void OnItemExpandingTree(NMHDR* header, LRESULT* result);
  afx_msg void OnClose() { OnCancel(); }
  DECLARE_MESSAGE_MAP()

 private:
  // The framework's dialog, without a window, that ends the work through the manager.
  void Finish(bool ok);
  // The tree's items: text, item data and state image, at the end of the parent's children or
  // after `after`.
  HTREEITEM InsertTreeItem(const std::string& text, DWORD data, int image, HTREEITEM parent,
                           HTREEITEM after = TVI_LAST);
  void AddPrinterItem(bool back, HTREEITEM parent);
  int ItemImage(HTREEITEM item) const;
  void SetItemImage(HTREEITEM item, int image);
  // Inserts or deletes one of a window's sub-items (kind), placed after its sibling of `afterKind`.
  void ShowWindowSubItem(std::uint8_t itemId, DWORD kind, DWORD afterKind, bool show);
  // The profile found as the last used one at start-up is applied, or the defaults.
  void LoadStartupProfile();
  void FreeProfileSnapshot();
  // The seven pages in the order their windows are made.
  std::array<CSettingsPage*, 7> Pages() const;
};

// A profile name that is one plain file name: not empty, not "." or "..", without path
// separators, ':' or control characters.
bool IsPlainProfileName(const std::string& name);

// Bitmap 154, the tree's state images (seven pictures of 16 x 16 pixels, white transparent).
win32::ResourceEntry StateImagesResource();

// The settings window of the data source core over the dialog.
class CSettingsDlgWindow : public Corvane::CTWAINDialogWindow<CSettingsWindow> {
 public:
  explicit CSettingsDlgWindow(CSettingsDlg* dialog) : CTWAINDialogWindow(dialog), m_pSettings(dialog) {}
  bool IsVisible() const override;
  HWND GetSafeHwnd() const override;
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
  HWND GetSafeHwnd() const override;
  CIndicatorsDlg* GetDialog() const { return m_pDialog; }

 private:
  CIndicatorsDlg* m_pDialog;
};

// The dialog templates of the data source's dialogs, as resources of its module.
const std::vector<win32::ResourceEntry>& DataSourceDialogResources();

// The dialogs of the data source in place of the headless ones, with the window ids of real
// windows.
std::unique_ptr<CDataSourceUIFactory> MakeDataSourceDialogs();
