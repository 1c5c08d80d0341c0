// Hosting of controls: the in-place interface through which a control makes its window inside
// a container, the event sink maps through which a container's window takes the events of the
// controls it hosts, and the parameter lists of dispatch calls and events (VTS_ strings).
//
// A hosted control is an in-process COM object that offers IDispatch (its members, by dispatch
// id), IControlWindow (its window) and IConnectionPointContainer (its events, on the connection
// point that IControlWindow::GetEventInterface names). CWnd::CreateControl and CWnd::InvokeHelper
// (afxwnd.h) are the container's side.
#pragma once

#include <cstddef>
#include <cstring>
#include <utility>

#include "afx/afxdisp.h"
#include "afx/afxwnd.h"
#include "com/combase.h"
#include "com/dispatch.h"
#include "com/variant.h"

inline constexpr IID IID_IControlWindow = com::Guid("{7E2C0A51-3B8D-4F6A-9C1E-5D40B2A7F913}");

struct IControlWindow : IUnknown {
  // Makes the control's window as a child of `parent`; E_UNEXPECTED when it has one already.
  virtual HRESULT CreateControlWindow(HWND parent, const RECT* rect, DWORD style, UINT id, LPCSTR windowName,
                                      HWND* window) = 0;
  // The interface id of the control's events, for FindConnectionPoint.
  virtual HRESULT GetEventInterface(IID* iid) = 0;
};

// The types of a parameter list, one byte each (a VARTYPE, with 0x40 for a pointer to it).
#define VT_MFCBYREF 0x40
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_BSTR "\x08"
#define VTS_BOOL "\x0B"
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
#define VTS_PBSTR "\x48"

// What an event sink map's thunk receives: the event's arguments (in reverse order, as Invoke
// passes them) and the status it answers.
struct AfxEventCall {
  DISPPARAMS* params = nullptr;
  HRESULT hr = S_OK;
};
using AfxEventThunk = void (*)(CCmdTarget* target, AfxEventCall& call);

struct AFX_EVENTSINKMAP_ENTRY {
  UINT nCtlID;     // the control's window id
  DISPID dispid;   // the event's dispatch id
  AfxEventThunk pfn;  // null ends the table
};

struct AFX_EVENTSINKMAP {
  const AFX_EVENTSINKMAP* (*pfnGetBaseMap)();
  const AFX_EVENTSINKMAP_ENTRY* lpEntries;
};

#define DECLARE_EVENTSINK_MAP()                          \
 protected:                                              \
  static const AFX_EVENTSINKMAP* GetThisEventSinkMap();  \
  const AFX_EVENTSINKMAP* GetEventSinkMap() const override;

#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                                \
  const AFX_EVENTSINKMAP* theClass::GetEventSinkMap() const { return GetThisEventSinkMap(); } \
  const AFX_EVENTSINKMAP* theClass::GetThisEventSinkMap() {                                     \
    typedef baseClass TheBaseEventClass;                                                        \
    static const AFX_EVENTSINKMAP_ENTRY _eventEntries[] = {
#define END_EVENTSINK_MAP()                                                                       \
  {0, 0, nullptr}                                                                                 \
  }                                                                                               \
  ;                                                                                               \
  static const AFX_EVENTSINKMAP eventMap = {&TheBaseEventClass::GetThisEventSinkMap, &_eventEntries[0]}; \
  return &eventMap;                                                                               \
  }

// The handler of event `dispid` of control `id`; its parameters are those of `vtsParams`.
#define ON_EVENT(theClass, id, dispid, pfnHandler, vtsParams)                                    \
  {static_cast<UINT>(id), static_cast<DISPID>(dispid), [](CCmdTarget* t_, AfxEventCall& c_) {   \
     afx::occ::CallEventHandler(static_cast<theClass*>(t_), &theClass::pfnHandler, vtsParams, c_); \
   }},

// Initialises COM on the calling thread for the program's hosted controls.
BOOL AfxOleInit();

namespace afx::occ {

// S_OK when the arguments are `count` values of the types that `vts` lists, else the dispatch
// error to answer.
HRESULT CheckEventArguments(const char* vts, size_t count, const DISPPARAMS* params);

template <class T>
struct EventArgument;
template <>
struct EventArgument<short> {
  static short From(VARIANT& v) { return v.iVal; }
};
template <>
struct EventArgument<LONG> {
  static LONG From(VARIANT& v) { return v.vt == VT_BOOL ? (v.boolVal != VARIANT_FALSE ? TRUE : FALSE) : v.lVal; }
};
template <>
struct EventArgument<float> {
  static float From(VARIANT& v) { return v.fltVal; }
};
template <>
struct EventArgument<BSTR> {
  static BSTR From(VARIANT& v) { return v.bstrVal; }
};
template <>
struct EventArgument<short*> {
  static short* From(VARIANT& v) { return static_cast<short*>(v.byref); }
};
template <>
struct EventArgument<LONG*> {
  static LONG* From(VARIANT& v) { return static_cast<LONG*>(v.byref); }
};
template <>
struct EventArgument<BSTR*> {
  static BSTR* From(VARIANT& v) { return static_cast<BSTR*>(v.byref); }
};

template <class Target, class R, class... Args, size_t... I>
void CallWithArguments(Target* target, R (Target::*handler)(Args...), DISPPARAMS* p, std::index_sequence<I...>) {
  (target->*handler)(EventArgument<Args>::From(p->rgvarg[p->cArgs - 1 - I])...);
}

template <class Target, class R, class... Args>
void CallEventHandler(Target* target, R (Target::*handler)(Args...), const char* vts, AfxEventCall& call) {
  call.hr = CheckEventArguments(vts, sizeof...(Args), call.params);
  if (FAILED(call.hr)) return;
  CallWithArguments(target, handler, call.params, std::index_sequence_for<Args...>{});
}

}  // namespace afx::occ
