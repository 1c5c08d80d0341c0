// The settings dialog's page tree: a tree control whose state images (the windows' check boxes)
// have a tool tip of their own.
#pragma once

#include "afx/afxcmn.h"
#include "afx/afxmsg.h"

// Item data bits of the settings tree that the tip looks at.
constexpr DWORD_PTR kTreeItemScanWindow = 0x2000000;  // a scan window item
constexpr DWORD_PTR kTreeItemBackSide = 0x80000000;   // of the back side

class CTreeCtrlCh : public CTreeCtrl {
 public:
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const override;

 protected:
  void PreSubclassWindow() override;
  // TTN_NEEDTEXTA and TTN_NEEDTEXTW: the "= sign" tip of a back window's check box.
  afx_msg BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()
};
