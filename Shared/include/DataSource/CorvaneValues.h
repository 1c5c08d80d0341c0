// The value model in which every capability is held and exchanged: a typed TWAIN item, a list of
// items, a list with a current and a default index, a range, and the container of any of the
// four TWAIN container kinds. Getters return copies; only element access by index hands out a
// reference.
#pragma once

#include <string>
#include <vector>

#include "DataSource/CorvaneExceptions.h"
#include "twain/twain.h"

namespace Corvane {

class CTWAINOneValue {
 public:
  CTWAINOneValue();
  CTWAINOneValue(TW_UINT32 value, TW_UINT32 itemType);
  explicit CTWAINOneValue(float value);
  explicit CTWAINOneValue(const TW_FRAME& frame);
  CTWAINOneValue(const std::string& text, TW_UINT32 itemType);
  explicit CTWAINOneValue(TW_BOOL value);
  CTWAINOneValue(const CTWAINOneValue&) = default;
  CTWAINOneValue& operator=(const CTWAINOneValue&) = default;

  TW_UINT32 GetItemType() const { return m_ItemType; }
  TW_UINT32 GetValue() const { return m_Value; }
  TW_FRAME GetFrame() const { return m_Frame; }
  TW_FIX32 GetFix32() const;

  int64_t GetInteger() const;
  float GetFloat() const;
  TW_UINT16 GetUInt16() const;
  std::string GetString() const;
  bool operator==(const CTWAINOneValue& other) const;
  bool operator<(const CTWAINOneValue& other) const;
  CTWAINOneValue& operator+=(const CTWAINOneValue& other);

  // TW_ONEVALUE layout at the pointer. The reader takes at most `available` bytes.
  void ToTWAIN(void* oneValue) const;
  void FromTWAIN(const void* oneValue);
  // Writes the item alone (no ItemType) in the layout of `itemType`, as lists hold it.
  void WriteItem(BYTE* at, TW_UINT32 itemType) const;
  // Reads one list item of `itemType` from `at`.
  static CTWAINOneValue ReadItem(const BYTE* at, TW_UINT32 itemType);
  // An item of `itemType` from an integer in the integer view.
  static CTWAINOneValue FromInteger(int64_t value, TW_UINT32 itemType);

 private:
  TW_UINT32 m_ItemType;
  TW_UINT32 m_Value;
  std::string m_Text;
  TW_FRAME m_Frame;
};

class CTWAINArray {
 public:
  CTWAINArray() = default;
  CTWAINArray(const CTWAINArray&) = default;
  CTWAINArray& operator=(const CTWAINArray&) = default;
  // No virtual destructor: lists are values and never deleted through the base.
  ~CTWAINArray() = default;

  TW_UINT32 GetSize() const { return static_cast<TW_UINT32>(m_Items.size()); }
  bool IsEmpty() const { return m_Items.empty(); }
  // The element at an index inside the list; an index outside it throws CTWAINArrayException.
  CTWAINOneValue& GetAt(TW_UINT32 index);
  const CTWAINOneValue& GetAt(TW_UINT32 index) const;
  void Add(const CTWAINOneValue& value) { m_Items.push_back(value); }
  TW_UINT32 IndexOf(const CTWAINOneValue& value) const;
  bool Contains(const CTWAINOneValue& value) const;
  virtual void RemoveAt(TW_UINT32 index);
  virtual void RemoveAll();
  bool AssignIntersection(const CTWAINArray& requested, const CTWAINArray& allowed);

  // TW_ARRAY layout. The reader stays inside `available` bytes and refuses what does not fit.
  void ToTWAIN(void* array) const;
  void FromTWAIN(const void* array, size_t available);
  size_t GetTWAINSize() const;

 protected:
  std::vector<CTWAINOneValue> m_Items;
};

class CTWAINEnumeration : public CTWAINArray {
 public:
  CTWAINEnumeration() = default;
  CTWAINEnumeration(const CTWAINEnumeration&) = default;
  CTWAINEnumeration& operator=(const CTWAINEnumeration&) = default;
  ~CTWAINEnumeration() = default;

  TW_UINT32 GetCurrentIndex() const { return m_CurrentIndex; }
  TW_UINT32 GetDefaultIndex() const { return m_DefaultIndex; }
  void SetCurrentIndex(TW_UINT32 index) { m_CurrentIndex = index; }
  void SetDefaultIndex(TW_UINT32 index) { m_DefaultIndex = index; }
  CTWAINOneValue& GetCurrentValue();
  const CTWAINOneValue& GetCurrentValue() const;
  CTWAINOneValue& GetDefaultValue();
  const CTWAINOneValue& GetDefaultValue() const;
  void AddValue(const CTWAINOneValue& value, bool makeCurrent = false, bool makeDefault = false);
  void RemoveAll() override;
  // The list alone.
  CTWAINArray GetArray() const;
  void SetArray(const CTWAINArray& list);

  bool SelectValue(const CTWAINOneValue& value, bool& adjusted);
  bool SelectOrAdd(const CTWAINOneValue& value, const CTWAINArray& allowed, bool allowAdd);
  bool Constrain(const CTWAINEnumeration& requested, const CTWAINArray& allowed);
  bool ConstrainToRange(const class CTWAINRange& requested, const CTWAINArray& allowed);

  void ToTWAIN(void* enumeration) const;
  void FromTWAIN(const void* enumeration, size_t available);
  size_t GetTWAINSize() const;

 private:
  TW_UINT32 m_CurrentIndex = 0;
  TW_UINT32 m_DefaultIndex = 0;
};

class CTWAINRange {
 public:
  CTWAINRange();
  CTWAINRange(float minimum, float maximum, float step, float current, float defaultValue);
  explicit CTWAINRange(const TW_RANGE& range);
  CTWAINRange(const CTWAINRange&) = default;
  CTWAINRange& operator=(const CTWAINRange&) = default;

  void Set(float minimum, float maximum, float step, float current, float defaultValue);
  void Set(const CTWAINOneValue& minimum, const CTWAINOneValue& maximum, const CTWAINOneValue& step,
           const CTWAINOneValue& current, const CTWAINOneValue& defaultValue);
  TW_UINT32 GetItemType() const { return m_ItemType; }
  void SetItemType(TW_UINT32 itemType) { m_ItemType = itemType; }
  CTWAINOneValue GetMinValue() const { return m_Min; }
  CTWAINOneValue GetMaxValue() const { return m_Max; }
  CTWAINOneValue GetStepValue() const { return m_Step; }
  CTWAINOneValue GetDefaultValue() const { return m_Default; }
  CTWAINOneValue GetCurrentValue() const { return m_Current; }
  void SetDefaultValue(const CTWAINOneValue& value) { m_Default = value; }
  bool Contains(const CTWAINOneValue& value) const;
  bool SetCurrentValue(const CTWAINOneValue& value);
  // Sets the current item without any test.
  void ForceCurrentValue(const CTWAINOneValue& value) { m_Current = value; }
  // Minimum <= current <= maximum and minimum + step differs from the minimum.
  bool IsValid() const;

  bool SelectValue(const CTWAINOneValue& value, bool& adjusted);
  bool Constrain(const CTWAINRange& requested, const CTWAINRange& allowed);
  void ConvertUnits(CTWAINRange& out, TW_UINT16 fromUnits, TW_UINT16 toUnits, float resolution) const;

  void ToTWAIN(void* range) const;
  void FromTWAIN(const void* range);

 private:
  TW_UINT32 m_ItemType;
  CTWAINOneValue m_Min;
  CTWAINOneValue m_Max;
  CTWAINOneValue m_Step;
  CTWAINOneValue m_Default;
  CTWAINOneValue m_Current;
};

class CTWAINContainer {
 public:
  CTWAINContainer();
  explicit CTWAINContainer(const CTWAINRange& range);
  explicit CTWAINContainer(const CTWAINArray& list);
  explicit CTWAINContainer(const CTWAINOneValue& value);
  explicit CTWAINContainer(const CTWAINEnumeration& enumeration);
  // Reads the application's container; see FromTWAINHandle.
  explicit CTWAINContainer(const TW_CAPABILITY& capability);
  CTWAINContainer(const CTWAINContainer&) = default;
  CTWAINContainer& operator=(const CTWAINContainer& other);

  TW_UINT32 GetKind() const { return m_Kind; }
  void SetRange(const CTWAINRange& range);
  void SetArray(const CTWAINArray& list);
  void SetOneValue(const CTWAINOneValue& value);
  void SetEnumeration(const CTWAINEnumeration& enumeration);
  CTWAINRange GetRange() const;
  CTWAINEnumeration GetEnumeration() const;
  CTWAINArray GetArray() const;
  CTWAINOneValue GetOneValue() const;
  bool Contains(const CTWAINOneValue& value) const;

  size_t GetTWAINSize() const;
  // A new handle holding the container in its TWAIN layout; null when memory runs out.
  TW_HANDLE ToTWAINHandle() const;
  // Reads a container of `kind` from the application's handle. The handle is only read: every
  // read stays inside its allocation, and a handle that is null, cannot be locked or holds a
  // malformed container is refused with a container error, changing nothing.
  void FromTWAINHandle(TW_HANDLE handle, TW_UINT32 kind);

 private:
  TW_UINT32 m_Kind;
  CTWAINRange m_Range;
  CTWAINEnumeration m_Enumeration;
};

// What a value or a list offered to a family of a default and a current list came to.
enum SetOutcome { kSetAccepted, kSetAdjusted, kSetRefused };
// One value: an exact member silently, a numeric value inside the current list's span on the
// nearest member (adjusted), a value the default list holds appended and made current.
SetOutcome SetEnumValue(CTWAINEnumeration& current, const CTWAINEnumeration& defaults, const CTWAINOneValue& item);
// The application's enumeration constrains the current list against the default list; when
// nothing of it is taken the current list stays as it was.
SetOutcome SetEnumList(CTWAINEnumeration& current, const CTWAINEnumeration& defaults,
                       const CTWAINEnumeration& requested);

}  // namespace Corvane

// Functions on TWAIN records.
TW_FIX32 FloatToFIX32(float value);
float FIX32ToFloat(const TW_FIX32& value);
bool FloatEquals(float a, float b);
void MakeFrame(TW_FRAME& frame, float left, float top, float right, float bottom);
TW_UINT32 GetItemSize(TW_UINT32 itemType);
void InitImageInfo(TW_IMAGEINFO& info);
void MakeImageLayout(TW_IMAGELAYOUT& layout, const TW_FRAME& frame, TW_UINT32 documentNumber, TW_UINT32 pageNumber,
                     TW_UINT32 frameNumber);
void MakeIdentity(TW_IDENTITY& identity, std::string manufacturer, std::string productFamily, std::string productName,
                  TW_UINT16 majorNum, TW_UINT16 minorNum, TW_UINT16 language, TW_UINT16 country,
                  std::string versionInfo, TW_UINT16 protocolMajor, TW_UINT16 protocolMinor,
                  TW_UINT32 supportedGroups);
std::string GetIdentityManufacturer(const TW_IDENTITY& identity);
std::string GetIdentityProductName(const TW_IDENTITY& identity);
std::string GetIdentityProductFamily(const TW_IDENTITY& identity);
std::string GetVersionInfo(const TW_VERSION& version);
std::string FormatVersion(const TW_VERSION& version);
void MakeTempFilePath(char (&fileName)[256], const std::string& name);
// The text of a fixed-width TWAIN string field: up to its first NUL, never past the field.
std::string FieldText(const char* field, size_t width);
// A text cut to the TWAIN limit n (32, 64, 128, 255): longer texts keep their first n bytes, which
// the field of that limit holds with its closing NUL.
std::string CutText(const std::string& text, size_t limit);

// Unit conversions (lengths in inches unless said otherwise).
float ConvertUnits(float value, TW_UINT16 fromUnits, TW_UINT16 toUnits, float resolution);
TW_FRAME ConvertFrameUnits(const TW_FRAME& frame, TW_FRAME& out, TW_UINT16 fromUnits, TW_UINT16 toUnits,
                           float xResolution, float yResolution);
Corvane::CTWAINEnumeration ConvertEnumerationUnits(const Corvane::CTWAINEnumeration& enumeration,
                                                   Corvane::CTWAINEnumeration& out, TW_UINT16 fromUnits,
                                                   TW_UINT16 toUnits, float resolution);
// Resolutions are dots per unit, a density: they convert inversely to lengths (300 dots per inch
// are 11.81 dots per millimetre). Dots per inch in `units`, and a density in `units` as dots per
// inch (whole dots per inch come back whole from the TW_FIX32 of their density).
float ResolutionInUnits(float dpi, TW_UINT16 units);
float ResolutionInDPI(float density, TW_UINT16 units);
Corvane::CTWAINEnumeration ResolutionsInUnits(const Corvane::CTWAINEnumeration& dpi, TW_UINT16 units);
Corvane::CTWAINEnumeration ResolutionsInDPI(const Corvane::CTWAINEnumeration& densities, TW_UINT16 units);
Corvane::CTWAINRange ResolutionRangeInDPI(const Corvane::CTWAINRange& densities, TW_UINT16 units);
// The frame of a TWAIN paper size (left and top 0, right the width, bottom the height) in `units`;
// TWSS_NONE and the ids the table does not know give the all-zero frame.
TW_FRAME GetSupportedSizeFrame(TW_UINT16 size, TW_UINT16 units, float xResolution, float yResolution);
