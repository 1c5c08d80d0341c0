#include "afxtest/fixture.h"

#include <cstdlib>

#include "afx/render.h"

namespace afxtest {
namespace {

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* r = reinterpret_cast<Recorder*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (r == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  const auto* nm = message == WM_NOTIFY ? reinterpret_cast<const NMHDR*>(lParam) : nullptr;
  if (r->Wants(message)) {
    Recorder::Entry e{hwnd, message, wParam, lParam};
    if (nm != nullptr) {
      e.code = nm->code;
      e.from = nm->idFrom;
    }
    r->log.push_back(e);
  }
  if (nm != nullptr) return r->AnswerFor(nm->code);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

bool Recorder::Wants(UINT m) const {
  if (only.empty()) return true;
  for (UINT o : only)
    if (o == m) return true;
  return false;
}

LRESULT Recorder::AnswerFor(UINT code) const {
  for (const auto& [c, answer] : answers)
    if (c == code) return answer;
  return 0;
}

std::vector<UINT> Recorder::Messages(HWND hwnd) const {
  std::vector<UINT> out;
  for (const auto& e : log)
    if (hwnd == nullptr || e.hwnd == hwnd) out.push_back(e.message);
  return out;
}

std::vector<std::pair<int, int>> Recorder::Commands() const {
  std::vector<std::pair<int, int>> out;
  for (const auto& e : log)
    if (e.message == WM_COMMAND) out.emplace_back(LOWORD(e.wParam), HIWORD(e.wParam));
  return out;
}

std::vector<std::pair<int, UINT>> Recorder::Notifications() const {
  std::vector<std::pair<int, UINT>> out;
  for (const auto& e : log)
    if (e.message == WM_NOTIFY) out.emplace_back(static_cast<int>(e.from), e.code);
  return out;
}

std::vector<std::pair<UINT, int>> Recorder::Scrolls() const {
  std::vector<std::pair<UINT, int>> out;
  for (const auto& e : log)
    if (e.message == WM_HSCROLL || e.message == WM_VSCROLL) out.emplace_back(e.message, LOWORD(e.wParam));
  return out;
}

std::vector<std::string> Recorder::Told() const {
  std::vector<std::string> out;
  for (const auto& e : log) {
    if (e.message == WM_COMMAND) out.push_back(Command(HIWORD(e.wParam)));
    else if (e.message == WM_NOTIFY) out.push_back(Notify(e.code));
    else if (e.message == WM_HSCROLL) out.push_back(HScroll(LOWORD(e.wParam)));
    else if (e.message == WM_VSCROLL) out.push_back(VScroll(LOWORD(e.wParam)));
  }
  return out;
}

// Notification codes are negative numbers held in a UINT; they read best as such.
std::string Command(int code) { return "command " + std::to_string(code); }
std::string Notify(UINT code) { return "notify " + std::to_string(static_cast<int>(code)); }
std::string HScroll(int code) { return "hscroll " + std::to_string(code); }
std::string VScroll(int code) { return "vscroll " + std::to_string(code); }

const char* RecordingClass() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "AfxTestWindow";
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  RegisterClassA(&wc);
  return "AfxTestWindow";
}

HWND MakeRecordingParent(Recorder* recorder, int width, int height) {
  return CreateWindowExA(0, RecordingClass(), "Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width, height, nullptr,
                         nullptr, nullptr, recorder);
}

bool UpdatingPictures() {
  const char* update = std::getenv("PELMO_UPDATE_PICTURES");
  return update != nullptr && std::string(update) == "1";
}

void ExpectPicture(HWND hwnd, const std::filesystem::path& stored, const std::string& takenName) {
  const std::filesystem::path taken = std::filesystem::temp_directory_path() / takenName;
  ASSERT_TRUE(afx::RenderWindowToPng(hwnd, taken.string()));
  ExpectPictureFile(taken, stored);
}

void ExpectPictureFile(const std::filesystem::path& taken, const std::filesystem::path& stored) {
  if (UpdatingPictures()) {
    std::filesystem::create_directories(stored.parent_path());
    std::filesystem::copy_file(taken, stored, std::filesystem::copy_options::overwrite_existing);
    return;
  }
  HBITMAP want = afx::LoadPng(stored.string());
  HBITMAP got = afx::LoadPng(taken.string());
  ASSERT_NE(want, nullptr) << "no stored picture " << stored;
  ASSERT_NE(got, nullptr);
  // Text is drawn with antialiasing: a few pixels may differ a little between font builds.
  EXPECT_LT(afx::PictureDifference(want, got, 48), 0.01) << "see " << taken << " against " << stored;
  DeleteObject(want);
  DeleteObject(got);
}

}  // namespace afxtest
