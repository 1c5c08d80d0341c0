// The drop-down menus "BarFile" and "BarView"; every item's text comes from the language manager
// when the menu is prepared, so the texts here only name the items.
#include "res_internal.h"

namespace scandemo::res {

namespace {

constexpr afx::MenuTemplateItem kFile[] = {
    {MF_STRING, 182, "Properties"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 189, "Print Setup"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 340, "Language 1"}, {MF_STRING, 341, "Language 2"}, {MF_STRING, 342, "Language 3"},
    {MF_STRING, 343, "Language 4"}, {MF_STRING, 344, "Language 5"}, {MF_STRING, 345, "Language 6"},
    {MF_STRING, 346, "Language 7"}, {MF_STRING, 347, "Language 8"}, {MF_STRING, 348, "Language 9"},
    {MF_STRING, 349, "Language 10"}, {MF_STRING, 350, "Language 11"}, {MF_STRING, 351, "Language 12"},
    {MF_STRING, 352, "Language 13"}, {MF_STRING, 353, "Language 14"}, {MF_STRING, 354, "Language 15"},
    {MF_STRING, 355, "Language 16"}, {MF_STRING, 356, "Language 17"}, {MF_STRING, 357, "Language 18"},
    {MF_STRING, 358, "Language 19"}, {MF_STRING, 359, "Language 20"}, {MF_STRING, 360, "Language 21"},
    {MF_STRING, 361, "Language 22"}, {MF_STRING, 362, "Language 23"}, {MF_STRING, 363, "Language 24"},
    {MF_STRING, 364, "Language 25"}, {MF_STRING, 365, "Language 26"}, {MF_STRING, 366, "Language 27"},
    {MF_STRING, 367, "Language 28"}, {MF_STRING, 368, "Language 29"}, {MF_STRING, 369, "Language 30"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, 180, "Exit"},
};

constexpr afx::MenuTemplateItem kView[] = {
    {MF_STRING, 200, "1"}, {MF_STRING, 201, "2"}, {MF_STRING, 202, "4"}, {MF_STRING, 203, "6"},
    {MF_STRING, 204, "12"}, {MF_STRING, 207, "Properties"}, {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 210, "Zoom In"}, {MF_STRING, 211, "Zoom Out"}, {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 212, "Magnifier"}, {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, 214, "Horizontal"}, {MF_STRING, 215, "Vertical"}, {MF_STRING | MF_END, 216, "Page"},
};

}  // namespace

const std::vector<NamedMenu>& Menus() {
  static const std::vector<NamedMenu> menus{
      {"BarFile", {kFile, sizeof kFile / sizeof kFile[0]}},
      {"BarView", {kView, sizeof kView / sizeof kView[0]}},
  };
  return menus;
}

}  // namespace scandemo::res
