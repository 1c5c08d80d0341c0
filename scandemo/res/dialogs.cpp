// Dialog 21, "Please wait ...": 186 x 22 dialog units, one centred text.
#include "res_internal.h"

namespace scandemo::res {

const afx::DialogTemplate& PleaseWaitTemplate() {
  static const afx::DialogTemplate t{
      .style = DS_MODALFRAME | DS_SETFONT | WS_POPUP,
      .cx = 186,
      .cy = 22,
      .fontFace = u"MS Sans Serif",
      .pointSize = 8,
      .items = {{u"Static", u"Please wait ...", IDC_PLEASE_WAIT_TEXT, SS_CENTER, 7, 7, 172, 8}},
  };
  return t;
}

}  // namespace scandemo::res
