// What the tests of the frame settings page and the custom page size dialog read back beyond the
// windows' own state.
#pragma once

#include <string>

#include "afx/windows.h"

namespace quenta_ui_test {

// The text of the tip that a tool tip control shows for the control `tool` of the window `owner`
// (the tip controls are top-level windows owned by the top-level window); empty when none does.
std::string ToolTipText(HWND owner, HWND tool);

}  // namespace quenta_ui_test
