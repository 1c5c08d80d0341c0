// The interface of the test server's objects, shared by the server and the tests.
#pragma once

#include "com/unknown.h"

inline constexpr CLSID kTestServerClass = com::Guid("{3C1D2E4F-5A6B-4C7D-8E9F-A0B1C2D3E4F5}");
inline constexpr IID IID_ITestAnswer = com::Guid("{3C1D2E4F-5A6B-4C7D-8E9F-A0B1C2D3E4F6}");

struct ITestAnswer : IUnknown {
  virtual int Answer() = 0;
};
