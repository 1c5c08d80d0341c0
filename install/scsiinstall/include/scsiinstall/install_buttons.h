// The main dialog's bitmap buttons and their labels. A label shows one of two bitmaps, the
// focus one while its button has the focus, drawn transparently: pixels of the colour of the
// bitmap's top-left pixel let the dialog's face show through.
#pragma once

#include "afx/afxwin.h"

class CButtonLabel : public CStatic {
 public:
  ~CButtonLabel() override;
  // Subclasses the dialog's label control and loads its two bitmaps.
  BOOL Make(int id, CWnd* parent, UINT focusBitmap, UINT normalBitmap);
  void SetFocused(bool focused);
  bool Focused() const { return m_bFocused; }
  void DrawItem(LPDRAWITEMSTRUCT item);

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  HBITMAP m_hFocus = nullptr;
  HBITMAP m_hNormal = nullptr;
  bool m_bFocused = false;
};

// A bitmap button that takes the focus when the mouse moves over it, shows the hand cursor and
// tells its label when it gets or loses the focus.
class CInstallButton : public CBitmapButton {
 public:
  void TieLabel(CButtonLabel* label);

 protected:
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  DECLARE_MESSAGE_MAP()

 private:
  CButtonLabel* m_pLabel = nullptr;
};
