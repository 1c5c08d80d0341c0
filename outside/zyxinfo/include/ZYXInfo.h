// The info object ZYXInfo of the imaging toolkit: an in-process COM object (module "ZYXInfo") with
// which a program registers and removes image sources. Sources are kept in the system root's
// registry as subkeys of kZyxInfoSourcesKey, named by the source, with their
// description and type; the toolkit's File Import source opens only a source kept there.
//
// The interface's table holds CreateSource at slot 17 and DeleteSource at slot 22 (QueryInterface
// at slot 0); every other slot answers E_NOTIMPL.
//
// Faults for tests and for runs of the programs, DWORD values under HKEY_LOCAL_MACHINE\kZyxInfoKey
// (0 or missing: none): "FailCreate" an HRESULT the class factory returns for the object,
// "FailCreateSource" and "FailDeleteSource" an HRESULT that the call returns.
#pragma once

#include "com/bstr.h"
#include "com/guid.h"
#include "com/unknown.h"
#include "win32/types.h"

inline constexpr CLSID CLSID_ZYXInfo = com::Guid("{A6721FDA-92EE-40FF-BC2C-32760574B2F5}");
inline constexpr IID IID_IZYXInfo = com::Guid("{1642D7CA-A919-4B7D-8DBD-666FA1894C1D}");
inline constexpr char16_t kZyxInfoModule[] = u"ZYXInfo.dll";
inline constexpr char16_t kZyxInfoKey[] = u"SOFTWARE\\Pelmo Platform\\ZYXInfo";
inline constexpr char16_t kZyxInfoSourcesKey[] = u"SOFTWARE\\Pelmo Platform\\ZYXInfo\\Sources";

struct IZYXInfo : IUnknown {
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
  virtual HRESULT Reserved6() = 0;
  virtual HRESULT Reserved7() = 0;
  virtual HRESULT Reserved8() = 0;
  virtual HRESULT Reserved9() = 0;
  virtual HRESULT Reserved10() = 0;
  virtual HRESULT Reserved11() = 0;
  virtual HRESULT Reserved12() = 0;
  virtual HRESULT Reserved13() = 0;
  virtual HRESULT Reserved14() = 0;
  virtual HRESULT Reserved15() = 0;
  virtual HRESULT Reserved16() = 0;
  // Keeps the source (a name of 1 to 255 characters without a backslash); creating it again
  // replaces its description and type. E_INVALIDARG for a name that cannot be kept.
  virtual HRESULT CreateSource(BSTR name, BSTR description, BSTR type) = 0;
  virtual HRESULT Reserved18() = 0;
  virtual HRESULT Reserved19() = 0;
  virtual HRESULT Reserved20() = 0;
  virtual HRESULT Reserved21() = 0;
  // Removes the source of this name and description; HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
  // when there is none.
  virtual HRESULT DeleteSource(BSTR name, BSTR description) = 0;
  virtual HRESULT Reserved23() = 0;
  virtual HRESULT Reserved24() = 0;
};
