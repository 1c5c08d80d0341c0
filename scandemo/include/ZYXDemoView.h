// The program's one view, which holds all of its behaviour: it reads the display settings, starts
// the language manager, creates the twelve image windows, the hosted controls, the menu and tool
// bar and the scan bar, opens the image store and creates the image property list. It shows the
// stored images in a grid of one to twelve image windows (or one window and the property list),
// and executes every menu, bar and keyboard command: the class library routes those of its message
// map, and the command handler's override executes all others after broadcasting them to the bars
// and the image windows (WM_WYN_SETTING). The image windows and the scan bar talk back with the
// private messages of WynMessages.h.
//
// The scanner's half (ZYXDemoViewScan.cpp) connects and selects the scanner, binds the controls to
// their settings sections, runs scans and stores each page with its result file, rotates and cuts
// stored images through the File Import control, marks bar codes, prints, and shows the About box.
// The controls' events reach it through the event sink map, also while the view is inside a call
// to the control that raises them.
#pragma once

#include <memory>

#include "ImageStore.h"
#include "ResultFile.h"
#include "WynBar.h"
#include "WynForm.h"
#include "WynImgWnd.h"
#include "WynImgp.h"
#include "WynLng.h"
#include "WynPrnt.h"
#include "WynPropList.h"
#include "WynScan.h"
#include "afx/afxwin.h"

// View-only mode: the command line holds a blank, a dash or a slash, the letter V in either case,
// then a blank or its end, anywhere (the program's path included).
BOOL IsViewOnlyCommandLine(LPCSTR commandLine);

class CZYXDemoView : public CView {
  DECLARE_DYNCREATE(CZYXDemoView)

 public:
  static constexpr int kWindows = 12;
  static constexpr int kModes = 8;
  static constexpr UINT kScanControlId = 2200;
  static constexpr UINT kImgpControlId = 2201;
  static constexpr UINT kFileImportId = 2205;
  static constexpr UINT kPrintControlId = 2206;
  static constexpr UINT kFormControlId = 2207;
  static constexpr UINT kScanBarId = 2209;
  // Image window i has the window id kFirstWindowId + i (the one its messages carry in lParam)
  // and the caption id kFirstCaptionId + i.
  static constexpr UINT kFirstWindowId = 2221;
  static constexpr UINT kFirstCaptionId = 2261;
  // The class every hosted control's window is created with.
  static constexpr const char* kControlClass = "Orvit Default";
  // The gap between the grid's cells, in pixels.
  static constexpr int kGap = 3;

  CZYXDemoView();
  ~CZYXDemoView() override;

  // Non-zero only when every step of the creation succeeded.
  BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              void* context = nullptr) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnDraw(CDC* dc) override;

  // Shows images first .. first + images per screen - 1 from the slot on; see ZYXDemoViewScreen.cpp.
  void ShowScreen(int first, BOOL redraw = FALSE, BOOL reload = FALSE, int firstSlot = 0, BOOL refresh = TRUE);
  // WM_WYN_SETTING with the code and value to the bar container, the twelve image windows in
  // order and the scan bar.
  void NotifyChildren(UINT code, LPARAM value);
  // Writes the current display mode's scale ("Scale%i") or offset ("Offset%i").
  void SaveScale();
  void SaveOffset();
  // A message box with the text, title "Scan Demo Error", owned by the view.
  void ShowErrorBox(LPCSTR text);

  // The images per screen, rows, columns and settings key suffix of a display mode (0..7).
  static int ImagesPerScreen(int mode);
  static int Rows(int mode);
  static int Columns(int mode);
  static int KeySuffix(int mode);

  BOOL IsViewOnly() const { return m_bViewOnly; }
  BOOL HasFileImport() const { return m_bFileImport; }
  BOOL IsScanning() const { return m_bScanning; }
  BOOL IsScannerReady() const { return m_bScannerReady; }
  BOOL HasPrintControl() const { return m_bPrint; }
  // The scan's running flag (set while a scan runs; it blocks the scan-blocked commands).
  void SetScanning(BOOL scanning) { m_bScanning = scanning; }
  BOOL IsWhatsThis() const { return m_bWhatsThis; }
  BOOL IsDragging() const { return m_bDragging; }
  BOOL GetKeepOffsets() const { return m_bKeepOffsets; }
  CWynLng* GetLanguage() { return &m_Lng; }
  CWynMainBar* GetMainBar() { return m_pMainBar.get(); }
  CWynScanBar* GetScanBar() { return m_pScanBar.get(); }
  CWynScan* GetFileImportControl() { return &m_FileImport; }
  CWynImgWnd* GetImageWindow(int index) { return index >= 0 && index < kWindows ? &m_ImgWnd[index] : nullptr; }
  CWynPropList* GetPropList() { return m_pPropList.get(); }
  CImageStore& GetStore() { return m_Store; }
  HFONT GetProgramFont() const { return m_hFont; }
  HFONT GetImageFont() const { return m_hImageFont; }
  int GetDisplayMode() const { return m_nDisplayMode; }
  int GetPreviousDisplayMode() const { return m_nPrevDisplayMode; }
  int GetDisplayRest() const { return m_nDisplayRest; }
  int GetFitMode() const { return m_nFitMode; }
  int GetMagnify() const { return m_nMagnify; }
  int GetMagnifyCorner() const { return m_nCorner; }
  BOOL GetMagnifySquare() const { return m_bSquare; }
  int GetIconSize() const { return m_nIconSize; }
  int GetMenuType() const { return m_nMenuType; }
  int GetDefaultTool() const { return m_nDefaultTool; }
  double GetScale(int mode) const { return m_dScale[mode]; }
  POINT GetOffset(int mode) const { return m_Offset[mode]; }
  int GetFirstImage() const { return m_nFirst; }
  CWynScan* GetScanControl() { return &m_Scan; }
  CWynImgp* GetImgpControl() { return &m_Imgp; }
  CWynForm* GetFormControl() { return &m_Form; }
  CWynPrnt* GetPrintControl() { return &m_Print; }

  // The scanner's half.
  // Starts a scan of all pages or of one page; FALSE when the scanner is not ready, a scan runs
  // or the start failed.
  BOOL StartScan(BOOL allPages);
  // After the scan: the stop state and the screen the scan started from.
  void EndScan();
  // Non-zero when the scan, image-processing and forms controls took their settings.
  BOOL BindControls();
  // The scanner's settings page `kind` (2 settings, 3 image file format, 4 advanced); confirmed,
  // the scanner's settings are saved.
  void ShowScannerDialog(LONG kind);
  // The frame's title: the program's, with the scanner's name while it is ready.
  void UpdateTitle();
  // Text 800 with the code and text of a control's error event, unless the code is 20025.
  void ShowControlError(short code, LPCSTR text);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  afx_msg void OnExit();
  afx_msg void OnAbout();
  afx_msg void OnProgramProperties();
  afx_msg void OnPrintSetup();
  afx_msg void OnProgramOverview();
  afx_msg void OnMagnifierProperties();
  afx_msg void OnDeleteDocument();
  afx_msg void OnFirstImage();
  afx_msg void OnPreviousScreen();
  afx_msg void OnNextScreen();
  afx_msg void OnLastImage();
  afx_msg void OnSelectScanner();
  afx_msg void OnResetScanner();
  afx_msg void OnImageFileFormat();
  afx_msg void OnPrintEvent();
  afx_msg void OnControlError(short* code, BSTR* text);
  afx_msg void OnScanStarted();
  afx_msg void OnScanEnded();
  afx_msg void OnScanPageComing();
  afx_msg void OnScanPageDone();
  afx_msg void OnImportStarted();
  afx_msg void OnImportEnded();
  afx_msg void OnImportInputWanted();
  afx_msg void OnImportOutputReady();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnSetFocus(CWnd* oldWindow);
  afx_msg void OnKillFocus(CWnd* newWindow);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnCaptureChanged(CWnd* window);
  afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  afx_msg void OnInitMenu(CMenu* menu);
  afx_msg LRESULT OnStartUp(WPARAM, LPARAM);
  afx_msg LRESULT OnNavigate(WPARAM, LPARAM index);
  afx_msg LRESULT OnInitMenuState(WPARAM, LPARAM menu);
  afx_msg LRESULT OnCaptionDoubleClick(WPARAM, LPARAM id);
  afx_msg LRESULT OnImageProperties(WPARAM, LPARAM id);
  afx_msg LRESULT OnDeleteImage(WPARAM, LPARAM id);
  afx_msg LRESULT OnMoveImage(WPARAM, LPARAM id);
  afx_msg LRESULT OnPrintImage(WPARAM, LPARAM id);
  afx_msg LRESULT OnSamePosition(WPARAM, LPARAM id);
  afx_msg LRESULT OnDisplayModeMessage(WPARAM command, LPARAM id);
  afx_msg LRESULT OnRotate(WPARAM, LPARAM id);
  afx_msg LRESULT OnImageRect(WPARAM, LPARAM index);
  afx_msg LRESULT OnMarkPosition(WPARAM, LPARAM);
  afx_msg LRESULT OnImageClick(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
  DECLARE_EVENTSINK_MAP()

 private:
  // Creation's steps.
  void ReadDisplaySettings();
  BOOL StartLanguage();
  BOOL CreateImageWindows(LPCSTR className);
  BOOL RegisterControlClass();
  void CreatePrintControl();
  void CreateFileImport();
  BOOL CreateControls();
  void CreateMainBar(LPCSTR className);
  void SetDefaultTool();
  void CreateScanBar(LPCSTR className);

  // Command execution.
  BOOL IsFiltered(UINT id) const;
  void EndWhatsThis();
  void Execute(UINT id, LPARAM lParam);
  void ToggleFocus();
  void StartWhatsThis();
  void SetTool(int tool);
  void SetIconSize(int size);
  void GoToImage();
  void RefreshCursor();

  // Display, fit and zoom.
  void ChangeDisplayMode(int mode);
  void SetFitMode(int fit);
  void Zoom();
  void Scroll();
  void TakePosition(int window);
  void Layout(int cx, int cy);
  void LayoutWithClientSize();
  void UpdateScanBarRange();
  int WindowIndex(LPARAM id) const;

  // Documents, languages and menus.
  void Load(UINT id);
  void SelectLanguage(int index);
  void SetLanguageFlags();
  void DropImage();
  void PageWhileDragging(UINT flags, CPoint point);

  // The scanner's half.
  void ConnectAtStartUp();
  void ResetScanner();
  void EnableScannerItems();
  void Stop();
  void EnableOutsideScans(BOOL enabled);
  void TellStoreFull();
  void OnPageDone();
  void FillResultPage(ResultPage* page);
  BOOL SelectImportFormat(int image);
  BOOL HasImportFormat(LPCSTR extension);
  void RunFileImportJob();
  void RewriteBarCodePositions(LPCSTR resultFile, LONG rotation, LONG width, LONG height);
  void MoveMark(CWynView& view, LONG rotation, LONG width, LONG height);
  void ShowScanProperties();
  void RestoreCursor();

  BOOL m_bViewOnly = FALSE;
  BOOL m_bScanning = FALSE;
  BOOL m_bScannerReady = FALSE;
  BOOL m_bFileImport = FALSE;
  BOOL m_bSourceAsked = FALSE;  // the creation asked the info object for the File Import source
  BOOL m_bPrint = FALSE;
  BOOL m_bKeepOffsets = FALSE;
  BOOL m_bWhatsThis = FALSE;
  BOOL m_bDragging = FALSE;
  int m_nDragSource = 0;
  int m_nDisplayMode = 3;
  int m_nPrevDisplayMode = 0;
  int m_nDisplayRest = 3;
  int m_nFitMode = 3;
  int m_nMagnify = 0;
  int m_nCorner = 4;
  BOOL m_bSquare = TRUE;
  int m_nIconSize = 1;
  int m_nMenuType = 2;
  int m_nDefaultTool = 4;
  double m_dScale[kModes] = {};
  POINT m_Offset[kModes] = {};
  int m_nFirst = -1;
  int m_nPropImage = 0;
  // The scan in hand: pages stored so far - 1, the store-full text shown, back sides in window 1,
  // the display mode it started in.
  int m_nPageCounter = -1;
  BOOL m_bStoreFullShown = FALSE;
  BOOL m_bTwoWindows = FALSE;
  int m_nScanMode = 0;
  // The File Import job: its window (-1 while none runs), image and files.
  int m_nJobWindow = -1;
  int m_nJobImage = 0;
  char m_szJobPath[MAX_PATH] = {};
  char m_szJobName[32] = {};
  char m_szJobResult[MAX_PATH] = {};
  HCURSOR m_hJobCursor = nullptr;
  BOOL m_bJobCursor = FALSE;
  // The image the print control asks for.
  int m_nPrintImage = 0;
  char m_szCurrentDir[MAX_PATH] = {};
  HFONT m_hFont = nullptr;
  HFONT m_hImageFont = nullptr;
  HCURSOR m_hMoveCursor = nullptr;
  CWynLng m_Lng;
  CWynPrnt m_Print;
  CWynScan m_FileImport;
  CWynScan m_Scan;
  CWynImgp m_Imgp;
  CWynForm m_Form;
  std::unique_ptr<CWynMainBar> m_pMainBar;
  std::unique_ptr<CWynScanBar> m_pScanBar;
  CWynImgWnd m_ImgWnd[kWindows];
  CImageStore m_Store;
  std::unique_ptr<CWynPropList> m_pPropList;
};
