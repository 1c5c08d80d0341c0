#include "scsiinstall/reboot_dlg.h"

#include "scsiinstall/message_table.h"
#include "scsiinstall/resources.h"
#include "scsiinstall/setup_ini.h"

CRebootDlg::CRebootDlg(CWnd* parent) : CDialog(IDD_REBOOT, parent) {}

BOOL CRebootDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(SetupIni().GetString("General", "Caption").c_str());
  CheckRadioButton(IDC_SHUTDOWN_NOW, IDC_SHUTDOWN_LATER, IDC_SHUTDOWN_NOW);
  const CMessageTable& table = MessageTable();
  SetDlgItemText(IDC_REBOOT_TEXT, table.GetText(CMessageTable::kRebootText).c_str());
  SetDlgItemText(IDC_SHUTDOWN_NOW, table.GetText(CMessageTable::kShutdownNow).c_str());
  SetDlgItemText(IDC_SHUTDOWN_LATER, table.GetText(CMessageTable::kShutdownLater).c_str());
  SetDlgItemText(IDOK, table.GetText(CMessageTable::kFinish).c_str());
  MessageBeep(MB_ICONEXCLAMATION);
  return TRUE;
}

void CRebootDlg::OnOK() {
  m_bShutdownNow = IsDlgButtonChecked(IDC_SHUTDOWN_NOW) == BST_CHECKED;
  EndDialog(IDOK);
}
