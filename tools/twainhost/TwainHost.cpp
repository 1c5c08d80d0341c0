#include "TwainHost.h"

#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <vector>

#include "afx/script.h"
#include "page_names.h"
#include "afx/winuser.h"
#include "twain/bytes.h"
#include "twain/manager.h"

namespace fs = std::filesystem;

namespace twainhost {

const char kUsage[] =
    "usage: twainhost [--list] [--source NAME] --out DIR [--xfer native|memory|file]\n"
    "                 [--format tiff|multitiff|bmp|jfif] [--resolution DPI] [--type bw|grey|colour]\n"
    "                 [--duplex] [--sheets N] [--indicators] [--ui | --ui-only] [--defaults]";

namespace {

// A bound on the pages of one session, far above any feeder.
constexpr int kMaxPages = 100000;
// A bound on the strips of one memory transfer.
constexpr int kMaxStrips = 1 << 20;

bool ParseNumber(const std::string& text, int low, int high, int* value) {
  char* end = nullptr;
  long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || n < low || n > high) return false;
  *value = static_cast<int>(n);
  return true;
}

// Messages of the source arrive on the application's callback.
std::deque<TW_UINT16> g_messages;

TW_UINT16 Callback(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF) {
  if (dat == DAT_NULL) g_messages.push_back(msg);
  return TWRC_SUCCESS;
}

using twain::GetAt;
using twain::PutAt;

// A capability's values as the source answers MSG_GET or MSG_GETCURRENT: a list (one value or an
// enumeration) or a range, numbers of the item types the host asks about.
struct CapValues {
  std::vector<double> items;
  bool range = false;
  double min = 0, max = 0, step = 0;
  double current = 0;
};

// One item of the item type at `at`: its value and its size in a list; size 0 for a type the
// host does not read.
double ReadItem(TW_UINT16 type, const BYTE* at, size_t* size) {
  *size = type == TWTY_INT8 || type == TWTY_UINT8                          ? 1
          : type == TWTY_INT16 || type == TWTY_UINT16 || type == TWTY_BOOL ? 2
          : type == TWTY_INT32 || type == TWTY_UINT32 || type == TWTY_FIX32 ? 4
                                                                            : 0;
  if (type == TWTY_INT8) return static_cast<int8_t>(at[0]);
  if (type == TWTY_UINT8) return at[0];
  if (type == TWTY_INT16) return GetAt<int16_t>(at);
  if (type == TWTY_UINT16 || type == TWTY_BOOL) return GetAt<uint16_t>(at);
  if (type == TWTY_INT32) return GetAt<int32_t>(at);
  if (type == TWTY_UINT32) return GetAt<uint32_t>(at);
  if (type == TWTY_FIX32) return GetAt<int16_t>(at) + GetAt<uint16_t>(at + 2) / 65536.0;
  return 0;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

const char* FormatName(double format) {
  switch (static_cast<int>(format)) {
    case TWFF_TIFF: return "tiff";
    case TWFF_TIFFMULTI: return "multitiff";
    case TWFF_BMP: return "bmp";
    case TWFF_JFIF: return "jfif";
    default: return nullptr;
  }
}

class Session {
 public:
  Session(std::ostream& out, std::ostream& err) : out_(out), err_(err) {
    app_.Version.MajorNum = 1;
    app_.Version.Language = TWLG_ENGLISH_USA;
    app_.Version.Country = TWCY_USA;
    std::snprintf(app_.Version.Info, sizeof app_.Version.Info, "twainhost");
    app_.ProtocolMajor = 2;
    app_.ProtocolMinor = 2;
    app_.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::snprintf(app_.Manufacturer, sizeof app_.Manufacturer, "Selbrin Pelmo");
    std::snprintf(app_.ProductFamily, sizeof app_.ProductFamily, "Tools");
    std::snprintf(app_.ProductName, sizeof app_.ProductName, "twainhost");
  }
  ~Session() {
    if (enabled_) {
      TW_USERINTERFACE ui{0, 0, nullptr};
      Call(&source_, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    }
    if (sourceOpen_) Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
    if (managerOpen_) Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
    // The file of a page that did not come, once the source has let go of it.
    std::error_code ec;
    if (!lostFile_.empty()) fs::remove(lostFile_, ec);
  }

  TW_UINT16 Call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return twain::DSM_Entry(&app_, dest, dg, dat, msg, data);
  }
  TW_UINT16 Condition(TW_IDENTITY* dest) {
    TW_STATUS status{};
    Call(dest, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
  }

  bool OpenManager() {
    TW_UINT32 parent = 0;
    if (Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) != TWRC_SUCCESS) {
      err_ << "twainhost: the data source manager does not open: check the installation of the TWAIN libraries\n";
      return false;
    }
    managerOpen_ = true;
    if (Call(nullptr, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &entry_) != TWRC_SUCCESS) {
      err_ << "twainhost: the data source manager has no memory entry points\n";
      return false;
    }
    return true;
  }

  void List() {
    TW_IDENTITY s{};
    int count = 0;
    for (TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &s); rc == TWRC_SUCCESS;
         rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &s)) {
      out_ << s.Id << ": " << s.ProductName << " (" << s.Manufacturer << ", " << s.ProductFamily << "), version "
           << s.Version.MajorNum << '.' << s.Version.MinorNum << ", protocol " << s.ProtocolMajor << '.'
           << s.ProtocolMinor << '\n';
      ++count;
    }
    out_ << count << (count == 1 ? " source\n" : " sources\n");
  }

  // The capability's values (MSG_GET) or its current value (MSG_GETCURRENT); false when the source
  // does not answer with numbers.
  bool GetValues(TW_UINT16 cap, TW_UINT16 msg, CapValues* values) {
    TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
    if (Call(&source_, DG_CONTROL, DAT_CAPABILITY, msg, &capability) != TWRC_SUCCESS) return false;
    if (capability.hContainer == nullptr) return false;
    const auto* p = static_cast<const BYTE*>(entry_.DSM_MemLock(capability.hContainer));
    const TW_UINT16 type = GetAt<TW_UINT16>(p);
    size_t size = 0;
    auto item = [&](size_t offset) { return ReadItem(type, p + offset, &size); };
    // Each container holds at least six bytes: the item at 2 (or an enumeration's count) gives the
    // item's size.
    const double first = item(2);
    bool ok = size != 0;
    if (ok && capability.ConType == TWON_ONEVALUE) {
      values->current = first;
      values->items.push_back(first);
    } else if (ok && capability.ConType == TWON_ENUMERATION) {
      const TW_UINT32 count = std::min<TW_UINT32>(GetAt<TW_UINT32>(p + 2), 1024);
      const TW_UINT32 current = GetAt<TW_UINT32>(p + 6);
      for (TW_UINT32 i = 0; i < count; ++i) values->items.push_back(item(14 + i * size));
      ok = count != 0;
      if (ok) values->current = values->items[std::min(current, count - 1)];
    } else if (ok && capability.ConType == TWON_RANGE) {
      values->range = true;
      values->min = first;
      values->max = item(6);
      values->step = item(10);
      values->current = item(18);
    } else {
      ok = false;
    }
    entry_.DSM_MemUnlock(capability.hContainer);
    entry_.DSM_MemFree(capability.hContainer);
    return ok;
  }

  // What the source offers for the capability, in words: "100, 150, 200" or "50 to 600 in steps
  // of 1"; the file formats by their names.
  std::string Offered(TW_UINT16 cap) {
    CapValues values;
    if (!GetValues(cap, MSG_GET, &values)) return "(the source does not say)";
    if (values.range) return Number(values.min) + " to " + Number(values.max) + " in steps of " + Number(values.step);
    std::string list;
    for (double v : values.items) {
      const char* name = cap == ICAP_IMAGEFILEFORMAT ? FormatName(v) : nullptr;
      if (cap == ICAP_IMAGEFILEFORMAT && name == nullptr) continue;
      list += (list.empty() ? "" : ", ") + (name != nullptr ? std::string(name) : Number(v));
    }
    return list;
  }

  // Sets the capability and reads it back: true when the source took exactly the value.
  bool SetExactly(TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 value, double expected) {
    if (!Set(cap, "", itemType, value, false)) return false;
    CapValues current;
    return GetValues(cap, MSG_GETCURRENT, &current) && current.current == expected;
  }

  bool OpenSource(const std::string& name) {
    std::snprintf(source_.ProductName, sizeof source_.ProductName, "%s", name.c_str());
    if (Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_) != TWRC_SUCCESS) {
      err_ << "twainhost: the source " << (name.empty() ? std::string("(default)") : name)
           << " cannot be opened: check its name (--list) and that the scanner is set up and switched on "
           << "(condition " << Condition(nullptr) << ")\n";
      return false;
    }
    sourceOpen_ = true;
    TW_CALLBACK callback{reinterpret_cast<TW_MEMREF>(&Callback), 0, 0};
    Call(&source_, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback);
    return true;
  }

  // One capability as a one-value; false with a message when the source refuses it.
  bool Set(TW_UINT16 cap, const char* name, TW_UINT16 itemType, TW_UINT32 value, bool required = true) {
    TW_HANDLE handle = entry_.DSM_MemAllocate(sizeof(TW_ONEVALUE));
    if (handle == nullptr) {
      err_ << "twainhost: out of memory\n";
      return false;
    }
    auto* p = static_cast<BYTE*>(entry_.DSM_MemLock(handle));
    PutAt<TW_UINT16>(p, itemType);
    PutAt<TW_UINT32>(p + 2, value);
    entry_.DSM_MemUnlock(handle);
    TW_CAPABILITY capability{cap, TWON_ONEVALUE, handle};
    TW_UINT16 rc = Call(&source_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    entry_.DSM_MemFree(handle);
    if (rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) return true;
    if (required)
      err_ << "twainhost: the source refuses " << name << ": leave the option out or ask for another value (condition "
           << Condition(&source_) << ")\n";
    return false;
  }

  // A frame as a one-value, in inches.
  bool SetFrame(float left, float top, float right, float bottom) {
    TW_HANDLE handle = entry_.DSM_MemAllocate(2 + sizeof(TW_FRAME));
    if (handle == nullptr) {
      err_ << "twainhost: out of memory\n";
      return false;
    }
    auto* p = static_cast<BYTE*>(entry_.DSM_MemLock(handle));
    PutAt<TW_UINT16>(p, TWTY_FRAME);
    const float edges[4] = {left, top, right, bottom};
    for (int i = 0; i < 4; ++i) {
      const auto whole = static_cast<TW_INT16>(edges[i]);
      const auto frac = static_cast<TW_UINT16>((edges[i] - whole) * 65536.0f);
      PutAt<TW_INT16>(p + 2 + 4 * i, whole);
      PutAt<TW_UINT16>(p + 4 + 4 * i, frac);
    }
    entry_.DSM_MemUnlock(handle);
    TW_CAPABILITY capability{ICAP_FRAMES, TWON_ONEVALUE, handle};
    TW_UINT16 rc = Call(&source_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    entry_.DSM_MemFree(handle);
    return rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS;
  }

  // Sets what the options ask; kExitOk, or the exit code with a message. A resolution or file
  // format the source cannot take exactly is refused with what it offers, never rounded.
  int Configure(const Options& o) {
    // A source opens with the settings it kept from its last run; MSG_RESETALL puts its defaults
    // back (and they are kept from then on).
    if (o.defaults) {
      TW_CAPABILITY all{CAP_SUPPORTEDCAPS, TWON_DONTCARE16, nullptr};
      if (Call(&source_, DG_CONTROL, DAT_CAPABILITY, MSG_RESETALL, &all) != TWRC_SUCCESS) {
        err_ << "twainhost: the source cannot go back to its defaults (condition " << Condition(&source_) << ")\n";
        return kExitScanFailed;
      }
    }
    // Without an operator an error dialog would wait for ever: the source reports instead.
    // A source that has no indicators to switch off is taken as it is.
    if (!o.indicators && !Set(CAP_INDICATORS, "switching its indicators off", TWTY_BOOL, 0, false))
      err_ << "twainhost: the source keeps its indicators: an error may wait for an answer in its dialog\n";
    // The page: the emulated scanner's letter paper, 8.5 by 11 inches; a source without frames
    // scans its own page.
    if (Set(ICAP_UNITS, "inches", TWTY_UINT16, TWUN_INCHES, false)) SetFrame(0, 0, 8.5f, 11);
    const TW_UINT16 mech = o.xfer == Xfer::Native ? TWSX_NATIVE : o.xfer == Xfer::File ? TWSX_FILE : TWSX_MEMORY;
    if (!Set(ICAP_XFERMECH, "the transfer mode", TWTY_UINT16, mech)) return kExitScanFailed;
    // The file format before the pixel type: a source may keep its pixel types per format (JFIF
    // files have no black and white), and the type asked for belongs to the format in use.
    if (o.xfer == Xfer::File) {
      const TW_UINT16 format = o.format == Format::Tiff        ? TWFF_TIFF
                               : o.format == Format::MultiTiff ? TWFF_TIFFMULTI
                               : o.format == Format::Jfif      ? TWFF_JFIF
                                                               : TWFF_BMP;
      if (!SetExactly(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, format, format)) {
        err_ << "twainhost: the source cannot write " << FormatName(format) << " files; it offers "
             << Offered(ICAP_IMAGEFILEFORMAT) << '\n';
        return kExitUsage;
      }
    }
    if (o.typeGiven) {
      const TW_UINT16 type = o.type == PixelType::Bilevel ? TWPT_BW : o.type == PixelType::Grey ? TWPT_GRAY : TWPT_RGB;
      if (!Set(ICAP_PIXELTYPE, "the pixel type", TWTY_UINT16, type)) return kExitScanFailed;
    }
    if (o.resolution > 0) {
      const TW_UINT32 fix = static_cast<TW_UINT32>(o.resolution) & 0xFFFFu;  // Whole, Frac 0
      if (!SetExactly(ICAP_XRESOLUTION, TWTY_FIX32, fix, o.resolution) ||
          !SetExactly(ICAP_YRESOLUTION, TWTY_FIX32, fix, o.resolution)) {
        err_ << "twainhost: the source cannot scan at " << o.resolution << " dpi; it offers "
             << Offered(ICAP_XRESOLUTION) << " dpi\n";
        return kExitUsage;
      }
    }
    // A duplex scanner may open with duplex on: without --duplex the host asks for the front
    // sides alone (a simplex source keeps what it has).
    if (o.duplex) {
      if (!Set(CAP_DUPLEXENABLED, "duplex", TWTY_BOOL, 1)) return kExitScanFailed;
    } else {
      Set(CAP_DUPLEXENABLED, "simplex", TWTY_BOOL, 0, false);
    }
    // The count is a hint to the source; the host counts the pages itself.
    if (o.sheets > 0)
      Set(CAP_XFERCOUNT, "the sheet count", TWTY_INT16, static_cast<TW_UINT32>(o.sheets * (o.duplex ? 2 : 1)), false);
    if (o.xfer == Xfer::Memory && o.format == Format::Jfif &&
        !Set(ICAP_COMPRESSION, "JPEG compression", TWTY_UINT16, TWCP_JPEG))
      return kExitScanFailed;
    return kExitOk;
  }

  // Enables the source, without its dialog or with it, and scans the pages it offers. The exit
  // code.
  int Scan(const Options& o) {
    g_messages.clear();
    const bool dialog = o.ui || o.uiOnly;
    TW_USERINTERFACE ui{dialog ? TW_BOOL{1} : TW_BOOL{0}, 0, nullptr};
    if (dialog) afx::script::StartFromEnvironment();
    FeederLoaded(o);
    if (Call(&source_, DG_CONTROL, DAT_USERINTERFACE, o.uiOnly ? MSG_ENABLEDSUIONLY : MSG_ENABLEDS, &ui) !=
        TWRC_SUCCESS)
      return Failed("the source cannot start");
    enabled_ = true;
    if (!dialog) {
      TW_UINT16 msg = 0;
      while (NextSourceMessage(&msg))
        if (msg == MSG_XFERREADY) return TransferAll(o);
      return Summary(0, 0, std::chrono::steady_clock::now());
    }
    const int rc = DialogLoop(o);
    afx::script::Stop();
    return rc;
  }

 private:
  // The source's next message, from the callback or the manager's queue.
  bool NextSourceMessage(TW_UINT16* msg) {
    TW_UINT16 pending = 0;
    while (twain::TakePendingMessage(app_.Id, &pending)) g_messages.push_back(pending);
    if (g_messages.empty()) return false;
    *msg = g_messages.front();
    g_messages.pop_front();
    return true;
  }

  // The application's message loop while the source's dialog is up: every message goes to the
  // source first; the source's own messages end the loop.
  int DialogLoop(const Options& o) {
    for (;;) {
      TW_UINT16 message = 0;
      while (NextSourceMessage(&message)) {
        if (message == MSG_XFERREADY) return TransferAll(o);
        if (message == MSG_CLOSEDSREQ) {
          err_ << "twainhost: cancelled in the source's dialog\n";
          return kExitCancelled;
        }
        if (message == MSG_CLOSEDSOK) return PrintSettings();
      }
      MSG msg{};
      if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
        if (afx::script::ExitCode() != 0) {
          err_ << "twainhost: the dialog's script cannot be played\n";
          return kExitUsage;
        }
        err_ << "twainhost: the source's dialog ended without an answer\n";
        return kExitCancelled;
      }
      TW_EVENT event{&msg, MSG_NULL};
      const TW_UINT16 rc = Call(&source_, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
      if (event.TWMessage != MSG_NULL) g_messages.push_back(event.TWMessage);
      if (rc != TWRC_DSEVENT) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
  }

  // The settings the dialog left, read back from the source.
  int PrintSettings() {
    CapValues resolution, type, duplex;
    const bool gotResolution = GetValues(ICAP_XRESOLUTION, MSG_GETCURRENT, &resolution);
    const bool gotType = GetValues(ICAP_PIXELTYPE, MSG_GETCURRENT, &type);
    const bool gotDuplex = GetValues(CAP_DUPLEXENABLED, MSG_GETCURRENT, &duplex);
    const int pixelType = static_cast<int>(type.current);
    out_ << "settings: " << (gotResolution ? Number(resolution.current) + " dpi" : "resolution unknown") << ", "
         << (!gotType                  ? "pixel type unknown"
             : pixelType == TWPT_BW    ? "bw"
             : pixelType == TWPT_GRAY  ? "grey"
             : pixelType == TWPT_RGB   ? "colour"
                                       : "pixel type " + Number(type.current))
         << ", " << (gotDuplex && duplex.current != 0 ? "duplex" : "simplex") << '\n';
    return kExitOk;
  }

  // The pages of one job: each written as it arrives; after the pages asked for the job ends with
  // MSG_RESET, whatever the feeder still holds.
  int TransferAll(const Options& o) {
    const auto start = std::chrono::steady_clock::now();
    const int wanted = o.sheets > 0 ? o.sheets * (o.duplex ? 2 : 1) : kMaxPages;
    int pages = 0;
    uint64_t total = 0;
    // The job's files follow what earlier jobs left in the folder, never replacing a file.
    firstFile_ = pelmo::hosts::FirstFreePageNumber(o.outDir);
    multiPageFile_ = pelmo::hosts::FreeFileName(o.outDir, "scan", ".tif");
    TW_PENDINGXFERS pending{1, 0};
    while (pending.Count != 0 && pages < wanted) {
      ++pages;
      uint64_t bytes = 0;
      int rc = TransferPage(o, pages, &bytes);
      if (rc != kExitOk) return rc;
      total += bytes;
      if (Call(&source_, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS)
        return Failed("the source cannot end page " + std::to_string(pages));
    }
    const bool endedBySource = pending.Count == 0;
    if (!endedBySource && Call(&source_, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending) != TWRC_SUCCESS)
      return Failed("the source cannot end the job");
    // A multi-page file is whole once the job has ended: its size is what the job wrote.
    if (!pendingLines_.empty()) total = MultiPageLines(multiPageFile_);
    const int rc = Summary(pages, total, start);
    return endedBySource ? CheckLostPages(o, pages) : rc;
  }

  int Summary(int pages, uint64_t total, std::chrono::steady_clock::time_point start) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char summary[128];
    std::snprintf(summary, sizeof summary, "%d %s, %llu bytes, %.2f seconds\n", pages, pages == 1 ? "page" : "pages",
                  static_cast<unsigned long long>(total), seconds);
    out_ << summary;
    return kExitOk;
  }

  fs::path PagePath(const Options& o, int page, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, "page-%03d.%s", firstFile_ + page - 1, extension);
    return fs::path(o.outDir) / name;
  }

  void PageLine(int page, const TW_IMAGEINFO& info, uint64_t bytes, const fs::path& path) {
    char line[512];
    std::snprintf(line, sizeof line, "page %d: %d x %d pixels, %d bits, %llu bytes -> %s\n", page,
                  static_cast<int>(info.ImageWidth), static_cast<int>(info.ImageLength),
                  static_cast<int>(info.BitsPerPixel), static_cast<unsigned long long>(bytes), path.c_str());
    out_ << line;
  }

  // Whether the feeder holds paper as the job starts: what the host sees of the emulated
  // scanner's feeder, else what the source says (true when it does not say). Read before the job
  // starts, when the scanner is idle, and kept for the failure that follows.
  bool FeederLoaded(const Options& o) {
    CapValues loaded;
    if (feederLoaded_ < 0) {
      sheetsAtStart_ = o.feederSheets ? o.feederSheets() : -1;
      feederLoaded_ = sheetsAtStart_ >= 0 ? sheetsAtStart_ > 0
                                          : !GetValues(CAP_FEEDERLOADED, MSG_GETCURRENT, &loaded) || loaded.current != 0;
    }
    return feederLoaded_ != 0;
  }

  // A job the source ended by itself: when the host sees the feeder, every sheet that went through
  // the scanner must have given its pages; the first one missing was lost (a sheet that ran out in
  // the middle of its page). The exit code.
  int CheckLostPages(const Options& o, int pages) {
    const int now = o.feederSheets && sheetsAtStart_ >= 0 ? o.feederSheets() : -1;
    if (now < 0 || now > sheetsAtStart_) return kExitOk;
    const int expected = (sheetsAtStart_ - now) * (o.duplex ? 2 : 1);
    if (pages >= expected) return kExitOk;
    err_ << "twainhost: page " << pages + 1 << " is lost: its sheet went through the scanner, but the source ended "
         << "the job without it; scan that sheet again\n";
    return kExitScanFailed;
  }

  // A failed step: the condition in words, the code after. A source that reports a general error
  // while its feeder is empty has run out of paper.
  int Failed(const std::string& what) {
    const TW_UINT16 condition = Condition(&source_);
    const bool noPaper = condition == TWCC_OPERATIONERROR && feederLoaded_ == 0;
    err_ << "twainhost: " << what << ": " << ConditionWords(noPaper ? TWCC_NOMEDIA : condition) << " (condition "
         << condition << ")\n";
    return kExitScanFailed;
  }

  int TransferPage(const Options& o, int page, uint64_t* bytes) {
    TW_IMAGEINFO info{};
    if (Call(&source_, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS)
      return Failed("page " + std::to_string(page) + " is lost");
    switch (o.xfer) {
      case Xfer::Native: return TransferNative(o, page, info, bytes);
      case Xfer::Memory: return TransferMemory(o, page, info, bytes);
      case Xfer::File: return TransferFile(o, page, info, bytes);
    }
    return kExitUsage;
  }

  // The bitmap handle becomes a BMP file: a file header before the bitmap's own header, colours
  // and rows.
  int TransferNative(const Options& o, int page, const TW_IMAGEINFO& info, uint64_t* bytes) {
    TW_HANDLE dib = nullptr;
    if (Call(&source_, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib) != TWRC_XFERDONE || dib == nullptr)
      return Failed("page " + std::to_string(page) + " is lost");
    const auto* p = static_cast<const BYTE*>(entry_.DSM_MemLock(dib));
    const uint32_t headerSize = GetAt<uint32_t>(p);
    const int32_t width = GetAt<int32_t>(p + 4), height = GetAt<int32_t>(p + 8);
    const uint16_t bitCount = GetAt<uint16_t>(p + 14);
    uint32_t colours = GetAt<uint32_t>(p + 32);
    if (colours == 0 && bitCount <= 8) colours = 1u << bitCount;
    const uint64_t stride = ((static_cast<uint64_t>(width < 0 ? -width : width) * bitCount + 31) / 32) * 4;
    const uint64_t rows = static_cast<uint64_t>(height < 0 ? -height : height);
    const uint64_t dibSize = headerSize + colours * 4ull + stride * rows;
    // The block's size is not known under every manager: a header out of all reason is refused
    // before anything is read past it.
    const bool sane = headerSize >= 40 && headerSize <= 124 && colours <= 256 && bitCount >= 1 && bitCount <= 32 &&
                      width != 0 && rows != 0 && stride * rows <= (1ull << 31);
    if (!sane) {
      entry_.DSM_MemUnlock(dib);
      entry_.DSM_MemFree(dib);
      err_ << "twainhost: page " << page << " is lost: the source's bitmap of it is malformed\n";
      return kExitScanFailed;
    }
    const fs::path path = PagePath(o, page, "bmp");
    std::ofstream file(path, std::ios::binary);
    BYTE fileHeader[14] = {'B', 'M'};
    PutAt<uint32_t>(fileHeader + 2, static_cast<uint32_t>(14 + dibSize));
    PutAt<uint32_t>(fileHeader + 10, static_cast<uint32_t>(14 + headerSize + colours * 4));
    file.write(reinterpret_cast<const char*>(fileHeader), sizeof fileHeader);
    file.write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(dibSize));
    entry_.DSM_MemUnlock(dib);
    entry_.DSM_MemFree(dib);
    if (!file.flush()) return WriteFailed(path);
    *bytes = 14 + dibSize;
    PageLine(page, info, *bytes, path);
    return kExitOk;
  }

  // Strips go to a TIFF file row by row as they arrive; a JPEG page is its stream.
  int TransferMemory(const Options& o, int page, const TW_IMAGEINFO& info, uint64_t* bytes) {
    TW_SETUPMEMXFER setup{};
    if (Call(&source_, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS)
      return Failed("no memory transfer set-up");
    const TW_UINT32 size = setup.Preferred != 0 && setup.Preferred <= setup.MaxBufSize ? setup.Preferred
                                                                                        : setup.MaxBufSize;
    std::vector<BYTE> buffer(size);
    const bool jpeg = info.Compression == TWCP_JPEG;
    const fs::path path = PagePath(o, page, jpeg ? "jpg" : "tif");
    std::ofstream stream;
    TIFF* tiff = nullptr;
    const uint32_t width = static_cast<uint32_t>(info.ImageWidth);
    const uint32_t rowBytes = static_cast<uint32_t>((static_cast<uint64_t>(width) * info.BitsPerPixel + 7) / 8);
    if (jpeg) {
      stream.open(path, std::ios::binary);
    } else {
      tiff = TIFFOpen(path.c_str(), "w");
      if (tiff == nullptr) return WriteFailed(path);
      const uint16_t samples = static_cast<uint16_t>(info.SamplesPerPixel > 0 ? info.SamplesPerPixel : 1);
      TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
      TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(info.BitsPerPixel / samples));
      TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
      TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
      TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
      TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
      TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
      TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(info.XResolution.Whole));
      TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(info.YResolution.Whole));
      TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    }
    uint32_t row = 0;
    uint64_t written = 0;
    TW_UINT16 rc = TWRC_SUCCESS;
    for (int strip = 0; rc == TWRC_SUCCESS && strip < kMaxStrips; ++strip) {
      TW_IMAGEMEMXFER xfer{};
      xfer.Compression = TWON_DONTCARE16;
      xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      xfer.Memory.Length = size;
      xfer.Memory.TheMem = buffer.data();
      rc = Call(&source_, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
      if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
      const TW_UINT32 reported = xfer.BytesWritten, rowsInStrip = xfer.Rows;  // packed: read out first
      const TW_UINT32 got = std::min<TW_UINT32>(reported, size);
      if (jpeg) {
        stream.write(reinterpret_cast<const char*>(buffer.data()), got);
      } else {
        const TW_UINT32 perRow = xfer.BytesPerRow;
        for (TW_UINT32 r = 0; perRow >= rowBytes && perRow > 0 && r < rowsInStrip && (r + 1) * perRow <= got; ++r)
          if (TIFFWriteScanline(tiff, buffer.data() + static_cast<size_t>(r) * perRow, row++, 0) < 0) break;
      }
      written += got;
    }
    if (tiff != nullptr) {
      TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, row);
      TIFFClose(tiff);
    }
    if (rc != TWRC_XFERDONE) {
      std::error_code ec;
      if (stream.is_open()) stream.close();
      fs::remove(path, ec);  // no half page
      return Failed("page " + std::to_string(page) + " is lost");
    }
    if (stream.is_open() && !stream.flush()) return WriteFailed(path);
    std::error_code ec;
    *bytes = fs::file_size(path, ec);
    TW_IMAGEINFO shown = info;
    if (!jpeg) shown.ImageLength = static_cast<TW_INT32>(row);
    PageLine(page, shown, *bytes, path);
    (void)written;
    return kExitOk;
  }

  int TransferFile(const Options& o, int page, const TW_IMAGEINFO& info, uint64_t* bytes) {
    const bool multi = o.format == Format::MultiTiff;
    const char* extension = o.format == Format::Bmp ? "bmp" : o.format == Format::Jfif ? "jpg" : "tif";
    const fs::path path = multi ? multiPageFile_ : PagePath(o, page, extension);
    // The source makes the file it is given (an empty one at once).
    std::error_code ec;
    const bool existed = fs::exists(path, ec);
    TW_SETUPFILEXFER setup{};
    std::snprintf(setup.FileName, sizeof setup.FileName, "%s", path.c_str());
    setup.Format = o.format == Format::Tiff        ? TWFF_TIFF
                   : o.format == Format::MultiTiff ? TWFF_TIFFMULTI
                   : o.format == Format::Jfif      ? TWFF_JFIF
                                                   : TWFF_BMP;
    setup.VRefNum = 0;
    if (path.string().size() >= sizeof setup.FileName) {
      err_ << "twainhost: the output path is too long for the source: choose a shorter --out folder\n";
      return kExitUsage;
    }
    if (Call(&source_, DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup) != TWRC_SUCCESS)
      return Failed("the source refuses the file " + path.string());
    if (Call(&source_, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr) != TWRC_XFERDONE) {
      // No empty or half page stays; a multi-page file keeps the pages before.
      if (!existed) lostFile_ = path;
      return Failed("page " + std::to_string(page) + " is lost");
    }
    if (multi) {
      // The source gathers a multi-page file's pages in a temporary file that takes the file's
      // place when the job ends: the page's line comes then.
      pendingLines_.push_back(info);
      return kExitOk;
    }
    *bytes = fs::file_size(path, ec);
    PageLine(page, info, *bytes, path);
    return kExitOk;
  }

  // The lines of a multi-page file's pages, once the job has ended and the file is whole: the
  // bytes of each page's image data as the file holds them. The file's size.
  uint64_t MultiPageLines(const fs::path& path) {
    std::error_code ec;
    const uint64_t size = fs::file_size(path, ec);
    TIFF* tiff = ec ? nullptr : TIFFOpen(path.c_str(), "r");
    std::vector<uint64_t> pageBytes;
    for (bool more = tiff != nullptr; more && pageBytes.size() < pendingLines_.size(); more = TIFFReadDirectory(tiff)) {
      uint64_t* counts = nullptr;
      uint64_t bytes = 0;
      if (TIFFGetField(tiff, TIFFTAG_STRIPBYTECOUNTS, &counts) && counts != nullptr)
        for (uint32_t strip = 0, n = TIFFNumberOfStrips(tiff); strip < n; ++strip) bytes += counts[strip];
      pageBytes.push_back(bytes);
    }
    if (tiff != nullptr) TIFFClose(tiff);
    for (size_t i = 0; i < pendingLines_.size(); ++i)
      PageLine(static_cast<int>(i + 1), pendingLines_[i], i < pageBytes.size() ? pageBytes[i] : 0, path);
    pendingLines_.clear();
    return ec ? 0 : size;
  }

  // The page's file cannot be written: nothing of it stays.
  int WriteFailed(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
    err_ << "twainhost: cannot write " << path.string() << ": check the output folder's space and rights\n";
    return kExitWriteFailed;
  }

  std::ostream& out_;
  std::ostream& err_;
  TW_IDENTITY app_{};
  TW_IDENTITY source_{};
  TW_ENTRYPOINT entry_{};
  bool managerOpen_ = false;
  bool sourceOpen_ = false;
  bool enabled_ = false;
  fs::path lostFile_;
  int firstFile_ = 1;          // the number of the job's first page file
  fs::path multiPageFile_;     // the job's multi-page file
  std::vector<TW_IMAGEINFO> pendingLines_;  // the pages of a multi-page file, until it is whole
  int feederLoaded_ = -1;  // not asked yet
  int sheetsAtStart_ = -1;  // in the feeder as the job started, when the host sees it
};

}  // namespace

const char* ConditionWords(TW_UINT16 condition) {
  switch (condition) {
    case TWCC_PAPERJAM: return "paper jam: clear the paper path and scan again";
    case TWCC_NOMEDIA: return "no paper: put the sheets into the feeder";
    case TWCC_PAPERDOUBLEFEED: return "double feed: separate the sheets and scan them again";
    case TWCC_CHECKDEVICEONLINE: return "the scanner does not answer: check that it is switched on and connected";
    case TWCC_INTERLOCK: return "the scanner's cover is open: close it and scan again";
    case TWCC_LOWMEMORY: return "out of memory: close other programs and scan again";
    case TWCC_FILEWRITEERROR: return "the page cannot be written: check the output folder's space and rights";
    case TWCC_OPERATIONERROR: return "the scanner reports an error: look at the scanner and scan again";
    case TWCC_SEQERROR: return "the source was called out of order";
    case TWCC_BUMMER: return "the source failed";
    default: return "the scan failed";
  }
}

bool ParseArguments(int argc, const char* const* argv, Options* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        *error = arg + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--list") {
      options->list = true;
    } else if (arg == "--duplex") {
      options->duplex = true;
    } else if (arg == "--indicators") {
      options->indicators = true;
    } else if (arg == "--ui") {
      options->ui = true;
    } else if (arg == "--ui-only") {
      options->uiOnly = true;
    } else if (arg == "--defaults") {
      options->defaults = true;
    } else if (arg == "--source") {
      if (!value(&options->source)) return false;
    } else if (arg == "--out") {
      if (!value(&options->outDir) || options->outDir.empty()) {
        *error = "--out needs a folder";
        return false;
      }
    } else if (arg == "--xfer") {
      if (!value(&v)) return false;
      if (v == "native") options->xfer = Xfer::Native;
      else if (v == "memory") options->xfer = Xfer::Memory;
      else if (v == "file") options->xfer = Xfer::File;
      else return *error = "unknown transfer mode " + v, false;
    } else if (arg == "--format") {
      if (!value(&v)) return false;
      if (v == "tiff") options->format = Format::Tiff;
      else if (v == "multitiff") options->format = Format::MultiTiff;
      else if (v == "bmp") options->format = Format::Bmp;
      else if (v == "jfif") options->format = Format::Jfif;
      else return *error = "unknown file format " + v, false;
      options->formatGiven = true;
    } else if (arg == "--type") {
      if (!value(&v)) return false;
      if (v == "bw") options->type = PixelType::Bilevel;
      else if (v == "grey") options->type = PixelType::Grey;
      else if (v == "colour") options->type = PixelType::Colour;
      else return *error = "unknown pixel type " + v, false;
      options->typeGiven = true;
    } else if (arg == "--resolution") {
      if (!value(&v) || !ParseNumber(v, 1, 9600, &options->resolution))
        return *error = "--resolution needs dots per inch", false;
    } else if (arg == "--sheets") {
      if (!value(&v) || !ParseNumber(v, 0, 10000, &options->sheets)) return *error = "--sheets needs a count", false;
    } else {
      *error = "unknown argument " + arg;
      return false;
    }
  }
  if (!options->list && options->outDir.empty()) {
    *error = "--out is needed";
    return false;
  }
  if (options->formatGiven && options->xfer == Xfer::Native && options->format != Format::Bmp) {
    *error = "a native transfer gives bitmaps only: --format bmp";
    return false;
  }
  if (options->formatGiven && options->xfer == Xfer::Memory && options->format != Format::Tiff &&
      options->format != Format::Jfif) {
    *error = "a memory transfer writes TIFF files or the JPEG stream: --format tiff or jfif";
    return false;
  }
  if (options->ui && options->uiOnly) {
    *error = "--ui and --ui-only exclude each other";
    return false;
  }
  return true;
}

int Run(const Options& options, std::ostream& out, std::ostream& err) {
  Session session(out, err);
  if (!session.OpenManager()) return kExitNoSource;
  if (options.list) {
    session.List();
    return kExitOk;
  }
  std::error_code ec;
  fs::create_directories(options.outDir, ec);
  if (!fs::is_directory(options.outDir, ec)) {
    err << "twainhost: cannot make the folder " << options.outDir << '\n';
    return kExitWriteFailed;
  }
  if (!session.OpenSource(options.source)) return kExitNoSource;
  if (const int rc = session.Configure(options); rc != kExitOk) return rc;
  return session.Scan(options);
}

}  // namespace twainhost
