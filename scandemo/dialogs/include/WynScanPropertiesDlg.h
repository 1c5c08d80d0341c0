// Image Scanning Properties (template 26): switches the image-processing and forms-recognition
// features of the live controls on and off and opens each feature's settings page. Every click is
// written to the control at once; the dialog keeps no copy, so the caller saves the controls'
// settings after OK and loads them back after Cancel. A failing control call is left to the
// class library's message dispatch, which reports it; the dialog stays open.
//
// Deshade and deskew are three-state boxes: unchecked off, checked on and correcting, grey on and
// only detecting; their captions follow the state from the hidden labels 2663/2664 and 2666/2667.
#pragma once

#include "WynDialog.h"

class CWynForm;
class CWynImgp;

class CWynScanPropertiesDlg : public CWynDialog {
 public:
  static constexpr int kSavedCaptionSize = 128;

  // The wrappers stay the caller's.
  CWynScanPropertiesDlg(CWynLng* lng, HFONT font, CWynForm* form, CWynImgp* imgp, CWnd* parent);

  BOOL OnInitDialog() override;
  // Ends the dialog without reading anything: every click was written already.
  void OnOK() override;
  const WhatsThisEntry* GetWhatsThisTable() const override;

  // A feature of one check box on the image-processing control.
  struct Feature {
    int check;
    BOOL (CWynImgp::*get)();
    void (CWynImgp::*set)(BOOL);
  };
  // A three-state feature: on (detect or enable) and corrects.
  struct ThreeState {
    int check;
    int button;
    int detectLabel;   // caption when grey
    int correctLabel;  // caption when checked
    BOOL (CWynImgp::*available)();
    BOOL (CWynImgp::*getOn)();
    void (CWynImgp::*setOn)(BOOL);
    BOOL (CWynImgp::*getCorrects)();
    void (CWynImgp::*setCorrects)(BOOL);
    LONG page;
  };

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void InitSingle(int check, int button, BOOL (CWynImgp::*available)(), BOOL (CWynImgp::*get)());
  void InitForms();
  void InitThreeState(const ThreeState& feature);
  void InitLines();
  void ReadThreeState(const ThreeState& feature);
  void UpdateCaption(const ThreeState& feature);
  void WriteThreeState(const ThreeState& feature);
  void OpenImgpPage(LONG page);
  void OpenFormsPage();
  const ThreeState* ThreeStateOf(int control) const;

  CWynForm* m_pForm;
  CWynImgp* m_pImgp;
  char m_szDeshade[kSavedCaptionSize] = {};
  char m_szDeskew[kSavedCaptionSize] = {};
};
