// The button bars of the scan demo: CWynBar makes a row of CWynButton children from an item table,
// lays them out, opens their drop-down menus, keeps radio groups, switches between open menus as
// the mouse moves over the bar, and gives tool tips from the language texts (label before ';' or
// '|', tip after '|'). CWynMainBar is the menu and tool bar whose parts the settings file's
// [Screen] "FullBarMenu", "BarMenu" and "BarTool" show or hide; CWynScanBar holds the scan
// commands and the document's scroll bar.
#pragma once

#include <memory>

#include "WynWnd.h"

struct WynBarItem {
  UINT id;
  int kind;          // WynButtonKind
  const char* menu;  // a drop-down button's menu resource; empty for the others
};

class CWynBar : public CWynWnd {
 public:
  static constexpr int kMaxButtons = 100;
  static constexpr UINT kFirstPopupText = 151;  // the texts of the popups of "BarMenu"

  CWynBar() = default;
  ~CWynBar() override;

  using CWynWnd::Create;
  // Zero when the bar or one of its buttons could not be made.
  BOOL Create(LPCSTR className, LPCSTR title, CWnd* parent, CWynLng* lng, LPCSTR menuName, HFONT font, UINT id,
              int textMode, BOOL largeIcons, BOOL vertical, const WynBarItem* items, int count);
  // Applied to every button with that command id.
  void SetBitmapBase(UINT command, UINT baseId);
  void SetCustomImages(UINT command, HBITMAP small16, HBITMAP small256, HBITMAP large16, HBITMAP large256);
  void SetEnabled(UINT command, BOOL enabled);
  // The largest button height + 6, measured anew; 0 when no button has a height.
  int GetPreferredHeight();
  int GetButtonCount() const { return m_nButtons; }
  CWynButton* GetButton(int index) const { return index >= 0 && index < m_nButtons ? m_pButtons[index].get() : nullptr; }
  CWynButton* FindButton(UINT command) const;
  int GetOpenDropDown() const { return m_nOpenDropDown; }
  int GetTotalWidth() const { return m_nTotalWidth; }
  // The tip of a command: its language text behind the first '|', at most 79 characters; FALSE
  // when there is none.
  BOOL GetTip(UINT id, LPSTR tip, int size) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Places the buttons for the bar's client size.
  virtual void Layout(int cx, int cy);
  void Measure();
  void OnSize(int cx, int cy);
  void SetTotalWidth(int width) { m_nTotalWidth = width; }

 private:
  LRESULT OnButtonState(WPARAM code, UINT command);
  void OnCommandSetting(UINT command);
  void OpenDropDown(CWynButton* button);
  void ReleaseRadioGroup(int index);
  void OnEnterIdle(WPARAM kind, HWND menuWindow);
  LRESULT OnMenuChar(UINT ch, HMENU menu);
  LRESULT OnToolTipText(NMHDR* header);
  void OnPaint();

  std::unique_ptr<CWynButton> m_pButtons[kMaxButtons];
  int m_nButtons = 0;
  BOOL m_bVertical = FALSE;
  int m_nMaxHeight = 0;
  int m_nMaxWidth = 0;
  int m_nOpenDropDown = -1;
  int m_nTotalHeight = 0;
  int m_nTotalWidth = 0;
};

class CWynMainBar : public CWynBar {
 public:
  static constexpr int kItemCount = 33;
  static constexpr UINT kFirstTool = 260;

  using CWynBar::Create;
  BOOL Create(LPCSTR className, CWnd* parent, CWynLng* lng, HFONT font, UINT id, LPCSTR settingsPath, int textMode,
              BOOL largeIcons);
  int GetFullBarMenu() const { return m_nFullBarMenu; }
  int GetBarMenu() const { return m_nBarMenu; }
  int GetBarTool() const { return m_nBarTool; }
  // Posts the tool's command (260 + tool) to the bar as an executed command.
  void SelectTool(int tool);
  static const WynBarItem* Items();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Layout(int cx, int cy) override;

 private:
  void ApplyVisibility();
  void Relayout();
  void ResizeParent();
  void OnSetting(WPARAM code, LPARAM value);
  void OnInitMenu(HMENU menu);

  char m_szPath[260] = {};
  int m_nFullBarMenu = 0;
  int m_nBarTool = 1;
  int m_nBarMenu = 1;
};

class CWynScanBar : public CWynBar {
 public:
  static constexpr int kItemCount = 11;
  static constexpr UINT kScrollBarId = 2212;
  static constexpr UINT kFirstScanState = 314;

  using CWynBar::Create;
  BOOL Create(LPCSTR className, CWnd* parent, CWynLng* lng, HFONT font, UINT id, int textMode, BOOL largeIcons);
  void SetScrollRange(int minimum, int maximum);
  void SetScrollPos(int position);
  // The page is always 1: the value given is not used.
  void SetPageSize(int page);
  // Posts the state's command (314 + state: 0 scanning all pages, 1 one page, 2 stopped) to the bar.
  void SelectScanState(int state);
  HWND GetScrollBar() const { return m_hScroll; }
  static const WynBarItem* Items();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Layout(int cx, int cy) override;

 private:
  // `thumb`: where the thumb is dragged to (SB_THUMBTRACK, SB_THUMBPOSITION).
  void OnScroll(int code, int thumb);
  HWND m_hScroll = nullptr;
};
