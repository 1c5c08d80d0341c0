// The dispatch exception.
#include <cstring>

#include "afx/afxdisp.h"
#include "module.h"

IMPLEMENT_DYNAMIC(COleDispatchException, CObject)

COleDispatchException::COleDispatchException(LPCTSTR description, UINT helpId, WORD code)
    : m_wCode(code), m_strDescription(description != nullptr ? description : ""), m_dwHelpContext(helpId) {}

BOOL COleDispatchException::GetErrorMessage(LPTSTR buffer, UINT size, PUINT helpContext) const {
  if (helpContext != nullptr) *helpContext = m_dwHelpContext;
  if (buffer == nullptr || size == 0) return FALSE;
  buffer[0] = 0;
  if (m_strDescription.IsEmpty()) return FALSE;
  std::strncpy(buffer, static_cast<LPCTSTR>(m_strDescription), size - 1);
  buffer[size - 1] = 0;
  return TRUE;
}

void AfxThrowOleDispatchException(WORD code, LPCTSTR description, UINT helpId) {
  throw new COleDispatchException(description, helpId, code);
}

IMPLEMENT_DYNAMIC(COleException, CObject)

void AfxThrowOleException(HRESULT sc) { throw new COleException(sc); }
