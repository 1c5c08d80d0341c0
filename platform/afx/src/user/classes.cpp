// The system window classes.
#include <mutex>

#include "internal.h"

namespace afx::detail {

void RegisterSystemClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    InitDesktop();
    RegisterBuiltinClass(WC_BUTTONA, ButtonProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, 0, IDC_ARROW);
    RegisterBuiltinClass(WC_EDITA, EditProc, CS_DBLCLKS | CS_PARENTDC, 0, IDC_IBEAM);
    RegisterBuiltinClass(WC_STATICA, StaticProc, CS_DBLCLKS | CS_PARENTDC, 0, IDC_ARROW);
    RegisterBuiltinClass(WC_COMBOBOXA, ComboBoxProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, 0, IDC_ARROW,
                         true);
    RegisterBuiltinClass(WC_LISTBOXA, ListBoxProc, CS_DBLCLKS | CS_PARENTDC, 0, IDC_ARROW);
    RegisterBuiltinClass(WC_DIALOGNAME, DefDlgProcA, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA, IDC_ARROW);
    RegisterBuiltinClass(WC_SCROLLBARA, ScrollBarProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, 0, IDC_ARROW);
    RegisterMenuClass();
    RegisterCommonControlClasses();
  });
}

}  // namespace afx::detail
