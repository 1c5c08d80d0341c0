// Messages and queues: sending, posting, peeking, WM_QUIT, translation, other threads.
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "afxtest/fixture.h"

namespace afxtest {
namespace {

using Messages = UiTest;

HWND MakeWindow(Recorder* r) {
  return CreateWindowExA(0, RecordingClass(), "w", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, r);
}

TEST_F(Messages, SendIsSynchronousAndReentrant) {
  struct State {
    int depth = 0;
    int maxDepth = 0;
  } state;
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m != WM_USER) return DefWindowProcA(h, m, w, l);
    auto* s = reinterpret_cast<State*>(l);
    ++s->depth;
    s->maxDepth = std::max(s->maxDepth, s->depth);
    LRESULT r = w > 0 ? SendMessageA(h, WM_USER, w - 1, l) + 1 : 100;
    --s->depth;
    return r;
  };
  wc.lpszClassName = "Nested";
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, "Nested", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(SendMessageA(h, WM_USER, 3, reinterpret_cast<LPARAM>(&state)), 103);
  EXPECT_EQ(state.maxDepth, 4);
}

TEST_F(Messages, PostedMessagesArriveInOrderThroughPeekAndGet) {
  Recorder& r = rec;
  r.only = {WM_USER, WM_USER + 1, WM_USER + 2};
  HWND h = MakeWindow(&r);
  PostMessageA(h, WM_USER, 1, 0);
  PostMessageA(h, WM_USER + 1, 2, 0);
  PostThreadMessageA(GetCurrentThreadId(), WM_USER + 2, 3, 0);
  EXPECT_TRUE(r.log.empty());
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE));  // filtered
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER);
  DispatchMessageA(&m);
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.hwnd, nullptr);
  EXPECT_EQ(m.message, WM_USER + 2);
  EXPECT_EQ(r.Messages(), (std::vector<UINT>{WM_USER}));
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, QuitComesAfterThePostedMessagesAndEndsGetMessage) {
  Recorder& r = rec;
  HWND h = MakeWindow(&r);
  PostQuitMessage(7);
  PostMessageA(h, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_QUIT);  // seen but left in place
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, TranslateMessageMakesCharactersFromKeys) {
  Recorder& r = rec;
  r.only = {WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSCHAR};
  HWND h = CreateWindowExA(0, RecordingClass(), "w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                           nullptr, &r);
  SetFocus(h);
  afx::sim::Type("aB.");
  std::string chars;
  for (const auto& e : r.log)
    if (e.message == WM_CHAR) chars += static_cast<char>(e.wParam);
  EXPECT_EQ(chars, "aB.");
  // Each character comes between its key's down and up.
  ASSERT_GE(r.log.size(), 3u);
  EXPECT_EQ(r.log[0].message, WM_KEYDOWN);
  EXPECT_EQ(r.log[1].message, WM_CHAR);
  EXPECT_EQ(r.log[2].message, WM_KEYUP);
  r.log.clear();
  afx::sim::PressKey('X', afx::sim::Alt);
  auto sys = r.Messages();
  EXPECT_NE(std::find(sys.begin(), sys.end(), static_cast<UINT>(WM_SYSCHAR)), sys.end());
  afx::sim::PressKey('V', afx::sim::Ctrl);
  bool ctrlV = false;
  for (const auto& e : r.log) ctrlV |= e.message == WM_CHAR && e.wParam == 0x16;
  EXPECT_TRUE(ctrlV);
  EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);  // released again
}

// F1 asks for help on the window with the focus: WM_KEYF1, which the default procedure turns
// into WM_HELP for that window; a child passes it on to its parent. F1 with a modifier does not.
TEST_F(Messages, F1AsksForHelpOnTheFocusedWindow) {
  static std::vector<HELPINFO> asked;
  asked.clear();
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_HELP) {
      asked.push_back(*reinterpret_cast<HELPINFO*>(l));
      return TRUE;
    }
    return DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = "HelpParent";
  RegisterClassA(&wc);
  HWND parent = CreateWindowExA(0, "HelpParent", "p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
  HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, parent,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(77)), nullptr, nullptr);
  SetFocus(edit);
  afx::sim::PressKey(VK_F1);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].cbSize, sizeof(HELPINFO));
  EXPECT_EQ(asked[0].iContextType, HELPINFO_WINDOW);
  EXPECT_EQ(asked[0].iCtrlId, 77);
  EXPECT_EQ(asked[0].hItemHandle, static_cast<HANDLE>(edit));
  afx::sim::PressKey(VK_F1, afx::sim::Ctrl);
  afx::sim::PressKey(VK_F1, afx::sim::Shift);
  EXPECT_EQ(asked.size(), 1u);
  SetFocus(parent);
  afx::sim::PressKey(VK_F1);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].iCtrlId, 0);
  EXPECT_EQ(asked[1].hItemHandle, static_cast<HANDLE>(parent));
}

TEST_F(Messages, OtherThreadsPostIntoTheWindowsQueue) {
  Recorder& r = rec;
  r.only = {WM_APP};
  HWND h = MakeWindow(&r);
  std::thread worker([h] {
    for (int i = 0; i < 5; ++i) PostMessageA(h, WM_APP, static_cast<WPARAM>(i), 0);
  });
  worker.join();
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  ASSERT_EQ(r.log.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(r.log[i].wParam, i);
}

TEST_F(Messages, SendFromAnotherThreadRunsOnTheWindowsThread) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_APP) return static_cast<LRESULT>(GetCurrentThreadId());
    return DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = "ThreadAnswer";
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, "ThreadAnswer", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  LRESULT answer = 0;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    answer = SendMessageA(h, WM_APP, 0, 0);
    done = true;
  });
  MSG m;
  while (!done) PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // peeking delivers sent messages
  worker.join();
  EXPECT_EQ(static_cast<DWORD>(answer), GetCurrentThreadId());
}

TEST_F(Messages, RegisteredMessagesAreSharedByName) {
  UINT a = RegisterWindowMessageA("Pelmo.Test");
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageA("pelmo.test"), a);
  EXPECT_NE(RegisterWindowMessageA("Pelmo.Other"), a);
  EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}

TEST_F(Messages, WideFormsConvertTheirTexts) {
  Recorder& r = rec;
  HWND h = MakeWindow(&r);
  SetWindowTextW(h, u"Gr\u00fc\u00dfe \u20ac");
  EXPECT_EQ(afx::sim::Text(h), "Gr\xfc\xdf" "e \x80");  // code page 1252 bytes
  WCHAR back[16];
  EXPECT_EQ(GetWindowTextW(h, back, 16), 7);
  EXPECT_EQ(std::u16string(back), u"Gr\u00fc\u00dfe \u20ac");
  WCHAR small[4];
  EXPECT_EQ(SendMessageW(h, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(small)), 3);
  EXPECT_EQ(std::u16string(small), u"Gr\u00fc");
}

TEST_F(Messages, AWaitingLoopInASessionReportsInsteadOfHanging) {
  std::vector<std::string> failures;
  {
    // An inner session with its own reporter.
    afx::sim::Session inner([&](const std::string& what) { failures.push_back(what); });
    MSG m;
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));  // the stall ends the loop with WM_QUIT
  }
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("waits for input"), std::string::npos);
}

}  // namespace
}  // namespace afxtest
