// The capability value model: items, lists, enumerations, ranges and containers, with the
// per-type rules for comparing, converting and adding items.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "DataSource/CorvaneValues.h"
#include "win32/files.h"

using namespace Corvane;

namespace {

bool IsStringType(TW_UINT32 type) { return type >= TWTY_STR32 && type <= TWTY_STR255; }

size_t StringLimit(TW_UINT32 type) {
  switch (type) {
    case TWTY_STR32: return 32;
    case TWTY_STR64: return 64;
    case TWTY_STR128: return 128;
    case TWTY_STR255: return 255;
    default: return 0;
  }
}

TW_UINT32 Fix32ToWord(const TW_FIX32& fix) {
  return static_cast<TW_UINT32>(static_cast<TW_UINT16>(fix.Whole)) | (static_cast<TW_UINT32>(fix.Frac) << 16);
}

TW_FIX32 WordToFix32(TW_UINT32 word) {
  TW_FIX32 fix;
  fix.Whole = static_cast<TW_INT16>(word & 0xFFFF);
  fix.Frac = static_cast<TW_UINT16>(word >> 16);
  return fix;
}

bool FramesEqual(const TW_FRAME& a, const TW_FRAME& b) {
  return FIX32ToFloat(a.Left) == FIX32ToFloat(b.Left) && FIX32ToFloat(a.Top) == FIX32ToFloat(b.Top) &&
         FIX32ToFloat(a.Right) == FIX32ToFloat(b.Right) && FIX32ToFloat(a.Bottom) == FIX32ToFloat(b.Bottom);
}

}  // namespace

// ---- free functions -----------------------------------------------------------------------

TW_FIX32 FloatToFIX32(float value) {
  double scaled = static_cast<double>(value) * 65536.0 + (value >= 0 ? 0.5 : -0.5);
  int32_t v;
  if (!(scaled < 2147483648.0 && scaled > -2147483649.0)) {
    v = INT32_MIN;  // out of the TW_FIX32 range (or not a number)
  } else {
    v = static_cast<int32_t>(scaled);
  }
  TW_FIX32 fix;
  fix.Whole = static_cast<TW_INT16>(v >> 16);
  fix.Frac = static_cast<TW_UINT16>(static_cast<uint32_t>(v) & 0xFFFF);
  return fix;
}

float FIX32ToFloat(const TW_FIX32& value) {
  return static_cast<float>(static_cast<double>(value.Whole) + static_cast<double>(value.Frac) / 65536.0);
}

bool FloatEquals(float a, float b) { return std::fabs(a - b) < FLT_EPSILON; }

void MakeFrame(TW_FRAME& frame, float left, float top, float right, float bottom) {
  frame.Left = FloatToFIX32(left);
  frame.Top = FloatToFIX32(top);
  frame.Right = FloatToFIX32(right);
  frame.Bottom = FloatToFIX32(bottom);
}

TW_UINT32 GetItemSize(TW_UINT32 itemType) {
  switch (itemType) {
    case TWTY_INT8:
    case TWTY_UINT8: return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL: return 2;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32: return 4;
    case TWTY_FRAME: return 16;
    case TWTY_STR32: return 34;
    case TWTY_STR64: return 66;
    case TWTY_STR128: return 130;
    case TWTY_STR255: return 256;
    default: return 2;
  }
}

void InitImageInfo(TW_IMAGEINFO& info) {
  info.XResolution = FloatToFIX32(0);
  info.YResolution = FloatToFIX32(0);
  info.ImageWidth = -1;
  info.ImageLength = -1;
  info.SamplesPerPixel = 1;
  for (int i = 1; i < 8; ++i) info.BitsPerSample[i] = 0;
  info.BitsPerPixel = 1;
  info.Planar = 0;
  info.PixelType = 0;
  info.Compression = 0;
}

void MakeImageLayout(TW_IMAGELAYOUT& layout, const TW_FRAME& frame, TW_UINT32 documentNumber, TW_UINT32 pageNumber,
                     TW_UINT32 frameNumber) {
  layout.Frame = frame;
  layout.DocumentNumber = documentNumber;
  layout.PageNumber = pageNumber;
  layout.FrameNumber = frameNumber;
}

std::string CutText(const std::string& text, size_t limit) {
  // A TWAIN string field holds its limit's characters and the closing NUL, so a longer text keeps
  // exactly as many characters as a text of the limit's length.
  if (text.size() > limit) return text.substr(0, limit);
  return text;
}

std::string FieldText(const char* field, size_t width) {
  size_t n = 0;
  while (n < width && field[n] != '\0') ++n;
  return std::string(field, n);
}

namespace {
void StoreField(char* field, size_t width, const std::string& text, size_t limit) {
  std::memset(field, 0, width);
  std::string cut = CutText(text, limit);
  std::memcpy(field, cut.data(), std::min(cut.size(), width - 1));
}
}  // namespace

void MakeIdentity(TW_IDENTITY& identity, std::string manufacturer, std::string productFamily, std::string productName,
                  TW_UINT16 majorNum, TW_UINT16 minorNum, TW_UINT16 language, TW_UINT16 country,
                  std::string versionInfo, TW_UINT16 protocolMajor, TW_UINT16 protocolMinor,
                  TW_UINT32 supportedGroups) {
  std::memset(&identity, 0, sizeof(identity));
  identity.Id = 0;
  identity.Version.MajorNum = majorNum;
  identity.Version.MinorNum = minorNum;
  identity.Version.Language = language;
  identity.Version.Country = country;
  StoreField(identity.Version.Info, sizeof(identity.Version.Info), versionInfo, 32);
  identity.ProtocolMajor = protocolMajor;
  identity.ProtocolMinor = protocolMinor;
  identity.SupportedGroups = supportedGroups;
  StoreField(identity.Manufacturer, sizeof(identity.Manufacturer), manufacturer, 32);
  StoreField(identity.ProductFamily, sizeof(identity.ProductFamily), productFamily, 32);
  StoreField(identity.ProductName, sizeof(identity.ProductName), productName, 32);
}

std::string GetIdentityManufacturer(const TW_IDENTITY& identity) {
  return FieldText(identity.Manufacturer, sizeof(identity.Manufacturer));
}
std::string GetIdentityProductName(const TW_IDENTITY& identity) {
  return FieldText(identity.ProductName, sizeof(identity.ProductName));
}
std::string GetIdentityProductFamily(const TW_IDENTITY& identity) {
  return FieldText(identity.ProductFamily, sizeof(identity.ProductFamily));
}
std::string GetVersionInfo(const TW_VERSION& version) { return FieldText(version.Info, sizeof(version.Info)); }

std::string FormatVersion(const TW_VERSION& version) {
  return std::to_string(static_cast<TW_INT16>(version.MajorNum)) + "." +
         std::to_string(static_cast<TW_INT16>(version.MinorNum));
}

void MakeTempFilePath(char (&fileName)[256], const std::string& name) {
  std::string path;
  if (name.find('\\') != std::string::npos) {
    path = CutText(name, 255);
  } else {
    char temp[256] = {};
    DWORD n = GetTempPathA(sizeof(temp), temp);
    if (n >= sizeof(temp)) n = 0;  // a temporary folder too long for the field leaves the bare name
    path = std::string(temp, n) + CutText(name, 255);
  }
  if (path.size() > 255) path.resize(255);
  std::memset(fileName, 0, sizeof(fileName));
  std::memcpy(fileName, path.data(), path.size());
}

// ---- CTWAINOneValue ---------------------------------------------------------------------------

CTWAINOneValue::CTWAINOneValue() : m_ItemType(TWTY_UINT32), m_Value(0), m_Frame{} {}
CTWAINOneValue::CTWAINOneValue(TW_UINT32 value, TW_UINT32 itemType) : m_ItemType(itemType), m_Value(value), m_Frame{} {}
CTWAINOneValue::CTWAINOneValue(float value)
    : m_ItemType(TWTY_FIX32), m_Value(Fix32ToWord(FloatToFIX32(value))), m_Frame{} {}
CTWAINOneValue::CTWAINOneValue(const TW_FRAME& frame) : m_ItemType(TWTY_FRAME), m_Value(0), m_Frame(frame) {}
CTWAINOneValue::CTWAINOneValue(const std::string& text, TW_UINT32 itemType)
    : m_ItemType(itemType), m_Value(0), m_Text(text), m_Frame{} {}
CTWAINOneValue::CTWAINOneValue(TW_BOOL value) : m_ItemType(TWTY_BOOL), m_Value(value), m_Frame{} {}

TW_FIX32 CTWAINOneValue::GetFix32() const { return WordToFix32(m_Value); }

int64_t CTWAINOneValue::GetInteger() const {
  switch (m_ItemType) {
    case TWTY_INT8: return static_cast<int8_t>(m_Value & 0xFF);
    case TWTY_INT16: return static_cast<int16_t>(m_Value & 0xFFFF);
    case TWTY_INT32: return static_cast<int32_t>(m_Value);
    case TWTY_UINT8: return m_Value & 0xFF;
    case TWTY_UINT16: return m_Value & 0xFFFF;
    case TWTY_UINT32: return m_Value;
    case TWTY_BOOL: return (m_Value & 0xFFFF) != 0 ? 1 : 0;
    case TWTY_FIX32: {
      // Whole in the low half, Frac in the high half of the word: Whole * 65536 + Frac.
      uint32_t whole = m_Value & 0xFFFF;
      uint32_t frac = m_Value >> 16;
      return static_cast<int32_t>((whole << 16) | frac);
    }
    default: return 0;
  }
}

float CTWAINOneValue::GetFloat() const {
  if (m_ItemType == TWTY_FIX32) return FIX32ToFloat(GetFix32());
  if (m_ItemType > TWTY_FIX32) return 0;
  return static_cast<float>(GetInteger());
}

TW_UINT16 CTWAINOneValue::GetUInt16() const {
  if (GetItemSize(m_ItemType) > 4) throw CTWAINOneValueException();
  return static_cast<TW_UINT16>(m_Value & 0xFFFF);
}

std::string CTWAINOneValue::GetString() const {
  size_t limit = StringLimit(m_ItemType);
  if (limit == 0) return std::string();
  return CutText(m_Text, limit);
}

bool CTWAINOneValue::operator==(const CTWAINOneValue& other) const {
  if (m_ItemType != other.m_ItemType) return false;
  switch (m_ItemType) {
    case TWTY_INT8:
    case TWTY_UINT8: return (m_Value & 0xFF) == (other.m_Value & 0xFF);
    case TWTY_INT16:
    case TWTY_UINT16: return (m_Value & 0xFFFF) == (other.m_Value & 0xFFFF);
    case TWTY_INT32:
    case TWTY_UINT32: return m_Value == other.m_Value;
    case TWTY_BOOL: return ((m_Value & 0xFFFF) != 0) == ((other.m_Value & 0xFFFF) != 0);
    case TWTY_FIX32: return GetFloat() == other.GetFloat();
    case TWTY_FRAME: return FramesEqual(m_Frame, other.m_Frame);
    default:
      if (IsStringType(m_ItemType)) return GetString() == other.GetString();
      return true;
  }
}

bool CTWAINOneValue::operator<(const CTWAINOneValue& other) const {
  if (m_ItemType != other.m_ItemType) return false;
  switch (m_ItemType) {
    case TWTY_INT8:
    case TWTY_INT16:
    case TWTY_INT32:
    case TWTY_UINT8:
    case TWTY_UINT16:
    case TWTY_UINT32:
    case TWTY_BOOL: return GetInteger() < other.GetInteger();
    case TWTY_FIX32: return GetFloat() < other.GetFloat();
    case TWTY_FRAME: return FIX32ToFloat(m_Frame.Left) < FIX32ToFloat(other.m_Frame.Left);
    default:
      if (IsStringType(m_ItemType)) return GetString() < other.GetString();
      return false;  // the wider text and handle types have no order
  }
}

CTWAINOneValue& CTWAINOneValue::operator+=(const CTWAINOneValue& other) {
  if (GetItemSize(m_ItemType) > 4) throw CTWAINOneValueException();
  switch (m_ItemType) {
    case TWTY_INT8:
    case TWTY_INT16:
    case TWTY_INT32: {
      CTWAINOneValue mine(m_Value, m_ItemType), theirs(other.m_Value, m_ItemType);
      // Two's-complement wrap, as the 32-bit value would on the device; computed unsigned so that
      // an overflow is defined.
      m_Value = static_cast<TW_UINT32>(mine.GetInteger()) + static_cast<TW_UINT32>(theirs.GetInteger());
      break;
    }
    case TWTY_BOOL: m_Value = ((m_Value & 0xFFFF) != 0 || (other.m_Value & 0xFFFF) != 0) ? 1 : 0; break;
    case TWTY_FIX32: m_Value = Fix32ToWord(FloatToFIX32(GetFloat() + other.GetFloat())); break;
    case TWTY_UINT8:
    case TWTY_UINT16:
    case TWTY_UINT32: m_Value += other.m_Value; break;
    default: break;
  }
  return *this;
}

CTWAINOneValue CTWAINOneValue::FromInteger(int64_t value, TW_UINT32 itemType) {
  uint64_t bits = static_cast<uint64_t>(value);
  if (itemType == TWTY_FIX32) {
    TW_FIX32 fix;
    fix.Frac = static_cast<TW_UINT16>(bits & 0xFFFF);
    fix.Whole = static_cast<TW_INT16>((bits >> 16) & 0xFFFF);
    return CTWAINOneValue(Fix32ToWord(fix), TWTY_FIX32);
  }
  return CTWAINOneValue(static_cast<TW_UINT32>(bits & 0xFFFFFFFFu), itemType);
}

// ---- CTWAINArray ------------------------------------------------------------------------------

CTWAINOneValue& CTWAINArray::GetAt(TW_UINT32 index) {
  if (index >= m_Items.size()) throw CTWAINArrayException();
  return m_Items[index];
}
const CTWAINOneValue& CTWAINArray::GetAt(TW_UINT32 index) const {
  if (index >= m_Items.size()) throw CTWAINArrayException();
  return m_Items[index];
}

TW_UINT32 CTWAINArray::IndexOf(const CTWAINOneValue& value) const {
  for (size_t i = 0; i < m_Items.size(); ++i)
    if (m_Items[i] == value) return static_cast<TW_UINT32>(i);
  throw CTWAINArrayException();
}

bool CTWAINArray::Contains(const CTWAINOneValue& value) const {
  return std::find(m_Items.begin(), m_Items.end(), value) != m_Items.end();
}

void CTWAINArray::RemoveAt(TW_UINT32 index) {
  if (index < m_Items.size()) m_Items.erase(m_Items.begin() + index);
}

void CTWAINArray::RemoveAll() { m_Items.clear(); }

// ---- CTWAINEnumeration ------------------------------------------------------------------------

CTWAINOneValue& CTWAINEnumeration::GetCurrentValue() { return GetAt(m_CurrentIndex); }
const CTWAINOneValue& CTWAINEnumeration::GetCurrentValue() const { return GetAt(m_CurrentIndex); }
CTWAINOneValue& CTWAINEnumeration::GetDefaultValue() { return GetAt(m_DefaultIndex); }
const CTWAINOneValue& CTWAINEnumeration::GetDefaultValue() const { return GetAt(m_DefaultIndex); }

void CTWAINEnumeration::AddValue(const CTWAINOneValue& value, bool makeCurrent, bool makeDefault) {
  if (value.GetItemType() == TWTY_FRAME || !Contains(value)) m_Items.push_back(value);
  if (makeCurrent) m_CurrentIndex = IndexOf(value);
  if (makeDefault) m_DefaultIndex = IndexOf(value);
}

void CTWAINEnumeration::RemoveAll() {
  CTWAINArray::RemoveAll();
  m_CurrentIndex = 0;
  m_DefaultIndex = 0;
}

CTWAINArray CTWAINEnumeration::GetArray() const {
  CTWAINArray list;
  for (const auto& item : m_Items) list.Add(item);
  return list;
}

void CTWAINEnumeration::SetArray(const CTWAINArray& list) {
  m_Items.clear();
  for (TW_UINT32 i = 0; i < list.GetSize(); ++i) m_Items.push_back(list.GetAt(i));
}

// ---- CTWAINRange ------------------------------------------------------------------------------

CTWAINRange::CTWAINRange()
    : m_ItemType(TWTY_FIX32), m_Min(0.0f), m_Max(0.0f), m_Step(0.0f), m_Default(0.0f), m_Current(0.0f) {}

CTWAINRange::CTWAINRange(float minimum, float maximum, float step, float current, float defaultValue) {
  Set(minimum, maximum, step, current, defaultValue);
}

void CTWAINRange::Set(float minimum, float maximum, float step, float current, float defaultValue) {
  m_ItemType = TWTY_FIX32;
  m_Min = CTWAINOneValue(minimum);
  m_Max = CTWAINOneValue(maximum);
  m_Step = CTWAINOneValue(step);
  m_Current = CTWAINOneValue(current);
  m_Default = CTWAINOneValue(defaultValue);
}

void CTWAINRange::Set(const CTWAINOneValue& minimum, const CTWAINOneValue& maximum, const CTWAINOneValue& step,
                      const CTWAINOneValue& current, const CTWAINOneValue& defaultValue) {
  m_Min = minimum;
  m_Max = maximum;
  m_Step = step;
  m_Current = current;
  m_Default = defaultValue;
  m_ItemType = defaultValue.GetItemType();  // the last item given decides the type
}

bool CTWAINRange::Contains(const CTWAINOneValue& value) const {
  if (value.GetItemType() != m_ItemType) return false;
  int64_t a = value.GetInteger(), lo = m_Min.GetInteger(), hi = m_Max.GetInteger(), step = m_Step.GetInteger();
  if (a < lo || a > hi) return false;
  if (step == 0) return a == lo;  // a range without a step holds only its minimum
  return (a - lo) % step == 0;
}

bool CTWAINRange::SetCurrentValue(const CTWAINOneValue& value) {
  if (value.GetItemType() != m_ItemType || !Contains(value)) return false;
  m_Current = value;
  return true;
}

bool CTWAINRange::IsValid() const {
  if (m_Max < m_Min || m_Max < m_Current || m_Current < m_Min) return false;
  CTWAINOneValue next = m_Min;
  try {
    next += m_Step;
  } catch (const CTWAINOneValueException&) {
    return false;
  }
  return !(next == m_Min);
}

// ---- CTWAINContainer --------------------------------------------------------------------------

CTWAINContainer::CTWAINContainer() : m_Kind(0) {}
CTWAINContainer::CTWAINContainer(const CTWAINRange& range) : m_Kind(0) { SetRange(range); }
CTWAINContainer::CTWAINContainer(const CTWAINArray& list) : m_Kind(0) { SetArray(list); }
CTWAINContainer::CTWAINContainer(const CTWAINOneValue& value) : m_Kind(0) { SetOneValue(value); }
CTWAINContainer::CTWAINContainer(const CTWAINEnumeration& enumeration) : m_Kind(0) { SetEnumeration(enumeration); }

CTWAINContainer& CTWAINContainer::operator=(const CTWAINContainer& other) {
  m_Kind = other.m_Kind;
  m_Range = other.m_Range;
  m_Enumeration = other.m_Enumeration;
  return *this;
}

void CTWAINContainer::SetRange(const CTWAINRange& range) {
  m_Kind = TWON_RANGE;
  m_Range = range;
}

void CTWAINContainer::SetArray(const CTWAINArray& list) {
  m_Kind = TWON_ARRAY;
  m_Enumeration.SetArray(list);
  m_Enumeration.SetCurrentIndex(0);
  m_Enumeration.SetDefaultIndex(0);
}

void CTWAINContainer::SetOneValue(const CTWAINOneValue& value) {
  m_Kind = TWON_ONEVALUE;
  m_Enumeration.RemoveAll();
  m_Enumeration.AddValue(value);
}

void CTWAINContainer::SetEnumeration(const CTWAINEnumeration& enumeration) {
  m_Kind = TWON_ENUMERATION;
  m_Enumeration = enumeration;
}

CTWAINRange CTWAINContainer::GetRange() const {
  if (m_Kind != TWON_RANGE) throw CTWAINContainerException();
  return m_Range;
}

CTWAINEnumeration CTWAINContainer::GetEnumeration() const {
  if (m_Kind != TWON_ENUMERATION) throw CTWAINContainerException();
  return m_Enumeration;
}

CTWAINArray CTWAINContainer::GetArray() const {
  if (m_Kind != TWON_ARRAY && m_Kind != TWON_ENUMERATION) throw CTWAINContainerException();
  return m_Enumeration.GetArray();
}

CTWAINOneValue CTWAINContainer::GetOneValue() const {
  if (m_Kind != TWON_ONEVALUE || m_Enumeration.IsEmpty()) throw CTWAINContainerException();
  return m_Enumeration.GetAt(0);
}

bool CTWAINContainer::Contains(const CTWAINOneValue& value) const {
  switch (m_Kind) {
    case TWON_ARRAY:
    case TWON_ENUMERATION: return m_Enumeration.Contains(value);
    case TWON_ONEVALUE: return !m_Enumeration.IsEmpty() && m_Enumeration.GetAt(0) == value;
    default: throw CTWAINContainerException();
  }
}
