// CDialog and dialog data exchange.
#pragma once

#include "afx/afxapp.h"
#include "afx/afxgdi.h"
#include "afx/afxwnd.h"

class CDialog : public CWnd {
 public:
  UINT m_nIDHelp = 0;
  LPCTSTR m_lpszTemplateName = nullptr;
  const afx::DialogTemplate* m_lpDialogTemplate = nullptr;
  CWnd* m_pParentWnd = nullptr;
  HWND m_hWndTop = nullptr;

  CDialog();
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  explicit CDialog(LPCTSTR templateName, CWnd* parent = nullptr);
  ~CDialog() override;

  // A modeless dialog from a template of the resource module.
  using CWnd::Create;
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  virtual BOOL Create(LPCTSTR templateName, CWnd* parent = nullptr);
  virtual BOOL CreateIndirect(const afx::DialogTemplate* dialog, CWnd* parent = nullptr);
  BOOL InitModalIndirect(const afx::DialogTemplate* dialog, CWnd* parent = nullptr);
  // Runs the dialog modally; the result is what EndDialog was given, or -1 when it could not run.
  virtual INT_PTR DoModal();
  void EndDialog(int result);

  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* control);
  void SetDefID(UINT id);
  DWORD GetDefID() const;
  void MapDialogRect(LPRECT rect) const;

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void OnSetFont(CFont* font);
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL CreateDlgIndirect(const afx::DialogTemplate* dialog, CWnd* parent, HINSTANCE instance);
  virtual void PreInitDialog();
  afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT HandleSetFont(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
 private:
  const afx::DialogTemplate* FindTemplate() const;
};

// What a dialog program's OnPaint does while minimised: paints the icon centred in the client area
// and returns TRUE; FALSE (nothing painted) while the window is not minimised.
BOOL AfxPaintMinimizedIcon(CWnd* window, HICON icon);

class CDataExchange {
 public:
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND m_hWndLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;

  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id);
  // Puts the focus back on the control that failed and ends the exchange (a CUserException).
  [[noreturn]] void Fail();
};

// Controls bound to member objects (subclassed the first time).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// Texts and numbers of edit controls; a text that is no number is refused with a message box.
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, BYTE& value);
void DDX_Text(CDataExchange* dx, int id, short& value);
void DDX_Text(CDataExchange* dx, int id, float& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Text(CDataExchange* dx, int id, LPTSTR value, int maxLength);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_CBStringExact(CDataExchange* dx, int id, CString& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_LBString(CDataExchange* dx, int id, CString& value);
void DDX_LBStringExact(CDataExchange* dx, int id, CString& value);
// The position of a trackbar, and of a scroll bar control.
void DDX_Slider(CDataExchange* dx, int id, int& value);
void DDX_Scroll(CDataExchange* dx, int id, int& value);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxByte(CDataExchange* dx, BYTE value, BYTE minVal, BYTE maxVal);
void DDV_MinMaxShort(CDataExchange* dx, short value, short minVal, short maxVal);
void DDV_MinMaxFloat(CDataExchange* dx, const float& value, float minVal, float maxVal);
void DDV_MinMaxDouble(CDataExchange* dx, const double& value, double minVal, double maxVal);
// Gives the last exchanged trackbar its range, both ways (a trackbar holds no position outside it,
// so there is nothing to refuse).
void DDV_MinMaxSlider(CDataExchange* dx, DWORD value, DWORD minVal, DWORD maxVal);

// The class library's own texts of data exchange.
#define AFX_IDP_PARSE_INT 0xF110
#define AFX_IDP_PARSE_REAL 0xF111
#define AFX_IDP_PARSE_INT_RANGE 0xF112
#define AFX_IDP_PARSE_REAL_RANGE 0xF113
#define AFX_IDP_PARSE_STRING_SIZE 0xF114
#define AFX_IDP_PARSE_RADIO_BUTTON 0xF115
#define AFX_IDP_PARSE_BYTE 0xF116
#define AFX_IDP_PARSE_UINT 0xF117
