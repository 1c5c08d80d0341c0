// The document/view framework: CDocument, CView, CFrameWnd, the templates, and the application's
// part in them (templates, the command line's shell command). A frame that cannot be made deletes
// itself; a document goes with its last view; a failed new document leaves no frame behind.
#include <algorithm>
#include <mutex>
#include <set>

#include "afx/afxframe.h"
#include "module.h"

namespace {

std::mutex& LiveFramesLock() {
  static std::mutex* m = new std::mutex;
  return *m;
}
std::set<const CFrameWnd*>& LiveFrames() {
  static auto* s = new std::set<const CFrameWnd*>;
  return *s;
}

bool g_threeD = false;

// The resource of the module (or its language module) that holds it, or null.
HINSTANCE ResourceModule(UINT id, UINT type) {
  return AfxFindResourceHandle(MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(type));
}

bool HasResource(UINT id, UINT type) {
  HINSTANCE module = ResourceModule(id, type);
  return ::FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(type)) != nullptr;
}

}  // namespace

namespace afx {

std::vector<CString> SplitCommandLine(const char* line) {
  std::vector<CString> words;
  if (line == nullptr) return words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (const char* p = line; *p != '\0'; ++p) {
    const char c = *p;
    if (c == '"') {
      if (quoted && p[1] == '"') {
        word += '"';
        ++p;
      } else {
        quoted = !quoted;
      }
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.emplace_back(word.c_str());
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.emplace_back(word.c_str());
  return words;
}

bool ThreeDControlsEnabled() { return g_threeD; }

}  // namespace afx

// ---------------------------------------------------------------------------------------------
// CDocument

IMPLEMENT_DYNAMIC(CDocument, CObject)

CDocument::CDocument() = default;

CDocument::~CDocument() {
  for (CView* view : m_viewList) view->m_pDocument = nullptr;
  if (m_pDocTemplate != nullptr) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR title) {
  m_strTitle = title != nullptr ? title : "";
  for (CView* view : m_viewList)
    if (CFrameWnd* frame = view->GetParentFrame()) frame->OnUpdateFrameTitle(TRUE);
}

void CDocument::SetPathName(LPCTSTR path) {
  m_strPathName = path != nullptr ? path : "";
  std::string name = m_strPathName.GetString();
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  SetTitle(name.c_str());
}

void CDocument::AddView(CView* view) {
  if (view == nullptr || std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end()) return;
  m_viewList.push_back(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
  auto it = std::find(m_viewList.begin(), m_viewList.end(), view);
  if (it == m_viewList.end()) return;
  m_viewList.erase(it);
  view->m_pDocument = nullptr;
  // A document without views is of no more use.
  if (m_viewList.empty() && m_bAutoDelete) OnCloseDocument();
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
  for (CView* view : std::vector<CView*>(m_viewList))
    if (view != sender) view->OnUpdate(sender, hint, hintObject);
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR path) {
  HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    CString text;
    text.Format("Failed to open document %s.", path != nullptr ? path : "");
    AfxMessageBox(text.GetString(), MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  ::CloseHandle(file);
  DeleteContents();
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::OnCloseDocument() {
  // Destroying the frames destroys the views; the document must not go with the last of them here.
  const BOOL autoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;
  while (!m_viewList.empty()) {
    CView* view = m_viewList.front();
    CFrameWnd* frame = view->GetParentFrame();
    if (frame != nullptr && ::IsWindow(frame->m_hWnd)) {
      frame->DestroyWindow();
    } else if (::IsWindow(view->m_hWnd)) {
      view->DestroyWindow();
    }
    // A view that is still listed was not destroyed: let go of it.
    if (!m_viewList.empty() && m_viewList.front() == view) RemoveView(view);
  }
  m_bAutoDelete = autoDelete;
  DeleteContents();
  if (m_bAutoDelete) delete this;
}

BOOL CDocument::SaveModified() { return TRUE; }
void CDocument::DeleteContents() {}
void CDocument::Serialize(CArchive&) {}

// ---------------------------------------------------------------------------------------------
// CView

IMPLEMENT_DYNAMIC(CView, CObject)

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView() {
  if (m_pDocument != nullptr) m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const {
  for (CWnd* w = GetParent(); w != nullptr; w = w->GetParent()) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(w)) return frame;
  }
  return nullptr;
}

BOOL CView::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                   void* context) {
  return CWnd::Create(className, windowName, style, rect, parent, id, context);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  if (cs.lpszClass == nullptr)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW),
                                       GetSysColorBrush(COLOR_WINDOW));
  // A border becomes the sunken client edge.
  if (cs.style & WS_BORDER) {
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    cs.style &= ~static_cast<LONG>(WS_BORDER);
  }
  return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  auto* context = cs != nullptr ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
  if (context != nullptr && context->m_pCurrentDoc != nullptr) context->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  if (CFrameWnd* frame = GetParentFrame(); frame != nullptr && frame->GetActiveView() == this)
    frame->SetActiveView(nullptr, FALSE);
  CWnd::OnDestroy();
}

void CView::OnPaint() {
  CPaintDC dc(this);
  OnDraw(&dc);
}

LRESULT CView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITIALUPDATE) {
    OnInitialUpdate();
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (CWnd::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  return m_pDocument != nullptr && m_pDocument->OnCmdMsg(id, code, extra, handlerInfo);
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }
void CView::OnActivateView(BOOL activate, CView* activeView, CView*) {
  if (activate && activeView == this && ::IsWindow(m_hWnd)) {
    CFrameWnd* frame = GetParentFrame();
    if (frame != nullptr && ::GetActiveWindow() == frame->m_hWnd) SetFocus();
  }
}

void CView::PostNcDestroy() { delete this; }

// ---------------------------------------------------------------------------------------------
// CFrameWnd

IMPLEMENT_DYNCREATE(CFrameWnd, CObject)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() {
  std::lock_guard<std::mutex> g(LiveFramesLock());
  LiveFrames().insert(this);
}

CFrameWnd::~CFrameWnd() {
  {
    std::lock_guard<std::mutex> g(LiveFramesLock());
    LiveFrames().erase(this);
  }
  if (m_hAccelTable != nullptr) ::DestroyAcceleratorTable(m_hAccelTable);
}

bool CFrameWnd::IsLiveFrame(const CFrameWnd* frame) {
  std::lock_guard<std::mutex> g(LiveFramesLock());
  return LiveFrames().count(frame) != 0;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
  m_nIDHelp = resourceId;
  CString title;
  if (title.LoadString(resourceId)) {
    std::string full = title.GetString();
    m_strTitle = full.substr(0, full.find('\n')).c_str();
  }
  HICON icon = HasResource(resourceId, RT_ICON)
                   ? ::LoadIconA(ResourceModule(resourceId, RT_ICON), MAKEINTRESOURCEA(resourceId))
                   : nullptr;
  LPCTSTR className =
      AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_WINDOW), icon);
  HMENU menu = HasResource(resourceId, RT_MENU)
                   ? ::LoadMenuA(ResourceModule(resourceId, RT_MENU), MAKEINTRESOURCEA(resourceId))
                   : nullptr;
  m_hMenuDefault = menu;
  if (!CreateEx(0, className, m_strTitle.GetString(), style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                CW_USEDEFAULT, AfxGetSafeHwnd(parent), menu, context)) {
    // The window went (and with it this object), or was never made: the menu is no one's.
    if (menu != nullptr && !::IsMenu(menu)) menu = nullptr;
    if (menu != nullptr) ::DestroyMenu(menu);
    if (IsLiveFrame(this)) {
      m_hMenuDefault = nullptr;
      delete this;
    }
    return FALSE;
  }
  if (HasResource(resourceId, RT_ACCELERATOR))
    m_hAccelTable = ::LoadAcceleratorsA(ResourceModule(resourceId, RT_ACCELERATOR), MAKEINTRESOURCEA(resourceId));
  if (context == nullptr) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (cs.lpszClass == nullptr)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_WINDOW));
  if (cs.style & FWS_ADDTOTITLE) cs.style |= FWS_PREFIXTITLE;
  cs.dwExStyle |= WS_EX_CLIENTEDGE;
  return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  auto* context = cs != nullptr ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
  if (!OnCreateClient(cs, context)) return -1;
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  if (context != nullptr && context->m_pNewViewClass != nullptr) {
    if (CreateView(context, AFX_IDW_PANE_FIRST) == nullptr) return FALSE;
  }
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  CObject* object = context->m_pNewViewClass->CreateObject();
  auto* view = dynamic_cast<CView*>(object);
  if (view == nullptr) {
    delete object;
    return nullptr;
  }
  // A view whose window cannot be made deletes itself (PostNcDestroy).
  if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, id, context)) return nullptr;
  return view;
}

void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::OnClose() {
  CDocument* doc = GetActiveDocument();
  if (doc != nullptr && !doc->SaveModified()) return;
  if (doc != nullptr) {
    doc->OnCloseDocument();
    return;
  }
  DestroyWindow();
}

void CFrameWnd::OnDestroy() {
  // The menu of the resource is the frame's own, whether shown or not.
  HMENU shown = ::GetMenu(m_hWnd);
  if (m_hMenuDefault != nullptr && shown != m_hMenuDefault) ::DestroyMenu(m_hMenuDefault);
  m_hMenuDefault = nullptr;
  CWnd::OnDestroy();
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* old) {
  if (m_pViewActive != nullptr && ::IsWindow(m_pViewActive->m_hWnd))
    m_pViewActive->SetFocus();
  else
    CWnd::OnSetFocus(old);
}

void CFrameWnd::RecalcLayout(BOOL) {
  CWnd* pane = GetDlgItem(static_cast<int>(AFX_IDW_PANE_FIRST));
  if (pane == nullptr) return;
  CRect client;
  GetClientRect(&client);
  pane->MoveWindow(client.left, client.top, client.Width(), client.Height(), TRUE);
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
  CView* old = m_pViewActive;
  if (view == old) return;
  m_pViewActive = view;
  if (notify && old != nullptr) old->OnActivateView(FALSE, view, old);
  if (notify && view != nullptr) view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive != nullptr ? m_pViewActive->GetDocument() : nullptr; }

void CFrameWnd::ActivateFrame(int command) {
  if (command == -1) {
    command = SW_SHOW;
    if (IsIconic()) command = SW_RESTORE;
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd == this) command = app->m_nCmdShow;
  }
  ShowWindow(command);
  if (command != SW_HIDE && command != SW_MINIMIZE && command != SW_SHOWMINNOACTIVE) BringWindowToTop();
}

// The views' first update, the first pane's view made active, the title, and the frame shown.
void CFrameWnd::InitialUpdateFrame(CDocument* /*doc*/, BOOL makeVisible) {
  CView* view = m_pViewActive;
  if (view == nullptr) view = dynamic_cast<CView*>(GetDlgItem(static_cast<int>(AFX_IDW_PANE_FIRST)));
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  if (view != nullptr && ::IsWindow(view->m_hWnd)) SetActiveView(view, FALSE);
  OnUpdateFrameTitle(TRUE);
  if (!makeVisible) return;
  ActivateFrame();
  CView* active = m_pViewActive;
  if (active != nullptr && ::IsWindow(active->m_hWnd)) active->OnActivateView(TRUE, active, active);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  if ((GetStyle() & FWS_ADDTOTITLE) == 0) return;
  CDocument* doc = GetActiveDocument();
  CString title = m_strTitle;
  if (addToTitle && doc != nullptr) {
    title = doc->GetTitle();
    if (!m_strTitle.IsEmpty()) {
      title += " - ";
      title += m_strTitle;
    }
  }
  SetWindowText(title.GetString());
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable != nullptr &&
      (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
    if (::TranslateAcceleratorA(m_hWnd, m_hAccelTable, msg)) return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (m_pViewActive != nullptr && m_pViewActive->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->OnCmdMsg(id, code, extra, handlerInfo);
}

// ---------------------------------------------------------------------------------------------
// Templates

IMPLEMENT_DYNAMIC(CDocTemplate, CObject)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::RemoveDocument(CDocument* doc) {
  if (doc != nullptr && doc->m_pDocTemplate == this) doc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
  if (m_pDocClass == nullptr) return nullptr;
  CObject* object = m_pDocClass->CreateObject();
  auto* doc = dynamic_cast<CDocument*>(object);
  if (doc == nullptr) {
    delete object;
    return nullptr;
  }
  doc->m_pDocTemplate = this;
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
  CCreateContext context;
  context.m_pCurrentFrame = other;
  context.m_pCurrentDoc = doc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  if (m_pFrameClass == nullptr) return nullptr;
  CObject* object = m_pFrameClass->CreateObject();
  auto* frame = dynamic_cast<CFrameWnd*>(object);
  if (frame == nullptr) {
    delete object;
    return nullptr;
  }
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) return nullptr;
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible) {
  frame->InitialUpdateFrame(doc, makeVisible);
}

void CDocTemplate::SetDefaultTitle(CDocument* doc) { doc->SetTitle("Untitled"); }

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, const CRuntimeClass* docClass,
                                       const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, docClass, frameClass, viewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  if (m_pOnlyDoc != nullptr) m_pOnlyDoc->m_pDocTemplate = nullptr;
}

void CSingleDocTemplate::RemoveDocument(CDocument* doc) {
  CDocTemplate::RemoveDocument(doc);
  if (doc == m_pOnlyDoc) m_pOnlyDoc = nullptr;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR path, BOOL makeVisible) {
  CDocument* doc = m_pOnlyDoc;
  CFrameWnd* frame = nullptr;
  bool created = false;
  if (doc != nullptr) {
    if (!doc->SaveModified()) return nullptr;
    if (!doc->GetViews().empty()) frame = doc->GetViews().front()->GetParentFrame();
  } else {
    doc = CreateNewDocument();
    if (doc == nullptr) {
      AfxMessageBox("Failed to create empty document.");
      return nullptr;
    }
    m_pOnlyDoc = doc;
    created = true;
  }
  if (frame == nullptr) {
    // The document goes with the frame's view when the frame cannot be made; keep it meanwhile.
    const BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE;
    frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (frame == nullptr) {
      AfxMessageBox("Failed to create empty document.");
      if (created) delete doc;
      return nullptr;
    }
  }
  BOOL ok = FALSE;
  if (path == nullptr) {
    SetDefaultTitle(doc);
    ok = doc->OnNewDocument();
  } else {
    ok = doc->OnOpenDocument(path);
    if (ok) doc->SetPathName(path);
  }
  if (!ok) {
    // The frame's destruction takes the view and, with it, the document.
    if (created) frame->DestroyWindow();
    return nullptr;
  }
  CWinThread* thread = AfxGetThread();
  if (created && thread != nullptr && thread->m_pMainWnd == nullptr) thread->m_pMainWnd = frame;
  InitialUpdateFrame(frame, doc, makeVisible);
  return doc;
}

// ---------------------------------------------------------------------------------------------
// The command line

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL) {
  if (param == nullptr) return;
  const CString word(param);
  if (flag) {
    pendingPrintTo_ = 0;
    if (word.CompareNoCase("p") == 0) {
      m_nShellCommand = FilePrint;
    } else if (word.CompareNoCase("pt") == 0) {
      m_nShellCommand = FilePrintTo;
      pendingPrintTo_ = 3;
    } else if (word.CompareNoCase("dde") == 0) {
      m_nShellCommand = FileDDE;
    } else if (word.CompareNoCase("Embedding") == 0) {
      m_bRunEmbedded = TRUE;
      m_bShowSplash = FALSE;
    } else if (word.CompareNoCase("Automation") == 0) {
      m_bRunAutomated = TRUE;
      m_bShowSplash = FALSE;
    } else if (word.CompareNoCase("Register") == 0 || word.CompareNoCase("Regserver") == 0) {
      m_nShellCommand = AppRegister;
    } else if (word.CompareNoCase("Unregister") == 0 || word.CompareNoCase("Unregserver") == 0) {
      m_nShellCommand = AppUnregister;
    } else if (word.CompareNoCase("nologo") == 0) {
      m_bShowSplash = FALSE;
    }
    return;
  }
  if (m_strFileName.IsEmpty()) {
    m_strFileName = word;
    if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
    return;
  }
  if (pendingPrintTo_ > 0) {
    CString* fields[] = {&m_strPrinterName, &m_strDriverName, &m_strPortName};
    *fields[3 - pendingPrintTo_] = word;
    --pendingPrintTo_;
  }
}

// ---------------------------------------------------------------------------------------------
// The application's part

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) {
  if (docTemplate != nullptr) templates_.push_back(docTemplate);
}

void CWinApp::OnFileNew() {
  if (templates_.empty()) return;
  templates_.front()->OpenDocumentFile(nullptr);
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR path) {
  if (templates_.empty()) return nullptr;
  return templates_.front()->OpenDocumentFile(path);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  const std::vector<CString> words = afx::SplitCommandLine(m_lpCmdLine);
  for (size_t i = 0; i < words.size(); ++i) {
    const char* word = words[i].GetString();
    const bool flag = word[0] == '-' || word[0] == '/';
    info.ParseParam(flag ? word + 1 : word, flag ? TRUE : FALSE, i + 1 == words.size() ? TRUE : FALSE);
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNothing:
      return TRUE;
    case CCommandLineInfo::FileNew:
      if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr)) OnFileNew();
      return m_pMainWnd != nullptr ? TRUE : FALSE;
    case CCommandLineInfo::FileOpen:
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
    case CCommandLineInfo::FileDDE:
      if (OpenDocumentFile(info.m_strFileName.GetString()) == nullptr) return FALSE;
      return m_pMainWnd != nullptr ? TRUE : FALSE;
    default:
      // Registration is the installer's work: the program does not go on.
      return FALSE;
  }
}

BOOL CWinApp::Enable3dControls() {
  g_threeD = true;
  return TRUE;
}
