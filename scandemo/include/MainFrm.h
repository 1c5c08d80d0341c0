// The program's frame: a plain top-level window (no menu, no document name in the title) that
// remembers its placement in the settings file, keeps a minimum size and hands every command it
// gets on to its view, where all commands are carried out.
#pragma once

#include "afx/afxwin.h"

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  // The smallest size the frame takes.
  static constexpr int kMinWidth = 550;
  static constexpr int kMinHeight = 280;

  CMainFrame() = default;
  // Lets go of the info object.
  ~CMainFrame() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnClose();
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  DECLARE_MESSAGE_MAP()
};
