// The properties of one item: names, current values, the values before the application's change,
// access flags and valid values.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "com/variant.h"
#include "wia/service.h"
#include "wia/types.h"

namespace wia::detail {

// A PROPVARIANT that owns what it holds.
class Value {
 public:
  Value() { PropVariantInit(&v_); }
  ~Value() { PropVariantClear(&v_); }
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
  // Deep copy; E_OUTOFMEMORY or DISP_E_BADVARTYPE leave the value as it was.
  HRESULT Assign(const PROPVARIANT& source);
  HRESULT CopyTo(PROPVARIANT* out) const { return PropVariantCopy(out, &v_); }
  const PROPVARIANT& get() const { return v_; }

 private:
  PROPVARIANT v_;
};

// An integer value of any of the integer types.
bool AsLong(const PROPVARIANT& v, LONG* out);

struct Property {
  std::u16string name;
  Value current;
  Value old;
  PropertyAttributes valid;
};

class PropertyStore {
 public:
  bool Has(PROPID id) const { return props_.count(id) != 0; }
  Property* Find(PROPID id);
  const Property* Find(PROPID id) const;
  std::vector<PROPID> Ids() const;
  // The id of a spec; false when a name is not known or the kind is bad.
  bool Resolve(const PROPSPEC& spec, PROPID* id) const;

  // Creates the property (empty, read-only, no valid values) or renames it.
  HRESULT Create(PROPID id, const std::u16string& name);
  // Sets the current value, creating the property when it is not there yet.
  HRESULT Write(PROPID id, const PROPVARIANT& value);
  HRESULT SetAttributes(PROPID id, const WIA_PROPERTY_INFO& info);
  HRESULT SetRange(PROPID id, LONG min, LONG nominal, LONG max, LONG step);
  HRESULT SetValidGuids(PROPID id, const std::vector<GUID>& guids);
  // E_INVALIDARG when the current value is not among the valid values.
  HRESULT Check(PROPID id) const;
  static bool IsValid(const PropertyAttributes& valid, const PROPVARIANT& value);

  // Before an application's change: old = current for every property. Commit makes old follow
  // current again; Rollback makes current go back to old.
  HRESULT Snapshot();
  HRESULT Rollback();

 private:
  std::map<PROPID, Property> props_;
};

}  // namespace wia::detail
