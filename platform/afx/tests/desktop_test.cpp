// What programs of the root share and what install tools use of the class library: windows
// found across programs, the screen's character set, and bitmap buttons.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "afx/afxwin.h"
#include "afx/render.h"
#include "afxtest/fixture.h"
#include "win32/root.h"

namespace afxtest {
namespace {

namespace fs = std::filesystem;

class Desktop : public UiTest {
 protected:
  void TearDown() override { afx::PublishWindows(false); }
  fs::path Folder() const { return root_.path() / "windows"; }
};

TEST_F(Desktop, AProgramFindsTheWindowsThatAnotherProgramOfTheRootPublishes) {
  // Another program: a child process that stays alive while the test looks.
  pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    pause();
    _exit(0);
  }
  fs::create_directories(Folder());
  std::ofstream(Folder() / std::to_string(other)) << "#32770\tOrvit SCSI Setup\nAfxFrame\tOther\n";
  HWND found = FindWindowA(nullptr, "Orvit SCSI Setup");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(FindWindowA("#32770", "Orvit SCSI Setup"), found);
  EXPECT_EQ(FindWindowA("Button", "Orvit SCSI Setup"), nullptr);
  EXPECT_FALSE(IsWindow(found));
  EXPECT_TRUE(SetForegroundWindow(found));
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
  // A program that has ended shows nothing any more.
  EXPECT_EQ(FindWindowA(nullptr, "Orvit SCSI Setup"), nullptr);
  EXPECT_FALSE(SetForegroundWindow(found));
}

TEST_F(Desktop, APublishingProgramWritesItsTopLevelWindowsWhenItWaits) {
  HWND own = CreateWindowExA(0, RecordingClass(), "Own Window", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                             nullptr, &rec);
  ASSERT_NE(own, nullptr);
  // Its own windows are found first, published or not.
  EXPECT_EQ(FindWindowA(nullptr, "Own Window"), own);
  const fs::path file = Folder() / std::to_string(getpid());
  afx::sim::Pump();
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_FALSE(fs::exists(file));
  afx::PublishWindows(true);
  // A wait: the timer's message comes only after the loop waited for it.
  SetTimer(own, 1, 50, nullptr);
  GetMessageA(&msg, nullptr, 0, 0);
  EXPECT_EQ(msg.message, WM_TIMER);
  KillTimer(own, 1);
  std::ifstream in(file);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(all.find(std::string(RecordingClass()) + "\tOwn Window\n"), std::string::npos) << all;
  afx::PublishWindows(false);
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(Desktop, TheScreenFontsCharacterSetIsSettable) {
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetTextCharset(screen), ANSI_CHARSET);
  afx::SetScreenCharset(SHIFTJIS_CHARSET);
  EXPECT_EQ(GetTextCharset(screen), SHIFTJIS_CHARSET);
  HFONT russian = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, RUSSIAN_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(screen, russian);
  EXPECT_EQ(GetTextCharset(screen), RUSSIAN_CHARSET);
  SelectObject(screen, old);
  DeleteObject(russian);
  afx::SetScreenCharset(ANSI_CHARSET);
  ReleaseDC(nullptr, screen);
}

// ---------------------------------------------------------------------------------------------

constexpr int kButton = 1001;

const afx::BitmapResource& Solid(COLORREF colour) {
  static std::vector<std::unique_ptr<std::vector<COLORREF>>> keep;
  static std::vector<std::unique_ptr<afx::BitmapResource>> resources;
  keep.push_back(std::make_unique<std::vector<COLORREF>>(40 * 30, colour));
  resources.push_back(std::make_unique<afx::BitmapResource>(afx::BitmapResource{nullptr, 0, 40, 30, keep.back()->data()}));
  return *resources.back();
}

const win32::ModuleResources& ButtonResources() {
  static const afx::DialogTemplate dialog{
      .style = WS_POPUP | WS_CAPTION | DS_SETFONT,
      .cx = 120,
      .cy = 60,
      .caption = u"Buttons",
      .fontFace = u"MS Shell Dlg",
      .items = {{u"Button", u"GO", kButton, BS_OWNERDRAW | WS_TABSTOP, 10, 10, 20, 10},
                {u"Button", u"OK", IDOK, BS_PUSHBUTTON | WS_TABSTOP, 60, 40, 50, 14}}};
  static const win32::ModuleResources r{
      {},
      {{RT_DIALOG, 100, &dialog, sizeof dialog},
       {RT_BITMAP, 0, &Solid(RGB(255, 0, 0)), sizeof(afx::BitmapResource), "GOU"},
       {RT_BITMAP, 0, &Solid(RGB(0, 255, 0)), sizeof(afx::BitmapResource), "GOD"},
       {RT_BITMAP, 0, &Solid(RGB(0, 0, 255)), sizeof(afx::BitmapResource), "GOF"},
       {RT_BITMAP, 0, &Solid(RGB(90, 90, 90)), sizeof(afx::BitmapResource), "GOX"}},
      nullptr};
  return r;
}

class ButtonDialog : public CDialog {
 public:
  ButtonDialog() : CDialog(100) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    loaded = m_Button.AutoLoad(kButton, this);
    return TRUE;
  }
  CBitmapButton m_Button;
  BOOL loaded = FALSE;
};

COLORREF Centre(HWND hwnd) {
  HBITMAP shot = afx::RenderWindow(hwnd);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, shot);
  COLORREF c = GetPixel(dc, 20, 15);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(shot);
  return c;
}

TEST_F(Desktop, BitmapButtonsShowTheBitmapOfTheirState) {
  win32::RegisterModuleResources(GetModuleHandleA(nullptr), &ButtonResources());
  ButtonDialog dialog;
  ASSERT_TRUE(dialog.Create(100));
  dialog.ShowWindow(SW_SHOW);
  EXPECT_TRUE(dialog.loaded);
  HWND button = dialog.m_Button.m_hWnd;
  RECT r{};
  GetWindowRect(button, &r);
  EXPECT_EQ(r.right - r.left, 40);
  EXPECT_EQ(r.bottom - r.top, 30);
  afx::sim::Focus(GetDlgItem(dialog.m_hWnd, IDOK));
  EXPECT_EQ(Centre(button), RGB(255, 0, 0));
  afx::sim::Focus(button);
  EXPECT_EQ(Centre(button), RGB(0, 0, 255));
  afx::sim::MouseDown(button, POINT{5, 5});
  EXPECT_EQ(Centre(button), RGB(0, 255, 0));
  afx::sim::MouseUp(button, POINT{5, 5});
  afx::sim::Focus(GetDlgItem(dialog.m_hWnd, IDOK));
  dialog.m_Button.EnableWindow(FALSE);
  EXPECT_EQ(Centre(button), RGB(90, 90, 90));
  // Without its up bitmap a button does not load.
  EXPECT_FALSE(dialog.m_Button.LoadBitmaps("NONE", "GOD"));
  EXPECT_EQ(dialog.m_Button.m_bitmap.m_hObject, nullptr);
  dialog.DestroyWindow();
  win32::RegisterModuleResources(GetModuleHandleA(nullptr), nullptr);
}

}  // namespace
}  // namespace afxtest
