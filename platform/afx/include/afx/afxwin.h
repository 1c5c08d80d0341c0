// The class library: what programs and dialogs include.
#pragma once

#include "afx/afxapp.h"
#include "afx/afxcmn.h"
#include "afx/afxctl.h"
#include "afx/afxdlg.h"
#include "afx/afxdlgs.h"
#include "afx/afxgdi.h"
#include "afx/afxmenu.h"
#include "afx/afxmsg.h"
#include "afx/afxstr.h"
#include "afx/afxwnd.h"
#include "afx/atltypes.h"
#include "afx/windows.h"
