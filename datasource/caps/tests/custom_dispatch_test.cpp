// The custom capabilities through DS_Entry: the master table driven over every id and message,
// each answer compared with what the capability's family holds, and the routing's edge cases.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DataSource/CorvaneDataSource.h"
#include "Pelmo4700DSApp.h"
#include "Pelmo4700DataSource.h"
#include "PelmoCustomCaps.h"
#include "caps_helpers.h"
#include "fake_dsm.h"
#include "quenta_fixture.h"

namespace {

using Corvane::CTWAINArray;
using Corvane::CTWAINContainer;
using Corvane::CTWAINEnumeration;
using Corvane::CTWAINOneValue;
using Corvane::CTWAINRange;
using PelmoCustom::Capability;
namespace Caps = Escape::Caps;
using caps_test::SendSet;

class DispatchSource : public CPelmo4700DataSource {
 public:
  // The two imprinters the device's printer list will offer, the top one current.
  void OfferPrinters() {
    m_PrinterDefault.RemoveAll();
    m_PrinterDefault.AddValue(CTWAINOneValue(TWPR_IMPRINTERTOPBEFORE, TWTY_UINT16), true, true);
    m_PrinterDefault.AddValue(CTWAINOneValue(PelmoCaps::TWPR_IMPRINTERBOTTOMAFTER, TWTY_UINT16));
    m_Printer = m_PrinterDefault;
  }
  // Inches and millimetres offered, inches current.
  void OfferMillimetres() {
    m_UnitsDefault.RemoveAll();
    m_UnitsDefault.AddValue(CTWAINOneValue(TWUN_INCHES, TWTY_UINT16), true, true);
    m_UnitsDefault.AddValue(CTWAINOneValue(TWUN_MILLIMETERS, TWTY_UINT16));
    m_Units = m_UnitsDefault;
  }
  void SetScannerCap(size_t byte, BYTE value) { m_ScannerCaps[byte] = value; }
  // A vertical imprint offset of up to two inches, which the offset's range then spans.
  void OfferImprintOffset() {
    m_ScannerCaps[Caps::kImprintOffset] |= 0x80;
    m_ScannerCaps[Caps::kImprintOffsetMax] = 2400 & 0xFF;
    m_ScannerCaps[Caps::kImprintOffsetMax + 1] = 2400 >> 8;
    InitPelmo_PrnVoffset();
  }
};

// What the family of a capability holds now, read through the device class's accessors: the
// current and the default value as the capability's one-value.
struct Held {
  std::function<CTWAINOneValue(DispatchSource&)> current, byDefault;
};

CTWAINOneValue Wrap(bool value, TW_UINT16 type) { return CTWAINOneValue(value ? 1u : 0u, type); }
CTWAINOneValue Wrap(TW_UINT8 value, TW_UINT16 type) { return CTWAINOneValue(value, type); }
CTWAINOneValue Wrap(TW_UINT16 value, TW_UINT16 type) { return CTWAINOneValue(value, type); }
CTWAINOneValue Wrap(float value, TW_UINT16) { return CTWAINOneValue(value); }

float InUnits(DispatchSource& s, float inches) {
  return ConvertUnits(inches, TWUN_INCHES, s.GetCurrentIUnits(), s.GetCurrentIXResolutionDPI(0));
}

#define HELD_FAMILY(X, T)                                                                   \
  Held {                                                                                    \
    [](DispatchSource& s) { return Wrap(s.GetCurrent##X(), T); },                           \
        [](DispatchSource& s) { return Wrap(s.GetDefault##X(), T); }                        \
  }
#define HELD_BOOLLIST(X, T) HELD_FAMILY(X, T)
#define HELD_VALUELIST(X, T) HELD_FAMILY(X, T)
#define HELD_RANGE(X, T) HELD_FAMILY(X, T)
#define HELD_WINDOWIDS(X, T) HELD_FAMILY(X, T)
#define HELD_INCHRANGE(X, T)                                                                \
  Held {                                                                                    \
    [](DispatchSource& s) { return CTWAINOneValue(s.GetCurrent##X()); },                    \
        [](DispatchSource& s) { return CTWAINOneValue(InUnits(s, s.GetDefault##X##_inches())); } \
  }
#define HELD_SENSORS(X, T) Held{}
#define HELD_READONLY(X, T)                                                                          \
  Held {                                                                                             \
    [](DispatchSource& s) { return CTWAINOneValue(s.GetPelmo_PrnTimeDate(), TWTY_UINT32); }, \
        [](DispatchSource& s) { return CTWAINOneValue(s.GetPelmo_PrnTimeDate(), TWTY_UINT32); } \
  }
#define HELD_ROW(Id, X, Constant, Class, ItemType, Index) {Id, HELD_##Class(X, ItemType)},

const std::vector<std::pair<TW_UINT16, Held>>& HeldValues() {
  static const std::vector<std::pair<TW_UINT16, Held>> rows = {PELMO_CUSTOM_CAPS(HELD_ROW)};
  return rows;
}

class CustomDispatch : public quenta_test::SourceFixture<DispatchSource> {
 protected:
  // Opens the data source for an application that declares TWAIN 2 or not.
  void Open(bool app2 = true, const emulator::ScannerConfig& config = {}) {
    Make(config);
    if (!app2) app_.SupportedGroups = DG_CONTROL | DG_IMAGE;
    ASSERT_EQ(OpenDS(), TWRC_SUCCESS) << Condition();
    source_->OfferPrinters();
  }
  void TearDown() override { EXPECT_EQ(dsm_.LiveAllocations(), 0u); }
  // A message that answers a container; the return code goes to `rc`.
  CTWAINContainer Ask(TW_UINT16 msg, TW_UINT16 cap, TW_UINT16& rc) {
    TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
    rc = Call(DG_CONTROL, DAT_CAPABILITY, msg, &capability);
    if (rc != TWRC_SUCCESS) return CTWAINContainer();
    EXPECT_EQ(capability.ConType, CTWAINContainer(capability).GetKind());
    CTWAINContainer answer(capability);
    DSMFree(capability.hContainer);
    return answer;
  }
  CTWAINContainer Ask(TW_UINT16 msg, TW_UINT16 cap) {
    TW_UINT16 rc = 0;
    CTWAINContainer answer = Ask(msg, cap, rc);
    EXPECT_EQ(rc, TWRC_SUCCESS) << std::hex << cap << " message " << msg << " condition " << std::dec << Condition();
    return answer;
  }
  TW_UINT16 Set(TW_UINT16 cap, const CTWAINContainer& value) {
    return SendSet(cap, value, [this](auto... message) { return Call(message...); });
  }
  // The condition of a failed message (0 when it succeeded).
  TW_UINT16 Refusal(TW_UINT16 rc) { return rc == TWRC_SUCCESS ? 0 : Condition(); }
  TW_UINT16 SetRefusal(TW_UINT16 cap, const CTWAINContainer& value) { return Refusal(Set(cap, value)); }
};

CTWAINContainer One(TW_UINT32 value, TW_UINT16 type) { return CTWAINContainer(CTWAINOneValue(value, type)); }

// The kind MSG_GET answers for each class in a TWAIN 2 session.
TW_UINT32 GetKind(PelmoCustom::Class kind) {
  switch (kind) {
    case PelmoCustom::kRange:
    case PelmoCustom::kInchRange: return TWON_RANGE;
    case PelmoCustom::kSensors: return TWON_ARRAY;
    case PelmoCustom::kReadOnly: return TWON_ONEVALUE;
    default: return TWON_ENUMERATION;
  }
}

// The current and the default item of an answer to MSG_GET.
CTWAINOneValue CurrentOf(const CTWAINContainer& c) {
  if (c.GetKind() == TWON_ARRAY) return c.GetArray().IsEmpty() ? CTWAINOneValue() : c.GetArray().GetAt(0);
  return c.GetKind() == TWON_RANGE ? c.GetRange().GetCurrentValue()
         : c.GetKind() == TWON_ENUMERATION ? c.GetEnumeration().GetCurrentValue() : c.GetOneValue();
}
CTWAINOneValue DefaultOf(const CTWAINContainer& c) {
  return c.GetKind() == TWON_RANGE ? c.GetRange().GetDefaultValue()
         : c.GetKind() == TWON_ENUMERATION ? c.GetEnumeration().GetDefaultValue() : c.GetOneValue();
}

TEST_F(CustomDispatch, MasterTableOverEveryMessage) {
  TraceOn();
  Open();
  source_->OfferImprintOffset();
  ASSERT_EQ(HeldValues().size(), PelmoCustom::kCount);
  for (const auto& [id, held] : HeldValues()) {
    const Capability& cap = *PelmoCustom::Find(id);
    SCOPED_TRACE(cap.name);
    DispatchSource& s = *source_;
    const bool readOnly = cap.kind == PelmoCustom::kReadOnly;
    // MSG_QUERYSUPPORT: the family's mask, 13 for the read-only value.
    EXPECT_EQ(Ask(MSG_QUERYSUPPORT, id).GetOneValue().GetValue(), readOnly ? 13u : 31u);
    // MSG_GET: the class's container.
    const CTWAINContainer get = Ask(MSG_GET, id);
    EXPECT_EQ(get.GetKind(), GetKind(cap.kind));
    if (cap.kind == PelmoCustom::kSensors) {
      EXPECT_EQ(get.GetArray().GetSize(), s.GetAvailablePelmo_MFDSensorEnable().GetSize());
      for (TW_UINT16 msg : {MSG_GETCURRENT, MSG_GETDEFAULT, MSG_RESET}) {
        const CTWAINContainer answer = Ask(msg, id);
        EXPECT_EQ(answer.GetKind(), static_cast<TW_UINT32>(TWON_ARRAY));
        const CTWAINArray expected = msg == MSG_GETCURRENT ? s.GetCurrentPelmo_MFDSensorEnable()
                                                           : s.GetDefaultPelmo_MFDSensorEnable();
        EXPECT_EQ(answer.GetArray().GetSize(), expected.GetSize());
        for (TW_UINT32 i = 0; i < expected.GetSize(); ++i) EXPECT_EQ(answer.GetArray().GetAt(i), expected.GetAt(i));
      }
      EXPECT_EQ(Set(id, get), TWRC_SUCCESS);
      continue;
    }
    // The answer's current and default are the family's.
    EXPECT_EQ(CurrentOf(get), held.current(s));
    EXPECT_EQ(DefaultOf(get), held.byDefault(s));
    // MSG_GETCURRENT, MSG_GETDEFAULT: one-values of the table's item type holding the family's values.
    const CTWAINContainer current = Ask(MSG_GETCURRENT, id);
    EXPECT_EQ(current.GetKind(), static_cast<TW_UINT32>(TWON_ONEVALUE));
    EXPECT_EQ(current.GetOneValue().GetItemType(), cap.itemType);
    EXPECT_EQ(current.GetOneValue(), held.current(s));
    const CTWAINContainer byDefault = Ask(MSG_GETDEFAULT, id);
    EXPECT_EQ(byDefault.GetOneValue().GetItemType(), cap.itemType);
    EXPECT_EQ(byDefault.GetOneValue(), held.byDefault(s));
    TW_UINT16 rc = 0;
    if (readOnly) {
      EXPECT_EQ(current.GetOneValue(), get.GetOneValue());
      EXPECT_EQ(byDefault.GetOneValue(), get.GetOneValue());
      Ask(MSG_RESET, id, rc);
      EXPECT_EQ(Refusal(rc), TWCC_CAPBADOPERATION);
      EXPECT_EQ(SetRefusal(id, CTWAINContainer(get.GetOneValue())), TWCC_CAPBADOPERATION);
      continue;
    }
    // MSG_SET of the current value as a one-value keeps it; MSG_RESET answers the default.
    EXPECT_EQ(Set(id, current), TWRC_SUCCESS) << Condition();
    EXPECT_EQ(Ask(MSG_GETCURRENT, id).GetOneValue(), held.current(s));
    const CTWAINContainer reset = Ask(MSG_RESET, id);
    EXPECT_EQ(reset.GetKind(), static_cast<TW_UINT32>(TWON_ONEVALUE));
    EXPECT_EQ(reset.GetOneValue().GetItemType(), cap.itemType);
    EXPECT_EQ(reset.GetOneValue(), held.current(s));
  }
  // Every hook traced its entry with the id.
  const std::string trace = root_->Trace();
  for (const char* hook : {"CustomGetCapability", "CustomGetCurrentCapability", "CustomGetDefaultCapability",
                           "CustomSetCapability", "CustomResetCapability", "CustomQueryCapability"})
    EXPECT_NE(trace.find(std::string(" CPelmo4700DataSource::") + hook + " Param1=0x8804\r\n"), std::string::npos)
        << hook;
}

TEST_F(CustomDispatch, BooleanListsAnswerTheirListOnlyInATwain2Session) {
  for (bool app2 : {true, false}) {
    SCOPED_TRACE(app2);
    Open(app2);
    source_->SetPelmo_Inverse(true);
    const CTWAINContainer inverse = Ask(MSG_GET, PELMO_CAP_NEGATIVE);
    if (app2) {
      ASSERT_EQ(inverse.GetKind(), static_cast<TW_UINT32>(TWON_ENUMERATION));
      EXPECT_EQ(inverse.GetEnumeration().GetSize(), 2u);
      EXPECT_EQ(inverse.GetEnumeration().GetCurrentValue(), CTWAINOneValue(1u, TWTY_BOOL));
    } else {
      ASSERT_EQ(inverse.GetKind(), static_cast<TW_UINT32>(TWON_ONEVALUE));
      EXPECT_EQ(inverse.GetOneValue(), CTWAINOneValue(1u, TWTY_BOOL));
    }
    // A value list answers its enumeration whatever the application declares.
    EXPECT_EQ(Ask(MSG_GET, PELMO_CAP_DOC_MODE).GetKind(), static_cast<TW_UINT32>(TWON_ENUMERATION));
    // MSG_RESET of a Boolean list answers a one-value as MSG_GETCURRENT does.
    const CTWAINContainer reset = Ask(MSG_RESET, PELMO_CAP_NEGATIVE);
    EXPECT_EQ(reset.GetKind(), static_cast<TW_UINT32>(TWON_ONEVALUE));
    EXPECT_EQ(reset.GetOneValue(), CTWAINOneValue(0u, TWTY_BOOL));
  }
}

TEST_F(CustomDispatch, ContainerKindsAClassDoesNotTake) {
  TraceOn();
  Open();
  const CTWAINContainer range(CTWAINRange(0, 3, 1, 1, 1));
  CTWAINEnumeration list;
  list.AddValue(CTWAINOneValue(2u, TWTY_UINT8), true, true);
  struct Case {
    TW_UINT16 id;
    CTWAINContainer value;
    TW_UINT16 condition;
  } cases[] = {
      {PELMO_CAP_DOC_VERY_LONG, range, TWCC_BADVALUE},
      {PELMO_CAP_DOC_MODE, range, TWCC_CAPUNSUPPORTED},
      {PELMO_CAP_BKG_SAT, CTWAINContainer(list), TWCC_CAPUNSUPPORTED},
      {PELMO_CAP_MFD_SENSOR_ENABLE, CTWAINContainer(list), TWCC_CAPUNSUPPORTED},
      {PELMO_CAP_ADV_WND_ID, CTWAINContainer(list), TWCC_CAPUNSUPPORTED},
      {PELMO_CAP_MFD_IGNORE_BY_SIZE, CTWAINContainer(list), TWCC_CAPUNSUPPORTED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const CTWAINContainer before = Ask(MSG_GET, c.id);
    EXPECT_EQ(SetRefusal(c.id, c.value), c.condition);
    EXPECT_EQ(CurrentOf(Ask(MSG_GET, c.id)), CurrentOf(before));
  }
  // The Boolean list's refusal is traced as a failure of the hook.
  EXPECT_NE(root_->Trace().find("Corvane DS: Failure Exception, ConditionCode 10, File "), std::string::npos);
  EXPECT_NE(root_->Trace().find("Function CPelmo4700DataSource::CustomSetCapability, Line "), std::string::npos);
}

TEST_F(CustomDispatch, OneValuesAreReadInTheClassWidth) {
  Open();
  ASSERT_EQ(Set(PELMO_CAP_NEGATIVE, One(1, TWTY_BOOL)), TWRC_SUCCESS);
  ASSERT_TRUE(source_->GetCurrentPelmo_Inverse());
  // Only the low 16 bits of a Boolean count: 65536 is FALSE.
  EXPECT_EQ(Set(PELMO_CAP_NEGATIVE, One(65536, TWTY_UINT32)), TWRC_SUCCESS);
  EXPECT_FALSE(source_->GetCurrentPelmo_Inverse());
  // A value list takes the low 8 bits: 0x0102 sets 2.
  EXPECT_EQ(Set(PELMO_CAP_DOC_MODE, One(0x0102, TWTY_UINT16)), TWRC_SUCCESS);
  EXPECT_EQ(source_->GetCurrentPelmo_DocMode(), 2);
  // Pelmo_PrnRot takes the low 16 bits.
  const TW_UINT16 rotation = source_->GetCurrentPelmo_PrnRot();
  EXPECT_EQ(Set(PELMO_CAP_PRN_ROT, One(0x10000u | rotation, TWTY_UINT32)), TWRC_SUCCESS);
  EXPECT_EQ(source_->GetCurrentPelmo_PrnRot(), rotation);
  // A range takes the low 8 bits too.
  EXPECT_EQ(Set(PELMO_CAP_BKG_SAT, One(0x0140, TWTY_UINT16)), TWRC_SUCCESS);
  EXPECT_EQ(source_->GetCurrentPelmo_BkgSat(), 0x40);
  // The camera gamma takes the item as a number.
  EXPECT_EQ(Set(PELMO_CAP_CAM_GAMMA, CTWAINContainer(CTWAINOneValue(source_->GetCurrentPelmo_CamGamma()))),
            TWRC_SUCCESS);
}

TEST_F(CustomDispatch, MultifeedSensors) {
  Open();
  ASSERT_TRUE(source_->GetAvailablePelmo_MFDSensorEnable().Contains(CTWAINOneValue(2u, TWTY_UINT8)));
  EXPECT_EQ(Set(PELMO_CAP_MFD_SENSOR_ENABLE, One(2, TWTY_UINT8)), TWRC_SUCCESS);
  CTWAINArray current = source_->GetCurrentPelmo_MFDSensorEnable();
  ASSERT_EQ(current.GetSize(), 1u);
  EXPECT_EQ(current.GetAt(0), CTWAINOneValue(2u, TWTY_UINT8));
  // An array with a sensor the scanner lacks: the others taken, check status.
  CTWAINArray two;
  two.Add(CTWAINOneValue(1u, TWTY_UINT8));
  two.Add(CTWAINOneValue(7u, TWTY_UINT8));
  EXPECT_EQ(Set(PELMO_CAP_MFD_SENSOR_ENABLE, CTWAINContainer(two)), TWRC_CHECKSTATUS);
  current = source_->GetCurrentPelmo_MFDSensorEnable();
  ASSERT_EQ(current.GetSize(), 1u);
  EXPECT_EQ(current.GetAt(0), CTWAINOneValue(1u, TWTY_UINT8));
  // Only sensors the scanner lacks: refused, nothing changed.
  EXPECT_EQ(SetRefusal(PELMO_CAP_MFD_SENSOR_ENABLE, One(9, TWTY_UINT8)), TWCC_BADVALUE);
  EXPECT_EQ(source_->GetCurrentPelmo_MFDSensorEnable().GetAt(0), CTWAINOneValue(1u, TWTY_UINT8));
  // MSG_RESET answers the default list.
  EXPECT_EQ(Ask(MSG_RESET, PELMO_CAP_MFD_SENSOR_ENABLE).GetArray().GetSize(),
            source_->GetDefaultPelmo_MFDSensorEnable().GetSize());
}

TEST_F(CustomDispatch, PrinterDateAndTimeIsReadOnly) {
  Open();
  source_->SetScannerCap(Caps::kImprintTimeDate, 0x34);
  source_->SetScannerCap(Caps::kImprintTimeDate + 1, 0x12);
  TW_UINT16 rc = 0;
  for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) {
    const CTWAINContainer answer = Ask(msg, PELMO_CAP_PRN_TIME_DATE);
    EXPECT_EQ(answer.GetKind(), static_cast<TW_UINT32>(TWON_ONEVALUE));
    EXPECT_EQ(answer.GetOneValue(), CTWAINOneValue(0x1234u, TWTY_UINT32)) << msg;
  }
  EXPECT_EQ(Ask(MSG_QUERYSUPPORT, PELMO_CAP_PRN_TIME_DATE).GetOneValue().GetValue(), 13u);
  Ask(MSG_RESET, PELMO_CAP_PRN_TIME_DATE, rc);
  EXPECT_EQ(Refusal(rc), TWCC_CAPBADOPERATION);
  EXPECT_EQ(SetRefusal(PELMO_CAP_PRN_TIME_DATE, One(1, TWTY_UINT32)), TWCC_CAPBADOPERATION);
  // The hooks themselves refuse to set or reset it.
  CTWAINContainer out;
  EXPECT_FALSE(source_->CustomResetCapability(PELMO_CAP_PRN_TIME_DATE, out));
  EXPECT_FALSE(source_->CustomSetCapability(PELMO_CAP_PRN_TIME_DATE, One(1, TWTY_UINT32)));
}

TEST_F(CustomDispatch, IdsOutsideTheTable) {
  Open();
  for (TW_UINT16 id : {0x8815, 0x8800, 0x882E}) {
    SCOPED_TRACE(id);
    CTWAINContainer out;
    TW_UINT32 mask = 99;
    EXPECT_FALSE(source_->CustomGetCapability(id, out));
    EXPECT_FALSE(source_->CustomGetCurrentCapability(id, out));
    EXPECT_FALSE(source_->CustomGetDefaultCapability(id, out));
    EXPECT_FALSE(source_->CustomSetCapability(id, One(1, TWTY_BOOL)));
    EXPECT_FALSE(source_->CustomResetCapability(id, out));
    EXPECT_FALSE(source_->CustomQueryCapability(id, mask));
    TW_UINT16 rc = 0;
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_RESET}) {
      Ask(msg, id, rc);
      EXPECT_EQ(Refusal(rc), TWCC_CAPUNSUPPORTED) << msg;
    }
    EXPECT_EQ(SetRefusal(id, One(1, TWTY_BOOL)), TWCC_CAPUNSUPPORTED);
    // The framework answers the query of an id outside the supported list with mask 0.
    EXPECT_EQ(Ask(MSG_QUERYSUPPORT, id).GetOneValue().GetValue(), 0u);
  }
  // The supported list holds the 44 custom ids.
  const CTWAINArray supported = source_->GetSupportedCaps();
  for (const Capability& cap : PelmoCustom::kCapabilities)
    EXPECT_TRUE(supported.Contains(CTWAINOneValue(cap.id, TWTY_UINT16))) << cap.constant;
  EXPECT_FALSE(supported.Contains(CTWAINOneValue(0x8815u, TWTY_UINT16)));
}

TEST_F(CustomDispatch, InchRangesInTheCurrentUnits) {
  Open();
  source_->OfferMillimetres();
  source_->SetPelmo_MFDignoreBySize_inches(1.0f);
  const CTWAINOneValue inches = Ask(MSG_GETCURRENT, PELMO_CAP_MFD_IGNORE_BY_SIZE).GetOneValue();
  EXPECT_EQ(inches.GetFix32().Whole, 1);
  EXPECT_EQ(inches.GetFix32().Frac, 0);
  ASSERT_EQ(Set(ICAP_UNITS, One(TWUN_MILLIMETERS, TWTY_UINT16)), TWRC_SUCCESS);
  const CTWAINOneValue mm = Ask(MSG_GETCURRENT, PELMO_CAP_MFD_IGNORE_BY_SIZE).GetOneValue();
  EXPECT_EQ(mm.GetItemType(), static_cast<TW_UINT32>(TWTY_FIX32));
  EXPECT_EQ(mm.GetFix32().Whole, 25);
  EXPECT_EQ(mm.GetFix32().Frac, 26214);
  // The defaults of the two single inch ranges are converted too; the range comes in millimetres.
  const float defaultInches = source_->GetDefaultPelmo_MFDignoreBySize_inches();
  EXPECT_NEAR(Ask(MSG_GETDEFAULT, PELMO_CAP_MFD_IGNORE_BY_SIZE).GetOneValue().GetFloat(), defaultInches * 25.4f, 0.01f);
  EXPECT_NEAR(Ask(MSG_GET, PELMO_CAP_MFD_IGNORE_BY_SIZE).GetRange().GetCurrentValue().GetFloat(), 25.4f, 0.01f);
  // A one-value in millimetres is set in inches.
  // (on the range's grid of 54/65536 inch, or moved onto it)
  const TW_UINT16 rc = Set(PELMO_CAP_MFD_IGNORE_BY_SIZE, CTWAINContainer(CTWAINOneValue(50.8f)));
  EXPECT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) << Condition();
  EXPECT_NEAR(source_->GetCurrentPelmo_MFDignoreBySize_inches(), 2.0f, 0.001f);
}

TEST_F(CustomDispatch, ResetAllResetsEveryCustomCapabilityButTheReadOnlyOne) {
  TraceOn();
  Open();
  source_->SetPelmo_Inverse(true);
  source_->SetPelmo_DocMode(2);
  source_->SetPelmo_BkgSat(7);
  TW_CAPABILITY all{CAP_SUPPORTEDCAPS, TWON_DONTCARE16, nullptr};
  ASSERT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_RESETALL, &all), TWRC_SUCCESS) << Condition();
  EXPECT_FALSE(source_->GetCurrentPelmo_Inverse());
  EXPECT_EQ(source_->GetCurrentPelmo_DocMode(), source_->GetDefaultPelmo_DocMode());
  EXPECT_EQ(source_->GetCurrentPelmo_BkgSat(), source_->GetDefaultPelmo_BkgSat());
  const std::string trace = root_->Trace();
  for (const Capability& cap : PelmoCustom::kCapabilities) {
    char line[80];
    std::snprintf(line, sizeof line, " CPelmo4700DataSource::CustomResetCapability Param1=0x%X\r\n", cap.id);
    EXPECT_EQ(trace.find(line) != std::string::npos, cap.kind != PelmoCustom::kReadOnly) << cap.constant;
  }
}

}  // namespace
