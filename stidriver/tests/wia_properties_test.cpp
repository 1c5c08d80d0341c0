// Every property of the root and the Feeder item, its initial value and its valid values, under
// both WIA generations and for scanners with and without duplex and colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "wia_fixture.h"

namespace {

constexpr ULONG RO = WIA_PROP_READ | WIA_PROP_NONE;
constexpr ULONG RANGE = WIA_PROP_RW | WIA_PROP_RANGE;
constexpr ULONG LIST = WIA_PROP_RW | WIA_PROP_LIST;
constexpr ULONG FLAG = WIA_PROP_RW | WIA_PROP_FLAG;

// One long property: its value and valid values (range: min, nominal, max; list: the values
// and nominal; flag: nominal and valid bits).
struct LongRow {
  PROPID id;
  std::u16string name;
  ULONG access;
  LONG value;
  LONG min = 0, nominal = 0, max = 0;
  std::vector<LONG> list = {};
  LONG validBits = 0;
};

LongRow ro(PROPID id, std::u16string name, LONG value) { return {id, std::move(name), RO, value}; }
LongRow range(PROPID id, std::u16string name, LONG value, LONG nominal, LONG min, LONG max) {
  return {id, std::move(name), RANGE, value, min, nominal, max};
}
LongRow list(PROPID id, std::u16string name, LONG value, std::vector<LONG> values) {
  return {id, std::move(name), LIST, value, 0, value, 0, std::move(values)};
}
LongRow flag(PROPID id, std::u16string name, LONG value, LONG validBits) {
  return {id, std::move(name), FLAG, value, 0, value, 0, {}, validBits};
}

struct Scanner {
  bool wia2;
  bool duplex;
  bool colour;
};

void PrintTo(const Scanner& s, std::ostream* os) {
  *os << (s.wia2 ? "WIA 2.0" : "WIA 1.0") << (s.duplex ? ", duplex" : ", simplex") << (s.colour ? ", colour" : ", mono");
}

std::vector<LongRow> rootRows(const Scanner& s) {
  std::vector<LongRow> rows = {
      ro(3086, u"Document Handling Capabilities", s.duplex ? 0x25 : 0x21),
      ro(3087, u"Document Handling Status", 1),
      ro(3095, u"Max Scan Time", 30000),
  };
  if (!s.wia2) {
    std::vector<LongRow> wia1 = {
        ro(3078, u"Sheet Feeder Registration", 0),
        flag(3088, u"Document Handling Select", 1, s.duplex ? 5 : 1),
        ro(3076, u"Horizontal Sheet Feed Size", 12240),
        ro(3077, u"Vertical Sheet Feed Size", 40000),
        ro(3104, u"Minimum Horizontal Sheet Feed Size", 1704),
        ro(3105, u"Minimum Vertical Sheet Feed Size", 2500),
        range(3096, u"Pages", 0, 0, 0, 600),
        ro(3090, u"Horizontal Optical Resolution", 600),
        ro(3091, u"Vertical Optical Resolution", 600),
        ro(4102, u"Access Rights", 3),
    };
    rows.insert(rows.end(), wia1.begin(), wia1.end());
  }
  return rows;
}

std::vector<LongRow> feederRows(const Scanner& s) {
  const std::vector<LONG> resolutions = {100, 150, 200, 240, 300, 400, 500, 600};
  std::vector<LongRow> rows = {
      ro(4102, u"Access Rights", 3),
      flag(6146, u"Current Intent", 0, s.colour ? 0x30007 : 0x30006),
      list(6147, u"Horizontal Resolution", 100, resolutions),
      list(6148, u"Vertical Resolution", 100, resolutions),
      range(6149, u"Horizontal Start Position", 0, 0, 0, 1054),
      range(6150, u"Vertical Start Position", 0, 0, 0, 3750),
      range(6151, u"Horizontal Extent", 848, 848, 170, 1224),
      range(6152, u"Vertical Extent", 1100, 1100, 250, 4000),
      range(6154, u"Brightness", 0, 0, -1000, 1000),
      range(6155, u"Contrast", 0, 0, -1000, 1000),
      range(6159, u"Threshold", 128, 128, 0, 255),
      ro(4116, u"Item Size", 118862),
      list(4103, u"Data Type", 0, s.colour ? std::vector<LONG>{0, 2, 3} : std::vector<LONG>{0, 2}),
      list(4108, u"Media Type", 2, s.wia2 ? std::vector<LONG>{2} : std::vector<LONG>{2, 128}),
      ro(4109, u"Channels Per Pixel", 1),
      ro(4110, u"Bits Per Channel", 1),
      ro(4112, u"Pixels Per Line", 848),
      ro(4114, u"Number of Lines", 1100),
      ro(4113, u"Bytes Per Line", 108),
      ro(4111, u"Planar", 0),
      ro(4118, u"Buffer Size", 65536),
  };
  std::vector<LongRow> more;
  if (s.wia2) {
    more = {
        range(3096, u"Pages", 1, 0, 0, 600),
        list(4104, u"Bits Per Pixel", 1, {1, 8, 24}),
        list(6153, u"Photometric Interpretation", 0, {0}),
        list(6156, u"Orientation", 0, {0}),
        list(4107, u"Compression", 0, {0}),
        ro(3108, u"Supports Child Item Creation", 0),
        ro(3103, u"Show preview control", 1),
        list(3100, u"Preview", 0, {0}),
        list(3097, u"Page Size", 2, {2}),
        ro(3098, u"Page Width", 8480),
        ro(3099, u"Page Height", 11000),
        list(6157, u"Rotation", 0, {0}),
        flag(3088, u"Document Handling Select", 0x20, 0x24),
        ro(6165, u"Maximum Horizontal Scan Size", 12240),
        ro(6166, u"Maximum Vertical Scan Size", 40000),
        ro(6167, u"Minimum Horizontal Scan Size", 1704),
        ro(6168, u"Minimum Vertical Scan Size", 2500),
        ro(3090, u"Horizontal Optical Resolution", 600),
        ro(3091, u"Vertical Optical Resolution", 600),
        ro(3078, u"Sheet Feeder Registration", 0),
    };
  } else {
    more = {ro(4104, u"Bits Per Pixel", 1), ro(6153, u"Photometric Interpretation", 0), ro(4107, u"Compression", 0)};
  }
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

class WiaProperties : public WiaCoreFixture, public ::testing::WithParamInterface<Scanner> {
 protected:
  void SetUp() override {
    WiaCoreFixture::SetUp();
    host_.wia2 = GetParam().wia2;
    host_.duplex = GetParam().duplex;
    host_.colour = GetParam().colour;
    Open();
  }

  void checkLongs(wia::Item* item, const std::vector<LongRow>& rows) {
    for (const auto& r : rows) {
      SCOPED_TRACE(r.id);
      EXPECT_EQ(item->PropertyName(r.id), r.name);
      EXPECT_EQ(readLong(item, r.id), r.value);
      wia::PropertyAttributes a = attributes(item, r.id);
      EXPECT_EQ(a.access, r.access);
      EXPECT_EQ(a.vt, VT_I4);
      if (r.access == RANGE) {
        EXPECT_EQ(a.min, r.min);
        EXPECT_EQ(a.nominal, r.nominal);
        EXPECT_EQ(a.max, r.max);
        EXPECT_EQ(a.step, 1);
      } else if (r.access == LIST) {
        EXPECT_EQ(a.list, r.list);
        EXPECT_EQ(a.nominal, r.nominal);
      } else if (r.access == FLAG) {
        EXPECT_EQ(a.nominal, r.nominal);
        EXPECT_EQ(a.validBits, r.validBits);
      }
    }
  }

  // The driver's properties and the service's own (names, flags, and the root's device id).
  void checkIds(wia::Item* item, std::set<PROPID> ids) {
    ids.insert({WIA_IPA_ITEM_NAME, WIA_IPA_FULL_ITEM_NAME, WIA_IPA_ITEM_FLAGS});
    if (item == root_) ids.insert(WIA_DIP_DEV_ID);
    std::vector<PROPID> have = item->PropertyIds();
    EXPECT_EQ(std::set<PROPID>(have.begin(), have.end()), ids);
  }

  void checkGuid(wia::Item* item, PROPID id, const std::u16string& name, const GUID& value) {
    SCOPED_TRACE(id);
    EXPECT_EQ(item->PropertyName(id), name);
    GUID g{};
    ASSERT_EQ(item->ReadGuid(id, &g), S_OK);
    EXPECT_EQ(g, value);
    wia::PropertyAttributes a = attributes(item, id);
    EXPECT_EQ(a.access, RO);
    EXPECT_EQ(a.vt, VT_CLSID);
  }

  void checkText(wia::Item* item, PROPID id, const std::u16string& name, const std::u16string& value) {
    SCOPED_TRACE(id);
    EXPECT_EQ(item->PropertyName(id), name);
    std::u16string text;
    ASSERT_EQ(item->ReadString(id, &text), S_OK);
    EXPECT_EQ(text, value);
    wia::PropertyAttributes a = attributes(item, id);
    EXPECT_EQ(a.access, RO);
    EXPECT_EQ(a.vt, VT_BSTR);
  }
};

TEST_P(WiaProperties, Root) {
  const Scanner& s = GetParam();
  std::vector<LongRow> rows = rootRows(s);
  checkLongs(root_, rows);
  std::set<PROPID> ids;
  for (const auto& r : rows) ids.insert(r.id);
  if (s.wia2) {
    checkGuid(root_, 4125, u"Item Category", WIA_CATEGORY_ROOT);
    ids.insert(4125);
  } else {
    checkText(root_, 1026, u"Firmware Version", u"2.17A");
    ids.insert(1026);
  }
  checkIds(root_, ids);
}

TEST_P(WiaProperties, Feeder) {
  const Scanner& s = GetParam();
  std::vector<LongRow> rows = feederRows(s);
  checkLongs(feeder_, rows);
  std::set<PROPID> ids;
  for (const auto& r : rows) ids.insert(r.id);
  ids.insert({4105, 4106});
  checkGuid(feeder_, 4105, u"Preferred Format", s.wia2 ? WiaImgFmt_BMP : WiaImgFmt_MEMORYBMP);

  EXPECT_EQ(feeder_->PropertyName(4106), u"Format");
  GUID format{};
  ASSERT_EQ(feeder_->ReadGuid(4106, &format), S_OK);
  EXPECT_EQ(format, WiaImgFmt_BMP);
  wia::PropertyAttributes a = attributes(feeder_, 4106);
  EXPECT_EQ(a.access, LIST);
  EXPECT_EQ(a.vt, VT_CLSID);
  EXPECT_EQ(a.nominalGuid, WiaImgFmt_BMP);
  const std::vector<GUID> formats =
      s.wia2 ? std::vector<GUID>{WiaImgFmt_BMP} : std::vector<GUID>{WiaImgFmt_BMP, WiaImgFmt_MEMORYBMP};
  EXPECT_EQ(a.guids, formats);

  if (s.wia2) {
    checkGuid(feeder_, 4125, u"Item Category", WIA_CATEGORY_FEEDER);
    checkText(feeder_, 4123, u"Filename extension", u"BMP");
    ids.insert({4125, 4123});
  }
  checkIds(feeder_, ids);
}

INSTANTIATE_TEST_SUITE_P(Scanners, WiaProperties,
                         ::testing::Values(Scanner{true, true, true}, Scanner{false, true, true},
                                           Scanner{true, false, false}, Scanner{false, false, false}),
                         [](const auto& info) {
                           const Scanner& s = info.param;
                           return std::string(s.wia2 ? "Wia2" : "Wia1") + (s.duplex ? "Duplex" : "Simplex") +
                                  (s.colour ? "Colour" : "Mono");
                         });

TEST_F(WiaCoreFixture, TheFirmwareTextIsWhatTheFirstLockRead) {
  host_.wia2 = false;
  host_.firmware = u"";
  Open();
  std::u16string text = u"x";
  ASSERT_EQ(root_->ReadString(WIA_DPA_FIRMWARE_VERSION, &text), S_OK);
  EXPECT_EQ(text, u"");
}

}  // namespace
