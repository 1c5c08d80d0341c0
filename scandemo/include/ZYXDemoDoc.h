// The program's document: it holds nothing (images live in the image store, settings in the
// settings file), so a new document is always empty and storing it writes nothing.
#pragma once

#include "afx/afxwin.h"

class CZYXDemoDoc : public CDocument {
  DECLARE_DYNCREATE(CZYXDemoDoc)

 public:
  BOOL OnNewDocument() override;
  void Serialize(CArchive& archive) override;

};
