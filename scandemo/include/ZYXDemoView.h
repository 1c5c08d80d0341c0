// The program's one view, as far as the program's start needs it: it reads the view-only switch
// from the command line, starts the language manager, creates the File Import source with its
// scan control and the menu, tool and scan bars, lays the bars out, and deletes the source again
// when it is destroyed. The image windows, the other hosted controls and the commands' work join
// it later.
#pragma once

#include <memory>

#include "WynBar.h"
#include "WynLng.h"
#include "WynScan.h"
#include "afx/afxwin.h"

// View-only mode: the command line holds a blank, a dash or a slash, the letter V in either case,
// then a blank or its end, anywhere (the program's path included).
BOOL IsViewOnlyCommandLine(LPCSTR commandLine);

class CZYXDemoView : public CView {
  DECLARE_DYNCREATE(CZYXDemoView)

 public:
  static constexpr UINT kScanBarId = 2209;
  static constexpr UINT kFileImportId = 2205;
  // The class every hosted control's window is created with.
  static constexpr const char* kControlClass = "Orvit Default";

  CZYXDemoView();
  ~CZYXDemoView() override;

  // Non-zero only when every step of the creation succeeded.
  BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              void* context = nullptr) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnDraw(CDC* dc) override;

  BOOL IsViewOnly() const { return m_bViewOnly; }
  BOOL HasFileImport() const { return m_bFileImport; }
  CWynLng* GetLanguage() { return &m_Lng; }
  CWynMainBar* GetMainBar() { return m_pMainBar.get(); }
  CWynScanBar* GetScanBar() { return m_pScanBar.get(); }
  CWynScan* GetFileImportControl() { return &m_FileImport; }
  int GetDisplayMode() const { return m_nDisplayMode; }
  int GetFitMode() const { return m_nFitMode; }

  // A message box with the text, title "Scan Demo Error", owned by the view.
  void ShowErrorBox(LPCSTR text);

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  void ReadDisplaySettings();
  BOOL StartLanguage();
  BOOL RegisterControlClass();
  void CreateFileImport();
  void CreateBars(LPCSTR className);
  void Layout(int cx, int cy);

  BOOL m_bViewOnly = FALSE;
  BOOL m_bFileImport = FALSE;
  BOOL m_bSourceAsked = FALSE;  // the creation asked the info object for the File Import source
  int m_nDisplayMode = 3;
  int m_nFitMode = 3;
  int m_nIconSize = 1;
  int m_nMenuType = 2;
  int m_nDefaultTool = 4;
  HFONT m_hFont = nullptr;
  HFONT m_hImageFont = nullptr;
  CWynLng m_Lng;
  CWynScan m_FileImport;
  std::unique_ptr<CWynMainBar> m_pMainBar;
  std::unique_ptr<CWynScanBar> m_pScanBar;
};
