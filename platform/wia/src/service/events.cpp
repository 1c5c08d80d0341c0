// Events the drivers queue.
#include <mutex>

#include "com/bstr.h"
#include "service_internal.h"
#include "wia_functions.h"

namespace wia {

namespace {
struct Queue {
  std::mutex lock;
  std::vector<QueuedEvent> events;
};
Queue& queue() {
  static Queue* q = new Queue;
  return *q;
}
}  // namespace

std::vector<QueuedEvent> QueuedEvents() {
  std::lock_guard<std::mutex> g(queue().lock);
  return queue().events;
}

void ClearQueuedEvents() {
  std::lock_guard<std::mutex> g(queue().lock);
  queue().events.clear();
}

namespace detail {

HRESULT QueueEvent(BSTR deviceId, const GUID* event, BSTR fullItemName) {
  if (!deviceId || !event) return E_INVALIDARG;
  std::lock_guard<std::mutex> g(queue().lock);
  queue().events.push_back(QueuedEvent{com::BstrText(deviceId), *event, com::BstrText(fullItemName)});
  return S_OK;
}

}  // namespace detail
}  // namespace wia
