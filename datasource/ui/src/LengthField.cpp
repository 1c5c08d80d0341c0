#include "LengthField.h"

#include <cmath>

#include "DataSource/CorvaneExceptions.h"

using Corvane::CTWAINRange;

int WholeMillimetres(float value) { return static_cast<int>(std::lround(value)); }

int BoundMillimetres(float value) { return static_cast<int>(std::floor(value + 0.001f)); }

int Tenths(float value) { return static_cast<int>(value * 10.0f + 0.5f); }

void CLengthField::Refresh(bool millimetres) {
  const CTWAINRange range = m_Access.range();
  const float minimum = range.GetMinValue().GetFloat();
  const float maximum = range.GetMaxValue().GetFloat();
  const float value = range.GetCurrentValue().GetFloat();
  if (millimetres) {
    m_Edit.m_nDecimals = 0;
    m_Edit.m_fMin = static_cast<float>(BoundMillimetres(minimum));
    m_Edit.m_fMax = static_cast<float>(BoundMillimetres(maximum));
    m_Edit.SetIntValue(WholeMillimetres(value), true);
    m_Spin.SetRange32(BoundMillimetres(minimum), BoundMillimetres(maximum));
    m_Spin.SetPos(WholeMillimetres(value));
  } else {
    m_Edit.m_nDecimals = 1;
    m_Edit.m_fMin = minimum;
    m_Edit.m_fMax = maximum;
    m_Edit.SetFloatValue(value, true);
    m_Spin.SetRange32(static_cast<int>(minimum * 10.0f), Tenths(maximum));
    m_Spin.SetPos(Tenths(value));
  }
}

void CLengthField::FromEdit(bool millimetres) {
  if (!m_Edit.CommitIfChanged()) return;
  Store(m_Edit.GetFloatValue());
  ShowStored(millimetres);
}

void CLengthField::FromSpin(bool millimetres, NMUPDOWN* step) {
  int position = step->iPos;
  if (step->iDelta != 0) {
    position = millimetres ? m_Edit.GetIntValue() : Tenths(m_Edit.GetFloatValue());
    m_Spin.SetPos32(position);
  }
  const float wanted = millimetres ? static_cast<float>(position + step->iDelta)
                                   : static_cast<float>(position + step->iDelta) / 10.0f;
  Store(wanted);
  // The value asked for, outside the edit's range too: the bounds are lifted while it is shown.
  const float minimum = m_Edit.m_fMin, maximum = m_Edit.m_fMax;
  m_Edit.m_fMin = m_Edit.m_fMax = 0.0f;
  if (millimetres)
    m_Edit.SetIntValue(static_cast<int>(wanted), false);
  else
    m_Edit.SetFloatValue(wanted, false);
  m_Edit.m_fMin = minimum;
  m_Edit.m_fMax = maximum;
}

// An adjusted value stands; a refused one is replaced by the end of the range it lies beyond.
void CLengthField::Store(float value) {
  try {
    m_Access.set(value);
  } catch (const Corvane::CTWAINCheckStatusException&) {
  } catch (const Corvane::CTWAINFailureException&) {
    const CTWAINRange range = m_Access.range();
    const float maximum = range.GetMaxValue().GetFloat();
    try {
      m_Access.set(maximum < value ? maximum : range.GetMinValue().GetFloat());
    } catch (const Corvane::CTWAINOperationException&) {
    }
  }
}

void CLengthField::ShowStored(bool millimetres) {
  const float value = m_Access.range().GetCurrentValue().GetFloat();
  if (millimetres) {
    m_Spin.SetPos32(WholeMillimetres(value));
    m_Edit.SetIntValue(WholeMillimetres(value), true);
  } else {
    m_Spin.SetPos32(Tenths(value));
    m_Edit.SetFloatValue(value, true);
  }
}
