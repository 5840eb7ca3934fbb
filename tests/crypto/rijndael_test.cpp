/*
 * Checks CRijndael against fixed ciphertexts, against its own round trips and against a chain
 * worked out by hand from its block functions. The usual path is MakeKey and then Crypt, which
 * returns a new buffer that is compared as hex text or as a vector. A cipher object carries its
 * chain from call to call, so a test that wants to start over under the same key in CBC or CFB
 * must call ResetChain first. Other tests pin the error texts, the padding, the settings read
 * back, the key digest and the independence of copies.
 */
#include "crypto/rijndael.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/crypto/crypto_test_util.h"

using namespace cryptotest;

namespace {

// MakeKey takes the chain as a bare pointer without a length, so the tests hand over 32 bytes,
// enough for the widest block used here.
const char kZeroChain[32] = {};

// Passes the size of the decoded key both as the length of the material and as the wanted key
// length, so the key is used as it stands, neither repeated nor cut. 48 hex digits, for example,
// select a 24-byte key.
void MakeKeyHex(CRijndael& cipher, const std::string& keyHex, int blockSize, int mode = IMethod::ECB,
                const std::vector<unsigned char>& chain = {}) {
  const std::vector<unsigned char> key = FromHex(keyHex);
  std::vector<unsigned char> iv = chain;
  // Zeros fill a short chain up to 32 bytes: a 16-byte iv gets 16 more, and the empty default
  // becomes all zeros.
  iv.resize(32);
  cipher.MakeKey(reinterpret_cast<const char*>(key.data()), static_cast<int>(key.size()),
                 reinterpret_cast<const char*>(iv.data()), static_cast<int>(key.size()), blockSize, mode,
                 IMethod::ZEROES);
}

// The cipher is a non-const reference because a call moves its chain on, so two calls in a row
// continue one message. Nothing is padded here: the caller must pass whole blocks and at least
// one, or the cipher throws.
std::vector<unsigned char> Crypt(CRijndael& cipher, bool encrypt, const std::vector<unsigned char>& in) {
  std::vector<unsigned char> out(in.size());
  if (encrypt)
    cipher.Encrypt(in.data(), out.data(), in.size());
  else
    cipher.Decrypt(in.data(), out.data(), in.size());
  return out;
}

// The fields are lowercase hex because results are compared as text with what ToHex returns.
struct KnownAnswer {
  const char* key;
  const char* plain;
  const char* cipher;
};

}  // namespace

// Each row is run in both directions with one cipher. ECB ties no block to the one before, so no
// ResetChain is needed in between.
TEST(Rijndael, AesExamplesForEachKeyLength) {
  const KnownAnswer cases[] = {
      {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
       "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
       "8ea2b7ca516745bfeafc49904b496089"},
      {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
  };
  for (const KnownAnswer& c : cases) {
    CRijndael cipher;
    MakeKeyHex(cipher, c.key, 16);
    EXPECT_EQ(ToHex(Crypt(cipher, true, FromHex(c.plain))), c.cipher) << c.key;
    EXPECT_EQ(ToHex(Crypt(cipher, false, FromHex(c.cipher))), c.plain) << c.key;
  }
}

// Pairs the three key lengths with blocks of 24 and 32 bytes, which Rijndael allows but AES does
// not.
TEST(Rijndael, WideBlocksForEachKeyLength) {
  const std::string k16 = "2b7e151628aed2a6abf7158809cf4f3c";
  // Each longer key or plaintext extends the shorter one: 32 digits and 16 more give 48 digits, or
  // 24 bytes.
  const std::string k24 = k16 + "762e7160f38b4da5";
  const std::string k32 = k24 + "6a784d9045190cfe";
  const std::string p24 = "3243f6a8885a308d313198a2e03707344a4093822299f31d";
  const std::string p32 = p24 + "0082efa98ec4e6c8";
  struct Case {
    std::string key, plain;
    const char* cipher;
  };
  const Case cases[] = {
      {k16, p24, "b24d275489e82bb8f7375e0d5fcdb1f481757c538b65148a"},
      {k24, p24, "725ae43b5f3161de806a7c93e0bca93c967ec1ae1b71e1cf"},
      {k32, p24, "0ebacf199e3315c2e34b24fcc7c46ef4388aa475d66c194c"},
      {k16, p32, "7d15479076b69a46ffb3b3beae97ad8313f622f67fedb487de9f06b9ed9c8f19"},
      {k24, p32, "5d7101727bb25781bf6715b0e6955282b9610e23a43c2eb062699f0ebf5887b2"},
      {k32, p32, "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a"},
  };
  for (const Case& c : cases) {
    CRijndael cipher;
    // Two hex digits make one byte, so p24 gives a block size of 24 and p32 one of 32.
    const int blockSize = static_cast<int>(c.plain.size() / 2);
    MakeKeyHex(cipher, c.key, blockSize);
    EXPECT_EQ(ToHex(Crypt(cipher, true, FromHex(c.plain))), c.cipher) << c.key.size() / 2 << "/" << blockSize;
    EXPECT_EQ(ToHex(Crypt(cipher, false, FromHex(c.cipher))), c.plain) << c.key.size() / 2 << "/" << blockSize;

    std::vector<unsigned char> block(static_cast<std::size_t>(blockSize));
    const std::vector<unsigned char> plain = FromHex(c.plain);
    // EncryptBlock gets no length and writes one whole block, so the buffer has the cipher's block
    // size. In ECB it must give the same bytes as Encrypt.
    cipher.EncryptBlock(plain.data(), block.data());
    EXPECT_EQ(ToHex(block), c.cipher);
  }
}

// c1 and c2 are the two blocks of one message, so c2 comes out only if the second call continues
// from the state the first one left.
TEST(Rijndael, ChainingModesMatchTheirStandardExamples) {
  const std::string key = "2b7e151628aed2a6abf7158809cf4f3c";
  const std::vector<unsigned char> iv = FromHex("000102030405060708090a0b0c0d0e0f");
  const std::vector<unsigned char> p1 = FromHex("6bc1bee22e409f96e93d7e117393172a");
  const std::vector<unsigned char> p2 = FromHex("ae2d8a571e03ac9c9eb76fac45af8e51");
  struct Case {
    int mode;
    const char* c1;
    const char* c2;
  };
  const Case cases[] = {
      {IMethod::CBC, "7649abac8119b246cee98e9b12e9197d", "5086cb9b507219ee95db113a917678b2"},
      {IMethod::CFB, "3b3fd92eb72dad20333449f8e83cfb4a", "c8a64537a0b3a93fcde3cdad9f1ce58b"},
  };
  for (const Case& c : cases) {
    CRijndael cipher;
    MakeKeyHex(cipher, key, 16, c.mode, iv);
    // The chain carries from one call to the next.
    EXPECT_EQ(ToHex(Crypt(cipher, true, p1)), c.c1) << c.mode;
    EXPECT_EQ(ToHex(Crypt(cipher, true, p2)), c.c2) << c.mode;
    // After ResetChain the second block alone starts from the initial chain.
    cipher.ResetChain();
    EXPECT_NE(ToHex(Crypt(cipher, true, p2)), c.c2) << c.mode;

    // The encryptions have moved the chain on, while decryption has to begin with the same initial
    // chain that c1 was made from.
    cipher.ResetChain();
    EXPECT_EQ(ToHex(Crypt(cipher, false, FromHex(c.c1))), ToHex(p1)) << c.mode;
    EXPECT_EQ(ToHex(Crypt(cipher, false, FromHex(c.c2))), ToHex(p2)) << c.mode;
  }
}

// Covers 27 combinations of key length, block size and mode, each with a cipher of its own.
TEST(Rijndael, EveryBlockAndKeySizeRoundTripsInEveryMode) {
  // 768 bytes are whole blocks in all three sizes, and so is each half: 384 bytes make 24 blocks
  // of 16, 16 of 24 or 12 of 32. Another length could put the split inside a block, which Encrypt
  // refuses.
  const std::string text = PatternBytes(96 * 8);
  const std::vector<unsigned char> plain(text.begin(), text.end());
  const std::string chain = PatternBytes(32, 9);
  for (int keyLength : {16, 24, 32}) {
    for (int blockSize : {16, 24, 32}) {
      for (int mode : {IMethod::ECB, IMethod::CBC, IMethod::CFB}) {
        CRijndael cipher;
        // The 10 bytes of material are fewer than the shortest key length, so this also uses keys
        // filled by repetition.
        cipher.MakeKey("Schluessel", 10, chain.data(), keyLength, blockSize, mode, IMethod::ZEROES);
        const std::vector<unsigned char> whole = Crypt(cipher, true, plain);
        EXPECT_NE(whole, plain);
        // Two calls give what one call over both halves gives.
        cipher.ResetChain();
        const std::size_t half = plain.size() / 2;
        std::vector<unsigned char> split = Crypt(cipher, true, {plain.begin(), plain.begin() + half});
        const std::vector<unsigned char> rest = Crypt(cipher, true, {plain.begin() + half, plain.end()});
        split.insert(split.end(), rest.begin(), rest.end());
        EXPECT_EQ(split, whole) << keyLength << "/" << blockSize << "/" << mode;
        // whole was encrypted from the initial chain, and the two half calls have left the chain
        // at the end of the message.
        cipher.ResetChain();
        EXPECT_EQ(Crypt(cipher, false, whole), plain) << keyLength << "/" << blockSize << "/" << mode;
      }
    }
  }
}

// Compares keys through the ciphertext of one fixed block. Material of 3 bytes is repeated up to
// the key length, five times "abc" and then "a" for 16 bytes; of 19 bytes only the first 16 count.
TEST(Rijndael, KeyIsTheMaterialRepeatedOrCut) {
  const std::vector<unsigned char> block(16, 0x5A);
  auto encryptWith = [&](const char* material, int length) {
    CRijndael cipher;
    cipher.MakeKey(material, length, kZeroChain, 16, 16, IMethod::ECB, IMethod::ZEROES);
    return ToHex(Crypt(cipher, true, block));
  };
  EXPECT_EQ(encryptWith("abc", 3), encryptWith("abcabcabcabcabca", 16));
  EXPECT_EQ(encryptWith("0123456789abcdefXYZ", 19), encryptWith("0123456789abcdef", 16));
  EXPECT_NE(encryptWith("abd", 3), encryptWith("abc", 3));
}

// Goes through three stages: a cipher without a key, keys that MakeKey refuses, and bad calls on a
// cipher that has a key. The texts are compared exactly, so rewording a message breaks this test.
TEST(Rijndael, MisuseThrowsItsText) {
  unsigned char buffer[64] = {};
  unsigned char out[64] = {};
  // MakeKey is not called on this object, so the calls below must report the missing key even
  // where their arguments are fine, such as a length of 16.
  CRijndael fresh;
  const char* noKey = "Crypto: Error#1!";
  EXPECT_EQ(ErrorText([&] { fresh.Encrypt(buffer, out, 16); }), noKey);
  EXPECT_EQ(ErrorText([&] { fresh.Decrypt(buffer, out, 16); }), noKey);
  EXPECT_EQ(ErrorText([&] { fresh.ResetChain(); }), noKey);
  EXPECT_EQ(ErrorText([&] { fresh.GetBlockSize(); }), noKey);
  EXPECT_EQ(ErrorText([&] { fresh.SetMode(1); }), noKey);
  EXPECT_EQ(ErrorText([&] { fresh.PadData(buffer, 3); }), noKey);
  EXPECT_EQ(ErrorText([&] { fresh.Xor(buffer, out); }), noKey);
  EXPECT_EQ(ErrorText([&] { fresh.EncryptBlock(buffer, out); }), noKey);
  EXPECT_EQ(ErrorText([&] { fresh.DecryptBlock128(buffer, out); }), noKey);
  EXPECT_EQ(ErrorText([&] { fresh.EncryptFile("C:\\a.txt", "C:\\b.txt"); }), noKey);

  struct KeyCase {
    const char* material;
    int length, keyLength, blockSize, mode, fillRule;
    const char* text;
  };
  // Each row after the first has a single bad argument. The first has two, null material and a key
  // length of 20, and so fixes which check comes first.
  const KeyCase keyCases[] = {
      {nullptr, 3, 20, 16, 0, 0, "Crypto: Error#4!"},  // the null material is reported first
      {"abc", 0, 16, 16, 0, 0, "Crypto: Error#5!"},
      {"abc", -2, 16, 16, 0, 0, "Crypto: Error#5!"},
      {"abc", 3, 20, 16, 0, 0, "Illegal Key Length!"},
      {"abc", 3, 16, 20, 0, 0, "Crypto: Error#6!"},
      {"abc", 3, 16, 16, 3, 0, "Crypto: Error#2!"},
      {"abc", 3, 16, 16, 0, 3, "Crypto: Error#3!"},
  };
  for (const KeyCase& c : keyCases) {
    CRijndael cipher;
    EXPECT_EQ(ErrorText([&] {
                cipher.MakeKey(c.material, c.length, kZeroChain, c.keyLength, c.blockSize, c.mode, c.fillRule);
              }),
              c.text);
    EXPECT_EQ(ErrorText([&] { cipher.GetMode(); }), noKey) << "a failed key leaves the cipher without one";
  }

  CRijndael cipher;
  cipher.MakeKey("abc", 3, kZeroChain, 16, 16, IMethod::CBC, IMethod::ZEROES);
  // Encrypted from the initial chain and kept for the comparison at the end of the test.
  const std::vector<unsigned char> before = Crypt(cipher, true, std::vector<unsigned char>(16, 1));
  // A length must be a positive multiple of the block size, here 16, so 0, 17 and 8 are refused.
  EXPECT_EQ(ErrorText([&] { cipher.Encrypt(buffer, out, 0); }), "Crypto: Error#6!");
  EXPECT_EQ(ErrorText([&] { cipher.Encrypt(buffer, out, 17); }), "Crypto: Error#6!");
  EXPECT_EQ(ErrorText([&] { cipher.Decrypt(buffer, out, 8); }), "Crypto: Error#6!");
  EXPECT_EQ(ErrorText([&] { cipher.SetMode(3); }), "Crypto: Error#2!");
  EXPECT_EQ(ErrorText([&] { cipher.SetFillRule(-1); }), "Crypto: Error#3!");
  // A refused key keeps the one in place.
  EXPECT_EQ(ErrorText([&] { cipher.MakeKey("abc", 3, kZeroChain, 17, 16, 0, 0); }), "Illegal Key Length!");
  EXPECT_EQ(cipher.GetMode(), IMethod::CBC);
  // The chain has to go back to where it stood for the first encryption. Equal ciphertext then
  // shows that the key, the mode and the initial chain have outlasted the refused calls.
  cipher.ResetChain();
  EXPECT_EQ(Crypt(cipher, true, std::vector<unsigned char>(16, 1)), before);
}

TEST(Rijndael, PadDataFillsTheLastBlockByTheFillRule) {
  struct Case {
    int fillRule, length;
    int padded;
    unsigned char fill;
  };
  // With 20 bytes the second block holds 4, so PKCS7 adds 12 bytes of value 0x0C and the result is
  // 32. Lengths 0 and 32 already end on a block boundary: they are returned unchanged and nothing
  // is written, so the fill value of those rows is never compared.
  const Case cases[] = {
      {IMethod::PKCS7, 20, 32, 0x0C}, {IMethod::PKCS7, 32, 32, 0}, {IMethod::PKCS7, 31, 32, 0x01},
      {IMethod::PKCS7, 0, 0, 0},      {IMethod::ZEROES, 5, 16, 0x00}, {IMethod::BLANKS, 17, 32, 0x20},
  };
  for (const Case& c : cases) {
    CRijndael cipher;
    cipher.MakeKey("k", 1, kZeroChain, 16, 16, IMethod::ECB, c.fillRule);
    unsigned char buffer[40];
    // The marker value shows which bytes PadData has written. The buffer has 8 bytes beyond the
    // longest padded length of 32, so a write past the end is noticed as well as one into the
    // data.
    std::memset(buffer, 0xAA, sizeof buffer);
    EXPECT_EQ(cipher.PadData(buffer, c.length), c.padded) << c.fillRule << "/" << c.length;
    for (int i = 0; i < 40; ++i) {
      const unsigned char want = (i >= c.length && i < c.padded) ? c.fill : 0xAA;
      ASSERT_EQ(buffer[i], want) << c.fillRule << "/" << c.length << " byte " << i;
    }
  }
}

// Key length and block size differ, so getters that mixed them up would be noticed. The setters
// come after MakeKey because SetMode throws while there is no key.
TEST(Rijndael, SettingsAreReadBack) {
  CRijndael cipher;
  cipher.MakeKey("k", 1, kZeroChain, 24, 32, IMethod::CFB, IMethod::BLANKS);
  EXPECT_EQ(cipher.GetKeyLength(), 24);
  EXPECT_EQ(cipher.GetBlockSize(), 32);
  EXPECT_EQ(cipher.GetMode(), IMethod::CFB);
  EXPECT_EQ(cipher.GetFillRule(), IMethod::BLANKS);
  cipher.SetMode(IMethod::ECB);
  cipher.SetFillRule(IMethod::PKCS7);
  EXPECT_EQ(cipher.GetMode(), IMethod::ECB);
  EXPECT_EQ(cipher.GetFillRule(), IMethod::PKCS7);
}

// Each row after the first changes one value of it, so the key, key length, block size, mode and
// fill rule must each influence the digest.
TEST(Rijndael, KeyDigestIdentifiesKeyAndSettings) {
  struct Settings {
    const char* key;
    int keyLength, blockSize, mode, fillRule;
  };
  const Settings variants[] = {
      {"geheim", 16, 16, 0, 0}, {"Geheim", 16, 16, 0, 0}, {"geheim", 24, 16, 0, 0}, {"geheim", 16, 32, 0, 0},
      {"geheim", 16, 16, 1, 0}, {"geheim", 16, 16, 0, 2},
  };
  std::set<std::string> digests;
  for (const Settings& s : variants) {
    CRijndael cipher;
    cipher.MakeKey(s.key, 6, kZeroChain, s.keyLength, s.blockSize, s.mode, s.fillRule);
    unsigned char out[20];
    cipher.KeyDigest(out);
    digests.insert(ToHex(out, 20));
    // A second call must repeat the result, so KeyDigest may not leave anything behind that alters
    // the next digest.
    unsigned char again[20];
    cipher.KeyDigest(again);
    EXPECT_EQ(ToHex(again, 20), ToHex(out, 20));
  }
  // The set drops duplicates, so it reaches the number of variants only if no two of them share a
  // digest.
  EXPECT_EQ(digests.size(), std::size(variants));
}

namespace {

// Our own block functions chained by hand: the reference that the library's
// run of the 16-byte blocks must agree with.
class ChainByHand {
 public:
  // iv_ must stay declared before chain_: members are initialised in that order, and chain_ copies
  // the member iv_, since the parameter has been moved from by then. The cipher is held by
  // reference and must outlive this object.
  ChainByHand(const CRijndael& cipher, std::vector<unsigned char> iv) : cipher_(cipher), iv_(std::move(iv)), chain_(iv_) {}
  void Reset() { chain_ = iv_; }

  // Takes whole 16-byte blocks only. One chain_ serves both directions and lasts from call to
  // call; ECB neither reads nor changes it.
  std::vector<unsigned char> Run(int mode, bool encrypt, const std::vector<unsigned char>& in) {
    std::vector<unsigned char> out(in.size());
    for (std::size_t at = 0; at < in.size(); at += 16) {
      const unsigned char* p = in.data() + at;
      unsigned char* o = out.data() + at;
      unsigned char x[16];
      switch (mode) {
        case IMethod::ECB:
          encrypt ? cipher_.EncryptBlock(p, o) : cipher_.DecryptBlock(p, o);
          break;
        case IMethod::CBC:
          if (encrypt) {
            // CBC mixes the previous ciphertext block, or the iv at the start, into the plaintext
            // before the block is encrypted.
            for (int i = 0; i < 16; ++i) x[i] = p[i] ^ chain_[i];
            cipher_.EncryptBlock(x, o);
            chain_.assign(o, o + 16);
          } else {
            cipher_.DecryptBlock(p, o);
            for (int i = 0; i < 16; ++i) o[i] ^= chain_[i];
            // The next block needs this ciphertext, which p still holds because the output goes to
            // a separate buffer.
            chain_.assign(p, p + 16);
          }
          break;
        default:
          // CFB uses the encrypting block function in both directions: it turns the chain into a
          // mask, and XOR with that mask both encrypts and decrypts.
          cipher_.EncryptBlock(chain_.data(), o);
          for (int i = 0; i < 16; ++i) o[i] ^= p[i];
          // The chain takes the ciphertext either way, which is the output when encrypting and the
          // input when decrypting.
          chain_.assign(encrypt ? o : p, (encrypt ? o : p) + 16);
          break;
      }
    }
    return out;
  }

 private:
  const CRijndael& cipher_;
  std::vector<unsigned char> iv_, chain_;
};

std::vector<unsigned char> Pattern(std::size_t n, unsigned seed) {
  const std::string text = PatternBytes(n, seed);
  return {text.begin(), text.end()};
}

}  // namespace

// Every call pattern that keeps state between calls: the chain across calls
// and across directions, ResetChain, a mode changed on the way, and a new
// key on the same object.
TEST(Rijndael, AesBlocksAgreeWithOurOwnBlockFunctions) {
  enum Kind { Enc, Dec, Reset, NextMode };
  struct Step {
    Kind kind;
    std::size_t bytes;
  };
  // Directions change without a reset, so a decryption must take up the chain that an encryption
  // left, and the other way round. The sizes run from one block to 259 blocks in one call, which
  // are 4144 bytes.
  const Step script[] = {{Enc, 16},   {Enc, 4096 + 48}, {Dec, 32},  {Enc, 16},       {Reset, 0},
                         {Dec, 4144}, {Enc, 32},        {NextMode, 0}, {Enc, 64},    {Dec, 48},
                         {Reset, 0},  {Enc, 32},        {NextMode, 0}, {Dec, 16 * 7}, {Enc, 16},
                         {NextMode, 0}, {Enc, 32}};
  const std::vector<unsigned char> iv = Pattern(32, 5);
  CRijndael cipher;
  // The script ends in the mode it began with, so each new key meets the
  // mode of the key before.
  for (int firstMode : {IMethod::ECB, IMethod::CBC, IMethod::CFB}) {
    // The closing 16 goes from the longest key back to the shortest, so anything left over from
    // the 32-byte key would show in the output.
    for (int keyLength : {16, 24, 32, 16}) {
      const std::string material = PatternBytes(static_cast<std::size_t>(keyLength), static_cast<unsigned>(keyLength + firstMode));
      cipher.MakeKey(material.data(), keyLength, reinterpret_cast<const char*>(iv.data()), keyLength, 16, firstMode,
                     IMethod::ZEROES);
      // Built anew for each key, as MakeKey starts the chain over too. It gets only the first 16
      // of the 32 iv bytes, which is one block.
      ChainByHand reference(cipher, {iv.begin(), iv.begin() + 16});
      int mode = firstMode;
      unsigned seed = 1;
      for (const Step& s : script) {
        if (s.kind == Reset) {
          cipher.ResetChain();
          reference.Reset();
        } else if (s.kind == NextMode) {
          // The reference keeps its chain here, so the test requires that SetMode leaves the
          // cipher's chain alone as well.
          mode = (mode + 1) % 3;
          cipher.SetMode(mode);
        } else {
          const std::vector<unsigned char> in = Pattern(s.bytes, seed++);
          // Stops at the first mismatch, since a wrong chain would spoil the steps after it. The
          // step in the message counts data steps only: the 4144-byte decryption, sixth in the
          // script, is reported as step 5.
          ASSERT_EQ(ToHex(Crypt(cipher, s.kind == Enc, in)), ToHex(reference.Run(mode, s.kind == Enc, in)))
              << "key " << keyLength << ", first mode " << firstMode << ", step " << seed - 1;
        }
      }
    }
  }
}

TEST(Rijndael, ACopyCarriesOnOnItsOwn) {
  const std::vector<unsigned char> p1 = Pattern(48, 1), p2 = Pattern(32, 2), p3 = Pattern(64, 3);
  for (int blockSize : {16, 32}) {
    CRijndael a;
    a.MakeKey("Kopie", 5, kZeroChain, 16, blockSize, IMethod::CBC, IMethod::ZEROES);
    CRijndael expected;
    expected.MakeKey("Kopie", 5, kZeroChain, 16, blockSize, IMethod::CBC, IMethod::ZEROES);
    std::vector<unsigned char> head = p1;
    // 48 bytes are no multiple of 32, so zeros extend them to 96, which are 6 blocks of 16 or 3 of
    // 32.
    head.resize(96);
    Crypt(a, true, head);
    CRijndael b(a);
    CRijndael c;
    // c has no key of its own, so the assignment must bring over the key, the settings and the
    // current chain.
    c = a;

    // What each one gives next is what one cipher gives after the same start.
    auto after = [&](const std::vector<unsigned char>& next) {
      // One cipher serves all the comparisons, so it has to replay head from the initial chain
      // before each of them.
      expected.ResetChain();
      Crypt(expected, true, head);
      return Crypt(expected, true, next);
    };
    // b moves on before a is used again, and c comes last, so a chain shared between the copies
    // would spoil the later results.
    EXPECT_EQ(Crypt(b, true, p2), after(p2)) << blockSize;
    EXPECT_EQ(Crypt(a, true, p3), after(p3)) << blockSize;
    EXPECT_EQ(Crypt(c, true, p2), after(p2)) << blockSize;
  }
}
