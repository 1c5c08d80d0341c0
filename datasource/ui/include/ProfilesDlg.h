// The profiles page: the saved settings of the data source, listed, applied, saved, imported and
// exported. A profile is a file "<name>.prf" in the scanner model's profile folder holding the
// data source's custom data exactly; "Default Profile" (always the first entry) is no file and
// stands for the defaults. The selected profile carries the list item's drop-highlight mark; the
// list's own selection is refused, so at most one item is marked.
#pragma once

#include <string>

#include "SettingsPage.h"
#include "afx/afxcmn.h"
#include "afx/afxctl.h"

class CProfilesDlg : public CSettingsPage {
 public:
  enum {
    IDD = 161,
    IDC_IMPORT = 1000,
    IDC_LOAD_LAST = 1001,
    IDC_SAVE = 1002,
    IDC_SAVE_AS = 1003,
    IDC_DELETE = 1004,
    IDC_EXPORT = 1005,
    IDC_PROFILE_LIST = 1047,
    IDC_LAST_USED = 1109,
  };
  // Messages the page posts to itself (and the settings dialog sends or posts to it) to defer a
  // step until the current notification or dialog has finished.
  enum : UINT {
    WM_PROFILE_EDIT_NEW = 0x7FC,  // start naming the last item
    WM_PROFILE_SELECT = 0x7FD,    // wParam: the item to select and apply
    WM_PROFILE_SAVE = 0x7FE,      // wParam: the item to save; lParam non-zero: the current profile's item
    WM_PROFILE_SAVE_AS = 0x7FF,   // save under a new name
  };
  static const afx::DialogTemplate& Template();
  explicit CProfilesDlg(CSettingsDlg* settings);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  // The index of the marked item (0 is "Default Profile"), -1 when none is marked.
  int GetSelectedProfile() const;
  void FillList();
  void SelectProfile(int index);
  bool ApplyProfile(int index);
  void ClickProfile(int index);
  bool SaveProfile(int index);
  void SaveAs();
  bool SaveNewProfile(const std::string& name);
  bool SaveSettingsToFile(const std::string& path);
  void DeleteProfile(int index);
  void ImportProfile();
  void ExportCurrentSettings();
  void ExportProfile(int index);
  void AdjustColumnWidth();
  void SetLastUsedLabel(const std::string& name);

  const std::string& GetProfileFolder() const { return m_strProfileFolder; }
  const std::string& GetLastUsedName() const { return m_strLastUsedName; }
  bool IsNaming() const { return m_bNaming; }

 protected:
  afx_msg void OnImport();
  afx_msg void OnLoadLastUsed();
  afx_msg void OnSave();
  afx_msg void OnSaveAsButton();
  afx_msg void OnDelete();
  afx_msg void OnExport();
  afx_msg void OnClickList(NMHDR* notify, LRESULT* result);
  afx_msg void OnKeyDownList(NMHDR* notify, LRESULT* result);
  afx_msg void OnBeginLabelEdit(NMHDR* notify, LRESULT* result);
  afx_msg void OnEndLabelEdit(NMHDR* notify, LRESULT* result);
  afx_msg void OnItemChangingList(NMHDR* notify, LRESULT* result);
  afx_msg void OnIgnoredListNotify(NMHDR* notify, LRESULT* result);
  afx_msg BOOL OnToolTipText(UINT id, NMHDR* notify, LRESULT* result);
  afx_msg LRESULT OnEditNew(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSelectPosted(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSavePosted(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSaveAsPosted(WPARAM wParam, LPARAM lParam);
  // The page keeps its list as it is when shown.
  afx_msg void OnShowWindow(BOOL show, UINT status);
  DECLARE_MESSAGE_MAP()

 private:
  std::string ItemText(int index) const;
  // The index of the item named like the name (letter case aside), other than `except`; -1 when none.
  int FindProfile(const std::string& name, int except = -1) const;
  // The file of a named profile in the profile folder.
  std::string ProfilePath(const std::string& name) const;
  // Loads a profile file into the data source: false when it is no profile of this data source.
  bool LoadsProfile(const std::string& path);
  // Save and Delete follow the mark.
  void UpdateButtons();
  // What the user wants done with unsaved changes to the marked profile before they would be
  // lost: true to go on. Save posts the save of the marked profile; Save As (unless it goes on)
  // posts a save under a new name.
  bool ConfirmChange(int marked, bool saveAsGoesOn);
  // The page's message boxes: caption "Error", a warning icon, in front.
  int Message(const std::string& text, UINT buttons = MB_OK);
  int MessageWithPath(UINT textId, const std::string& path);
  // The common file dialog of Import (open) and Export (save); empty when the user chose nothing.
  std::string AskFileName(bool save, UINT titleId, DWORD* error);

  CListCtrl m_List;
  CButton m_Import;
  CButton m_LoadLast;
  CButton m_Save;
  CButton m_SaveAs;
  CButton m_Delete;
  CButton m_Export;
  std::string m_strProfileFolder;
  std::string m_strLastUsedName;
  bool m_bNaming = false;
};
