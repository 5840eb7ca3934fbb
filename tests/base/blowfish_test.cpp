// The password cipher: the published block cipher, the two byte-order and
// key deviations, and the blob format with its chaining.
#include "base/blowfish.h"

#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "platform/file.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes FromText(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Hex(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

std::uint32_t BigEndian(const Bytes& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

std::uint32_t LittleEndian(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
         (std::uint32_t{b[at + 3]} << 24);
}

// The published vectors, with big-endian halves as they are given. Keys
// without bytes of 0x80 or more (or all of them 0xFF) key the same in both
// key schedules.
struct Vector {
  const char* key;
  const char* plain;
  const char* cipher;
};

TEST(BlowfishBlock, MatchesThePublishedVectors) {
  const Vector vectors[] = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
      {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
      {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
  };
  for (const Vector& v : vectors) {
    SCOPED_TRACE(v.key);
    const Bytes key = Hex(v.key), plain = Hex(v.plain), cipher = Hex(v.cipher);
    BlowfishContext context;
    BlowfishSetKey(context, key.data(), static_cast<std::int32_t>(key.size()));
    std::uint32_t left = BigEndian(plain, 0), right = BigEndian(plain, 4);
    BlowfishEncryptBlock(context, left, right);
    EXPECT_EQ(left, BigEndian(cipher, 0));
    EXPECT_EQ(right, BigEndian(cipher, 4));
    BlowfishDecryptBlock(context, left, right);
    EXPECT_EQ(left, BigEndian(plain, 0));
    EXPECT_EQ(right, BigEndian(plain, 4));
  }
}

TEST(BlowfishBlock, HighKeyBytesAreWidenedWithTheirSign) {
  // The reference schedule gives 61F9C380 2281B096 for this pair.
  const Bytes key = Hex("0123456789ABCDEF"), plain = Hex("1111111111111111");
  BlowfishContext context;
  BlowfishSetKey(context, key.data(), 8);
  std::uint32_t left = BigEndian(plain, 0), right = BigEndian(plain, 4);
  BlowfishEncryptBlock(context, left, right);
  EXPECT_FALSE(left == 0x61F9C380u && right == 0x2281B096u);

  // Such a key still reads its own blobs.
  Bytes blob, back;
  ASSERT_EQ(BlowfishEncryptBuffer("Geheimnis", 9, blob, key.data(), 8), kBlowfishOk);
  ASSERT_EQ(BlowfishDecryptBuffer(blob.data(), static_cast<std::uint32_t>(blob.size()), back, key.data(), 8), kBlowfishOk);
  EXPECT_EQ(back, FromText("Geheimnis"));
}

TEST(BlowfishBuffer, BlobSizesAndRoundTrips) {
  const std::string key = "Schlüssel";
  for (std::size_t n : {0u, 1u, 7u, 8u, 13u, 16u, 17u, 100u}) {
    SCOPED_TRACE(n);
    Bytes plain(n);
    for (std::size_t i = 0; i < n; ++i) plain[i] = static_cast<std::uint8_t>(i * 37 + 1);
    Bytes blob, back;
    ASSERT_EQ(BlowfishEncryptBuffer(plain.data(), static_cast<std::uint32_t>(n), blob, key.data(),
                                    static_cast<std::int32_t>(key.size())),
              kBlowfishOk);
    EXPECT_EQ(blob.size(), 8 * (n / 8) + 24);
    ASSERT_EQ(BlowfishDecryptBuffer(blob.data(), static_cast<std::uint32_t>(blob.size()), back, key.data(),
                                    static_cast<std::int32_t>(key.size())),
              kBlowfishOk);
    EXPECT_EQ(back, plain);
  }
}

TEST(BlowfishBuffer, BlobLayoutIsChainedWithTheLengthInTheLastBlock) {
  const std::string key = "k";
  const Bytes plain = FromText("Hello, World!");  // 13 bytes: one full block, r = 5
  Bytes blob;
  ASSERT_EQ(BlowfishEncryptBuffer(plain.data(), 13, blob, key.data(), 1), kBlowfishOk);
  ASSERT_EQ(blob.size(), 32u);

  BlowfishContext context;
  BlowfishSetKey(context, reinterpret_cast<const std::uint8_t*>(key.data()), 1);
  std::uint32_t chain[2] = {LittleEndian(blob, 0), LittleEndian(blob, 4)};
  std::uint32_t plainHalves[3][2];
  for (int b = 1; b <= 3; ++b) {
    std::uint32_t l = LittleEndian(blob, 8 * b), r = LittleEndian(blob, 8 * b + 4);
    const std::uint32_t cl = l, cr = r;
    BlowfishDecryptBlock(context, l, r);
    plainHalves[b - 1][0] = l ^ chain[0];
    plainHalves[b - 1][1] = r ^ chain[1];
    chain[0] = cl;
    chain[1] = cr;
  }
  EXPECT_EQ(plainHalves[0][0], LittleEndian(plain, 0));
  EXPECT_EQ(plainHalves[0][1], LittleEndian(plain, 4));
  EXPECT_EQ(plainHalves[1][0], LittleEndian(plain, 8));
  EXPECT_EQ(plainHalves[1][1] & 0xFF, plain[12]);
  EXPECT_EQ(plainHalves[2][1] & 0xF, 5u);
}

TEST(BlowfishBuffer, EveryEncryptionDiffers) {
  const std::string key = "Passwort";
  Bytes first, second, back;
  ASSERT_EQ(BlowfishEncryptBuffer("Text", 4, first, key.data(), 8), kBlowfishOk);
  ASSERT_EQ(BlowfishEncryptBuffer("Text", 4, second, key.data(), 8), kBlowfishOk);
  EXPECT_NE(first, second);
  for (const Bytes* blob : {&first, &second}) {
    ASSERT_EQ(BlowfishDecryptBuffer(blob->data(), 24, back, key.data(), 8), kBlowfishOk);
    EXPECT_EQ(back, FromText("Text"));
  }
}

TEST(BlowfishBuffer, WrongKeyGivesOtherBytesWithoutAnError) {
  const std::string text = "PruefText!";
  Bytes blob, back;
  ASSERT_EQ(BlowfishEncryptBuffer(text.data(), 10, blob, "richtig", 7), kBlowfishOk);
  ASSERT_EQ(BlowfishDecryptBuffer(blob.data(), static_cast<std::uint32_t>(blob.size()), back, "falsch", 6), kBlowfishOk);
  EXPECT_LE(back.size(), 15u);
  EXPECT_NE(back, FromText(text));
}

TEST(BlowfishBuffer, OnlyTheFirst72KeyBytesCount) {
  std::string longKey(72, 'a');
  for (int i = 0; i < 72; ++i) longKey[i] = static_cast<char>('!' + i);
  const std::string longer = longKey + "danach egal";
  Bytes blob, back;
  ASSERT_EQ(BlowfishEncryptBuffer("abc", 3, blob, longer.data(), static_cast<std::int32_t>(longer.size())), kBlowfishOk);
  ASSERT_EQ(BlowfishDecryptBuffer(blob.data(), 24, back, longKey.data(), 72), kBlowfishOk);
  EXPECT_EQ(back, FromText("abc"));
}

TEST(BlowfishBuffer, RefusesEmptyKeysAndDamagedBlobs) {
  Bytes untouched{9, 9};
  EXPECT_EQ(BlowfishEncryptBuffer("x", 1, untouched, "", 0), kBlowfishBadKey);
  EXPECT_EQ(BlowfishEncryptBuffer("x", 1, untouched, "k", -3), kBlowfishBadKey);
  const Bytes blob(40, 0x55);
  EXPECT_EQ(BlowfishDecryptBuffer(blob.data(), 40, untouched, "", 0), kBlowfishBadKey);
  for (std::uint32_t shortLength : {0u, 8u, 16u, 23u}) {
    SCOPED_TRACE(shortLength);
    EXPECT_EQ(BlowfishDecryptBuffer(blob.data(), shortLength, untouched, "k", 1), kBlowfishDamaged);
  }
  EXPECT_EQ(untouched, (Bytes{9, 9}));
}

TEST(BlowfishBuffer, TrailingBytesAfterTheLastBlockAreIgnored) {
  Bytes blob, back;
  ASSERT_EQ(BlowfishEncryptBuffer("0123456789", 10, blob, "k", 1), kBlowfishOk);
  blob.insert(blob.end(), {1, 2, 3});
  ASSERT_EQ(BlowfishDecryptBuffer(blob.data(), static_cast<std::uint32_t>(blob.size()), back, "k", 1), kBlowfishOk);
  EXPECT_EQ(back, FromText("0123456789"));
}

TEST(BlowfishFile, RoundTripAndOpenFailures) {
  testsupport::TempDir dir;
  const std::string content(1000, 'z');
  dir.Write("klar.bin", content + std::string("\0\r\n", 3));
  EXPECT_EQ(BlowfishEncryptFile(dir.Win("klar.bin"), dir.Win("geheim.bin"), "key", 3), kBlowfishOk);
  EXPECT_EQ(dir.Read("geheim.bin").size(), 8 * (1003 / 8) + 24u);
  dir.Write("zurueck.bin", "old content that must go");
  EXPECT_EQ(BlowfishDecryptFile(dir.Win("geheim.bin"), dir.Win("zurueck.bin"), "key", 3), kBlowfishOk);
  EXPECT_EQ(dir.Read("zurueck.bin"), content + std::string("\0\r\n", 3));

  EXPECT_EQ(BlowfishEncryptFile(dir.Win("fehlt.bin"), dir.Win("x.bin"), "key", 3), kBlowfishNoInput);
  EXPECT_EQ(BlowfishEncryptFile(dir.Win("klar.bin"), dir.Win("kein\\ordner\\x.bin"), "key", 3), kBlowfishNoOutput);
  EXPECT_EQ(BlowfishDecryptFile(dir.Win("klar.bin"), dir.Win("x.bin"), "", 0), kBlowfishBadKey);
}

}  // namespace
