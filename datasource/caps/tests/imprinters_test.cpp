// The imprinters by printer number: each setter reaches its own printer, and the vertical offset
// in the current units.
#include "caps_fixture.h"

using namespace caps_test;  // the fixture and its helpers

class Imprinters : public CapsFixture {};

// ---- the imprinters by printer number ---------------------------------------------------------------

TEST_F(Imprinters, PrinterSettersReachTheirPrinterOnly) {
  source_->OfferPrintersAndUnits();
  source_->OfferPrinterSwitches();
  ASSERT_EQ(source_->GetCurrentPrinter(), TWPR_IMPRINTERTOPBEFORE);
  // Printer 3 gets every setting; printer 0, the current one, keeps its own.
  source_->SetScannerCap(Caps::kImprinterFonts, 3);
  source_->SetScannerCap(Caps::kImprinterCounter, 0x80);
  source_->InitPelmo_PrnFont();
  source_->InitPelmo_PrnCntEnable();
  source_->SetPelmo_PrnFont(2, 3);
  source_->SetPelmo_PrnCntEnable(true, 3);
  source_->SetPelmo_PrnRot(0, 3);
  source_->SetPelmo_PrnSize(1, 3);
  source_->SetPelmo_PrnSpace(1, 3);
  source_->SetPelmo_PrnCntStep(1, 3);
  source_->SetPelmo_PrnCntMaxDig(source_->GetCurrentPelmo_PrnCntMaxDig(), 3);
  source_->SetPrinterEnabled(false, 3);
  source_->SetPrinterIndex(77, 3);
  source_->SetPrinterString(std::string(300, 'x'), 3);
  EXPECT_EQ(source_->GetCurrentPelmo_PrnFont(), 1);
  EXPECT_FALSE(source_->GetCurrentPelmo_PrnCntEnable());
  EXPECT_EQ(source_->GetCurrentPrinterIndex(), 1u);
  EXPECT_TRUE(source_->GetCurrentPrinterEnabled());
  source_->SetPrinter(PelmoCaps::TWPR_IMPRINTERBOTTOMAFTER);
  EXPECT_EQ(source_->GetCurrentPelmo_PrnFont(), 2);
  EXPECT_TRUE(source_->GetCurrentPelmo_PrnCntEnable());
  EXPECT_EQ(source_->GetCurrentPrinterIndex(), 77u);
  EXPECT_FALSE(source_->GetCurrentPrinterEnabled());
  // The text replaced what was there; readers take its first 255 characters.
  const CTWAINEnumeration strings = source_->GetCurrentPrinterString();
  ASSERT_EQ(strings.GetSize(), 1u);
  EXPECT_EQ(strings.GetCurrentIndex(), 0u);
  EXPECT_EQ(strings.GetDefaultIndex(), 0u);
  EXPECT_EQ(strings.GetCurrentValue().GetString(), std::string(255, 'x'));
  // A value offered nowhere, and a printer beyond the eight.
  EXPECT_THROW(source_->SetPelmo_PrnFont(9, 3), Corvane::CTWAINFailureException);
  EXPECT_THROW(source_->SetPelmo_PrnRot(45, 3), Corvane::CTWAINFailureException);
  EXPECT_EQ(source_->GetCurrentPelmo_PrnFont(), 2);
  const auto condition = [](const std::function<void()>& operation) { return FailureCondition(operation); };
  EXPECT_EQ(condition([&] { source_->SetPelmo_PrnFont(1, 8); }), static_cast<TW_UINT32>(TWCC_BADVALUE));
  EXPECT_EQ(condition([&] { source_->SetPrinterString("abc", 8); }), static_cast<TW_UINT32>(TWCC_BADVALUE));
  EXPECT_EQ(condition([&] { source_->SetPrinterIndex(1, 200); }), static_cast<TW_UINT32>(TWCC_BADVALUE));
  EXPECT_EQ(condition([&] { source_->SetPrinterEnabled(true, 8); }), static_cast<TW_UINT32>(TWCC_BADVALUE));
  EXPECT_EQ(condition([&] { source_->SetPelmo_PrnVoffset(0.0f, 8); }), static_cast<TW_UINT32>(TWCC_BADVALUE));
}

TEST_F(Imprinters, VerticalOffsetInTheCurrentUnits) {
  source_->OfferPrintersAndUnits();
  source_->SetScannerCap(Caps::kImprintOffset, 0x80);
  source_->SetScannerCap(Caps::kImprintOffsetMax, 0x60);  // 2400/1200: two inches
  source_->SetScannerCap(Caps::kImprintOffsetMax + 1, 0x09);
  source_->InitPelmo_PrnVoffset();
  // One inch lies between two members of the grid: the nearer one, reported.
  EXPECT_THROW(source_->SetPelmo_PrnVoffset(1.0f, 3), Corvane::CTWAINCheckStatusException);
  const float inInches = source_->GetCurrentPelmo_PrnVoffset_inches(3);
  EXPECT_NEAR(inInches, 1.0f, 54.0f / 65536);
  source_->SetPelmo_PrnVoffset(0.0f, 3);
  EXPECT_EQ(source_->GetCurrentPelmo_PrnVoffset_inches(3), 0.0f);
  ASSERT_EQ(SetOne(ICAP_UNITS, U16(TWUN_MILLIMETERS)), TWRC_SUCCESS);
  EXPECT_THROW(source_->SetPelmo_PrnVoffset(25.4f, 3), Corvane::CTWAINCheckStatusException);
  EXPECT_FLOAT_EQ(source_->GetCurrentPelmo_PrnVoffset_inches(3), inInches);
  EXPECT_THROW(source_->SetPelmo_PrnVoffset(100.0f, 3), Corvane::CTWAINFailureException);
  EXPECT_FLOAT_EQ(source_->GetCurrentPelmo_PrnVoffset_inches(3), inInches);
  EXPECT_NE(source_->GetCurrentPelmo_PrnVoffset_inches(0), inInches);
}
