// The Windows interface of the platform: the Win32 base layer and the window layer.
#pragma once

#include "afx/controls.h"
#include "afx/dialogs.h"
#include "afx/commctrl.h"
#include "afx/commdlg.h"
#include "afx/hooks.h"
#include "afx/menus.h"
#include "afx/shlobj.h"
#include "afx/wingdi.h"
#include "afx/winuser.h"
#include "win32/windows.h"
