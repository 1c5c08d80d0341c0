// Worker threads of the class library, a worker posting to a window of the program's thread,
// the animation of windows and the control container switch.
#include <atomic>
#include <chrono>
#include <thread>

#include "afx/afxwin.h"
#include "afxtest/fixture.h"

namespace afxtest {
namespace {

using WorkerThreads = UiTest;

struct Job {
  HWND target = nullptr;
  std::atomic<DWORD> ranOn{0};
  int posts = 0;
};

UINT PostingWorker(LPVOID param) {
  auto* job = static_cast<Job*>(param);
  job->ranOn = GetCurrentThreadId();
  for (int i = 0; i < job->posts; ++i) PostMessageA(job->target, WM_APP + 5, static_cast<WPARAM>(i), 0);
  return 42;
}

TEST_F(WorkerThreads, RunOnAThreadOfTheirOwnAndPostToTheProgramsWindow) {
  rec.only = {WM_APP + 5};
  HWND window = MakeRecordingParent(&rec);
  Job job;
  job.target = window;
  job.posts = 3;
  CWinThread* thread = AfxBeginThread(PostingWorker, &job, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 0), WAIT_TIMEOUT);  // suspended: not run yet
  EXPECT_EQ(job.ranOn.load(), 0u);
  EXPECT_EQ(thread->ResumeThread(), 1u);
  EXPECT_EQ(WaitForSingleObject(thread->m_hThread, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(thread->GetExitCode(&code));
  EXPECT_EQ(code, 42u);
  EXPECT_NE(job.ranOn.load(), GetCurrentThreadId());
  EXPECT_EQ(thread->m_nThreadID, job.ranOn.load());
  EXPECT_EQ(thread->GetThreadPriority(), THREAD_PRIORITY_NORMAL);
  const size_t handles = win32::LiveHandleCount();
  delete thread;  // closes the thread handle
  EXPECT_EQ(win32::LiveHandleCount(), handles - 1);
  // The posts wait in the program thread's queue and are handled there.
  afx::sim::Pump();
  ASSERT_EQ(rec.log.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(rec.log[i].wParam, i);
}

TEST_F(WorkerThreads, DeleteThemselvesWhenLeftToThemselves) {
  std::atomic<int> ran{0};
  CWinThread* thread = AfxBeginThread(
      [](LPVOID p) -> UINT {
        ++*static_cast<std::atomic<int>*>(p);
        return 0;
      },
      &ran);
  ASSERT_NE(thread, nullptr);
  for (int i = 0; i < 2000 && ran.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(ran.load(), 1);
  EXPECT_EQ(AfxBeginThread(nullptr, nullptr), nullptr);
}

TEST_F(WorkerThreads, AnimationShowsAndHidesAtOnce) {
  HWND parent = MakeRecordingParent(&rec);
  HWND child = CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
  EXPECT_TRUE(AnimateWindow(child, 250, AW_BLEND | AW_SLIDE | AW_ACTIVATE));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_FALSE(AnimateWindow(child, 250, AW_SLIDE));  // already shown
  EXPECT_TRUE(AnimateWindow(child, 250, AW_HIDE | AW_SLIDE));
  EXPECT_FALSE(IsWindowVisible(child));
  EXPECT_FALSE(AnimateWindow(child, 250, AW_HIDE));  // already hidden
  EXPECT_FALSE(AnimateWindow(nullptr, 250, AW_ACTIVATE));
}

TEST_F(WorkerThreads, TheControlContainerIsEnabledOnRequest) {
  AfxEnableControlContainer();
  EXPECT_TRUE(afx::ControlContainerEnabled());
}

}  // namespace
}  // namespace afxtest
