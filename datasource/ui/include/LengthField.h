// A length that the capabilities keep in inches, edited in the data source's current unit with a
// numeric edit and the spin control beside it: in millimetres the edit shows whole numbers and
// the spin counts whole millimetres, in any other unit the edit shows one decimal and the spin
// counts tenths. A value the capability refuses is replaced by the nearer end of its range.
#pragma once

#include <functional>

#include "DataSource/CorvaneValues.h"
#include "NumEdit.h"
#include "afx/afxcmn.h"

class CLengthField {
 public:
  // The capability in the current unit: its range (with the current value) and its setter, which
  // throws the data source's check-status or failure exception.
  struct Access {
    std::function<Corvane::CTWAINRange()> range;
    std::function<void(float)> set;
  };

  CNumEdit m_Edit;
  CSpinButtonCtrl m_Spin;

  void SetAccess(Access access) { m_Access = std::move(access); }

  // The edit's range, decimals and value and the spin's range and position from the capability;
  // the shown text becomes the committed one.
  void Refresh(bool millimetres);
  // The typed value, when it differs from the committed text, is stored and shown again.
  void FromEdit(bool millimetres);
  // One step of the spin control: the position is first taken from the edit, the value one step
  // on is stored, and the edit shows the value asked for even when the capability changed it.
  void FromSpin(bool millimetres, NMUPDOWN* step);

 private:
  void Store(float value);
  void ShowStored(bool millimetres);

  Access m_Access;
};

// A length in whole millimetres, rounded: a value converted from inches may fall a little short.
int WholeMillimetres(float value);
// An end of a range in whole millimetres, truncated (with room for the rounding of a conversion),
// as the range labels give them: 25.4 to 647.7 millimetres is 25 to 647.
int BoundMillimetres(float value);
// A length in tenths, rounded.
int Tenths(float value);
