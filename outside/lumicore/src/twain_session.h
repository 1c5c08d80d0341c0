// The scanner control as a TWAIN application: the platform's data source manager lists the
// installed scanners (its sources), opens the one named (the manager's default for "(default)"
// or no name), sets the control's choices as capabilities, and takes the pages one by one as
// native transfers without the source's user interface.
#pragma once

#include <string>
#include <vector>

#include "image.h"
#include "twain/twain.h"

namespace lumicore {

// The name that stands for the manager's default source.
inline constexpr char kDefaultSource[] = "(default)";

// The error number the control reports for a source's condition code, and the condition's text.
inline constexpr int kErrorConditionBase = 20000;
int ConditionError(TW_UINT16 condition);
std::string ConditionText(int code);  // empty for a number that is no condition's

// The one-bit code of a resolution in dots per inch; 0 for a resolution without one.
int ResolutionCode(int dotsPerInch);

// What the control's settings pages chose for a job.
struct ScanChoices {
  bool duplex = false;
  bool colour = false;  // 24-bit colour, else black and white
  int dotsPerInch = 200;
};

// One page taken from the source.
struct ScannedPage {
  Image image;
  int xResolution = 0;  // dots per inch
  int yResolution = 0;
};

class TwainSession {
 public:
  TwainSession();
  ~TwainSession();
  TwainSession(const TwainSession&) = delete;
  TwainSession& operator=(const TwainSession&) = delete;

  // The product names of the manager's sources (at most a bound of them); empty when the
  // manager does not open.
  static std::vector<std::string> Sources();

  // Opens the source of this product name, or the default one; its product name on success, the
  // condition code on failure. An open source is closed first.
  bool Open(const std::string& name, std::string* opened, TW_UINT16* condition);
  void Close();
  bool IsOpen() const { return sourceOpen_; }

  // Sets the choices and enables the source without its user interface, its windows owned by
  // `parent` (the application's window); true once its pages are ready. False with the
  // condition, and `emptyFeeder` set when the feeder holds no paper.
  bool Start(const ScanChoices& choices, HWND parent, TW_UINT16* condition, bool* emptyFeeder);
  // The next page by native transfer; false with the condition when it is lost.
  bool Transfer(ScannedPage* page, TW_UINT16* condition);
  // Ends the page taken (or skipped); true while more pages are pending.
  bool EndPage();
  // Drops the pages still pending and disables the source.
  void Stop();

 private:
  TW_UINT16 Call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 Condition(TW_IDENTITY* dest);
  bool OpenManager();
  bool Set(TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 value);
  bool SetLetterFrame();
  bool FeederLoaded();
  bool WaitForTransfer();

  TW_IDENTITY app_{};
  TW_IDENTITY source_{};
  TW_ENTRYPOINT entry_{};
  bool managerOpen_ = false;
  bool sourceOpen_ = false;
  bool enabled_ = false;
};

}  // namespace lumicore
