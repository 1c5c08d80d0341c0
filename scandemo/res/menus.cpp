// The program's menus: the bars' drop-down menus "BarMenu" to "BarScan" and the right-click menus
// "RClickTools", "RClickCaption" and "RClickImage". Every item's text comes from the language
// manager when the menu is prepared, so the items here are only their command ids; "BarMenu" holds the menus of File .. Help as popups.

#include "res_internal.h"

namespace scandemo::res {

namespace {

constexpr UINT kSeparator = 0;

// A level of a menu template: the commands in order, 0 a separator; the last closes the level.
std::vector<afx::MenuTemplateItem> Level(const std::vector<UINT>& commands) {
  std::vector<afx::MenuTemplateItem> items;
  for (UINT id : commands) items.push_back(id == kSeparator ? afx::MenuTemplateItem{MF_SEPARATOR, 0, nullptr}
                                                            : afx::MenuTemplateItem{MF_STRING, id, nullptr});
  items.back().flags |= MF_END;
  return items;
}

// The languages' commands 340 .. 369.
std::vector<UINT> Languages() {
  std::vector<UINT> ids;
  for (UINT id = 340; id <= 369; ++id) ids.push_back(id);
  return ids;
}

std::vector<afx::MenuTemplateItem> File() {
  std::vector<afx::MenuTemplateItem> items = Level({182, kSeparator, 189, kSeparator});
  items.back().flags &= ~MF_END;
  for (const afx::MenuTemplateItem& i : Level(Languages())) items.push_back({MF_STRING, i.id, nullptr});
  items.push_back({MF_SEPARATOR, 0, nullptr});
  items.push_back({MF_STRING | MF_END, 180, nullptr});
  return items;
}

struct Named {
  const char* name;
  std::vector<afx::MenuTemplateItem> items;
};

// The drop-down menus of File .. Help, in the order of "BarMenu".
const std::vector<Named>& Popups() {
  static const std::vector<Named> popups{
      {"BarFile", File()},
      {"BarEdit", Level({269, 270})},
      {"BarView", Level({200, 201, 202, 203, 204, 207, kSeparator, 210, 211, kSeparator, 212, kSeparator, 214, 215,
                         216})},
      {"BarScanner", Level({310, 311, 312, 321, 313, kSeparator, 320, 322, kSeparator, 331, kSeparator, 314, 315,
                            316})},
      {"BarDocument", Level({251, 223, kSeparator, 236, 230, 231, 234, 235, kSeparator, 237, 238, 239, 240})},
      {"BarTools", Level({260, 261, 262, kSeparator, 263, 264, 265, 266, 267, kSeparator, 268, kSeparator, 269,
                          270})},
      {"BarOptions", Level({290, 291, 293, 292, kSeparator, 298, 299})},
      {"BarHelp", Level({191, 190, 192, kSeparator, 193, kSeparator, 181})},
  };
  return popups;
}

std::vector<afx::MenuTemplateItem> WholeMenu() {
  std::vector<afx::MenuTemplateItem> items;
  for (const Named& popup : Popups()) {
    items.push_back({MF_POPUP, 0, nullptr});
    items.insert(items.end(), popup.items.begin(), popup.items.end());
  }
  // The popup of Help closes the menu's own level.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (it->flags & MF_POPUP) {
      it->flags |= MF_END;
      break;
    }
  return items;
}

}  // namespace

const std::vector<NamedMenu>& Menus() {
  static const std::vector<Named> own = [] {
    std::vector<Named> all{{"BarMenu", WholeMenu()}};
    all.insert(all.end(), Popups().begin(), Popups().end());
    all.push_back({"BarDisplay", Level({200, 201, 202, 203, 204, 207})});
    all.push_back({"BarFit", Level({214, 215, 216})});
    all.push_back({"BarLng", Level(Languages())});
    all.push_back({"BarScan", Level({310, 311, 312, 321, 313, kSeparator, 320, 322})});
    all.push_back({"RClickTools", Level({290, 291, 293, 292, kSeparator, 298, 299, kSeparator, 182})});
    all.push_back({"RClickCaption", Level({330, kSeparator, 200, 201, 202, 203, 204, 207})});
    all.push_back({"RClickImage", Level({260, 261, 262, kSeparator, 263, 264, 265, 266, 267, kSeparator, 268,
                                         kSeparator, 269, 270, kSeparator, 330, 245})});
    return all;
  }();
  static const std::vector<NamedMenu> menus = [] {
    std::vector<NamedMenu> out;
    for (const Named& n : own) out.push_back({n.name, {n.items.data(), n.items.size()}});
    return out;
  }();
  return menus;
}

}  // namespace scandemo::res
