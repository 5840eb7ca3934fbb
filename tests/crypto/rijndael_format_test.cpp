#include "crypto/rijndael_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypto/crypto_file.h"
#include "platform/file.h"
#include "crypto/rijndael.h"
#include "crypto/sha.h"
#include "tests/crypto/crypto_test_util.h"
#include "tests/support/temp_dir.h"

using namespace cryptotest;

namespace {

struct Encrypted {
  std::unique_ptr<unsigned char[]> buffer;
  int total = 0;
  int header = 0;
  std::vector<unsigned char> Bytes() const { return {buffer.get(), buffer.get() + total}; }
};

Encrypted EncryptText(const char* passPhrase, const std::string& data) {
  Encrypted e;
  RijndaelEncryptBuffer(passPhrase, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()),
                        e.buffer, e.total, e.header);
  return e;
}

struct Decrypted {
  bool ok = false;
  std::unique_ptr<unsigned char[]> plain;
  int length = -1;
};

Decrypted DecryptBytes(const char* passPhrase, const std::vector<unsigned char>& bytes) {
  Decrypted d;
  d.ok = RijndaelDecryptBuffer(passPhrase, bytes.data(), static_cast<int>(bytes.size()), d.plain, d.length);
  return d;
}

// The format's cipher, built by hand: the key given in full, 32-byte blocks, ECB.
std::vector<unsigned char> EncryptEcb32(const std::string& key32, std::string data) {
  CRijndael cipher;
  const char chain[32] = {};
  cipher.MakeKey(key32.data(), 32, chain, 32, 32, IMethod::ECB, IMethod::ZEROES);
  data.resize((data.size() + 31) / 32 * 32, '\0');
  std::vector<unsigned char> out(data.size());
  cipher.Encrypt(data.data(), out.data(), data.size());
  return out;
}

std::string DecryptEcb32(const std::string& key32, const std::string& data) {
  CRijndael cipher;
  const char chain[32] = {};
  cipher.MakeKey(key32.data(), 32, chain, 32, 32, IMethod::ECB, IMethod::ZEROES);
  std::string out(data.size(), '\0');
  cipher.Decrypt(data.data(), out.data(), data.size());
  return out;
}

std::int32_t StoredLength(const std::vector<unsigned char>& b) {
  return static_cast<std::int32_t>(b[65] | (b[66] << 8) | (b[67] << 16) | (std::uint32_t{b[68]} << 24));
}

}  // namespace

TEST(EncryptedBuffer, LayoutOfHeaderAndData) {
  struct Case {
    std::size_t length;
    int total;
  };
  for (const Case c : {Case{1, 101}, Case{32, 101}, Case{33, 133}, Case{1000, 1093}}) {
    const std::string data = PatternBytes(c.length);
    const Encrypted e = EncryptText("abcd", data);
    EXPECT_EQ(e.total, c.total) << c.length;
    EXPECT_EQ(e.header, 69);
    const std::vector<unsigned char> bytes = e.Bytes();
    EXPECT_EQ(ToHex(bytes.data(), 65), Digest(CSHA::SHA_256, data) + std::string(66, '0'));
    EXPECT_EQ(StoredLength(bytes), static_cast<std::int32_t>(c.length));
    // A 4-character pass phrase is the key repeated eight times.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 69, bytes.end()),
              EncryptEcb32("abcdabcdabcdabcdabcdabcdabcdabcd", data))
        << c.length;
  }
}

TEST(EncryptedBuffer, RoundTripGivesTheDataAndTheFill) {
  for (std::size_t length : {1, 31, 32, 33, 64, 1000}) {
    const std::string data = PatternBytes(length, 3);
    const Decrypted d = DecryptBytes("Passwort", EncryptText("Passwort", data).Bytes());
    EXPECT_TRUE(d.ok) << length;
    ASSERT_EQ(d.length, static_cast<int>(length));
    const std::size_t padded = (length + 31) / 32 * 32;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.plain.get()), padded),
              data + std::string(padded - length, '\0'));
  }
}

TEST(EncryptedBuffer, PassPhraseCountsUpTo31Characters) {
  const std::string data = PatternBytes(100);
  const std::string forty = "0123456789012345678901234567890123456789";
  EXPECT_EQ(EncryptText(forty.c_str(), data).Bytes(), EncryptText(forty.substr(0, 31).c_str(), data).Bytes());
  EXPECT_NE(EncryptText(forty.substr(0, 30).c_str(), data).Bytes(), EncryptText(forty.c_str(), data).Bytes());
  // A phrase and the phrase twice make the same key.
  EXPECT_TRUE(DecryptBytes("wortwort", EncryptText("wort", data).Bytes()).ok);
  EXPECT_TRUE(DecryptBytes("wort", EncryptText("wortwort", data).Bytes()).ok);
}

TEST(EncryptedBuffer, SameDataSameBytes) {
  const std::string block = PatternBytes(32, 5);
  const Encrypted e = EncryptText("x", block + block);
  EXPECT_EQ(e.Bytes(), EncryptText("x", block + block).Bytes());
  const std::vector<unsigned char> bytes = e.Bytes();
  EXPECT_TRUE(std::equal(bytes.begin() + 69, bytes.begin() + 101, bytes.begin() + 101));
}

TEST(EncryptedBuffer, WrongPassPhraseOrChangedByteIsDetected) {
  const std::string data = PatternBytes(100, 7);
  const std::vector<unsigned char> good = EncryptText("richtig", data).Bytes();
  EXPECT_FALSE(DecryptBytes("falsch", good).ok);
  for (std::size_t at : std::vector<std::size_t>{0, 31, 32, 64, 69, 100, 132, good.size() - 1}) {
    std::vector<unsigned char> bad = good;
    bad[at] ^= 0x01;
    EXPECT_FALSE(DecryptBytes("richtig", bad).ok) << "byte " << at;
  }
}

TEST(EncryptedBuffer, LengthsThatDoNotFitAreRejected) {
  const std::vector<unsigned char> good = EncryptText("p", PatternBytes(40)).Bytes();  // 69 + 64
  auto withTotal = [&](std::size_t total) {
    std::vector<unsigned char> b = good;
    b.resize(total);
    return b;
  };
  auto withStored = [&](std::int32_t stored) {
    std::vector<unsigned char> b = good;
    for (int i = 0; i < 4; ++i) b[65 + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(stored) >> (8 * i));
    return b;
  };
  const std::vector<std::vector<unsigned char>> misfits = {
      withTotal(69),     withTotal(69 + 31), withTotal(69 + 33), withTotal(100), withStored(-1), withStored(0),
      withStored(32),    // encrypting 32 bytes gives one block, not two
      withStored(65),    // beyond the data
      withStored(INT32_MIN),
  };
  for (const auto& b : misfits) {
    Decrypted d;
    EXPECT_EQ(ErrorText([&] { d.ok = RijndaelDecryptBuffer("p", b.data(), static_cast<int>(b.size()), d.plain, d.length); }),
              "Crypto: Error#6!")
        << b.size() << " bytes, stored " << StoredLength(b);
    EXPECT_EQ(d.plain, nullptr);
    EXPECT_EQ(d.length, -1);
  }
  EXPECT_FALSE(DecryptBytes("p", withStored(33)).ok);  // fits, but the digest shows the change

  Encrypted e;
  EXPECT_EQ(ErrorText([&] { RijndaelEncryptBuffer("p", good.data(), 0, e.buffer, e.total, e.header); }),
            "Crypto: Error#6!");
  EXPECT_EQ(e.buffer, nullptr);
  EXPECT_EQ(ErrorText([&] { EncryptText("", "data"); }), "Crypto: Error#5!");
  EXPECT_EQ(ErrorText([&] { DecryptBytes("", good); }), "Crypto: Error#5!");
}

namespace {

class EncryptedFile : public ::testing::Test {
 protected:
  std::string Encrypt(const char* passPhrase, const std::string& data) {
    dir.Write("klar.bin", data);
    RijndaelEncryptFile(passPhrase, dir.Win("klar.bin").c_str(), dir.Win("geheim.bin").c_str());
    return dir.Read("geheim.bin");
  }
  testsupport::TempDir dir;
};

}  // namespace

TEST_F(EncryptedFile, SizesHeaderAndContents) {
  CRijndael cipher;
  const char chain[32] = {};
  cipher.MakeKey("Kennwort", 8, chain, 32, 32, IMethod::ECB, IMethod::ZEROES);
  unsigned char digest[20];
  cipher.KeyDigest(digest);
  const std::string header = std::string(reinterpret_cast<const char*>(digest), 20) + std::string(12, '\0');
  const std::string key = "KennwortKennwortKennwortKennwort";

  struct Case {
    std::size_t length, encrypted;
  };
  for (const Case c : {Case{0, 32}, Case{1, 64}, Case{384, 416}, Case{385, 448}, Case{5000, 5056}}) {
    const std::string data = PatternBytes(c.length, 11);
    const std::string file = Encrypt("Kennwort", data);
    ASSERT_EQ(file.size(), c.encrypted) << c.length;
    EXPECT_EQ(file.substr(0, 32), header) << c.length;
    const std::string body = file.substr(32);
    const std::size_t padded = body.size();
    if (padded > 0) {
      EXPECT_EQ(DecryptEcb32(key, body), data + std::string(padded - c.length, '\0')) << c.length;
    }
  }
}

TEST_F(EncryptedFile, HeaderDependsOnThePassPhraseOnly) {
  const std::string a = Encrypt("eins", "erste Datei");
  const std::string b = Encrypt("eins", PatternBytes(900));
  const std::string c = Encrypt("zwei", "erste Datei");
  EXPECT_EQ(a.substr(0, 20), b.substr(0, 20));
  EXPECT_NE(a.substr(0, 20), c.substr(0, 20));
  // Both overloads write the same file.
  RijndaelEncryptFile("eins", std::string(dir.Win("klar.bin")), std::string(dir.Win("zwei.bin")));
  EXPECT_EQ(dir.Read("zwei.bin"), Encrypt("eins", "erste Datei"));
}

TEST_F(EncryptedFile, OneFileUnderTwoNamesIsRefused) {
  dir.Write("daten.txt", "unberuehrt");
  const std::string exact = dir.Win("daten.txt");
  EXPECT_EQ(ErrorText([&] { RijndaelEncryptFile("p", exact, exact); }), "Crypto: Error#8!" + exact + "!");
  // Another spelling of the same file would be truncated by opening the output.
  const std::string other = dir.Win("DATEN.TXT");
  EXPECT_EQ(ErrorText([&] { RijndaelEncryptFile("p", exact, other); }), "Crypto: Error#8!" + exact + "!");
  EXPECT_EQ(dir.Read("daten.txt"), "unberuehrt");
}

TEST_F(EncryptedFile, FilesThatDoNotOpenAreNamed) {
  dir.Write("da.txt", "x");
  const std::string missing = dir.Win("fehlt.txt");
  const std::string badOutput = dir.Win("kein\\ordner\\aus.bin");
  EXPECT_EQ(ErrorText([&] { RijndaelEncryptFile("p", missing, dir.Win("aus.bin")); }), "Crypto: Error#7!" + missing + "!");
  EXPECT_EQ(ErrorText([&] { RijndaelEncryptFile("p", dir.Win("da.txt"), badOutput); }),
            "Crypto: Error#7!" + badOutput + "!");
  EXPECT_EQ(ErrorText([&] { RijndaelEncryptFile("", dir.Win("da.txt"), dir.Win("aus.bin")); }), "Crypto: Error#5!");
}

TEST_F(EncryptedFile, BothFilesAreHeldAgainstOtherOpens) {
  dir.Write("klar.bin", PatternBytes(500));
  dir.Write("geheim.bin", "alter Inhalt");
  const std::string in = dir.Win("klar.bin");
  const std::string out = dir.Win("geheim.bin");
  {
    TFile reader(in, TFile::ReadOnly | TFile::ShareDenyNone);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_EQ(ErrorText([&] { RijndaelEncryptFile("p", in, out); }), "Crypto: Error#7!" + in + "!");
  }
  {
    TFile reader(out, TFile::ReadOnly | TFile::ShareDenyNone);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_EQ(ErrorText([&] { RijndaelEncryptFile("p", in, out); }), "Crypto: Error#7!" + out + "!");
  }
  EXPECT_EQ(dir.Read("geheim.bin"), "alter Inhalt");  // an output that did not open is not truncated
  RijndaelEncryptFile("p", in, out);
  EXPECT_EQ(dir.Read("geheim.bin").size(), 544u);
}

TEST(EncryptedFormatHelpers, BigEndianWordsAndTheNotEncryptedError) {
  unsigned char bytes[4];
  WriteBigEndian32(0x12345678u, bytes);
  EXPECT_EQ(ToHex(bytes, 4), "12345678");
  std::uint32_t value = 0;
  ReadBigEndian32(bytes, value);
  EXPECT_EQ(value, 0x12345678u);
  const unsigned char high[4] = {0xFE, 0xDC, 0xBA, 0x98};
  ReadBigEndian32(high, value);
  EXPECT_EQ(value, 0xFEDCBA98u);
  EXPECT_EQ(ErrorText([] { ThrowNotEncryptedFile("C:\\x.dat"); }),
            "FileCrypt ERROR: Not an FileCrypt Encrypted File C:\\x.dat!");
}
