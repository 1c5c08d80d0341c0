// The failures of the data source: every TWAIN outcome other than success travels as one of these
// exceptions up to CTWAINDataSource::DSEntry, which turns it into a return and a condition code.
#pragma once

#include <string>

#include "twain/twain.h"

namespace Corvane {

class CTWAINException {
 public:
  explicit CTWAINException(std::string message) : m_Message(std::move(message)) {}
  virtual ~CTWAINException() = default;
  std::string GetMessage() const { return m_Message; }

 protected:
  std::string m_Message;
};

// A TWAIN outcome of the triplet being served.
class CTWAINOperationException : public CTWAINException {
 public:
  CTWAINOperationException(HMODULE stringModule, TW_INT32 returnCode, TW_UINT32 dg, TW_UINT32 dat, TW_UINT32 msg,
                           TW_UINT32 conditionCode, TW_UINT32 capability);
  HMODULE GetStringModule() const { return m_hStringModule; }
  TW_INT32 GetReturnCode() const { return m_ReturnCode; }
  TW_UINT32 GetDG() const { return m_DG; }
  TW_UINT32 GetDAT() const { return m_DAT; }
  TW_UINT32 GetMSG() const { return m_MSG; }
  TW_UINT32 GetConditionCode() const { return m_ConditionCode; }
  TW_UINT32 GetCapability() const { return m_Capability; }

 private:
  HMODULE m_hStringModule;
  TW_INT32 m_ReturnCode;
  TW_UINT32 m_DG;
  TW_UINT32 m_DAT;
  TW_UINT32 m_MSG;
  TW_UINT32 m_ConditionCode;
  TW_UINT32 m_Capability;
};

#define CORVANE_OPERATION_FORM(Name)                                                                        \
  class Name : public CTWAINOperationException {                                                            \
   public:                                                                                                   \
    using CTWAINOperationException::CTWAINOperationException;                                               \
  };
CORVANE_OPERATION_FORM(CTWAINFailureException)
CORVANE_OPERATION_FORM(CTWAINCheckStatusException)
CORVANE_OPERATION_FORM(CTWAINCancelException)
CORVANE_OPERATION_FORM(CTWAINXferDoneException)
#undef CORVANE_OPERATION_FORM

// Errors of the value model and of the configuration storage: they carry only their message.
#define CORVANE_MESSAGE_EXCEPTION(Name, Text)                                                               \
  class Name : public CTWAINException {                                                                     \
   public:                                                                                                   \
    Name() : CTWAINException(Text) {}                                                                       \
  };
CORVANE_MESSAGE_EXCEPTION(CTWAINOneValueException, "Corvane One Value Error.")
CORVANE_MESSAGE_EXCEPTION(CTWAINArrayException, "Corvane Array Error.")
CORVANE_MESSAGE_EXCEPTION(CTWAINEnumerationException, "Corvane Enumeration Error.")
CORVANE_MESSAGE_EXCEPTION(CTWAINRangeException, "Corvane Range Error.")
CORVANE_MESSAGE_EXCEPTION(CTWAINContainerException, "Corvane Container Error.")
CORVANE_MESSAGE_EXCEPTION(CTWAINStorageException, "Corvane Registry Error.")
#undef CORVANE_MESSAGE_EXCEPTION

// The qualified name of a function ("Corvane::CTWAINDataSource::SetIBitDepth") from the
// compiler's pretty function text, for the failure trace lines.
std::string QualifiedFunctionName(const char* prettyFunction);

}  // namespace Corvane
