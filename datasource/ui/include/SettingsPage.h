// The base of the settings dialog's pages: a themed child dialog placed right of the page tree.
// Enter and Escape inside a page act as the settings dialog's Scan and Cancel; every message the
// page pre-translates is first shown to its tool tip; a page refills its controls from the
// capabilities each time it is shown and commits its pending edits when it is hidden.
#pragma once

#include "Themed.h"
#include "afx/afxcmn.h"
#include "afx/afxdlg.h"

class CSettingsDlg;
class CPelmo4700DataSource;

class CSettingsPage : public CDialog, public CThemed {
 public:
  CSettingsPage(UINT templateId, CSettingsDlg* settings);
  ~CSettingsPage() override;
  CSettingsPage(const CSettingsPage&) = delete;
  CSettingsPage& operator=(const CSettingsPage&) = delete;

  // The page's controls from the capabilities of the settings dialog's current selection.
  virtual void RefreshPage() {}
  // Edits typed but not yet stored are written to their capabilities.
  virtual void CommitEdits() {}

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override;
  void OnCancel() override;

  UINT GetTemplateId() const { return m_nTemplateId; }
  CSettingsDlg* GetSettingsDlg() const { return m_pSettingsDlg; }
  CPelmo4700DataSource* GetDataSource() const;
  // Null when the tool tip could not be created: the page then works without tips.
  CToolTipCtrl* GetToolTip() const { return m_pToolTip; }

 protected:
  // Refresh when shown, commit when hidden; a page that must not refresh on showing overrides it.
  afx_msg void OnShowWindow(BOOL show, UINT status);
  DECLARE_MESSAGE_MAP()

  CSettingsDlg* m_pSettingsDlg;
  CToolTipCtrl* m_pToolTip = nullptr;

 private:
  UINT m_nTemplateId;
};

namespace afx {
struct DialogTemplate;
}

// The empty page template of the given size: a hidden, themed child dialog with the dialogs'
// font. Pages add their controls to a copy.
afx::DialogTemplate PageTemplate(short cx, short cy);
