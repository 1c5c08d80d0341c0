// Run-time classes, exceptions, and the routing of messages through message maps.
#include <cstring>

#include "module.h"

const CRuntimeClass CObject::classCObject = {"CObject", nullptr, nullptr};

BOOL CException::GetErrorMessage(LPTSTR buffer, UINT size, PUINT helpContext) const {
  if (helpContext != nullptr) *helpContext = 0;
  if (buffer != nullptr && size > 0) buffer[0] = 0;
  return FALSE;
}

int CException::ReportError(UINT type, UINT messageId) const {
  char text[512] = {};
  if (GetErrorMessage(text, sizeof text)) return AfxMessageBox(text, type);
  if (messageId != 0) return AfxMessageBox(messageId, type);
  return AfxMessageBox("An unsupported operation was attempted.", type);
}

namespace {
BOOL CopyMessage(const char* text, LPTSTR buffer, UINT size, PUINT helpContext) {
  if (helpContext != nullptr) *helpContext = 0;
  if (buffer == nullptr || size == 0) return FALSE;
  std::strncpy(buffer, text, size - 1);
  buffer[size - 1] = 0;
  return TRUE;
}
}  // namespace

BOOL CMemoryException::GetErrorMessage(LPTSTR buffer, UINT size, PUINT helpContext) const {
  return CopyMessage("Out of memory.", buffer, size, helpContext);
}

BOOL CResourceException::GetErrorMessage(LPTSTR buffer, UINT size, PUINT helpContext) const {
  return CopyMessage("A required resource was unavailable.", buffer, size, helpContext);
}

void AfxThrowUserException() { throw new CUserException; }
void AfxThrowMemoryException() { throw new CMemoryException; }
void AfxThrowResourceException() { throw new CResourceException; }
void AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AfxThrowInvalidArgException() { throw new CInvalidArgException; }

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_EVENTSINKMAP* CCmdTarget::GetThisEventSinkMap() { return nullptr; }

const AFX_EVENTSINKMAP* CCmdTarget::GetEventSinkMap() const { return GetThisEventSinkMap(); }

bool CCmdTarget::DispatchMap(UINT message, UINT code, UINT id, AfxCall& call, AFX_CMDHANDLERINFO* handlerInfo) {
  const bool routed = message == WM_COMMAND || message == WM_NOTIFY || message == WM_REFLECT_BASE + WM_COMMAND ||
                      message == WM_REFLECT_BASE + WM_NOTIFY;
  for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
       map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn != nullptr; ++e) {
      if (e->pRegistered != nullptr) {
        if (*e->pRegistered != message || message == 0) continue;
      } else {
        if (e->nMessage != message) continue;
        if (routed) {
          if (static_cast<WORD>(e->nCode) != static_cast<WORD>(code)) continue;
          const bool reflected = message >= WM_REFLECT_BASE;
          if (!reflected && (id < e->nID || id > e->nLastID)) continue;
        }
      }
      if (handlerInfo != nullptr) {
        handlerInfo->pTarget = this;
        handlerInfo->pmf = e->pfn;
        return true;
      }
      if (e->pfn(this, call)) return true;
    }
  }
  return false;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  UINT message = HIWORD(static_cast<UINT>(code));
  UINT notification = LOWORD(static_cast<UINT>(code));
  if (message == 0) message = WM_COMMAND;
  AfxCall call;
  call.message = message;
  call.id = id;
  if (message == WM_NOTIFY || message == WM_REFLECT_BASE + WM_NOTIFY) {
    if (auto* n = static_cast<AFX_NOTIFY*>(extra)) {
      call.notify = n->pNMHDR;
      call.pResult = n->pResult;
    }
  } else if (message == WM_REFLECT_BASE + WM_COMMAND) {
    call.pResult = static_cast<LRESULT*>(extra);
  }
  LRESULT dummy = 0;
  if (call.pResult == nullptr) call.pResult = &dummy;
  return DispatchMap(message, notification, id, call, handlerInfo) ? TRUE : FALSE;
}

void CCmdTarget::BeginWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(0);
}
