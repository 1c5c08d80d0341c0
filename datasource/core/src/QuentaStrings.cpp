// The string table and version of quenta. Texts 300 to 358 are the scanner status messages (text
// 300 + status code; the second rows of codes 43, 44 and 52 repeat their words as 348, 349 and
// 353), 356 to 358 the host's own conditions, 400 to 414 the button and recovery texts, 10000 on
// the identity and progress texts.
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

}  // namespace

const win32::ModuleResources& QuentaResources() {
  static const win32::ModuleResources resources = {
    {
        {300, u"No Sense (No error pending)"},
        {301, u"Scanner Busy"},
        {302, u"Scanner Offline"},
        {303, u"Scanner Stopped by User"},
        {304, u"Paper Jam"},
        {305, u"Scanner Cover Open"},
        {306, u"Scanner Out of Paper"},
        {307, u"Multifeed Detected"},
        {308, u"Job Separator"},
        {309, u"End of Job"},
        {310, u"Paper Too Thick"},
        {311, u"Paper Too Long"},
        {312, u"Image Buffer Overrun"},
        {313, u"No Ink"},
        {314, u"Skew Too Large"},
        {315, u"Scanner Paused by User"},
        {316, u"Image Buffer Underrun"},
        {317, u"Unknown Error"},
        {318, u"SCSI Parity Error"},
        {319, u"No Imprinter"},
        {320, u"Internal Error"},
        {321, u"ADF Failure"},
        {322, u"Imprinter Error"},
        {323, u"Lamp Failure"},
        {324, u"Feeder Failure"},
        {325, u"Motor Failure"},
        {326, u"Peripheral Mechanical Malfunction"},
        {327, u"Scanner Timeout"},
        {328, u"Skimmer Out Of Service"},
        {329, u"Scanner Page Sensor Error"},
        {330, u"Optics Failure"},
        {331, u"Imprinter Failure"},
        {332, u"Command Timeout"},
        {333, u"CPU Failure"},
        {334, u"RAM Failure"},
        {335, u"ROM Failure"},
        {336, u"Hardware Failure"},
        {337, u"Scanner Misfeed Error"},
        {338, u"Manual Overfeed Error"},
        {339, u"Checksum Error"},
        {340, u"Flash Write Failure"},
        {341, u"Unknown or Bad Command"},
        {342, u"Invalid Setup"},
        {343, u"Invalid Parameter"},
        {344, u"Invalid Sequence"},
        {345, u"Command / Data Overrun"},
        {346, u"Command / Data Underrun"},
        {347, u"Invalid Command"},
        {348, u"Invalid Parameter"},
        {349, u"Invalid Sequence"},
        {350, u"Invalid Page Size"},
        {351, u"Operation Not Supported"},
        {352, u"Power Reset"},
        {353, u"Power Reset"},
        {354, u"Scanner Stopped by User"},
        {355, u"Scan Aborted"},
        {356, u"No Communication With Device"},
        {357, u"Out Of Memory"},
        {358, u"TWAIN driver generated an exception."},
        {377, u"Unknown Error"},
        {378, u"Feeder Not in Manual Position"},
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
        {10094, u"Custom"},
        {10180, u"Best"},
        {10181, u"Better"},
        {10182, u"Good"},
        {10035, u"Scanning document %d to:"},
        {10036, u"Waiting for paper..."},
        {10037, u"Transfering document %d to:"},
        {10032, u"&OK"},
        {10095, u"A checkmark enables the option, = sign uses corresponding Front Side settings"},
    },
    DataSourceDialogResources(),
    &Version()};
  return resources;
}
