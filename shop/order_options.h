#pragma once
// The order options of a project: payment kinds and their extra costs,
// credit cards and order channels offered, the seller's address, VAT rate,
// discount table and price-list update. One record belongs to the project
// options and is stored inside them.

#include <cstdint>
#include <string>

#include "base/field_io.h"

class TFile;

// An extension record that a project's options or an action can carry.
class TUnknownStruct {
 public:
  virtual ~TUnknownStruct() = default;
  virtual bool Read(TFieldReader& reader) = 0;
  virtual bool Write(TFieldWriter& writer) = 0;
  // Copies all fields from a record of the same kind; null changes nothing.
  virtual void CopyFrom(const TUnknownStruct* other) = 0;
  virtual std::int32_t GetKind() const = 0;

  bool Read(TFile& file);
  bool Write(TFile& file);

 protected:
  // The base has no fields: records compare by their own.
  friend bool operator==(const TUnknownStruct&, const TUnknownStruct&) = default;
};

constexpr std::int32_t kOrderOptionsKind = 0;

// Bits of TBestellArten::Flags.
constexpr std::uint32_t kOrderCardVisa = 0x1;
constexpr std::uint32_t kOrderCardEurocard = 0x2;
constexpr std::uint32_t kOrderCardDiners = 0x4;
constexpr std::uint32_t kOrderCardAmex = 0x8;
constexpr std::uint32_t kOrderByFax = 0x10;
constexpr std::uint32_t kOrderByPhone = 0x20;
constexpr std::uint32_t kOrderByEmail = 0x40;
constexpr std::uint32_t kOrderByPost = 0x80;
constexpr std::uint32_t kOrderVatStored = 0x100;     // set by every write
constexpr std::uint32_t kOrderUpdateStored = 0x200;  // set by every write
constexpr std::uint32_t kOrderDiscountTable = 0x400;
constexpr std::uint32_t kOrderDefaultFlags = 1247;

class TBestellArten : public TUnknownStruct {
 public:
  // Every field at its default; ApplicationId is the local time now.
  TBestellArten();

  // A field whose part the stored record lacks keeps its value.
  bool Read(TFieldReader& reader) override;
  // Sets both presence bits in Flags and writes every part.
  bool Write(TFieldWriter& writer) override;
  void CopyFrom(const TUnknownStruct* other) override;
  std::int32_t GetKind() const override { return kOrderOptionsKind; }
  using TUnknownStruct::Read;
  using TUnknownStruct::Write;

  friend bool operator==(const TBestellArten&, const TBestellArten&) = default;

  std::uint32_t Flags = kOrderDefaultFlags;
  std::uint8_t AllowInvoice = 1;
  std::uint8_t AllowCreditCard = 1;
  std::uint8_t AllowCashOnDelivery = 1;
  double InvoiceCost = 0;
  double CashOnDeliveryCost = 0;
  double CreditCardCost = 0;
  std::string SellerFax;
  std::string SellerPhone;
  std::string SellerEmail;
  std::string Subject = "Bestellung";
  std::string SellerCompany;
  std::string SellerSalutation;
  std::string SellerFirstName;
  std::string SellerName;
  std::string SellerCity;
  std::string SellerPostcode;
  std::string SellerCountry;
  std::string SellerStreet;
  std::int32_t VatRate = 16;
  std::uint8_t UpdateMode = 0;  // 0 older than UpdateDays, 1 newer file there, 2 no update
  std::int16_t UpdateDays = 300;
  std::string DiscountDefinition;
  std::string UpdateInfoUrl;
  std::uint8_t UpdateWithPassword = 1;
  std::string PasswordUpdateUrl;
  std::string ApplicationId;
};
