#include "WiaHost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <vector>

#include "PageFiles.h"
#include "wia/properties.h"
#include "wia/types.h"
#include "win32/time.h"

namespace wiahost {

const char kUsage[] =
    "usage: wiahost --out DIR [--resolution DPI] [--type bw|grey|colour] [--duplex] [--sheets N]\n"
    "  Scans the feeder's sheets (N sheets, 0 or none for all) into DIR/page-001.bmp ...";

namespace {

bool ParseLong(const char* text, LONG min, LONG max, LONG* value) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (!*text || *end || v < min || v > max) return false;
  *value = static_cast<LONG>(v);
  return true;
}

}  // namespace

bool ParseArguments(int argc, const char* const* argv, Options* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char** out) {
      if (i + 1 >= argc) {
        *error = "missing value after " + arg;
        return false;
      }
      *out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (arg == "--duplex") {
      options->duplex = true;
    } else if (arg == "--out") {
      if (!value(&v)) return false;
      options->outDir = v;
    } else if (arg == "--resolution") {
      if (!value(&v)) return false;
      if (!ParseLong(v, 1, 1200, &options->resolution)) {
        *error = std::string("bad resolution: ") + v;
        return false;
      }
    } else if (arg == "--sheets") {
      if (!value(&v)) return false;
      if (!ParseLong(v, 0, 300, &options->sheets)) {
        *error = std::string("bad number of sheets (0 to 300): ") + v;
        return false;
      }
    } else if (arg == "--type") {
      if (!value(&v)) return false;
      const std::string t = v;
      if (t == "bw" || t == "bilevel") options->type = DataType::Bilevel;
      else if (t == "grey" || t == "gray") options->type = DataType::Grey;
      else if (t == "colour" || t == "color") options->type = DataType::Colour;
      else {
        *error = "bad data type: " + t;
        return false;
      }
    } else {
      *error = "unknown argument: " + arg;
      return false;
    }
  }
  if (options->outDir.empty()) {
    *error = "--out DIR is required";
    return false;
  }
  return true;
}

std::string FailureText(HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "%08X", static_cast<uint32_t>(hr));
  const char* words = nullptr;
  switch (static_cast<uint32_t>(hr)) {
    case 0x80210002u: words = "paper jam: clear the paper path and scan again"; break;
    case 0x80210003u: words = "no paper: put the sheets into the feeder"; break;
    case 0x80210004u: words = "paper problem: check the sheets in the feeder"; break;
    case 0x80210006u: words = "the scanner is busy: wait until it is ready and scan again"; break;
    case 0x80210010u:
    case 0x80210016u: words = "the scanner's cover is open: close it and scan again"; break;
    case 0x80210005u:
    case 0x8021000Au: words = "the scanner does not answer: check that it is switched on and connected"; break;
    case 0x80070057u: words = "the scanner does not take a setting asked for (invalid argument)"; break;
    case 0x8007000Eu: words = "out of memory: close other programs and scan again"; break;
    case 0x80070021u: words = "the scanner is in use by another program: close it and scan again"; break;
    case 0x800703F4u: words = "the scanner's data cannot be read: switch the scanner off and on and scan again"; break;
    case 0x8007001Du: words = "the page cannot be written: check the output folder's space and rights"; break;
    case 0x80004005u: words = "the driver failed: switch the scanner off and on and scan again"; break;
    default: words = "the scan failed"; break;
  }
  return std::string(words) + " (" + code + ")";
}

HRESULT SetScanProperties(wia::Device& device, wia::Generation generation, const Options& o) {
  wia::Item* root = device.Root();
  std::vector<wia::Item*> children = root ? root->Children() : std::vector<wia::Item*>{};
  if (children.empty()) return E_FAIL;
  wia::Item* feeder = children.front();
  const bool wia2 = generation == wia::Generation::Wia2;
  const LONG type = o.type == DataType::Bilevel ? WIA_DATA_THRESHOLD
                    : o.type == DataType::Grey  ? WIA_DATA_GRAYSCALE
                                                : WIA_DATA_COLOR;
  const LONG pages = o.sheets * (o.duplex ? 2 : 1);
  HRESULT hr = feeder->WriteLong(WIA_IPA_DATATYPE, type);
  if (SUCCEEDED(hr)) hr = feeder->WriteLong(WIA_IPS_XRES, o.resolution);
  if (FAILED(hr)) return hr;
  if (wia2) {
    hr = feeder->WriteLong(WIA_IPS_DOCUMENT_HANDLING_SELECT, o.duplex ? DUPLEX : FRONT_ONLY);
    if (SUCCEEDED(hr)) hr = feeder->WriteLong(WIA_IPS_PAGES, pages);
  } else {
    hr = feeder->WriteLong(WIA_IPA_TYMED, TYMED_CALLBACK);
    if (SUCCEEDED(hr)) hr = root->WriteLong(WIA_DPS_DOCUMENT_HANDLING_SELECT, o.duplex ? FEEDER | DUPLEX : FEEDER);
    if (SUCCEEDED(hr)) hr = root->WriteLong(WIA_DPS_PAGES, pages);
  }
  return hr;
}

int Scan(wia::Device& device, wia::Generation generation, const Options& options, std::ostream& out,
         std::ostream& err) {
  HRESULT hr = SetScanProperties(device, generation, options);
  if (FAILED(hr)) {
    err << "wiahost: the scanner refused the settings: " << FailureText(hr) << "\n";
    return kExitUsage;
  }
  std::error_code ec;
  std::filesystem::create_directories(options.outDir, ec);
  if (ec) {
    err << "wiahost: cannot make " << options.outDir << ": " << ec.message() << "\n";
    return kExitWriteFailed;
  }

  const ULONGLONG start = GetTickCount64();
  wia::TransferOptions transfer;
  transfer.generation = generation;
  if (generation == wia::Generation::Wia1) transfer.tymed = TYMED_CALLBACK;
  // Each page goes to its file as it arrives; none is held in memory.
  PageFiles files(options.outDir, generation == wia::Generation::Wia1, out);
  transfer.sink = &files;
  wia::TransferResult result;
  device.Acquire(device.Root()->Children().front(), transfer, &result);
  const double seconds = static_cast<double>(GetTickCount64() - start) / 1000.0;

  const int written = files.Pages();
  char summary[160];
  std::snprintf(summary, sizeof summary, "%d page%s, %llu bytes, %.2f seconds", written, written == 1 ? "" : "s",
                static_cast<unsigned long long>(files.Bytes()), seconds);
  out << summary;
  // A job of N sheets that ended without an error before N sheets: the feeder ran empty.
  const int sides = options.duplex ? 2 : 1;
  if (options.sheets > 0 && SUCCEEDED(result.result) && result.result != S_FALSE && files.WriteError().empty() &&
      written < options.sheets * sides)
    out << "; the feeder ran empty after " << written / sides << " of " << options.sheets << " sheets";
  out << std::endl;
  if (!files.WriteError().empty()) {
    err << "wiahost: " << files.WriteError() << "\n";
    return kExitWriteFailed;
  }
  if (result.result == S_FALSE) {
    err << "wiahost: the scan was cancelled\n";
    return kExitScanFailed;
  }
  if (FAILED(result.result)) {
    err << "wiahost: " << FailureText(result.result) << "\n";
    return kExitScanFailed;
  }
  return kExitOk;
}

}  // namespace wiahost
