// The stored order options: defaults, the exact inverse of the writer, and
// records of older programs without the VAT and update parts.
#include "shop/order_options.h"

#include <cstring>
#include <regex>
#include <string>
#include <gtest/gtest.h>

#include "base/mem_stream.h"
#include "tests/support/record_io.h"

namespace {

using testsupport::Contents;
using testsupport::Dbl;
using testsupport::Le16;
using testsupport::Le32;
using testsupport::Load;
using testsupport::Str;

TBestellArten Sample() {
  TBestellArten r;
  r.Flags = 0x4A5;
  r.AllowInvoice = 0;
  r.AllowCashOnDelivery = 2;
  r.InvoiceCost = 1.5;
  r.CashOnDeliveryCost = 4.25;
  r.CreditCardCost = 0.75;
  r.SellerFax = "0221 123";
  r.SellerPhone = "0221 456";
  r.SellerEmail = "shop@example.de";
  r.Subject = "Ihre Bestellung";
  r.SellerCompany = "Firma\r\nAbteilung";
  r.SellerSalutation = "Herr";
  r.SellerFirstName = "Jürgen";
  r.SellerName = "Müller";
  r.SellerCity = "Köln";
  r.SellerPostcode = "50667";
  r.SellerCountry = "Deutschland";
  r.SellerStreet = "Domplatz 1";
  r.VatRate = 19;
  r.UpdateMode = 1;
  r.UpdateDays = -5;
  r.DiscountDefinition = "C:\\SHOP\\rabatt.imp";
  r.UpdateInfoUrl = "http://127.0.0.1/info.txt";
  r.UpdateWithPassword = 0;
  r.PasswordUpdateUrl = "http://127.0.0.1/login.php";
  r.ApplicationId = "1.2.2024.3.4.5.6";
  return r;
}

TEST(OrderOptions, Defaults) {
  const TBestellArten r;
  EXPECT_EQ(r.Flags, 1247u);
  EXPECT_EQ(r.Subject, "Bestellung");
  EXPECT_EQ(r.VatRate, 16);
  EXPECT_EQ(r.UpdateDays, 300);
  EXPECT_EQ(r.UpdateWithPassword, 1);
  EXPECT_EQ(r.GetKind(), 0);
  // Day, month, year, hour, minute, second, millisecond of the creation.
  EXPECT_TRUE(std::regex_match(r.ApplicationId, std::regex(R"(\d{1,2}\.\d{1,2}\.\d{4}(\.\d{1,3}){4})")))
      << r.ApplicationId;
}

TEST(OrderOptions, WriteGivesTheStoredOrderAndReadsBack) {
  TBestellArten written = Sample();
  TMemStream stream;
  stream.Open();
  TFieldWriter writer(stream);
  ASSERT_TRUE(written.Write(writer));
  EXPECT_EQ(written.Flags, 0x4A5u | 0x300u);

  // Credit-card cost before cash on delivery, street before country.
  const std::string expected = Le32(0x7A5) + std::string("\x00\x01\x02", 3) + Dbl(1.5) + Dbl(0.75) + Dbl(4.25) + Str("0221 123") +
                               Str("0221 456") + Str("shop@example.de") + Str("Ihre Bestellung") +
                               Str("Firma\r\nAbteilung") + Str("Herr") + Str("Jürgen") + Str("Müller") + Str("Köln") +
                               Str("50667") + Str("Domplatz 1") + Str("Deutschland") + Le32(19) + "\x01" +
                               Le16(0xFFFB) + Str("C:\\SHOP\\rabatt.imp") + Str("http://127.0.0.1/info.txt") +
                               std::string(1, '\0') + Str("http://127.0.0.1/login.php") + Str("1.2.2024.3.4.5.6");
  EXPECT_EQ(Contents(stream), expected);

  stream.Seek(0);
  TFieldReader reader(stream);
  TBestellArten read;
  ASSERT_TRUE(read.Read(reader));
  EXPECT_EQ(read, written);
  EXPECT_EQ(reader.Remaining(), 0u);
}

TEST(OrderOptions, FreshRecordWritesFlags2015) {
  TBestellArten r;
  TMemStream stream;
  stream.Open();
  TFieldWriter writer(stream);
  r.Write(writer);
  EXPECT_EQ(Contents(stream).substr(0, 4), Le32(2015));
}

TEST(OrderOptions, OldRecordKeepsDefaultsForTheMissingParts) {
  // Written before VAT and update settings were stored: flags without 0x300.
  std::string bytes = Le32(0x0F) + std::string("\x01\x00\x01", 3) + Dbl(2) + Dbl(3) + Dbl(4);
  for (int i = 0; i < 12; ++i) bytes += Str(i == 3 ? "Alt" : "");
  bytes += Str("old-id");
  TMemStream stream;
  TFieldReader reader(Load(stream, bytes));
  TBestellArten r;
  r.VatRate = 16;
  ASSERT_TRUE(r.Read(reader));
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_EQ(r.Subject, "Alt");
  EXPECT_EQ(r.InvoiceCost, 2);
  EXPECT_EQ(r.CreditCardCost, 3);
  EXPECT_EQ(r.CashOnDeliveryCost, 4);
  EXPECT_EQ(r.VatRate, 16);
  EXPECT_EQ(r.UpdateMode, 0);
  EXPECT_EQ(r.UpdateDays, 300);
  EXPECT_EQ(r.UpdateWithPassword, 1);
  EXPECT_EQ(r.ApplicationId, "old-id");

  // Written back, it carries both parts and reads back the same.
  TMemStream again;
  again.Open();
  TFieldWriter writer(again);
  r.Write(writer);
  EXPECT_EQ(r.Flags, 0x30Fu);
  again.Seek(0);
  TFieldReader reader2(again);
  TBestellArten back;
  ASSERT_TRUE(back.Read(reader2));
  EXPECT_EQ(back, r);
}

TEST(OrderOptions, TruncatedRecordFails) {
  TBestellArten r = Sample();
  TMemStream stream;
  stream.Open();
  TFieldWriter writer(stream);
  r.Write(writer);
  const std::string bytes = Contents(stream);
  TMemStream shorter;
  TFieldReader reader(Load(shorter, bytes.substr(0, bytes.size() - 3)));
  TBestellArten back;
  EXPECT_FALSE(back.Read(reader));
}

TEST(OrderOptions, CopyFrom) {
  TBestellArten target;
  const TBestellArten before = target;
  target.CopyFrom(nullptr);
  EXPECT_EQ(target, before);
  const TBestellArten source = Sample();
  target.CopyFrom(&source);
  EXPECT_EQ(target, source);
  EXPECT_EQ(target.ApplicationId, "1.2.2024.3.4.5.6");
}

}  // namespace
