// The class library's common dialog classes over GetOpenFileName, GetSaveFileName and ChooseFont.
#pragma once

#include <vector>

#include "afx/afxcmn.h"
#include "afx/afxdlg.h"
#include "afx/commdlg.h"

class CFileDialog : public CDialog {
 public:
  OPENFILENAME m_ofn{};

  // The filter is the class library's form: pairs separated by '|', ended by "||".
  explicit CFileDialog(BOOL openFileDialog, LPCTSTR defaultExt = nullptr, LPCTSTR fileName = nullptr,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                       CWnd* parent = nullptr, DWORD size = 0);
  INT_PTR DoModal() override;
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  CString GetFolderPath() const;
  BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
  // Several chosen files, one after another.
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& position) const;

 protected:
  BOOL m_bOpenFileDialog;
  CString m_strFilter;
  char m_szFileName[MAX_PATH] = {};
  char m_szFileTitle[64] = {};
};

class CFontDialog : public CDialog {
 public:
  CHOOSEFONT m_cf{};
  LOGFONT m_lf{};

  explicit CFontDialog(LPLOGFONT initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS, CDC* printer = nullptr,
                       CWnd* parent = nullptr);
  INT_PTR DoModal() override;
  void GetCurrentFont(LPLOGFONT font) const { *font = m_lf; }
  CString GetFaceName() const { return CString(m_lf.lfFaceName); }
  int GetSize() const { return m_cf.iPointSize; }
  COLORREF GetColor() const { return m_cf.rgbColors; }
  int GetWeight() const { return static_cast<int>(m_lf.lfWeight); }
  BOOL IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD; }
  BOOL IsItalic() const { return m_lf.lfItalic != 0; }
  BOOL IsUnderline() const { return m_lf.lfUnderline != 0; }
  BOOL IsStrikeOut() const { return m_lf.lfStrikeOut != 0; }
};
