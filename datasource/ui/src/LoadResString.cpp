#include "LoadResString.h"

#include "afx/afxapp.h"
#include "win32/modules.h"

std::string LoadResString(UINT id) {
  char text[1024] = {};
  int length = LoadStringA(AfxGetResourceHandle(), id, text, sizeof text);
  if (length <= 0) return {};
  return std::string(text, static_cast<size_t>(length));
}
