// The class library's common control classes.
#include "module.h"

namespace afx::mfc {

std::unique_ptr<CWnd> MakeCommonControlTemporary(const CString&) { return nullptr; }

}  // namespace afx::mfc
