// The validation chain as an application meets it: a set of changed properties is accepted with
// the dependent properties updated, or refused with every value as it was.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "WiaHelpers.h"
#include "wia_fixture.h"

namespace {

using Values = std::vector<std::pair<PROPID, LONG>>;

struct ValidationCase {
  const char* name;
  bool wia2;
  bool colour;
  Values writes;  // written together, in one change
  HRESULT result;
  Values expected;  // after the change (or, when refused, the values that must be as before)
};

// File transfers: the item size holds the 14-byte file header.
const ValidationCase kCases[] = {
    {"HorizontalResolutionSetsTheVertical", true, true, {{WIA_IPS_XRES, 300}}, S_OK,
     {{WIA_IPS_YRES, 300}, {WIA_IPS_XEXTENT, 2544}, {WIA_IPS_YEXTENT, 3300}, {WIA_IPA_PIXELS_PER_LINE, 2544},
      {WIA_IPA_NUMBER_OF_LINES, 3300}, {WIA_IPA_BYTES_PER_LINE, 320}, {WIA_IPA_ITEM_SIZE, 3300 * 320 + 62},
      {WIA_IPS_PAGE_WIDTH, 8480}, {WIA_IPS_PAGE_HEIGHT, 11000}}},
    {"VerticalResolutionSetsTheHorizontal", false, true, {{WIA_IPS_YRES, 200}}, S_OK,
     {{WIA_IPS_XRES, 200}, {WIA_IPS_XEXTENT, 1696}, {WIA_IPS_YEXTENT, 2200}, {WIA_IPA_BYTES_PER_LINE, 212}}},
    {"TheHorizontalResolutionWinsOverTheVertical", true, true, {{WIA_IPS_XRES, 150}, {WIA_IPS_YRES, 600}}, S_OK,
     {{WIA_IPS_XRES, 150}, {WIA_IPS_YRES, 150}, {WIA_IPS_XEXTENT, 1272}}},
    {"AResolutionOffTheListIsRefused", true, true, {{WIA_IPS_XRES, 250}}, E_INVALIDARG,
     {{WIA_IPS_XRES, 100}, {WIA_IPS_YRES, 100}, {WIA_IPS_XEXTENT, 848}}},
    {"AnExtentChangedWithTheResolutionIsNotScaled", true, true, {{WIA_IPS_XRES, 300}, {WIA_IPS_XEXTENT, 1000}}, S_OK,
     {{WIA_IPS_XEXTENT, 1000}, {WIA_IPA_PIXELS_PER_LINE, 1000}, {WIA_IPS_YEXTENT, 3300}, {WIA_IPS_PAGE_WIDTH, 3333}}},
    {"PositionsAndExtentsTogether", true, true,
     {{WIA_IPS_XPOS, 100}, {WIA_IPS_YPOS, 200}, {WIA_IPS_XEXTENT, 600}, {WIA_IPS_YEXTENT, 700}}, S_OK,
     {{WIA_IPS_XPOS, 100}, {WIA_IPS_YPOS, 200}, {WIA_IPA_PIXELS_PER_LINE, 600}, {WIA_IPA_NUMBER_OF_LINES, 700}}},
    {"GreyscaleSetsDepthAndAlignsTheWidth", true, true, {{WIA_IPA_DATATYPE, 2}, {WIA_IPS_XEXTENT, 850}}, S_OK,
     {{WIA_IPA_DEPTH, 8}, {WIA_IPA_CHANNELS_PER_PIXEL, 1}, {WIA_IPA_BITS_PER_CHANNEL, 8}, {WIA_IPS_XEXTENT, 864},
      {WIA_IPA_PIXELS_PER_LINE, 864}, {WIA_IPA_BYTES_PER_LINE, 864}, {WIA_IPA_ITEM_SIZE, 864 * 1100 + 1078}}},
    {"GreyscaleAtTheDefaultWidth", false, true, {{WIA_IPA_DATATYPE, 2}}, S_OK,
     {{WIA_IPA_DEPTH, 8}, {WIA_IPS_XEXTENT, 848}, {WIA_IPA_BYTES_PER_LINE, 848},
      {WIA_IPA_ITEM_SIZE, 848 * 1100 + 1064 + 14}}},
    {"ColourSetsDepthAndChannels", true, true, {{WIA_IPA_DATATYPE, 3}}, S_OK,
     {{WIA_IPA_DEPTH, 24}, {WIA_IPA_CHANNELS_PER_PIXEL, 3}, {WIA_IPA_BITS_PER_CHANNEL, 8},
      {WIA_IPA_BYTES_PER_LINE, 2544}, {WIA_IPA_ITEM_SIZE, 2544 * 1100 + 54}}},
    {"DitherIsNoDataTypeOfTheScanner", true, true, {{WIA_IPA_DATATYPE, 1}}, E_INVALIDARG,
     {{WIA_IPA_DATATYPE, 0}, {WIA_IPA_DEPTH, 1}}},
    {"ColourOnAMonochromeScanner", true, false, {{WIA_IPA_DATATYPE, 3}}, E_INVALIDARG, {{WIA_IPA_DATATYPE, 0}}},
    {"BilevelRowsCountWholeBytes", true, true, {{WIA_IPS_XEXTENT, 850}}, S_OK,
     {{WIA_IPA_PIXELS_PER_LINE, 850}, {WIA_IPA_BYTES_PER_LINE, 108}, {WIA_IPA_ITEM_SIZE, 118862},
      {WIA_IPS_PAGE_WIDTH, 8500}}},
    {"ColourIntentSetsTheDataType", true, true, {{WIA_IPS_CUR_INTENT, WIA_INTENT_IMAGE_TYPE_COLOR}}, S_OK,
     {{WIA_IPA_DATATYPE, 3}, {WIA_IPA_DEPTH, 24}, {WIA_IPA_CHANNELS_PER_PIXEL, 3}}},
    {"GreyIntentWithASizeIntent", false, true,
     {{WIA_IPS_CUR_INTENT, WIA_INTENT_IMAGE_TYPE_GRAYSCALE | WIA_INTENT_MAXIMIZE_QUALITY}}, S_OK,
     {{WIA_IPA_DATATYPE, 2}, {WIA_IPA_DEPTH, 8}}},
    {"TextIntentAfterGrey", true, true,
     {{WIA_IPA_DATATYPE, 2}, {WIA_IPS_CUR_INTENT, WIA_INTENT_IMAGE_TYPE_TEXT | WIA_INTENT_MINIMIZE_SIZE}}, S_OK,
     {{WIA_IPA_DATATYPE, 0}, {WIA_IPA_DEPTH, 1}}},
    {"ASizeIntentAloneKeepsTheDataType", true, true, {{WIA_IPS_CUR_INTENT, WIA_INTENT_MINIMIZE_SIZE}}, S_OK,
     {{WIA_IPA_DATATYPE, 0}}},
    {"TwoImageTypesAreRefused", true, true,
     {{WIA_IPS_CUR_INTENT, WIA_INTENT_IMAGE_TYPE_COLOR | WIA_INTENT_IMAGE_TYPE_GRAYSCALE}}, E_INVALIDARG,
     {{WIA_IPS_CUR_INTENT, 0}, {WIA_IPA_DATATYPE, 0}}},
    {"TwoSizeIntentsAreRefused", true, true,
     {{WIA_IPS_CUR_INTENT, WIA_INTENT_IMAGE_TYPE_GRAYSCALE | WIA_INTENT_MINIMIZE_SIZE | WIA_INTENT_MAXIMIZE_QUALITY}},
     E_INVALIDARG, {{WIA_IPS_CUR_INTENT, 0}, {WIA_IPA_DATATYPE, 0}, {WIA_IPA_DEPTH, 1}}},
    {"TheColourIntentOnAMonochromeScanner", false, false, {{WIA_IPS_CUR_INTENT, WIA_INTENT_IMAGE_TYPE_COLOR}},
     E_INVALIDARG, {{WIA_IPS_CUR_INTENT, 0}, {WIA_IPA_DATATYPE, 0}}},
    {"AStartPositionCutsTheExtent", true, true, {{WIA_IPS_XPOS, 500}}, S_OK,
     {{WIA_IPS_XPOS, 500}, {WIA_IPS_XEXTENT, 724}, {WIA_IPA_PIXELS_PER_LINE, 724}, {WIA_IPA_BYTES_PER_LINE, 92}}},
    {"AStartPositionWithinTheRoomLeft", true, true, {{WIA_IPS_XPOS, 100}}, S_OK,
     {{WIA_IPS_XPOS, 100}, {WIA_IPS_XEXTENT, 848}}},
    {"AVerticalStartCutsTheLines", false, true, {{WIA_IPS_YPOS, 3000}}, S_OK,
     {{WIA_IPS_YEXTENT, 1000}, {WIA_IPA_NUMBER_OF_LINES, 1000}, {WIA_IPA_ITEM_SIZE, 1000 * 108 + 62}}},
    {"AVerticalExtentAlone", true, true, {{WIA_IPS_YEXTENT, 2000}}, S_OK,
     {{WIA_IPA_NUMBER_OF_LINES, 2000}, {WIA_IPA_ITEM_SIZE, 2000 * 108 + 62}, {WIA_IPS_PAGE_HEIGHT, 20000}}},
    {"AStartPositionOutsideTheArea", true, true, {{WIA_IPS_XPOS, 2000}}, E_INVALIDARG,
     {{WIA_IPS_XPOS, 0}, {WIA_IPS_XEXTENT, 848}}},
    {"AnExtentBelowTheMinimum", true, true, {{WIA_IPS_XEXTENT, 100}}, E_INVALIDARG,
     {{WIA_IPS_XEXTENT, 848}, {WIA_IPA_PIXELS_PER_LINE, 848}}},
    {"AnExtentBeyondThePositionsRoom", true, true, {{WIA_IPS_XPOS, 500}, {WIA_IPS_XEXTENT, 800}}, S_OK,
     {{WIA_IPS_XEXTENT, 724}, {WIA_IPA_PIXELS_PER_LINE, 724}}},
    {"CallbackTransfersHaveNoFileHeader", false, true, {{WIA_IPA_TYMED, TYMED_CALLBACK}}, S_OK,
     {{WIA_IPA_ITEM_SIZE, 118848}}},
    {"AMediaTypeTheDriverDoesNotOffer", true, true, {{WIA_IPA_TYMED, TYMED_CALLBACK}}, E_INVALIDARG,
     {{WIA_IPA_TYMED, TYMED_FILE}, {WIA_IPA_ITEM_SIZE, 118862}}},
    {"Wia2PagesAndDuplex", true, true, {{WIA_IPS_PAGES, 0}, {WIA_IPS_DOCUMENT_HANDLING_SELECT, DUPLEX | FRONT_ONLY}},
     S_OK, {{WIA_IPS_PAGES, 0}, {WIA_IPS_DOCUMENT_HANDLING_SELECT, 0x24}}},
    {"Wia2FeederSelectionOutsideTheValidBits", true, true, {{WIA_IPS_DOCUMENT_HANDLING_SELECT, FEEDER}}, E_INVALIDARG,
     {{WIA_IPS_DOCUMENT_HANDLING_SELECT, 0x20}}},
    {"Wia2TooManyPages", true, true, {{WIA_IPS_PAGES, 601}}, E_INVALIDARG, {{WIA_IPS_PAGES, 1}}},
    {"BrightnessOutsideItsRange", false, true, {{WIA_IPS_BRIGHTNESS, 1001}}, E_INVALIDARG,
     {{WIA_IPS_BRIGHTNESS, 0}}},
};

void PrintTo(const ValidationCase& c, std::ostream* os) { *os << c.name; }

class WiaValidation : public WiaCoreFixture, public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(WiaValidation, ChangedPropertiesGiveTheirDependents) {
  const ValidationCase& c = GetParam();
  host_.wia2 = c.wia2;
  host_.colour = c.colour;
  Open();
  std::vector<PROPSPEC> specs;
  std::vector<PROPVARIANT> values;
  for (const auto& [id, value] : c.writes) {
    specs.push_back(PropSpecOf(id));
    PROPVARIANT v;
    PropVariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    values.push_back(v);
  }
  EXPECT_EQ(feeder_->Write(static_cast<ULONG>(specs.size()), specs.data(), values.data()), c.result);
  for (const auto& [id, value] : c.expected) EXPECT_EQ(readLong(feeder_, id), value) << id;
}

INSTANTIATE_TEST_SUITE_P(Chain, WiaValidation, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class WiaRanges : public WiaCoreFixture {
 protected:
  void expectRange(PROPID id, LONG min, LONG nominal, LONG max) {
    wia::PropertyAttributes a = attributes(feeder_, id);
    EXPECT_EQ(a.min, min) << id;
    EXPECT_EQ(a.nominal, nominal) << id;
    EXPECT_EQ(a.max, max) << id;
    EXPECT_EQ(a.step, 1) << id;
  }
};

TEST_F(WiaRanges, ANewResolutionGivesNewRanges) {
  Open();
  ASSERT_EQ(feeder_->WriteLong(WIA_IPS_XRES, 300), S_OK);
  expectRange(WIA_IPS_XEXTENT, 511, 2544, 3672);
  expectRange(WIA_IPS_YEXTENT, 750, 3300, 12000);
  expectRange(WIA_IPS_XPOS, 0, 0, 3672 - 511);
  expectRange(WIA_IPS_YPOS, 0, 0, 12000 - 750);
  // Colour rows come in blocks of 8 pixels: the limits are rounded to them.
  ASSERT_EQ(feeder_->WriteLong(WIA_IPA_DATATYPE, WIA_DATA_COLOR), S_OK);
  ASSERT_EQ(feeder_->WriteLong(WIA_IPS_XRES, 150), S_OK);
  ASSERT_EQ(feeder_->WriteLong(WIA_IPS_XRES, 300), S_OK);
  expectRange(WIA_IPS_XEXTENT, 512, 2544, 3672);
  EXPECT_EQ(readLong(feeder_, WIA_IPS_XEXTENT), 2544);
}

TEST_F(WiaRanges, APositionLimitsTheExtentAndScalesWithTheResolution) {
  Open();
  ASSERT_EQ(feeder_->WriteLong(WIA_IPS_XPOS, 300), S_OK);
  expectRange(WIA_IPS_XEXTENT, 170, 848, 924);
  ASSERT_EQ(feeder_->WriteLong(WIA_IPS_YPOS, 1000), S_OK);
  expectRange(WIA_IPS_YEXTENT, 250, 1100, 3000);
  // The extent still fits: the position's range stays the whole area.
  expectRange(WIA_IPS_YPOS, 0, 0, 3750);
  // Twice the resolution: every value the application did not touch doubles.
  ASSERT_EQ(feeder_->WriteLong(WIA_IPS_XRES, 200), S_OK);
  EXPECT_EQ(readLong(feeder_, WIA_IPS_XPOS), 600);
  EXPECT_EQ(readLong(feeder_, WIA_IPS_YPOS), 2000);
  EXPECT_EQ(readLong(feeder_, WIA_IPS_XEXTENT), 1696);
  EXPECT_EQ(readLong(feeder_, WIA_IPS_YEXTENT), 2200);
  expectRange(WIA_IPS_XEXTENT, 340, 1696, 2448 - 600);
  expectRange(WIA_IPS_YEXTENT, 500, 2200, 8000 - 2000);
  // Greyscale rounds the room left to 16 pixels.
  ASSERT_EQ(feeder_->WriteLong(WIA_IPA_DATATYPE, WIA_DATA_GRAYSCALE), S_OK);
  ASSERT_EQ(feeder_->WriteLong(WIA_IPS_XRES, 100), S_OK);
  expectRange(WIA_IPS_XEXTENT, 176, 848, 928);  // (1232 - 300) down to 16
}

class WiaRootValidation : public WiaCoreFixture {};

TEST_F(WiaRootValidation, Wia2RootTakesNoChanges) {
  Open();
  LONG error = 0;
  PROPSPEC spec = PropSpecOf(WIA_DPS_DOCUMENT_HANDLING_STATUS);
  EXPECT_EQ(driver_->drvValidateItemProperties(root_->Context(), 0, 1, &spec, &error), E_INVALIDARG);
  // What the root has is read-only anyway.
  EXPECT_EQ(root_->WriteLong(WIA_DPS_DOCUMENT_HANDLING_STATUS, 0), E_ACCESSDENIED);
}

TEST_F(WiaRootValidation, Wia1RootSettingsAreCheckedAgainstTheirValidValues) {
  host_.wia2 = false;
  host_.duplex = false;
  Open();
  EXPECT_EQ(root_->WriteLong(WIA_DPS_PAGES, 5), S_OK);
  EXPECT_EQ(readLong(root_, WIA_DPS_PAGES), 5);
  EXPECT_EQ(root_->WriteLong(WIA_DPS_PAGES, 601), E_INVALIDARG);
  EXPECT_EQ(readLong(root_, WIA_DPS_PAGES), 5);
  // Duplex is not among the valid bits of a simplex scanner.
  EXPECT_EQ(root_->WriteLong(WIA_DPS_DOCUMENT_HANDLING_SELECT, FEEDER | DUPLEX), E_INVALIDARG);
  EXPECT_EQ(readLong(root_, WIA_DPS_DOCUMENT_HANDLING_SELECT), FEEDER);
  // The Feeder's values are untouched by the root's validation: no rule runs.
  EXPECT_EQ(readLong(feeder_, WIA_IPS_XEXTENT), 848);
}

TEST_F(WiaRootValidation, Wia1DuplexScannerAcceptsDuplex) {
  host_.wia2 = false;
  Open();
  EXPECT_EQ(root_->WriteLong(WIA_DPS_DOCUMENT_HANDLING_SELECT, FEEDER | DUPLEX), S_OK);
  EXPECT_EQ(readLong(root_, WIA_DPS_DOCUMENT_HANDLING_SELECT), FEEDER | DUPLEX);
}

TEST_F(WiaRootValidation, Wia1MediaTypeMovesTheFormat) {
  host_.wia2 = false;
  Open();
  ASSERT_EQ(feeder_->WriteLong(WIA_IPA_TYMED, TYMED_CALLBACK), S_OK);
  GUID format{};
  ASSERT_EQ(feeder_->ReadGuid(WIA_IPA_FORMAT, &format), S_OK);
  EXPECT_EQ(format, WiaImgFmt_MEMORYBMP);
  EXPECT_EQ(attributes(feeder_, WIA_IPA_FORMAT).guids, std::vector<GUID>{WiaImgFmt_MEMORYBMP});
}

}  // namespace
