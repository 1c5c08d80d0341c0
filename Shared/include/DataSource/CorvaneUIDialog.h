// The framework's dialogs over the class library: the dialog class that ends the data source's
// user interface through the data source manager, the base of the data source's modeless dialogs,
// and the dialog window the protocol core shows, hides, destroys and offers messages to.
#pragma once

#include <memory>

#include "DataSource/CorvaneWindow.h"
#include "afx/afxwin.h"

namespace Corvane {

class CTWAINDataSource;

// Tells the data source manager how the user ended the dialog.
class CTWAINUIDialog : public CDialog {
 public:
  CTWAINUIDialog() = default;
  explicit CTWAINUIDialog(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}

  CTWAINDataSource* m_pDataSource = nullptr;
  bool m_bUIOnly = false;

  // OK: CloseDSOK when enabled for settings only, else XferReady. A failure (which the data
  // source has already shown) ends here, and the dialog stays as it was.
  void OnOK() override;
  // WM_CLOSE, also used for Cancel: CloseDSReq.
  afx_msg void OnClose();

 protected:
  DECLARE_MESSAGE_MAP()
};

// The dialog's OK and Cancel mapped to the OK and close operations; the data source's dialogs
// make one on the stack, without a window, to end their work.
class CTWAINUIDialogWrap : public CTWAINUIDialog {
 public:
  void OnOK() override { CTWAINUIDialog::OnOK(); }
  void OnCancel() override { OnClose(); }
};

// The base of the data source's modeless dialogs. No exception leaves its window procedure (the
// framework's and the standard ones are traced there). The object can be let go from inside one
// of its own handlers (an application that disables the source from within its callback): it is
// then deleted when the outermost handler has returned.
class CTWAINModelessDialog : public CDialog {
 public:
  CTWAINModelessDialog() = default;
  explicit CTWAINModelessDialog(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // Destroys the window and deletes the object, at once or when its handlers have returned.
  static void Release(CTWAINModelessDialog* dialog);

 private:
  class Busy;
  int m_nBusy = 0;
  bool m_bReleased = false;
};

namespace detail {
void ShowDialog(CDialog* dialog, bool show);
void DestroyDialog(CDialog* dialog);
// The walk from the message's window up to the dialog (only for the dialog and its children).
bool PreTranslateDialogMessage(CDialog* dialog, void* message);
}  // namespace detail

// The protocol core's dialog over a modeless dialog that it owns. `Interface` is
// CTWAINUIWindow or an interface derived from it.
template <class Interface = CTWAINUIWindow>
class CTWAINDialogWindow : public Interface {
 public:
  explicit CTWAINDialogWindow(CTWAINModelessDialog* dialog) : m_pDialog(dialog) {}
  ~CTWAINDialogWindow() override { CTWAINModelessDialog::Release(m_pDialog); }
  CTWAINDialogWindow(const CTWAINDialogWindow&) = delete;
  CTWAINDialogWindow& operator=(const CTWAINDialogWindow&) = delete;

  void ShowWindow(bool show) override { detail::ShowDialog(m_pDialog, show); }
  void DestroyWindow() override { detail::DestroyDialog(m_pDialog); }
  bool PreTranslateMessage(void* message) override {
    return detail::PreTranslateDialogMessage(m_pDialog, message);
  }
  CTWAINModelessDialog* GetDialog() const { return m_pDialog; }

 private:
  CTWAINModelessDialog* m_pDialog;
};

// The window identifier of a window (GetWindowLongA with GWL_ID) as the protocol core's lookup.
void UseWindowIdsOfWindows();

}  // namespace Corvane
