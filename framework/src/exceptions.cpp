#include "DataSource/CorvaneExceptions.h"
#include "DataSource/CorvaneTrace.h"

namespace Corvane {

CTWAINOperationException::CTWAINOperationException(HMODULE stringModule, TW_INT32 returnCode, TW_UINT32 dg,
                                                   TW_UINT32 dat, TW_UINT32 msg, TW_UINT32 conditionCode,
                                                   TW_UINT32 capability)
    : CTWAINException(FormatTWAINError(stringModule, returnCode, dg, dat, msg, conditionCode, capability)),
      m_hStringModule(stringModule),
      m_ReturnCode(returnCode),
      m_DG(dg),
      m_DAT(dat),
      m_MSG(msg),
      m_ConditionCode(conditionCode),
      m_Capability(capability) {}

std::string QualifiedFunctionName(const char* prettyFunction) {
  std::string text(prettyFunction);
  // Cut the parameter list, then the return type and qualifiers before the name.
  size_t paren = text.find('(');
  if (paren != std::string::npos) text.resize(paren);
  size_t space = text.rfind(' ');
  if (space != std::string::npos) text.erase(0, space + 1);
  return text;
}

}  // namespace Corvane
