// The document/view framework: a single-document template makes the document, the frame from
// its resource and the view; the frame translates its accelerators and routes commands to the
// view first; closing ends the frame, the view and the document; a failed document leaves no
// window. Also the command line's parser, the minimum size of a resizable window, and the script
// lines that a main window needs (command, folder).
#include <memory>
#include <string>
#include <vector>

#include "afx/afxwin.h"
#include "afx/script.h"
#include "afx/shlobj.h"
#include "afxtest/fixture.h"
#include "com/combase.h"
#include "win32/modules.h"

namespace {

constexpr UINT kResource = 300;
constexpr UINT kCommand = 4000;
constexpr UINT kFrameCommand = 4001;

struct Log {
  std::vector<std::string> events;
  bool failNew = false;
};
Log g_log;

class TestDoc : public CDocument {
  DECLARE_DYNCREATE(TestDoc)

 public:
  TestDoc() { g_log.events.push_back("doc made"); }
  ~TestDoc() override { g_log.events.push_back("doc gone"); }
  BOOL OnNewDocument() override {
    g_log.events.push_back("new document");
    return g_log.failNew ? FALSE : CDocument::OnNewDocument();
  }
};
IMPLEMENT_DYNCREATE(TestDoc, CDocument)

class TestView : public CView {
  DECLARE_DYNCREATE(TestView)

 public:
  ~TestView() override { g_log.events.push_back("view gone"); }
  void OnDraw(CDC*) override {}
  void OnInitialUpdate() override {
    g_log.events.push_back("initial update");
    CView::OnInitialUpdate();
  }
  afx_msg void OnTestCommand() { g_log.events.push_back("view command"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestView, CView)
BEGIN_MESSAGE_MAP(TestView, CView)
  ON_COMMAND(kCommand, OnTestCommand)
END_MESSAGE_MAP()

class TestFrame : public CFrameWnd {
  DECLARE_DYNCREATE(TestFrame)

 public:
  ~TestFrame() override { g_log.events.push_back("frame gone"); }
  afx_msg void OnFrameCommand() { g_log.events.push_back("frame command"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
  ON_COMMAND(kFrameCommand, OnFrameCommand)
END_MESSAGE_MAP()

const afx::MenuTemplateItem kMenu[] = {{MF_POPUP | MF_END, 0, "&File"}, {MF_STRING | MF_END, ID_APP_EXIT, "E&xit"}};
const ACCEL kKeys[] = {{FVIRTKEY | FCONTROL, 'K', kCommand}, {FVIRTKEY, VK_F5, kFrameCommand}};

const win32::ModuleResources& Resources() {
  static const afx::MenuTemplate menu{kMenu, 2};
  static const afx::AcceleratorTable keys{kKeys, 2};
  static const win32::ModuleResources r{{{kResource, u"Doc Test\nDocument"}},
                                        {{RT_MENU, kResource, &menu, sizeof menu},
                                         {RT_ACCELERATOR, kResource, &keys, sizeof keys}},
                                        nullptr};
  return r;
}

class DocView : public afxtest::UiTest {
 protected:
  void SetUp() override {
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), &Resources());
    g_log = Log{};
  }
  void TearDown() override {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), nullptr);
  }
};

class TestApp : public CWinApp {
 public:
  BOOL InitInstance() override { return TRUE; }
};

TEST_F(DocView, TemplateMakesDocumentFrameAndViewAndCloseEndsThem) {
  TestApp app;
  app.m_nCmdShow = SW_SHOWNORMAL;
  auto* t = new CSingleDocTemplate(kResource, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame), RUNTIME_CLASS(TestView));
  app.AddDocTemplate(t);
  CCommandLineInfo info;
  ASSERT_TRUE(app.ProcessShellCommand(info));
  auto* frame = dynamic_cast<TestFrame*>(app.m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  auto* view = dynamic_cast<TestView*>(frame->GetActiveView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST));
  EXPECT_EQ(view->GetDocument(), t->GetOnlyDocument());
  EXPECT_EQ(frame->GetActiveDocument(), t->GetOnlyDocument());
  // The title: the document's name before the frame's title (the string up to its line break).
  EXPECT_EQ(afx::sim::Text(frame->m_hWnd), "Untitled - Doc Test");
  EXPECT_TRUE(frame->IsWindowVisible());
  EXPECT_NE(::GetMenu(frame->m_hWnd), nullptr);
  // The view (with its sunken edge) fills the client area, also after a new size.
  frame->MoveWindow(0, 0, 500, 400);
  CRect client, pane;
  frame->GetClientRect(&client);
  view->GetWindowRect(&pane);
  EXPECT_TRUE(view->GetExStyle() & WS_EX_CLIENTEDGE);
  EXPECT_EQ(pane.Width(), client.Width());
  EXPECT_EQ(pane.Height(), client.Height());
  EXPECT_EQ(g_log.events, (std::vector<std::string>{"doc made", "new document", "initial update"}));

  // Keys: the frame's table turns them into commands before they are dispatched; a command goes
  // to the view's map, then to the frame's.
  g_log.events.clear();
  view->SetFocus();
  afx::sim::PressKey('K', afx::sim::Ctrl);
  afx::sim::PressKey(VK_F5);
  EXPECT_EQ(g_log.events, (std::vector<std::string>{"view command", "frame command"}));

  // Closing the frame ends the view, the frame and the document, and the program's loop.
  g_log.events.clear();
  afx::sim::Close(frame->m_hWnd);
  EXPECT_EQ(g_log.events, (std::vector<std::string>{"view gone", "frame gone", "doc gone"}));
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(t->GetOnlyDocument(), nullptr);
  MSG m;
  EXPECT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(DocView, AFailedNewDocumentLeavesNoWindow) {
  TestApp app;
  app.AddDocTemplate(
      new CSingleDocTemplate(kResource, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame), RUNTIME_CLASS(TestView)));
  g_log.failNew = true;
  CCommandLineInfo info;
  EXPECT_FALSE(app.ProcessShellCommand(info));
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_TRUE(afx::sim::TopLevelWindows().empty());
  // The document goes with its last view.
  EXPECT_EQ(g_log.events,
            (std::vector<std::string>{"doc made", "new document", "view gone", "doc gone", "frame gone"}));
  // A file that is not there is told and opens nothing.
  g_log = Log{};
  CCommandLineInfo open;
  open.ParseParam("C:\\missing.txt", FALSE, TRUE);
  EXPECT_FALSE(app.ProcessShellCommand(open));
  EXPECT_TRUE(afx::sim::TopLevelWindows().empty());
  ASSERT_FALSE(afx::sim::MessageBoxes().empty());
  EXPECT_NE(afx::sim::MessageBoxes().back().text.find("C:\\missing.txt"), std::string::npos);
}

TEST(CommandLine, TheStandardParserTakesFlagsAndAFile) {
  struct Case {
    const char* line;
    int command;
    const char* file;
  } cases[] = {
      {.line = "", .command = CCommandLineInfo::FileNew, .file = ""},
      {.line = "-v", .command = CCommandLineInfo::FileNew, .file = ""},
      {.line = "/V -nologo", .command = CCommandLineInfo::FileNew, .file = ""},
      {.line = "letter.txt", .command = CCommandLineInfo::FileOpen, .file = "letter.txt"},
      {.line = "\"C:\\my files\\a \"\"b\"\".txt\"", .command = CCommandLineInfo::FileOpen,
       .file = "C:\\my files\\a \"b\".txt"},
      {.line = "/p letter.txt", .command = CCommandLineInfo::FilePrint, .file = "letter.txt"},
      {.line = "/Unregister", .command = CCommandLineInfo::AppUnregister, .file = ""},
      {.line = "-regserver", .command = CCommandLineInfo::AppRegister, .file = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TestApp app;
    std::string line = c.line;
    ASSERT_TRUE(AfxWinInit(GetModuleHandleA(nullptr), nullptr, line.data(), SW_SHOWNORMAL));
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ(info.m_nShellCommand, c.command);
    EXPECT_STREQ(info.m_strFileName.GetString(), c.file);
  }
  CCommandLineInfo printTo;
  for (const char* word : {"pt", "a.txt", "Printer One", "driver", "LPT1:"})
    printTo.ParseParam(word, std::string(word) == "pt", FALSE);
  EXPECT_EQ(printTo.m_nShellCommand, CCommandLineInfo::FilePrintTo);
  EXPECT_STREQ(printTo.m_strPrinterName.GetString(), "Printer One");
  EXPECT_STREQ(printTo.m_strPortName.GetString(), "LPT1:");
}

// A top-level window of a class with this procedure.
HWND MakeWindow(const char* className, WNDPROC proc, DWORD style) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClassA(&wc);
  return CreateWindowExA(0, className, "w", style, 0, 0, 500, 400, nullptr, nullptr, nullptr, nullptr);
}

LRESULT MinSizeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETMINMAXINFO) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    info->ptMinTrackSize = POINT{300, 200};
    info->ptMaxTrackSize = POINT{900, 700};
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(DocView, AResizableWindowKeepsItsTrackingSizes) {
  struct Case {
    const char* name;
    DWORD style;
    SIZE asked;
    SIZE got;
  } cases[] = {
      {.name = "too small", .style = WS_OVERLAPPEDWINDOW, .asked = {10, 10}, .got = {300, 200}},
      {.name = "too large", .style = WS_OVERLAPPEDWINDOW, .asked = {2000, 1500}, .got = {900, 700}},
      {.name = "within", .style = WS_OVERLAPPEDWINDOW, .asked = {400, 300}, .got = {400, 300}},
      {.name = "not resizable", .style = WS_POPUP | WS_CAPTION, .asked = {10, 10}, .got = {10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w = MakeWindow("DocViewMinSize", MinSizeProc, c.style);
    ASSERT_NE(w, nullptr);
    MoveWindow(w, 5, 5, c.asked.cx, c.asked.cy, TRUE);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, c.got.cx);
    EXPECT_EQ(r.bottom - r.top, c.got.cy);
    DestroyWindow(w);
  }
}

// The script lines of a main window: a command to the active window, the answer of a folder browser.
LRESULT CommandProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kCommand) {
    g_log.events.push_back("command " + std::to_string(HIWORD(wParam)) + " " + std::to_string(lParam));
    BROWSEINFOA browse{};
    browse.hwndOwner = hwnd;
    char name[MAX_PATH] = {};
    browse.pszDisplayName = name;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&browse);
    char path[MAX_PATH] = {};
    if (chosen != nullptr && SHGetPathFromIDListA(chosen, path)) g_log.events.push_back(std::string("folder ") + path);
    if (chosen != nullptr) CoTaskMemFree(chosen);
    if (chosen == nullptr) g_log.events.push_back("no folder");
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(DocView, AScriptGivesCommandsAndAnswersTheFolderBrowser) {
  HWND w = MakeWindow("DocViewCommands", CommandProc, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_NE(w, nullptr);
  afx::script::Play("folder C:\\Scans\\Two words\ncommand 4000\nfolder cancel\ncommand 0xFA0\n");
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0)) DispatchMessageA(&m);
  afx::script::Stop();
  EXPECT_EQ(g_log.events, (std::vector<std::string>{"command 0 0", "folder C:\\Scans\\Two words", "command 0 0",
                                                    "no folder"}));
  EXPECT_FALSE(IsWindow(w));  // the script's end closed it
}

}  // namespace
