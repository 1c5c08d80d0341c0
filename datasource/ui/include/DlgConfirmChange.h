// The question asked before unsaved changes to the selected profile would be lost: Save, Save As
// and No end the dialog with their own ids as the result, Cancel (and Escape) with IDCANCEL. A
// plain dialog (not themed), made without a parent each time it is needed.
#pragma once

#include "afx/afxdlg.h"

namespace afx {
struct DialogTemplate;
}

class CDlgConfirmChange : public CDialog {
 public:
  enum { IDD = 169, ID_SAVE = 1002, ID_SAVE_AS = 1003, ID_NO = 1108 };
  static const afx::DialogTemplate& Template();
  explicit CDlgConfirmChange(CWnd* parent = nullptr);

 protected:
  afx_msg void OnSave() { EndDialog(ID_SAVE); }
  afx_msg void OnSaveAs() { EndDialog(ID_SAVE_AS); }
  afx_msg void OnNo() { EndDialog(ID_NO); }
  DECLARE_MESSAGE_MAP()
};
