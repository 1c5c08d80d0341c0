// A clean-up that runs when its scope is left: on every way out, or, once Dismiss is called on
// the way that succeeds, only when an exception leaves the scope. The clean-up runs inside a
// destructor, so it must not throw (freeing, unlocking, putting a state back).
#pragma once

#include <utility>

namespace Corvane {

template <class Cleanup>
class ScopeGuard {
 public:
  explicit ScopeGuard(Cleanup cleanup) : m_Cleanup(std::move(cleanup)) {}
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;
  ~ScopeGuard() {
    if (m_Armed) m_Cleanup();
  }
  // The scope succeeded: the clean-up does not run.
  void Dismiss() { m_Armed = false; }

 private:
  Cleanup m_Cleanup;
  bool m_Armed = true;
};

}  // namespace Corvane
