// The scan demo's own window classes: the base child window CWynWnd (language manager, font,
// right-click menu by name, What's This? mode, setting broadcast, command forwarding), the tool
// button CWynButton with its bitmap strips and navigation glyphs, the popup text CWynPopupText
// and the label CWynLabel that shows its own text in a popup while the mouse rests on it.
//
// Bitmap strips are resources of the program: four cells side by side, (width - 3) / 4 pixels
// wide with one pixel between them (normal, hover, pressed, disabled), numbered
// base id * 10 + 2 * large + high-colour. A missing strip leaves the button without an image.
#pragma once

#include "WynMessages.h"
#include "afx/afxwin.h"

class CWynLng;

class CWynWnd : public CWnd {
 public:
  CWynWnd();
  ~CWynWnd() override;

  using CWnd::Create;
  // Creates the window as a visible child with an empty rectangle; non-zero on success.
  BOOL Create(DWORD exStyle, LPCSTR className, LPCSTR title, CWnd* parent, CWynLng* lng, LPCSTR menuName, HFONT font,
              UINT id);
  void EnableRClickMenu(BOOL enable) { m_bRClickMenu = enable; }
  CWynLng* GetLng() const { return m_pLng; }
  HFONT GetTextFont() const { return m_hFont; }
  BOOL IsWhatsThisMode() const { return m_bWhatsThis; }
  HMENU GetOpenMenu() const { return m_hOpenMenu; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Shows the right-click menu at the screen point when it is enabled, no menu is open and it has a name.
  void ShowRClickMenu(POINT screen);
  BOOL OnWynSetting(WPARAM code, LPARAM value);
  BOOL OnCursor(UINT hitTest, UINT message);

  CWynLng* m_pLng = nullptr;
  HFONT m_hFont = nullptr;  // not owned
  BOOL m_bRClickMenu = TRUE;
  BOOL m_bWhatsThis = FALSE;
  HCURSOR m_hHelpCursor = nullptr;
  char m_szMenuName[260] = {};
  HMENU m_hOpenMenu = nullptr;
  int m_nIconColumnWidth = 0;
};

// The kinds of CWynButton.
enum WynButtonKind : int {
  kSeparator = 0,
  kPushButton = 1,
  kDropDownButton = 2,
  kRadioButton = 3,
  kStaticImage = 4,
  kHoverItem = 5,
};

class CWynButton : public CWynWnd {
 public:
  static constexpr UINT_PTR kHoverTimer = 0;
  static constexpr UINT kHoverTicks = 50;

  CWynButton() = default;
  ~CWynButton() override;

  using CWynWnd::Create;
  // The label is a drop-down button's language text before ';' or '|'; other buttons have none.
  BOOL Create(LPCSTR className, CWnd* parent, CWynLng* lng, HFONT font, UINT command, int kind, LPCSTR menuName,
              int textMode, BOOL largeIcons);
  void SetPressed(BOOL pressed);
  void SetVisible(BOOL visible) { m_bHidden = !visible; }
  BOOL IsVisible() const { return !m_bHidden; }
  void SetEnabled(BOOL enabled);
  void SetBitmapBase(UINT baseId);
  // Small 16-colour, small high-colour, large 16-colour, large high-colour; any may be null. The
  // bitmaps stay the caller's.
  void SetCustomImages(HBITMAP small16, HBITMAP small256, HBITMAP large16, HBITMAP large256);
  int GetKind() const { return m_nKind; }
  UINT GetCommand() const { return m_nCommand; }
  BOOL GetPressed() const { return m_bPressed; }
  BOOL IsEnabled() const { return m_bEnabled; }
  BOOL IsHover() const { return m_bHover; }
  BOOL GetLargeIcons() const { return m_bLargeIcons; }
  int GetTextMode() const { return m_nTextMode; }
  LPCSTR GetMenuName() const { return m_szDropMenu; }
  int GetPreferredHeight();
  int GetPreferredWidth(int height);
  // The cell width of the strip drawn, 0 when there is none.
  int GetCellWidth() const;
  static bool IsNavigation(UINT command);

  // The arrow glyph's size for a navigation button of that length: triangle base s (odd, at
  // least 3), height (s + 1) / 2 and bar thickness.
  struct Glyph {
    int base;
    int height;
    int bar;
  };
  static Glyph GlyphFor(int length);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool IsActive() const;
  // A drop-down button's language text before ';' or '|'; empty for the other buttons.
  void Label(LPSTR label, int size) const;
  void TakeLabel();
  void LoadStrip();
  void FreeStrips();
  HBITMAP CustomStrip(HBITMAP picture) const;
  BOOL OnSetCursor(UINT hitTest, UINT message);
  void OnTimer();
  void OnMouseMove(POINT p);
  void OnButtonDown();
  void OnButtonUp(POINT p);
  void OnCancelMode();
  void OnPaint();
  void PaintNavigation(HDC hdc, const RECT& client);
  void PaintImage(HDC hdc, const RECT& client, bool hasText);
  void PaintText(HDC hdc, const RECT& client, bool hasImage);
  void Repaint();

  UINT m_nCommand = 0;
  int m_nKind = kPushButton;
  int m_nTextMode = 0;
  BOOL m_bLargeIcons = FALSE;
  UINT m_nBitmapBase = 0;
  HBITMAP m_hStrip = nullptr;    // owned
  HBITMAP m_hDrawn = nullptr;    // the strip drawn: m_hStrip or one of m_hCustom
  BOOL m_bCustom = FALSE;
  HBITMAP m_hCustom[4] = {};     // owned strips made from the custom images
  char m_szDropMenu[32] = {};
  BOOL m_bEnabled = TRUE;
  BOOL m_bHidden = FALSE;
  BOOL m_bHover = FALSE;
  BOOL m_bCapture = FALSE;
  BOOL m_bPressed = FALSE;
};

// A popup window that shows one line of text, as a tool tip.
class CWynPopupText : public CWnd {
 public:
  CWynPopupText();
  ~CWynPopupText() override;
  void SetFontPtr(HFONT font) { m_hOwnerFont = font; }
  void SetTextColor(COLORREF color) { m_TextColor = color; }
  void SetBackColor(COLORREF color) { m_BackColor = color; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnPaint();
  HFONT m_hOwnerFont = nullptr;
  HFONT m_hOwnFont = nullptr;
  COLORREF m_TextColor;
  COLORREF m_BackColor;
};

class CWynLabel : public CWynWnd {
 public:
  static constexpr UINT_PTR kPopupTimer = 1;
  static constexpr UINT kTickMs = 50;
  static constexpr int kHideTicks = 200;

  CWynLabel() = default;
  using CWynWnd::Create;
  BOOL Create(LPCSTR className, CWnd* parent, CWynLng* lng, LPCSTR menuName, HFONT font, HFONT secondFont, UINT id,
              int delayMs, BOOL useFirstFont);
  // Hides the popup text when it is shown.
  void HidePopup();
  BOOL IsPopupShown() const { return m_bPopupShown; }
  CWynPopupText& Popup() { return m_Popup; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnMouseMove(WPARAM keys, POINT p);
  void OnTick();
  void ShowPopup(POINT cursor);

  CWynPopupText m_Popup;
  BOOL m_bPopupShown = FALSE;
  int m_nDelay = 10;
  int m_nHideLimit = kHideTicks;
  HFONT m_hSecondFont = nullptr;
  BOOL m_bUseFirstFont = TRUE;
  int m_nTicks = 0;
};
