// The base of the program's modal dialogs: the caption and the controls take their texts from the
// current language (a text the language lacks leaves the template's), What's This? help on the
// controls (a right click, or F1, shows the control's text of the dialog's table in a popup),
// and owner-drawn menu items drawn by the language manager.
//
// A right click on the dialog itself (a static text lets the mouse through) finds the control
// under the mouse among the dialog's children, topmost first. A control is helped only when its
// id is a real one, it is visible and enabled, and the dialog's table names it.
#pragma once

#include "WynDialogIds.h"
#include "afx/afxwin.h"

class CWynLng;

// One row of a dialog's What's This? table: the control and the language text shown for it. A
// table ends with a row whose control is 0.
struct WhatsThisEntry {
  int control;
  UINT text;
};

class CWynDialog : public CDialog {
 public:
  static constexpr int kCaptionSize = 1024;

  // The language manager and the program font stay the caller's.
  CWynDialog(CWynLng* lng, HFONT font, UINT templateId, CWnd* parent);

  BOOL OnInitDialog() override;
  virtual const WhatsThisEntry* GetWhatsThisTable() const = 0;
  // The language text shown for the control, 0 when the table has none.
  UINT WhatsThisText(int control) const;
  // The window whose help is asked for, null between requests.
  HWND GetWhatsThisTarget() const { return m_hWhatsThis; }

 protected:
  // The control that a right click at the screen point asks help for, or null.
  HWND FindHelpTarget(HWND clicked, POINT screen) const;
  bool IsHelpTarget(HWND control) const;
  void ApplyLanguageTexts();

  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  afx_msg void OnWhatsThis();
  afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  DECLARE_MESSAGE_MAP()

  HWND m_hWhatsThis = nullptr;
  CWynLng* m_pLng = nullptr;
  UINT m_nTemplateId = 0;
  HFONT m_hFont = nullptr;
  // Handed to the menu measuring and drawing; dialogs have no icon column.
  int m_nIconColumnWidth = 0;
  int m_nMenuReference = 0;
};
