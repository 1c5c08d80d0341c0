// Message maps of the class library. A map is a table of entries; each entry names a message (or
// a command or notification with a control id range) and a small thunk that unpacks the message
// and calls the member function with the class library's signature for it.
#pragma once

#include "afx/atltypes.h"
#include "afx/controls.h"
#include "afx/winuser.h"

class CCmdTarget;
class CWnd;

#define afx_msg
#define WM_REFLECT_BASE 0xBC00u
#define WM_KICKIDLE 0x036Au
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (static_cast<UINT>(-1))
#define CN_NOTIFY WM_NOTIFY

// What a thunk receives.
struct AfxCall {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  UINT id = 0;
  NMHDR* notify = nullptr;
  LRESULT* pResult = nullptr;
  LRESULT result = 0;
};

using AfxThunk = bool (*)(CCmdTarget* target, AfxCall& call);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // window message, WM_COMMAND, WM_NOTIFY, or one of them + WM_REFLECT_BASE
  UINT nCode;     // control notification code
  UINT nID;       // control id range
  UINT nLastID;
  AfxThunk pfn;   // null ends the table
  const UINT* pRegistered = nullptr;  // a registered message's number (ON_REGISTERED_MESSAGE)
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// The extra data of a WM_NOTIFY routed through OnCmdMsg.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

// OnCmdMsg with a handler-info record only asks whether a handler exists.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
  AfxThunk pmf;
};

// Declares the class's message map; protected access stays in force for the members after it.
#define DECLARE_MESSAGE_MAP()                   \
 protected:                                     \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                   \
    typedef theClass ThisClass;                                                       \
    typedef baseClass TheBaseClass;                                                   \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                       \
  {0, 0, 0, 0, nullptr, nullptr}                                                                \
  }                                                                                             \
  ;                                                                                             \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                           \
  }

// An entry whose thunk runs `body` with `p` (this class) and `c` (the call).
#define AFX_MAP_ENTRY(message, code, first, last, body)                        \
  {static_cast<UINT>(message), static_cast<UINT>(code), static_cast<UINT>(first), \
   static_cast<UINT>(last),                                                      \
   [](CCmdTarget* t_, AfxCall& c) -> bool {                                      \
     ThisClass* p = static_cast<ThisClass*>(t_);                                 \
     (void)p;                                                                    \
     (void)c;                                                                    \
     body                                                                        \
   },                                                                            \
   nullptr},

#define AFX_WM(message, body) AFX_MAP_ENTRY(message, 0, 0, 0, body return true;)

// Commands and control notifications.
#define ON_COMMAND(id, fn) AFX_MAP_ENTRY(WM_COMMAND, CN_COMMAND, id, id, p->fn(); return true;)
#define ON_COMMAND_EX(ctlId, fn) AFX_MAP_ENTRY(WM_COMMAND, CN_COMMAND, ctlId, ctlId, return p->fn(c.id) != FALSE;)
#define ON_COMMAND_RANGE(first, last, fn) AFX_MAP_ENTRY(WM_COMMAND, CN_COMMAND, first, last, p->fn(c.id); return true;)
#define ON_COMMAND_EX_RANGE(first, last, fn) \
  AFX_MAP_ENTRY(WM_COMMAND, CN_COMMAND, first, last, return p->fn(c.id) != FALSE;)
#define ON_CONTROL(code, id, fn) AFX_MAP_ENTRY(WM_COMMAND, code, id, id, p->fn(); return true;)
#define ON_CONTROL_RANGE(code, first, last, fn) AFX_MAP_ENTRY(WM_COMMAND, code, first, last, p->fn(c.id); return true;)
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_BN_SETFOCUS(id, fn) ON_CONTROL(BN_SETFOCUS, id, fn)
#define ON_BN_KILLFOCUS(id, fn) ON_CONTROL(BN_KILLFOCUS, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_MAXTEXT(id, fn) ON_CONTROL(EN_MAXTEXT, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_DBLCLK(id, fn) ON_CONTROL(CBN_DBLCLK, id, fn)
#define ON_CBN_SETFOCUS(id, fn) ON_CONTROL(CBN_SETFOCUS, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_EDITUPDATE(id, fn) ON_CONTROL(CBN_EDITUPDATE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(CBN_SELENDOK, id, fn)
#define ON_CBN_SELENDCANCEL(id, fn) ON_CONTROL(CBN_SELENDCANCEL, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_LBN_SETFOCUS(id, fn) ON_CONTROL(LBN_SETFOCUS, id, fn)
#define ON_LBN_KILLFOCUS(id, fn) ON_CONTROL(LBN_KILLFOCUS, id, fn)
#define ON_LBN_SELCANCEL(id, fn) ON_CONTROL(LBN_SELCANCEL, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
#define ON_STN_DBLCLK(id, fn) ON_CONTROL(STN_DBLCLK, id, fn)

#define ON_NOTIFY(code, id, fn) AFX_MAP_ENTRY(WM_NOTIFY, code, id, id, p->fn(c.notify, c.pResult); return true;)
#define ON_NOTIFY_RANGE(code, first, last, fn) \
  AFX_MAP_ENTRY(WM_NOTIFY, code, first, last, p->fn(c.id, c.notify, c.pResult); return true;)
#define ON_NOTIFY_EX(code, ctlId, fn) \
  AFX_MAP_ENTRY(WM_NOTIFY, code, ctlId, ctlId, return p->fn(c.id, c.notify, c.pResult) != FALSE;)
#define ON_NOTIFY_EX_RANGE(code, first, last, fn) \
  AFX_MAP_ENTRY(WM_NOTIFY, code, first, last, return p->fn(c.id, c.notify, c.pResult) != FALSE;)

// Notifications the parent reflects back to the control that sent them.
#define ON_NOTIFY_REFLECT(code, fn) \
  AFX_MAP_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, p->fn(c.notify, c.pResult); return true;)
#define ON_NOTIFY_REFLECT_EX(code, fn) \
  AFX_MAP_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, return p->fn(c.notify, c.pResult) != FALSE;)
#define ON_CONTROL_REFLECT(code, fn) AFX_MAP_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, p->fn(); return true;)
#define ON_CONTROL_REFLECT_EX(code, fn) \
  AFX_MAP_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, return p->fn() != FALSE;)
#define ON_WM_DRAWITEM_REFLECT() \
  AFX_WM(WM_REFLECT_BASE + WM_DRAWITEM, p->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam));)
#define ON_WM_MEASUREITEM_REFLECT() \
  AFX_WM(WM_REFLECT_BASE + WM_MEASUREITEM, p->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam));)

// Any message, by number.
#define ON_MESSAGE(message, fn) AFX_WM(message, c.result = p->fn(c.wParam, c.lParam);)
#define ON_REGISTERED_MESSAGE(variable, fn)                                                              \
  {0xC000u, 0, 0, 0,                                                                                      \
   [](CCmdTarget* t_, AfxCall& c) -> bool {                                                              \
     c.result = static_cast<ThisClass*>(t_)->fn(c.wParam, c.lParam);                                      \
     return true;                                                                                         \
   },                                                                                                     \
   &(variable)},

// Window messages with the class library's handler signatures.
#define AFX_WND_ARG(v) CWnd::FromHandle(reinterpret_cast<HWND>(v))
#define ON_WM_CREATE() AFX_WM(WM_CREATE, c.result = p->OnCreate(reinterpret_cast<LPCREATESTRUCT>(c.lParam));)
#define ON_WM_DESTROY() AFX_WM(WM_DESTROY, p->OnDestroy();)
#define ON_WM_NCDESTROY() AFX_WM(WM_NCDESTROY, p->OnNcDestroy();)
#define ON_WM_CLOSE() AFX_WM(WM_CLOSE, p->OnClose();)
#define ON_WM_SIZE() AFX_WM(WM_SIZE, p->OnSize(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam));)
#define ON_WM_MOVE() AFX_WM(WM_MOVE, p->OnMove(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam));)
#define ON_WM_SIZING() AFX_WM(WM_SIZING, p->OnSizing(static_cast<UINT>(c.wParam), reinterpret_cast<LPRECT>(c.lParam)); c.result = TRUE;)
#define ON_WM_MOVING() AFX_WM(WM_MOVING, p->OnMoving(static_cast<UINT>(c.wParam), reinterpret_cast<LPRECT>(c.lParam)); c.result = TRUE;)
#define ON_WM_SHOWWINDOW() AFX_WM(WM_SHOWWINDOW, p->OnShowWindow(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam));)
#define ON_WM_ACTIVATE()                                                                              \
  AFX_WM(WM_ACTIVATE, p->OnActivate(LOWORD(c.wParam), AFX_WND_ARG(c.lParam), HIWORD(c.wParam) != 0);)
#define ON_WM_NCACTIVATE() AFX_WM(WM_NCACTIVATE, c.result = p->OnNcActivate(static_cast<BOOL>(c.wParam));)
#define ON_WM_MOUSEACTIVATE()                                                                                  \
  AFX_WM(WM_MOUSEACTIVATE, c.result = p->OnMouseActivate(AFX_WND_ARG(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam));)
#define ON_WM_SETFOCUS() AFX_WM(WM_SETFOCUS, p->OnSetFocus(AFX_WND_ARG(c.wParam));)
#define ON_WM_KILLFOCUS() AFX_WM(WM_KILLFOCUS, p->OnKillFocus(AFX_WND_ARG(c.wParam));)
#define ON_WM_ENABLE() AFX_WM(WM_ENABLE, p->OnEnable(static_cast<BOOL>(c.wParam));)
#define ON_WM_PAINT() AFX_WM(WM_PAINT, p->OnPaint();)
// The WM_CTLCOLOR* messages all come to OnCtlColor, with their CTLCOLOR_* kind.
#define ON_WM_CTLCOLOR()                                                                                     \
  AFX_WM(WM_CTLCOLOR, c.result = reinterpret_cast<LRESULT>(p->OnCtlColor(                                    \
                          CDC::FromHandle(reinterpret_cast<HDC>(c.wParam)), AFX_WND_ARG(c.lParam),           \
                          c.message - WM_CTLCOLORMSGBOX));)
#define ON_WM_CTLCOLOR_REFLECT()                                                                             \
  AFX_WM(WM_REFLECT_BASE + WM_CTLCOLOR,                                                                     \
         c.result = reinterpret_cast<LRESULT>(p->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam)), \
                                                          c.message - (WM_REFLECT_BASE + WM_CTLCOLORMSGBOX)));)
#define ON_WM_ERASEBKGND() \
  AFX_WM(WM_ERASEBKGND, c.result = p->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam)));)
#define AFX_SCROLL_ARGS \
  LOWORD(c.wParam), HIWORD(c.wParam), reinterpret_cast<CScrollBar*>(AFX_WND_ARG(c.lParam))
#define ON_WM_HSCROLL() AFX_WM(WM_HSCROLL, p->OnHScroll(AFX_SCROLL_ARGS);)
#define ON_WM_VSCROLL() AFX_WM(WM_VSCROLL, p->OnVScroll(AFX_SCROLL_ARGS);)
#define ON_WM_HSCROLL_REFLECT() \
  AFX_WM(WM_REFLECT_BASE + WM_HSCROLL, p->HScroll(LOWORD(c.wParam), HIWORD(c.wParam));)
#define ON_WM_VSCROLL_REFLECT() \
  AFX_WM(WM_REFLECT_BASE + WM_VSCROLL, p->VScroll(LOWORD(c.wParam), HIWORD(c.wParam));)
#define ON_WM_INITMENU() AFX_WM(WM_INITMENU, p->OnInitMenu(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam)));)
#define ON_WM_INITMENUPOPUP()                                                                         \
  AFX_WM(WM_INITMENUPOPUP, p->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam)), \
                                              LOWORD(c.lParam), HIWORD(c.lParam) != 0);)
#define ON_WM_MENUSELECT() \
  AFX_WM(WM_MENUSELECT, p->OnMenuSelect(LOWORD(c.wParam), HIWORD(c.wParam), reinterpret_cast<HMENU>(c.lParam));)
#define ON_WM_MENUCHAR()                                                                 \
  AFX_WM(WM_MENUCHAR, c.result = p->OnMenuChar(LOWORD(c.wParam), HIWORD(c.wParam),   \
                                               CMenu::FromHandle(reinterpret_cast<HMENU>(c.lParam)));)
#define ON_WM_NCPAINT() AFX_WM(WM_NCPAINT, p->OnNcPaint();)
#define AFX_KEY_ARGS static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)
#define ON_WM_CHAR() AFX_WM(WM_CHAR, p->OnChar(AFX_KEY_ARGS);)
#define ON_WM_KEYDOWN() AFX_WM(WM_KEYDOWN, p->OnKeyDown(AFX_KEY_ARGS);)
#define ON_WM_KEYUP() AFX_WM(WM_KEYUP, p->OnKeyUp(AFX_KEY_ARGS);)
#define ON_WM_SYSKEYDOWN() AFX_WM(WM_SYSKEYDOWN, p->OnSysKeyDown(AFX_KEY_ARGS);)
#define ON_WM_SYSKEYUP() AFX_WM(WM_SYSKEYUP, p->OnSysKeyUp(AFX_KEY_ARGS);)
#define ON_WM_SYSCHAR() AFX_WM(WM_SYSCHAR, p->OnSysChar(AFX_KEY_ARGS);)
#define AFX_MOUSE_ARGS static_cast<UINT>(c.wParam), CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam))
#define ON_WM_MOUSEMOVE() AFX_WM(WM_MOUSEMOVE, p->OnMouseMove(AFX_MOUSE_ARGS);)
#define ON_WM_LBUTTONDOWN() AFX_WM(WM_LBUTTONDOWN, p->OnLButtonDown(AFX_MOUSE_ARGS);)
#define ON_WM_LBUTTONUP() AFX_WM(WM_LBUTTONUP, p->OnLButtonUp(AFX_MOUSE_ARGS);)
#define ON_WM_LBUTTONDBLCLK() AFX_WM(WM_LBUTTONDBLCLK, p->OnLButtonDblClk(AFX_MOUSE_ARGS);)
#define ON_WM_RBUTTONDOWN() AFX_WM(WM_RBUTTONDOWN, p->OnRButtonDown(AFX_MOUSE_ARGS);)
#define ON_WM_RBUTTONUP() AFX_WM(WM_RBUTTONUP, p->OnRButtonUp(AFX_MOUSE_ARGS);)
#define ON_WM_RBUTTONDBLCLK() AFX_WM(WM_RBUTTONDBLCLK, p->OnRButtonDblClk(AFX_MOUSE_ARGS);)
#define ON_WM_MBUTTONDOWN() AFX_WM(WM_MBUTTONDOWN, p->OnMButtonDown(AFX_MOUSE_ARGS);)
#define ON_WM_MBUTTONUP() AFX_WM(WM_MBUTTONUP, p->OnMButtonUp(AFX_MOUSE_ARGS);)
#define ON_WM_MOUSEWHEEL()                                                                              \
  AFX_WM(WM_MOUSEWHEEL, c.result = p->OnMouseWheel(LOWORD(c.wParam), static_cast<short>(HIWORD(c.wParam)), \
                                                   CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)));)
#define ON_WM_NCLBUTTONDOWN() \
  AFX_WM(WM_NCLBUTTONDOWN, p->OnNcLButtonDown(static_cast<UINT>(c.wParam), CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)));)
#define ON_WM_NCHITTEST() \
  AFX_WM(WM_NCHITTEST, c.result = p->OnNcHitTest(CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)));)
#define ON_WM_SETCURSOR()                                                                                  \
  AFX_WM(WM_SETCURSOR, c.result = p->OnSetCursor(AFX_WND_ARG(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam));)
#define ON_WM_TIMER() AFX_WM(WM_TIMER, p->OnTimer(static_cast<UINT_PTR>(c.wParam));)
#define ON_WM_CAPTURECHANGED() AFX_WM(WM_CAPTURECHANGED, p->OnCaptureChanged(AFX_WND_ARG(c.lParam));)
#define ON_WM_CANCELMODE() AFX_WM(WM_CANCELMODE, p->OnCancelMode();)
#define ON_WM_SYSCOLORCHANGE() AFX_WM(WM_SYSCOLORCHANGE, p->OnSysColorChange();)
#define ON_WM_SETTINGCHANGE() \
  AFX_WM(WM_SETTINGCHANGE, p->OnSettingChange(static_cast<UINT>(c.wParam), reinterpret_cast<LPCTSTR>(c.lParam));)
#define ON_WM_GETMINMAXINFO() AFX_WM(WM_GETMINMAXINFO, p->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(c.lParam));)
#define ON_WM_DRAWITEM() \
  AFX_WM(WM_DRAWITEM, p->OnDrawItem(static_cast<int>(c.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam)); c.result = TRUE;)
#define ON_WM_MEASUREITEM()                                                                                \
  AFX_WM(WM_MEASUREITEM, p->OnMeasureItem(static_cast<int>(c.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam)); \
         c.result = TRUE;)
#define ON_WM_DELETEITEM() \
  AFX_WM(WM_DELETEITEM, p->OnDeleteItem(static_cast<int>(c.wParam), reinterpret_cast<LPDELETEITEMSTRUCT>(c.lParam)); c.result = TRUE;)
#define ON_WM_COMPAREITEM() \
  AFX_WM(WM_COMPAREITEM, c.result = p->OnCompareItem(static_cast<int>(c.wParam), reinterpret_cast<LPCOMPAREITEMSTRUCT>(c.lParam));)
#define ON_WM_CONTEXTMENU() \
  AFX_WM(WM_CONTEXTMENU, p->OnContextMenu(AFX_WND_ARG(c.wParam), CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)));)
#define ON_WM_HELPINFO() AFX_WM(WM_HELP, c.result = p->OnHelpInfo(reinterpret_cast<HELPINFO*>(c.lParam));)
#define ON_WM_SYSCOMMAND() AFX_WM(WM_SYSCOMMAND, p->OnSysCommand(static_cast<UINT>(c.wParam), c.lParam);)
#define ON_WM_QUERYDRAGICON() AFX_WM(WM_QUERYDRAGICON, c.result = reinterpret_cast<LRESULT>(p->OnQueryDragIcon());)
#define ON_WM_ENTERIDLE() AFX_WM(WM_ENTERIDLE, p->OnEnterIdle(static_cast<UINT>(c.wParam), AFX_WND_ARG(c.lParam));)
#define ON_WM_WINDOWPOSCHANGING() AFX_WM(WM_WINDOWPOSCHANGING, p->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(c.lParam));)
#define ON_WM_WINDOWPOSCHANGED() AFX_WM(WM_WINDOWPOSCHANGED, p->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(c.lParam));)
#define ON_WM_PARENTNOTIFY() AFX_WM(WM_PARENTNOTIFY, p->OnParentNotify(static_cast<UINT>(c.wParam), c.lParam);)
#define ON_WM_GETDLGCODE() AFX_WM(WM_GETDLGCODE, c.result = p->OnGetDlgCode();)
#define ON_WM_ENTERMENULOOP() AFX_WM(WM_ENTERMENULOOP, p->OnEnterMenuLoop(static_cast<BOOL>(c.wParam));)
#define ON_WM_EXITMENULOOP() AFX_WM(WM_EXITMENULOOP, p->OnExitMenuLoop(static_cast<BOOL>(c.wParam));)
#define ON_WM_STYLECHANGED() \
  AFX_WM(WM_STYLECHANGED, p->OnStyleChanged(static_cast<int>(c.wParam), reinterpret_cast<LPSTYLESTRUCT>(c.lParam));)
