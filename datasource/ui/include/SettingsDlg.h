// The settings dialog: the modeless window of template 153 that a scanning application gets when
// it enables the data source with its user interface. Scan (and Enter) start the scan, or accept
// the settings when the source was enabled for settings only; Cancel (and Escape, and the close
// box) put the settings back at disable and ask the manager to close the source.
#pragma once

#include <memory>

#include "DataSource/CorvaneUIDialog.h"
#include "DataSourceUI.h"
#include "Themed.h"
#include "TreeCtrlCh.h"

class CPelmo4700DataSource;

class CSettingsDlg : public Corvane::CTWAINModelessDialog, public CThemed {
 public:
  enum { IDD = 153 };
  CSettingsDlg(CPelmo4700DataSource* source, CWnd* parent, bool uiOnly);

  CPelmo4700DataSource* m_pDataSource;
  bool m_bUIOnly;
  CTreeCtrlCh m_Tree;
  CButton m_ScanButton;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  // Enter and Escape.
  void OnOK() override { OnScan(); }
  void OnCancel() override;

 protected:
  afx_msg void OnScan();
  afx_msg void OnClose() { OnCancel(); }
  DECLARE_MESSAGE_MAP()

 private:
  // The framework's dialog, without a window, that ends the work through the manager.
  void Finish(bool ok);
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

// The dialog templates of the data source's dialogs, as resources of its module.
const std::vector<win32::ResourceEntry>& DataSourceDialogResources();

// The dialogs of the data source in place of the headless ones (the error and progress dialogs
// stay headless for now), with the window ids of real windows.
std::unique_ptr<CDataSourceUIFactory> MakeDataSourceDialogs();
