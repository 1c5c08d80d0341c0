// The image property list: what the scan and the image processing found for one image, read from
// the image's result file, as a list view of three columns (section, key, value) without header.
//
// Fill reads the result file into rows; Show puts them into the list. A value wider than the
// value column continues on further items with empty first columns: the list wraps it through a
// hidden multi-line edit control as wide as the value column. Each item's data is its group (the
// section, or one bar code or form) in the low 16 bits plus kPositionFlag for a bar code position.
// A click selects the whole group of the item clicked and marks its bar code positions: the target
// window gets WM_WYN_MARKPOS (-1, -1) first, then (x, y) for each position of the group.
//
// A file that cannot be read gives the defaults (zeros, "No", empty texts). The bar code and form
// counts are the controls' 16-bit counts: a count outside 0..32767 reads as 0.
#pragma once

#include <string>
#include <vector>

#include "afx/afxcmn.h"
#include "afx/afxwin.h"

class CWynLng;

class CWynPropList : public CListCtrl {
 public:
  static constexpr UINT kListId = 1;
  static constexpr UINT kEditId = 1;
  static constexpr DWORD_PTR kPositionFlag = 0x10000;
  static constexpr int kValueSize = 4000;  // text values are read up to this many bytes

  struct Row {
    std::string section;  // column 0: a section's label, "     i)" for an indexed entry, or empty
    std::string key;      // column 1
    std::string value;    // column 2; line breaks are "\r\n"
    WORD group = 0;
    bool position = false;
  };

  // Creates the list as a visible child of the parent and the hidden edit inside it; m_hWnd stays
  // null when the list cannot be made. `target` receives the position marks (may be null).
  CWynPropList(CWynLng* lng, LPCSTR resultFile, CWnd* parent, CWnd* target);
  ~CWynPropList() override;
  CWynPropList(const CWynPropList&) = delete;
  CWynPropList& operator=(const CWynPropList&) = delete;

  // Rebuilds the rows from the result file; null keeps the file shown last.
  void Fill(LPCSTR resultFile);
  // Puts the rows into the list.
  void Show();
  // Lays the hidden edit out again over the value column, after the list or its columns changed size.
  void Resize();
  // WM_WYN_MARKPOS (x, y) to the target window.
  void MarkPosition(int x, int y);

  void SetTarget(CWnd* target) { m_pTarget = target; }
  void SetLng(CWynLng* lng) { m_pLng = lng; }
  LPCSTR GetResultFile() const { return m_strFile.c_str(); }
  const std::vector<Row>& GetRows() const { return m_Rows; }
  CEdit& GetWrapEdit() { return m_Edit; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  class Builder;
  void OnClick();
  void InsertRow(int* item, const Row& row);
  void SetColumnWidths();

  CWynLng* m_pLng = nullptr;
  std::string m_strFile;
  CEdit m_Edit;
  BOOL m_bColumns = FALSE;
  CWnd* m_pTarget = nullptr;
  std::vector<Row> m_Rows;
};
