// Worker threads of the class library (AfxBeginThread): each runs on a thread of its own, and its
// thread handle is a kernel object of the platform that waits see signalled once the worker ends.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "module.h"
#include "win32/sync.h"

namespace {

// The worker's handle: signalled when the worker has ended; it also holds the start gate of a
// suspended worker and the worker's result.
class WorkerObject final : public win32::KernelObject {
 public:
  bool Waitable() const override { return ended_.load(); }

  void Release() {
    {
      std::lock_guard<std::mutex> g(m_);
      started_ = true;
    }
    cv_.notify_all();
  }
  bool Started() {
    std::lock_guard<std::mutex> g(m_);
    return started_;
  }
  void AwaitStart() {
    std::unique_lock<std::mutex> lk(m_);
    cv_.wait(lk, [&] { return started_; });
  }
  void End(UINT code) {
    exitCode_.store(code);
    ended_.store(true);
    win32::NotifyWaiters();
  }
  bool Ended() const { return ended_.load(); }
  UINT ExitCode() const { return exitCode_.load(); }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool started_ = false;
  std::atomic<bool> ended_{false};
  std::atomic<UINT> exitCode_{0};
};

std::shared_ptr<WorkerObject> WorkerOf(HANDLE handle) { return win32::LookupHandleAs<WorkerObject>(handle); }

std::atomic<bool> g_controlContainer{false};

}  // namespace

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT, DWORD createFlags,
                           LPSECURITY_ATTRIBUTES) {
  if (proc == nullptr) return nullptr;
  auto worker = std::make_shared<WorkerObject>();
  auto* thread = new CWinThread;
  thread->m_pfnThreadProc = proc;
  thread->m_pThreadParams = param;
  thread->priority_ = priority;
  thread->m_hThread = win32::InsertHandle(worker);
  if (thread->m_hThread == nullptr) {
    delete thread;
    return nullptr;
  }
  std::atomic<DWORD> id{0};
  try {
    std::thread([thread, worker, &id] {
      id.store(GetCurrentThreadId());
      id.notify_all();
      worker->AwaitStart();
      const UINT code = thread->m_pfnThreadProc(thread->m_pThreadParams);
      // The object may be deleted by its owner as soon as the end is signalled: read it first.
      const bool autoDelete = thread->m_bAutoDelete != FALSE;
      if (autoDelete) delete thread;
      worker->End(code);
    }).detach();
  } catch (...) {
    CloseHandle(thread->m_hThread);
    thread->m_hThread = nullptr;
    delete thread;
    return nullptr;
  }
  id.wait(0);
  thread->m_nThreadID = id.load();
  if (!(createFlags & CREATE_SUSPENDED)) worker->Release();
  return thread;
}

DWORD CWinThread::ResumeThread() {
  auto worker = WorkerOf(m_hThread);
  if (!worker) return static_cast<DWORD>(-1);
  if (worker->Started()) return 0;
  worker->Release();
  return 1;
}

BOOL CWinThread::SetThreadPriority(int priority) {
  if (priority < THREAD_PRIORITY_LOWEST || priority > THREAD_PRIORITY_HIGHEST) return FALSE;
  priority_ = priority;
  return TRUE;
}

BOOL CWinThread::GetExitCode(DWORD* code) const {
  auto worker = WorkerOf(m_hThread);
  if (!worker || code == nullptr) return FALSE;
  *code = worker->Ended() ? worker->ExitCode() : STILL_ACTIVE;
  return TRUE;
}

void AfxEnableControlContainer() { g_controlContainer.store(true); }

namespace afx {
bool ControlContainerEnabled() { return g_controlContainer.load(); }
}  // namespace afx
