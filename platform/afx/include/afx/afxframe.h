// The class library's document/view framework: the frame window, the document and its views, the
// single-document template that makes the three together, and the command line's shell command.
//
// A template creates the document, then the frame from its resource (title string, icon, menu and
// accelerator table of one id), whose creation makes the view; the document goes when its last
// view goes, the frame and the view delete themselves when their windows are destroyed. The frame
// translates its accelerators before a key message is dispatched and routes every command to the
// active view first, then to itself, then to the application.
#pragma once

#include <vector>

#include "afx/afxwnd.h"

class CDocument;
class CDocTemplate;
class CFrameWnd;
class CView;
class CArchive;
class CDC;

#define WM_INITIALUPDATE 0x0364u
// The first pane of a frame: its view's window id.
#define AFX_IDW_PANE_FIRST 0xE900u
// Frame styles: the document's name shown in the title, before the title.
#define FWS_ADDTOTITLE 0x00008000u
#define FWS_PREFIXTITLE 0x00004000u
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)
#define ID_FILE_NEW 0xE100u
#define ID_FILE_OPEN 0xE101u
#define ID_APP_EXIT 0xE141u

// What a frame's creation needs to make its view.
struct CCreateContext {
  const CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)

 public:
  CDocument();
  ~CDocument() override;

  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(LPCTSTR title);
  const CString& GetPathName() const { return m_strPathName; }
  virtual void SetPathName(LPCTSTR path);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
  BOOL IsModified() const { return m_bModified; }
  void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

  void AddView(CView* view);
  void RemoveView(CView* view);
  const std::vector<CView*>& GetViews() const { return m_viewList; }
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

  // A new, empty document: DeleteContents, not modified.
  virtual BOOL OnNewDocument();
  // The document read from the file; FALSE (with a message box) when the file cannot be read.
  virtual BOOL OnOpenDocument(LPCTSTR path);
  // Destroys the document's frames, then the document itself when it deletes itself.
  virtual void OnCloseDocument();
  virtual BOOL SaveModified();
  virtual void DeleteContents();
  virtual void Serialize(CArchive& archive);

  BOOL m_bAutoDelete = TRUE;

 protected:
  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate = nullptr;
  std::vector<CView*> m_viewList;
  BOOL m_bModified = FALSE;
  friend class CDocTemplate;
  friend class CSingleDocTemplate;
};

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)

 public:
  CView();
  ~CView() override;
  CDocument* GetDocument() const { return m_pDocument; }
  CFrameWnd* GetParentFrame() const;

  // The view's window as a child of its frame; the context's document takes the view.
  BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              void* context = nullptr) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
  virtual void OnActivateView(BOOL activate, CView* activeView, CView* deactiveView);
  // Draws the view's content; WM_PAINT calls it with the paint device context.
  virtual void OnDraw(CDC* dc) = 0;

 protected:
  CDocument* m_pDocument = nullptr;
  void PostNcDestroy() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
  friend class CDocument;
};

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)

 public:
  CFrameWnd();
  ~CFrameWnd() override;

  // Creates the frame from resource `resourceId`: its title (string `resourceId` up to the first
  // line break), icon, menu and accelerator table (each used when the module has it). FALSE when
  // the window (or, with a context, its view) cannot be made; the object is then deleted.
  virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                         CCreateContext* context = nullptr);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* view, BOOL notify = TRUE);
  CDocument* GetActiveDocument();
  // The view fills the client area.
  virtual void RecalcLayout(BOOL notify = TRUE);
  virtual void ActivateFrame(int command = -1);
  void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
  // With FWS_ADDTOTITLE: the document's title and the frame's title; otherwise the title stays.
  virtual void OnUpdateFrameTitle(BOOL addToTitle);
  HACCEL GetAccelerators() const { return m_hAccelTable; }
  const CString& GetTitle() const { return m_strTitle; }

  // The frame object still exists (creation failures delete it).
  static bool IsLiveFrame(const CFrameWnd* frame);

 protected:
  virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
  void PostNcDestroy() override;

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* old);
  DECLARE_MESSAGE_MAP()

  HACCEL m_hAccelTable = nullptr;
  HMENU m_hMenuDefault = nullptr;
  CString m_strTitle;
  UINT m_nIDHelp = 0;
  CView* m_pViewActive = nullptr;
};

class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)

 public:
  ~CDocTemplate() override;
  // The document, a new one for a null path; null when it cannot be made or read.
  virtual CDocument* OpenDocumentFile(LPCTSTR path, BOOL makeVisible = TRUE) = 0;
  virtual void RemoveDocument(CDocument* doc);
  virtual CDocument* CreateNewDocument();
  virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
  virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
  virtual void SetDefaultTitle(CDocument* doc);
  UINT GetResourceId() const { return m_nIDResource; }

 protected:
  CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
               const CRuntimeClass* viewClass);
  UINT m_nIDResource;
  const CRuntimeClass* m_pDocClass;
  const CRuntimeClass* m_pFrameClass;
  const CRuntimeClass* m_pViewClass;
};

class CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)

 public:
  CSingleDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                     const CRuntimeClass* viewClass);
  ~CSingleDocTemplate() override;
  CDocument* OpenDocumentFile(LPCTSTR path, BOOL makeVisible = TRUE) override;
  void RemoveDocument(CDocument* doc) override;
  CDocument* GetOnlyDocument() const { return m_pOnlyDoc; }

 protected:
  CDocument* m_pOnlyDoc = nullptr;
};

// The standard parser of the command line: flags (after '-' or '/') and file names.
class CCommandLineInfo : public CObject {
 public:
  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };
  // One word of the command line; `flag` when it began with '-' or '/' (given without it).
  // Known flags: "p", "pt" (printer, driver and port follow), "dde", "Embedding", "Automation",
  // "Register" or "Regserver", "Unregister" or "Unregserver", "nologo"; others are passed over.
  // The first other word is the file to open.
  virtual void ParseParam(const char* param, BOOL flag, BOOL last);

  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  int m_nShellCommand = FileNew;
  CString m_strFileName;
  CString m_strPrinterName;
  CString m_strDriverName;
  CString m_strPortName;

 private:
  int pendingPrintTo_ = 0;  // words of "pt" still to come
};

namespace afx {
// The words of a command line after Windows' rules: blanks separate, double quotes group, a
// quote inside quotes written twice is one quote.
std::vector<CString> SplitCommandLine(const char* line);
// The program asked for the 3-D dialog controls (Enable3dControls).
bool ThreeDControlsEnabled();
}  // namespace afx
