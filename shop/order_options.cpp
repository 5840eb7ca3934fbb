#include "shop/order_options.h"

#include <cstdio>

#include "platform/file.h"
#include "platform/system_time.h"

namespace {

std::string ApplicationIdNow() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char text[64];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d.%d.%d.%d", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute, t.wSecond,
                t.wMilliseconds);
  return text;
}

}  // namespace

bool TUnknownStruct::Read(TFile& file) {
  TFieldReader reader(file);
  return Read(reader);
}

bool TUnknownStruct::Write(TFile& file) {
  TFieldWriter writer(file);
  return Write(writer);
}

TBestellArten::TBestellArten() : ApplicationId(ApplicationIdNow()) {}

bool TBestellArten::Read(TFieldReader& r) {
  // The stored order has the credit-card cost before the cash-on-delivery
  // cost and the street before the country.
  r.UInt32(Flags);
  r.UInt8(AllowInvoice);
  r.UInt8(AllowCreditCard);
  r.UInt8(AllowCashOnDelivery);
  r.Double(InvoiceCost);
  r.Double(CreditCardCost);
  r.Double(CashOnDeliveryCost);
  for (std::string* text : {&SellerFax, &SellerPhone, &SellerEmail, &Subject, &SellerCompany, &SellerSalutation,
                            &SellerFirstName, &SellerName, &SellerCity, &SellerPostcode, &SellerStreet,
                            &SellerCountry})
    r.String(*text);
  if (Flags & kOrderVatStored) r.Int32(VatRate);
  if (Flags & kOrderUpdateStored) {
    r.UInt8(UpdateMode);
    r.Int16(UpdateDays);
    r.String(DiscountDefinition);
    r.String(UpdateInfoUrl);
    r.UInt8(UpdateWithPassword);
    r.String(PasswordUpdateUrl);
  }
  r.String(ApplicationId);
  return r.Ok();
}

bool TBestellArten::Write(TFieldWriter& w) {
  Flags |= kOrderVatStored | kOrderUpdateStored;
  w.UInt32(Flags);
  w.UInt8(AllowInvoice);
  w.UInt8(AllowCreditCard);
  w.UInt8(AllowCashOnDelivery);
  w.Double(InvoiceCost);
  w.Double(CreditCardCost);
  w.Double(CashOnDeliveryCost);
  for (const std::string* text : {&SellerFax, &SellerPhone, &SellerEmail, &Subject, &SellerCompany,
                                  &SellerSalutation, &SellerFirstName, &SellerName, &SellerCity, &SellerPostcode,
                                  &SellerStreet, &SellerCountry})
    w.String(*text);
  w.Int32(VatRate);
  w.UInt8(UpdateMode);
  w.Int16(UpdateDays);
  w.String(DiscountDefinition);
  w.String(UpdateInfoUrl);
  w.UInt8(UpdateWithPassword);
  w.String(PasswordUpdateUrl);
  w.String(ApplicationId);
  return w.Ok();
}

void TBestellArten::CopyFrom(const TUnknownStruct* other) {
  if (const auto* source = dynamic_cast<const TBestellArten*>(other); source && source != this) *this = *source;
}
