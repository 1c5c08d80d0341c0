// What the five wrappers of the hosted imaging controls share. Each wrapper is a window class that
// adds no data: all state lives in the hosted control, reached by dispatch id through
// CWnd::InvokeHelper; destroying the wrapper destroys the control's window and the control. A
// member of a wrapper whose control was never created does nothing and reads 0, FALSE or an empty
// text.
#pragma once

#include "afx/afxocc.h"
#include "afx/afxwin.h"

// The class id of the wrapper's control; the window class's Create overridden to create that
// control (the class name is not used); and the program's own Create, which makes the control a
// visible child window with an empty rectangle (the host moves it later), nonzero on success.
#define DECLARE_WYN_CONTROL(theClass)                                                                     \
  DECLARE_DYNCREATE(theClass)                                                                            \
                                                                                                         \
 public:                                                                                                 \
  static const CLSID& GetClsid();                                                                        \
  BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, \
              void* context = nullptr) override;                                                         \
  virtual BOOL Create(LPCTSTR className, CWnd* parent, UINT id);

#define IMPLEMENT_WYN_CONTROL(theClass, clsidText)                                                        \
  IMPLEMENT_DYNCREATE(theClass, CObject)                                                                 \
  const CLSID& theClass::GetClsid() {                                                                    \
    static constexpr CLSID kClsid = com::Guid(clsidText);                                                \
    return kClsid;                                                                                       \
  }                                                                                                      \
  BOOL theClass::Create(LPCTSTR, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, \
                        void*) {                                                                         \
    return CreateControl(GetClsid(), windowName, style, rect, parent, id);                               \
  }                                                                                                      \
  BOOL theClass::Create(LPCTSTR className, CWnd* parent, UINT id) {                                      \
    return Create(className, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, id);                 \
  }

// The calls of the wrappers' members: a property get of type `type` (VT_I2 short, VT_I4 LONG,
// VT_R4 float, VT_BOOL BOOL, VT_BSTR CString), an indexed get with its VT_I2 index, a property put
// of one value listed by its VTS_ string, and a method without arguments.
namespace wyn {

template <class T>
T Get(CWnd* control, DISPID id, VARTYPE type) {
  T result{};
  control->InvokeHelper(id, DISPATCH_PROPERTYGET, type, &result, nullptr);
  return result;
}

template <class T>
T GetIndexed(CWnd* control, DISPID id, VARTYPE type, short index) {
  static const BYTE params[] = VTS_I2;
  T result{};
  control->InvokeHelper(id, DISPATCH_PROPERTYGET, type, &result, params, index);
  return result;
}

template <class T>
void Put(CWnd* control, DISPID id, const char* vts, T value) {
  control->InvokeHelper(id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(vts), value);
}

inline void Method(CWnd* control, DISPID id) { control->InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr); }

}  // namespace wyn
