#include "DlgConfirmChange.h"

#include "afx/dialogs.h"

const afx::DialogTemplate& CDlgConfirmChange::Template() {
  static const afx::DialogTemplate t{
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK | DS_CENTER,
      .cx = 252,
      .cy = 55,
      .caption = u"Confirm Change",
      .fontFace = u"MS Shell Dlg",
      .pointSize = 8,
      .items = {
          {u"Static",
           u"Changes to the selected profile are about to be lost.\n        Do you want to save your changes ?", -1,
           SS_LEFT, 7, 7, 238, 20},
          {u"Button", u"Save", ID_SAVE, BS_DEFPUSHBUTTON | WS_TABSTOP, 17, 34, 50, 14},
          {u"Button", u"Save As", ID_SAVE_AS, BS_PUSHBUTTON | WS_TABSTOP, 73, 34, 50, 14},
          {u"Button", u"No", ID_NO, BS_PUSHBUTTON | WS_TABSTOP, 129, 34, 50, 14},
          {u"Button", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 185, 34, 50, 14},
      }};
  return t;
}

BEGIN_MESSAGE_MAP(CDlgConfirmChange, CDialog)
  ON_BN_CLICKED(ID_SAVE, OnSave)
  ON_BN_CLICKED(ID_SAVE_AS, OnSaveAs)
  ON_BN_CLICKED(ID_NO, OnNo)
END_MESSAGE_MAP()

CDlgConfirmChange::CDlgConfirmChange(CWnd* parent) : CDialog(IDD, parent) {}
