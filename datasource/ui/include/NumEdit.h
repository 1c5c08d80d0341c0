// The numeric edit control of the data source's dialogs: typing lets only digits and one decimal
// separator in; the value is read, clamped into the owner's range and shown again on request.
#pragma once

#include <string>

#include "afx/afxctl.h"
#include "afx/afxmsg.h"

class CNumEdit : public CEdit {
 public:
  BYTE m_nDecimals = 0;  // decimals shown; 0: whole numbers, no separator can be typed
  float m_fMin = 0.0f;   // the range, in force only while m_fMin < m_fMax
  float m_fMax = 0.0f;
  std::string m_strCommitted;  // the text the owner last accepted

  void SetFloatValue(float value, bool commit);
  void SetIntValue(int value, bool commit);
  // The shown value clamped into the range and shown again (the committed text stays). Digits
  // beyond the type's range read as its largest value; text that is no number reads as 0.
  int GetIntValue();
  float GetFloatValue();
  // TRUE, and the shown text becomes the committed one, when it differs from the committed text.
  BOOL CommitIfChanged();

 protected:
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  DECLARE_MESSAGE_MAP()

 private:
  std::string ShownText() const;
  void Show(const std::string& text, bool commit);
};

// The decimal separator of the thread's locale ('.' when the locale has none).
char GetDecimalSeparator();
