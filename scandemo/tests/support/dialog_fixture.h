// The fixture of the dialogs' tests: the window fixture with the English help file in place (so
// What's This? popups reach HTML Help), a second language whose texts cover the dialogs, a way to
// run a dialog modally with a scripted user, and the pictures of the dialogs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "afx/htmlhelp.h"
#include "window_fixture.h"

namespace scandemo::test {

class DialogTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    WriteFile(std::string(kProgramFolder) + "\\Help\\ZYXDemo.chm", "chm");
    afx::ClearHtmlHelpRequests();
  }

  // Runs the dialog modally; `user` acts on its window and must end it.
  template <class Dialog>
  static INT_PTR Run(Dialog& dialog, std::function<void(HWND)> user) {
    afx::sim::OnModal(std::move(user));
    return dialog.DoModal();
  }

  // Makes "Deutsch" with the dialogs' texts and a language manager that has chosen it (languages
  // made before are offered too).
  CWynLng* UseGerman(std::vector<std::string> extra = {}) {
    std::vector<std::string> lines = GermanTexts();
    lines.insert(lines.end(), extra.begin(), extra.end());
    MakeLanguage({.name = "Deutsch", .menuText = "&Deutsch", .extra = lines});
    german_ = std::make_unique<CWynLng>();
    EXPECT_TRUE(german_->Create(owner_, "Deutsch", 0x10000));
    EXPECT_EQ(std::string(german_->GetFolderName(german_->GetLanguageIndex())), "Deutsch");
    return german_.get();
  }

  // The dialogs' texts in German, as lines of "Strings.txt" (code page 1252).
  static std::vector<std::string> GermanTexts() {
    return {
        "20,\xDC" "ber Orvit Scan Demo", "2509,Modul", "2511,Anwendung", "2513,Programmdatei",
        "22,Programmeigenschaften", "2570,&Leisten", "2571,Werkzeugleiste zeigen", "2572,Men\xFC" "leiste zeigen",
        "2573,&Symbole", "2574,Klein", "2575,Gro\xDF", "2576,&Hauptmen\xFC", "2577,Eine Schaltfl\xE4" "che",
        "2578,Vollst\xE4ndig", "2579,Nur Symbole", "2580,Nur Beschriftung", "2581,Symbole und Beschriftung",
        "2582,&Programmschrift", "2583,&Bildtitelschrift", "2,Abbrechen",
        "23,Lupeneigenschaften", "24,Gehe zu Bild", "2620,Bild (1..%lu)", "25,Bildeigenschaften", "2640,Name",
        "26,Bildbearbeitung beim Scannen (Strg+I)", "2660,Verbesserung", "2661,Schwarze &R\xE4nder entfernen",
        "2662,&Schatten entfernen", "2663,&Schatten entfernen (Erkennen)", "2664,&Schatten entfernen (Korrigieren)",
        "2665,&Geraderichten", "2666,&Geraderichten (Erkennen)", "2667,&Geraderichten (Korrigieren)",
        "2668,&Flecken entfernen", "2669,Bild&filter anwenden", "2670,Linien:", "2671,&Waagerecht",
        "2672,&Senkrecht", "2673,S&treifen entfernen", "2681,Erkennung", "2682,&Strichcode", "2684,&Patchcode",
        "2686,Formulare:", "2687,&Vorderseite", "2688,R\xFC" "ckseite",
    };
  }

  std::unique_ptr<CWynLng> german_;

  // Compares the dialog's picture with the stored one of that name.
  static void ExpectDialogPicture(HWND dialog, const std::string& name) {
    afxtest::ExpectPicture(dialog, std::filesystem::path(SCANDEMO_PICTURES) / (name + ".png"),
                           "scandemo_" + name + ".png");
  }

  // The What's This? popups shown so far, as (control, text id).
  static std::vector<std::pair<HWND, UINT>> Popups() {
    std::vector<std::pair<HWND, UINT>> out;
    for (const afx::HtmlHelpRequest& r : afx::HtmlHelpRequests())
      if (r.popup) out.emplace_back(r.caller, r.popupStringId);
    return out;
  }
};

}  // namespace scandemo::test
