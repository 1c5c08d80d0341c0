#include <gtest/gtest.h>

#include "com/bstr.h"
#include "com/combase.h"
#include "fixture.h"
#include "wia/wias.h"

namespace {

PROPSPEC specOf(PROPID id) {
  PROPSPEC s{};
  s.ulKind = PRSPEC_PROPID;
  s.propid = id;
  return s;
}

TEST_F(WiaService, AcceptedWriteRunsTheDriversRulesWithOldAndNewValues) {
  ASSERT_EQ(feeder_->WriteLong(WIA_IPS_XRES, 300), S_OK);
  // The driver saw the change with the value before it.
  EXPECT_TRUE(log_->xres.bChanged);
  EXPECT_EQ(log_->xres.Old.lVal, 100);
  EXPECT_EQ(log_->xres.Current.lVal, 300);
  // Its rules wrote the dependent values and a new range.
  EXPECT_EQ(readLong(feeder_, WIA_IPS_YRES), 300);
  EXPECT_EQ(readLong(feeder_, WIA_IPS_XEXTENT), 2544);
  wia::PropertyAttributes a;
  ASSERT_EQ(feeder_->Attributes(WIA_IPS_XEXTENT, &a), S_OK);
  EXPECT_EQ(a.min, 511);
  EXPECT_EQ(a.max, 3672);
  // Outside a validation the old value is the current one.
  LONG value = 0, old = 0;
  ASSERT_EQ(wiasReadPropLong(feeder_->Context(), WIA_IPS_XRES, &value, &old, TRUE), S_OK);
  EXPECT_EQ(old, 300);
  // A second change starts from the accepted values.
  ASSERT_EQ(feeder_->WriteLong(WIA_IPS_XRES, 150), S_OK);
  EXPECT_EQ(log_->xres.Old.lVal, 300);
}

TEST_F(WiaService, RefusedWriteRestoresEveryValue) {
  // 250 is not among the valid resolutions: the driver's rules ran (and wrote the vertical
  // resolution and the extent) before the final check refused it.
  EXPECT_EQ(feeder_->WriteLong(WIA_IPS_XRES, 250), E_INVALIDARG);
  EXPECT_EQ(log_->lastValidation, E_INVALIDARG);
  EXPECT_EQ(readLong(feeder_, WIA_IPS_XRES), 100);
  EXPECT_EQ(readLong(feeder_, WIA_IPS_YRES), 100);
  EXPECT_EQ(readLong(feeder_, WIA_IPS_XEXTENT), 848);

  // A changed value is checked against its valid values when the rule reads it: the colour
  // intent is not among the valid bits.
  EXPECT_EQ(feeder_->WriteLong(WIA_IPS_CUR_INTENT, WIA_INTENT_IMAGE_TYPE_COLOR), E_INVALIDARG);
  EXPECT_EQ(readLong(feeder_, WIA_IPS_CUR_INTENT), 0);
  EXPECT_EQ(feeder_->WriteLong(WIA_IPS_CUR_INTENT, WIA_INTENT_IMAGE_TYPE_TEXT), S_OK);
}

TEST_F(WiaService, WritesTheApplicationMayNotMake) {
  int validations = log_->validateCalls;
  EXPECT_EQ(feeder_->WriteLong(WIA_IPA_DEPTH, 8), E_ACCESSDENIED);       // read-only
  EXPECT_EQ(feeder_->WriteLong(WIA_IPS_THRESHOLD, 1), E_INVALIDARG);     // not a property of the item
  EXPECT_EQ(feeder_->WriteGuid(WIA_IPS_XRES, WiaImgFmt_BMP), E_INVALIDARG);  // another type
  EXPECT_EQ(feeder_->Write(0, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(log_->validateCalls, validations);  // none reached the driver
  EXPECT_EQ(readLong(feeder_, WIA_IPA_DEPTH), 1);

  // A property named by its name.
  PROPSPEC byName{};
  byName.ulKind = PRSPEC_LPWSTR;
  byName.lpwstr = const_cast<LPOLESTR>(u"Data Type");
  PROPVARIANT v;
  PropVariantInit(&v);
  v.vt = VT_I4;
  v.lVal = WIA_DATA_GRAYSCALE;
  ASSERT_EQ(feeder_->Write(1, &byName, &v), S_OK);
  EXPECT_EQ(readLong(feeder_, WIA_IPA_DEPTH), 8);
  byName.lpwstr = const_cast<LPOLESTR>(u"No Such Property");
  EXPECT_EQ(feeder_->Write(1, &byName, &v), E_INVALIDARG);
}

TEST_F(WiaService, MediaTypeChoosesTheValidFormats) {
  ASSERT_EQ(feeder_->WriteLong(WIA_IPA_TYMED, TYMED_CALLBACK), S_OK);
  GUID format{};
  ASSERT_EQ(feeder_->ReadGuid(WIA_IPA_FORMAT, &format), S_OK);
  EXPECT_EQ(format, WiaImgFmt_MEMORYBMP);
  wia::PropertyAttributes a;
  ASSERT_EQ(feeder_->Attributes(WIA_IPA_FORMAT, &a), S_OK);
  EXPECT_EQ(a.guids, std::vector<GUID>{WiaImgFmt_MEMORYBMP});
  // The file format is no longer valid for callbacks.
  EXPECT_EQ(feeder_->WriteGuid(WIA_IPA_FORMAT, WiaImgFmt_BMP), E_INVALIDARG);
  ASSERT_EQ(feeder_->WriteLong(WIA_IPA_TYMED, TYMED_FILE), S_OK);
  ASSERT_EQ(feeder_->ReadGuid(WIA_IPA_FORMAT, &format), S_OK);
  EXPECT_EQ(format, WiaImgFmt_BMP);
}

TEST_F(WiaService, ReadsTellMissingFromWrong) {
  BYTE* item = feeder_->Context();
  LONG value = 7;
  EXPECT_EQ(wiasReadPropLong(item, 9999, &value, nullptr, FALSE), S_FALSE);
  EXPECT_EQ(wiasReadPropLong(item, 9999, &value, nullptr, TRUE), E_INVALIDARG);
  EXPECT_EQ(wiasReadPropLong(item, WIA_IPA_FULL_ITEM_NAME, &value, nullptr, TRUE), E_INVALIDARG);  // a text
  BSTR text = nullptr, old = nullptr;
  ASSERT_EQ(wiasReadPropStr(item, WIA_IPA_FULL_ITEM_NAME, &text, &old, TRUE), S_OK);
  EXPECT_EQ(com::BstrText(text), u"0000\\Root\\Feeder");
  EXPECT_EQ(com::BstrText(old), u"0000\\Root\\Feeder");
  SysFreeString(text);
  SysFreeString(old);
  EXPECT_EQ(wiasReadPropStr(item, WIA_IPS_XRES, &text, nullptr, TRUE), E_INVALIDARG);  // a number
  EXPECT_EQ(text, nullptr);

  PROPSPEC specs[] = {specOf(WIA_IPS_XRES), specOf(9999), specOf(WIA_IPA_FORMAT)};
  PROPVARIANT values[3], olds[3];
  ASSERT_EQ(wiasReadMultiple(item, 3, specs, values, olds), S_FALSE);
  EXPECT_EQ(values[0].lVal, 100);
  EXPECT_EQ(values[1].vt, VT_EMPTY);
  ASSERT_EQ(values[2].vt, VT_CLSID);
  EXPECT_EQ(*values[2].puuid, WiaImgFmt_BMP);
  EXPECT_NE(values[2].puuid, olds[2].puuid);  // copies
  FreePropVariantArray(3, values);
  FreePropVariantArray(3, olds);
  ASSERT_EQ(wiasReadMultiple(item, 1, specs, values, nullptr), S_OK);
}

TEST_F(WiaService, PropertyContextsMarkTheSpecifiedProperties) {
  PROPSPEC specs[] = {specOf(WIA_IPS_XRES)};
  PROPID extra[] = {9001};
  WIA_PROPERTY_CONTEXT context;
  ASSERT_EQ(wiasCreatePropContext(1, specs, 1, extra, &context), S_OK);
  BYTE* item = feeder_->Context();
  WIAS_CHANGED_VALUE_INFO info{};
  ASSERT_EQ(wiasGetChangedValueLong(item, &context, FALSE, WIA_IPS_XRES, &info), S_OK);
  EXPECT_TRUE(info.bChanged);
  ASSERT_EQ(wiasGetChangedValueLong(item, &context, FALSE, WIA_IPS_YRES, &info), S_OK);
  EXPECT_FALSE(info.bChanged);  // in the context, not changed
  EXPECT_EQ(wiasSetPropChanged(WIA_IPS_YRES, &context, TRUE), S_OK);
  ASSERT_EQ(wiasGetChangedValueLong(item, &context, FALSE, WIA_IPS_YRES, &info), S_OK);
  EXPECT_TRUE(info.bChanged);
  EXPECT_EQ(wiasSetPropChanged(9001, &context, TRUE), S_OK);
  EXPECT_EQ(wiasSetPropChanged(9002, &context, TRUE), E_INVALIDARG);
  EXPECT_EQ(wiasGetChangedValueLong(item, &context, FALSE, 9999, &info), E_INVALIDARG);  // no such property
  ASSERT_EQ(wiasFreePropContext(&context), S_OK);
  EXPECT_EQ(context.pProps, nullptr);

  PROPSPEC byName{};
  byName.ulKind = PRSPEC_LPWSTR;
  byName.lpwstr = const_cast<LPOLESTR>(u"Horizontal Resolution");
  EXPECT_EQ(wiasCreatePropContext(1, &byName, 0, nullptr, &context), E_INVALIDARG);
  com::FailNextAllocations(1);
  EXPECT_EQ(wiasCreatePropContext(1, specs, 0, nullptr, &context), E_OUTOFMEMORY);
}

TEST_F(WiaService, ValidRangesAndValidationOfTheServiceFunctions) {
  BYTE* item = feeder_->Context();
  EXPECT_EQ(wiasSetValidRangeLong(item, WIA_IPS_XEXTENT, 100, 200, 300, 1), S_OK);
  EXPECT_EQ(wiasSetValidRangeLong(item, WIA_IPS_XRES, 100, 200, 300, 1), E_INVALIDARG);  // a list
  PROPSPEC extent = specOf(WIA_IPS_XEXTENT);
  EXPECT_EQ(wiasValidateItemProperties(item, 1, &extent), E_INVALIDARG);  // 848 is now beyond 300
  ASSERT_EQ(wiasWritePropLong(item, WIA_IPS_XEXTENT, 300), S_OK);
  EXPECT_EQ(wiasValidateItemProperties(item, 1, &extent), S_OK);
  // Properties the item does not have are passed over.
  PROPSPEC missing = specOf(WIA_DPS_PAGES);
  EXPECT_EQ(wiasValidateItemProperties(item, 1, &missing), S_OK);
  // A flag value with a bit outside the valid bits.
  PROPSPEC select = specOf(WIA_DPS_DOCUMENT_HANDLING_SELECT);
  ASSERT_EQ(wiasWritePropLong(root_->Context(), WIA_DPS_DOCUMENT_HANDLING_SELECT, FEEDER | FRONT_ONLY), S_OK);
  EXPECT_EQ(wiasValidateItemProperties(root_->Context(), 1, &select), E_INVALIDARG);
  // A long cannot overwrite a text.
  EXPECT_EQ(wiasWritePropLong(item, WIA_IPA_FULL_ITEM_NAME, 1), E_INVALIDARG);
}

TEST_F(WiaService, InstallingPropertiesNeedsNamesFirst) {
  BYTE* item = feeder_->Context();
  PROPSPEC spec = specOf(8001);
  WIA_PROPERTY_INFO info{};
  info.lAccessFlags = WIA_PROP_RW | WIA_PROP_RANGE;
  info.vt = VT_I4;
  info.ValidVal.Range = {0, 5, 10, 1};
  EXPECT_EQ(wiasSetItemPropAttribs(item, 1, &spec, &info), E_INVALIDARG);  // no such property yet
  PROPID id = 8001;
  LPOLESTR name = const_cast<LPOLESTR>(u"Extra");
  ASSERT_EQ(wiasSetItemPropNames(item, 1, &id, &name), S_OK);
  ASSERT_EQ(wiasSetItemPropAttribs(item, 1, &spec, &info), S_OK);
  PROPVARIANT v;
  PropVariantInit(&v);
  v.vt = VT_I4;
  v.lVal = 5;
  ASSERT_EQ(wiasWriteMultiple(item, 1, &spec, &v), S_OK);
  EXPECT_EQ(feeder_->PropertyName(8001), u"Extra");
  EXPECT_EQ(feeder_->WriteLong(8001, 11), E_INVALIDARG);  // the driver's final check refuses it
  EXPECT_EQ(feeder_->WriteLong(8001, 10), S_OK);
  LPOLESTR noName = nullptr;
  EXPECT_EQ(wiasSetItemPropNames(item, 1, &id, &noName), E_INVALIDARG);
}

class Wia1Properties : public Wia1Service {};

TEST_F(Wia1Properties, TheRootsSettingsAreValidatedToo) {
  ASSERT_EQ(root_->WriteLong(WIA_DPS_DOCUMENT_HANDLING_SELECT, FEEDER | DUPLEX), S_OK);
  EXPECT_EQ(root_->WriteLong(WIA_DPS_PAGES, 601), E_INVALIDARG);
  EXPECT_EQ(readLong(root_, WIA_DPS_PAGES), 1);
  EXPECT_EQ(root_->WriteLong(WIA_DPS_PAGES, 0), S_OK);
}

}  // namespace
