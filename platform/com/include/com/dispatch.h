// IDispatch and connection points, declared for the components that are driven by dispatch id
// and that fire events to their containers.
#pragma once

#include "com/bstr.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "win32/types.h"

using DISPID = LONG;
using MEMBERID = DISPID;

inline constexpr IID IID_IDispatch = com::Guid("{00020400-0000-0000-C000-000000000046}");
inline constexpr IID IID_IConnectionPointContainer = com::Guid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IConnectionPoint = com::Guid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_NULL = com::Guid("{00000000-0000-0000-0000-000000000000}");

#define DISPATCH_METHOD 0x1u
#define DISPATCH_PROPERTYGET 0x2u
#define DISPATCH_PROPERTYPUT 0x4u
#define DISPATCH_PROPERTYPUTREF 0x8u
#define DISPID_UNKNOWN (-1)
#define DISPID_VALUE 0
#define DISPID_PROPERTYPUT (-3)

#define DISP_E_MEMBERNOTFOUND MAKE_HRESULT_VALUE(0x80020003u)
#define DISP_E_PARAMNOTFOUND MAKE_HRESULT_VALUE(0x80020004u)
#define DISP_E_UNKNOWNNAME MAKE_HRESULT_VALUE(0x80020006u)
#define DISP_E_EXCEPTION MAKE_HRESULT_VALUE(0x80020009u)
#define DISP_E_BADPARAMCOUNT MAKE_HRESULT_VALUE(0x8002000Eu)
#define CONNECT_E_NOCONNECTION MAKE_HRESULT_VALUE(0x80040200u)
#define CONNECT_E_ADVISELIMIT MAKE_HRESULT_VALUE(0x80040201u)
#define CONNECT_E_CANNOTCONNECT MAKE_HRESULT_VALUE(0x80040202u)

// Arguments in reverse order, as callers of Invoke pass them.
struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  PVOID pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
  SCODE scode;
};

struct ITypeInfo;
struct IEnumConnections;
struct IEnumConnectionPoints;

struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
  virtual HRESULT GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* exception, UINT* argumentError) = 0;
};

struct IConnectionPointContainer;

struct IConnectionPoint : IUnknown {
  virtual HRESULT GetConnectionInterface(IID* iid) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
  virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;
};

struct IConnectionPointContainer : IUnknown {
  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
  virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;
};
