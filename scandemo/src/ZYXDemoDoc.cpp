// The empty document.
#include "ZYXDemoDoc.h"

IMPLEMENT_DYNCREATE(CZYXDemoDoc, CDocument)

BOOL CZYXDemoDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

// Images and settings have their own files: the document stores and loads nothing.
void CZYXDemoDoc::Serialize(CArchive&) {}
