// The string table and version of quenta. Texts 300 to 358 are the scanner status messages of
// the table the driver shares (text 300 + status code; the second rows of codes 43, 44 and 52
// repeat their words as 348, 349 and 353; 356 to 358 the host's own conditions), five of them
// worded for the data source; 400 to 414 the button and recovery texts, 10000 on the identity and
// progress texts.
#include "Escape/ScannerStatusTable.h"
#include "Pelmo4700DSApp.h"
#include "SettingsDlg.h"

namespace {

// Built on first use: the library's attach asks for them while static objects are still being
// made.
const win32::VersionInfo& Version() {
  static const win32::VersionInfo version = {
    0x0409, 1252, 0x00010000, 0x00000000, 0x00010000, 0x00000000,
    {{u"CompanyName", u"Selbrin Pelmo"},
     {u"FileDescription", u"PELMO Scanner: Plexaris 4700 TWAIN data source"},
     {u"FileVersion", u"1, 0, 0, 0"},
     {u"ProductName", u"PELMO Scanner: Plexaris 4700"},
     {u"ProductVersion", u"1, 0, 0, 0"}}};
  return version;
}

// Where the data source words a status message otherwise than the driver does.
constexpr Escape::ScannerStatusText kDataSourceWording[] = {
    {302, u"Scanner Offline"},
    {328, u"Skimmer Out Of Service"},
    {338, u"Manual Overfeed Error"},
    {342, u"Invalid Setup"},
    {358, u"TWAIN driver generated an exception."},
};

std::vector<win32::StringEntry> StatusTexts() {
  std::vector<win32::StringEntry> texts;
  for (const Escape::ScannerStatusText& t : Escape::ScannerStatusEnglishTexts) {
    const char16_t* text = t.text;
    for (const Escape::ScannerStatusText& own : kDataSourceWording)
      if (own.id == t.id) text = own.text;
    texts.push_back({t.id, text});
  }
  return texts;
}

}  // namespace

const win32::ModuleResources& QuentaResources() {
  static const win32::ModuleResources resources = [] {
    win32::ModuleResources r{StatusTexts(), DataSourceDialogResources(), &Version()};
    r.strings.insert(
        r.strings.end(),
        {
            {359, u"Range: 0.0 to 1.7 inches"},
            {360, u"Range: 0 to 43 mm"},
            {361, u"Range: 1.0 to 25.5 inches"},
            {362, u"Range: 25 to 647 mm"},
            {363, u"Normal"},
            {364, u"Fragile/Difficult"},
            {365, u"Thick or Envelope"},
            {366, u"Trifold"},
            {367, u"Black and White"},
            {368, u"Grayscale"},
            {369, u"Color"},
            {370, u"Auto Color Detect"},
            {371, u"(Max length: %d)"},
            {372, u"(Remaining Count: %d)"},
            {373, u"Value cannot be set, because of maximum printer string length reached."},
            {374, u"mm"},
            {375, u"inches"},
            {376, u"Page size/position out of physical boundaries. Width + Left must be less than < %d mm."},
            {377, u"Unknown Error"},
            {378, u"Feeder Not in Manual Position"},
            {379, u"Range: %.2f inches to %.2f inches"},
            {380, u"Range: %d mm to %d mm"},
            {381, u"Page size/position out of physical boundaries. Width + Left must be less than < %.2f inches."},
            {382, u"Page size/position out of physical boundaries. Height + Top must be less than %.2f inches."},
            {383, u"Page size/position out of physical boundaries. Height + Top must be less than %d mm."},
            {384, u"Max (12.25”x17”/31.1x43.2cm)"},
            {385, u"Max Long (12.25”x40”/31.1x101.6cm)"},
            {386, u"Portrait"},
            {387, u"Landscape"},
            {389, u"Error writing this profile to %s."},
            {390, u"Specify file name to import Profile from it"},
            {392, u"Error importing profile from a file."},
            {393, u"Specify file name to export this profile to it"},
            {394, u"Are you sure you want to delete the profile?"},
            {395, u"This profile already exists.  Do you want to overwrite it?"},
            {396, u"Specify file name to export current settings to it"},
            {397, u"Error writing current settings to %s."},
            {398, u"Error loading this profile. The profile will be deleted."},
            {399, u"Error deleting this profile."},
            {400, u"Cancel"},
            {401, u"Clear the transport, then return pages to feeder and press\nCLEAR/START to resume scanning"},
            {402, u"To rescan, return pages to feeder and press CLEAR/RESTART.\nTo accept image press MF-IGNORE."},
            {403, u"Press CLEAR/START to resume scanning."},
            {404, u"Clear the transport, then return pages to feeder and press\nCLEAR/START to resume scanning"},
            {405, u"Clear the transport, then return pages to feeder and press\nCLEAR/START to resume scanning"},
            {406, u"Return pages to feeder, then press CLEAR/START to resume scanning"},
            {407, u"Check/reload feeder, then press CLEAR/START to resume scanning"},
            {408, u"Drop feeder skimmer to load paper stack and scan"},
            {409, u"Raise skimmer and clear feeder tray"},
            {410, u"Return pages to feeder, then press CLEAR/START to resume\nscanning."},
            {411, u"Close the scanner cover(s) to resume scanning"},
            {412, u"Check scanner utility for offline condition."},
            {414, u"Load more paper to continue scanning"},
            {10000, u"Selbrin Pelmo"},
            {10001, u"Document Imaging"},
            {10002, u"PELMO Scanner: Plexaris 4700"},
            // The image, auto colour and background pages.
            {10044, u"None"},
            {10045, u"Blue"},
            {10046, u"Green"},
            {10047, u"Red"},
            {10048, u"4:4:4"},
            {10049, u"4:2:2"},
            {10081, u"Color Content Aggressiveness"},
            {10082, u"Small Color Object Aggressiveness"},
            {10083, u"Color Suppression Aggressiveness"},
            {10084, u"Enable Small Color Object Detect"},
            {10085, u"Enable Color Suppression"},
            {10086, u"Color Background Saturation Aggressiveness"},
            {10180, u"Best"},
            {10181, u"Better"},
            {10182, u"Good"},
            {10035, u"Scanning document %d to:"},
            {10036, u"Waiting for paper..."},
            {10037, u"Transfering document %d to:"},
            {10032, u"&OK"},
            {10087, u"Click To Insert Dynamic Content"},
            {10090, u"Name"},
            {10095, u"A checkmark enables the option, = sign uses corresponding Front Side settings"},
            // The settings dialog and its tree.
            {388, u"Default Profile"},
            {413, u"No scan window has been selected. Please, select at least one front window and try again."},
            {10033, u"Error"},
            {10040, u"Plexaris.chm"},
            {10041, u"PELMO\\Plexaris\\Help"},
            {10096, u"Profiles"},
            {10097, u"Scanner Properties"},
            {10098, u"Imprinter"},
            {10099, u"Front Imprinter Prescan"},
            {10100, u"Back Imprinter Postscan"},
            {10101, u"Front Page"},
            {10102, u"Back Page"},
            {10103, u"Window %d"},
            {10104, u"Image Settings"},
            {10105, u"Sub Windows"},
            {10106, u"Auto Color Detection"},
            {10107, u"Background Saturation"},
            // The frame settings page and the custom page size dialog.
            {10088, u"Custom Size (%.2f\" x %.2f\")"},
            {10089, u"Offset: Left=%.2f\"  Top=%.2f\""},
            {10094, u"Custom"},
            {10108, u"Custom Size (%.0f mm x %.0f mm)"},
            {10109, u"Offset: Left=%.0f mm  Top=%.0f mm"},
            {10110, u"A00 size"},
            {10111, u"A0000 size"},
            {10112, u"A0 size"},
            {10113, u"A1 size"},
            {10114, u"A10 size"},
            {10115, u"A2 size"},
            {10116, u"A3 size"},
            {10117, u"A4 size"},
            {10118, u"A5 size"},
            {10119, u"A6 size"},
            {10120, u"A7 size"},
            {10121, u"A8 size"},
            {10122, u"A9 size"},
            {10123, u"B0 size"},
            {10124, u"B1 size"},
            {10125, u"B10 size"},
            {10126, u"B2 size"},
            {10127, u"B3 size"},
            {10128, u"B4 size"},
            {10129, u"B5 size"},
            {10130, u"B6 size"},
            {10131, u"B7 size"},
            {10132, u"B8 size"},
            {10133, u"B9 size"},
            {10134, u"JIS B0 size"},
            {10135, u"JIS B1 size"},
            {10136, u"JIS B10 size"},
            {10137, u"C0 size"},
            {10138, u"C1 size"},
            {10139, u"C2 size"},
            {10140, u"C3 size"},
            {10141, u"C4 size"},
            {10142, u"C5 size"},
            {10143, u"C6 size"},
            {10144, u"C7 size"},
            {10145, u"C8 size"},
            {10146, u"C9 size"},
            {10147, u"C10 size"},
            {10148, u"BusinessCard size"},
            {10166, u"Executive size"},
            {10168, u"JIS B2 size"},
            {10169, u"JIS B3 size"},
            {10170, u"JIS B4 size"},
            {10171, u"JIS B5 size"},
            {10172, u"JIS B6 size"},
            {10173, u"JIS B7 size"},
            {10174, u"JIS B8 size"},
            {10175, u"JIS B9 size"},
            {10176, u"Legal size"},
            {10177, u"Statement size"},
            {10178, u"Ledger size"},
            {10179, u"Letter size"},
        });
    return r;
  }();
  return resources;
}
