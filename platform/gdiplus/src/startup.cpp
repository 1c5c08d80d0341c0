// GdiplusStartup and GdiplusShutdown: a count of live tokens; every other call needs one.
#include <mutex>
#include <set>

#include "internal.h"

namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}
std::set<ULONG_PTR>& Tokens() {
  static std::set<ULONG_PTR> tokens;
  return tokens;
}
ULONG_PTR nextToken = 0;

GpStatus WINAPI HookNotification(ULONG_PTR* token) {
  if (token == nullptr) return InvalidParameter;
  *token = 1;
  return Ok;
}
void WINAPI UnhookNotification(ULONG_PTR) {}

}  // namespace

GpStatus WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
  if (token == nullptr || input == nullptr) return InvalidParameter;
  if (input->GdiplusVersion != 1 && input->GdiplusVersion != 2) return UnsupportedGdiplusVersion;
  if (input->SuppressBackgroundThread && output == nullptr) return InvalidParameter;
  if (output != nullptr) {
    // There is no background thread to stand in for; the hooks only hand out a token.
    output->NotificationHook = HookNotification;
    output->NotificationUnhook = UnhookNotification;
  }
  std::lock_guard<std::mutex> guard(Lock());
  *token = ++nextToken;
  Tokens().insert(*token);
  return Ok;
}

void WINAPI GdiplusShutdown(ULONG_PTR token) {
  std::lock_guard<std::mutex> guard(Lock());
  Tokens().erase(token);
}

namespace gdiplus {
bool Started() {
  std::lock_guard<std::mutex> guard(Lock());
  return !Tokens().empty();
}
}  // namespace gdiplus
