// The imprinter page: the print string with its dynamic tokens and an example of the printed
// text, the page counter, the offset from the top of the page, and the font and orientation of
// the imprinter the settings dialog's tree selected (the back imprinter item works on printer 3,
// every other selection on printer 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "LengthField.h"
#include "SettingsPage.h"
#include "win32/modules.h"
#include "win32/types.h"

// One token of the print string: the insert menu's command, the token, and the fixed text it
// prints (empty where the example computes it). The table ends with a record whose command is 0.
struct PrinterToken {
  uint32_t command;
  char token[10];
  uint8_t exampleLength;
  char example[21];
};
static_assert(sizeof(PrinterToken) == 36, "a token record is 36 bytes");
static_assert(offsetof(PrinterToken, token) == 4 && offsetof(PrinterToken, exampleLength) == 14 &&
                  offsetof(PrinterToken, example) == 15,
              "token record layout");

// The 20 tokens and the terminating record.
extern const PrinterToken kPrinterTokens[21];

// The example of a print string: each token expanded at the local time given, the counter tokens
// with `digits` digits while the counter is on and left as they are while it is off.
std::string PrinterExample(const std::string& text, bool counterOn, int digits, const SYSTEMTIME& now);

class CPrinterSettingsDlg : public CSettingsPage {
 public:
  enum { IDD = 148 };
  enum { IDR_INSERT_MENU = 155, IDB_ORIENTATION_0 = 162 };  // bitmaps 162 to 165: 0, 90, 180, 270 degrees
  static const afx::DialogTemplate& Template();
  explicit CPrinterSettingsDlg(CSettingsDlg* settings);
  ~CPrinterSettingsDlg() override;

  BOOL OnInitDialog() override;
  void RefreshPage() override;
  // The start value and the offset are stored as their edits leave them.
  void CommitEdits() override;
  void DoDataExchange(CDataExchange* dx) override;

 protected:
  afx_msg void OnInsertMenu();
  afx_msg void OnPrintStringChanged();
  afx_msg void OnRotation0();
  afx_msg void OnRotation90();
  afx_msg void OnRotation180();
  afx_msg void OnRotation270();
  afx_msg void OnHeightNormal();
  afx_msg void OnHeightLarge();
  afx_msg void OnWidthNormal();
  afx_msg void OnWidthWide();
  afx_msg void OnCounterEnable();
  afx_msg void OnDigitsChanged();
  afx_msg void OnStepChanged();
  afx_msg void OnStartValue();
  afx_msg void OnOffsetEdit();
  afx_msg void OnOffsetSpin(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  // 3 for the back imprinter item, else 0.
  TW_UINT8 Printer() const;
  // The longest print string (and example) the imprinter takes: its capacity less one.
  int MaxLength() const;
  bool Millimetres();
  std::string Example(const std::string& text);
  // Shows the example and the count left for a text that fits.
  void ShowExample(const std::string& text, const std::string& example);
  void Refuse();
  // The print string edit shows the printer's stored string; its change notification then shows
  // the example without asking again.
  void ShowStoredString();
  // The start value's range 0 .. 10^digits - 1, in integers (2147483647 from 10 digits on).
  void SetStartRange(int digits);
  void SetRotation(int index);
  void SetFontHeight(TW_UINT8 size);
  void SetFontWidth(TW_UINT8 space);

  CButton m_Insert;
  CEdit m_PrintString;
  CEdit m_Example;
  CStatic m_MaxLength, m_Remaining, m_Unit, m_Picture;
  CButton m_HeightNormal, m_HeightLarge, m_WidthNormal, m_WidthWide;
  CButton m_Rotation[4];
  CButton m_CounterEnable;
  CComboBox m_Digits, m_Step;
  CNumEdit m_Start;
  CSpinButtonCtrl m_StartSpin;
  CLengthField m_Offset;
  int32_t m_nStartMax = 0;
  bool m_bShowingStored = false;
};

// The orientation pictures (bitmaps 162 to 165: a quarter turn clockwise each) and the insert
// menu, as resources of the module.
win32::ResourceEntry PrinterOrientationBitmap(int quarters);
win32::ResourceEntry PrinterInsertMenuResource();
