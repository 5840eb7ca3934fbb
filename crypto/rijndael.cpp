#include "crypto/rijndael.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <openssl/evp.h>

#include "crypto/sha.h"

namespace {

// Same for every key digest that is made and compared.
constexpr char kKeyDigestPrefix[9] = "ZAVKEYDG";

[[noreturn]] void Fail(const char* message) { throw std::runtime_error(message); }

// ---- Tables, computed at compile time from the field GF(2^8) mod 0x11B ----

constexpr std::uint8_t XTime(std::uint8_t x) {
  return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00));
}

constexpr std::uint8_t Mul(std::uint8_t a, std::uint8_t b) {
  std::uint8_t r = 0;
  while (b) {
    if (b & 1) r ^= a;
    a = XTime(a);
    b >>= 1;
  }
  return r;
}

constexpr std::uint8_t Inverse(std::uint8_t x) {
  if (x == 0) return 0;
  std::uint8_t result = 1, base = x;  // x^254
  for (int e = 254; e > 0; e >>= 1) {
    if (e & 1) result = Mul(result, base);
    base = Mul(base, base);
  }
  return result;
}

constexpr std::uint32_t Column(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  return (std::uint32_t{b0} << 24) | (std::uint32_t{b1} << 16) | (std::uint32_t{b2} << 8) | b3;
}

struct Tables {
  std::array<std::uint8_t, 256> S{}, Si{};
  // Round tables: T1..T4 encryption, T5..T8 decryption, U1..U4 the inverse
  // MixColumns of one byte for the decryption round keys; each set is its
  // first table rotated right by 8, 16 and 24 bits.
  std::array<std::uint32_t, 256> T1{}, T2{}, T3{}, T4{}, T5{}, T6{}, T7{}, T8{}, U1{}, U2{}, U3{}, U4{};
  std::array<std::uint8_t, 30> rcon{};
};

constexpr Tables BuildTables() {
  Tables t;
  for (int x = 0; x < 256; ++x) {
    const std::uint8_t b = Inverse(static_cast<std::uint8_t>(x));
    const std::uint8_t s = static_cast<std::uint8_t>(b ^ std::rotl(b, 1) ^ std::rotl(b, 2) ^ std::rotl(b, 3) ^
                                                     std::rotl(b, 4) ^ 0x63);
    t.S[x] = s;
    t.Si[s] = static_cast<std::uint8_t>(x);
  }
  for (int x = 0; x < 256; ++x) {
    const std::uint8_t s = t.S[x];
    const std::uint32_t e = Column(Mul(s, 2), s, s, Mul(s, 3));
    const std::uint8_t si = t.Si[x];
    const std::uint32_t d = Column(Mul(si, 14), Mul(si, 9), Mul(si, 13), Mul(si, 11));
    const auto u8 = static_cast<std::uint8_t>(x);
    const std::uint32_t u = Column(Mul(u8, 14), Mul(u8, 9), Mul(u8, 13), Mul(u8, 11));
    t.T1[x] = e;
    t.T2[x] = std::rotr(e, 8);
    t.T3[x] = std::rotr(e, 16);
    t.T4[x] = std::rotr(e, 24);
    t.T5[x] = d;
    t.T6[x] = std::rotr(d, 8);
    t.T7[x] = std::rotr(d, 16);
    t.T8[x] = std::rotr(d, 24);
    t.U1[x] = u;
    t.U2[x] = std::rotr(u, 8);
    t.U3[x] = std::rotr(u, 16);
    t.U4[x] = std::rotr(u, 24);
  }
  std::uint8_t r = 1;
  for (auto& c : t.rcon) {
    c = r;
    r = XTime(r);
  }
  return t;
}

constexpr Tables kTables = BuildTables();

static_assert(kTables.S[0x00] == 0x63 && kTables.S[0x53] == 0xED && kTables.Si[0x63] == 0x00);
static_assert(kTables.rcon[10] == 0x6C && kTables.rcon[29] == 0x91);

inline std::uint32_t Load32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  return v;
}

inline std::uint8_t Byte(std::uint32_t w, int shift) { return static_cast<std::uint8_t>(w >> shift); }

// ShiftRows offsets of rows 1, 2 and 3 for a block of Nb words.
template <int Nb>
constexpr int kShift1 = 1;
template <int Nb>
constexpr int kShift2 = Nb == 8 ? 3 : 2;
template <int Nb>
constexpr int kShift3 = Nb == 8 ? 4 : 3;

using RoundKeys = std::uint32_t[15][8];

// The loops over the Nb columns unroll completely, so the offsets become
// constants and the state stays in registers.
template <int Nb>
[[gnu::always_inline]] inline void EncryptOne(const RoundKeys& keys, int rounds, const unsigned char* in, unsigned char* out) {
  constexpr int C1 = kShift1<Nb>, C2 = kShift2<Nb>, C3 = kShift3<Nb>;
  const Tables& t = kTables;
  std::uint32_t s[Nb], n[Nb];
#pragma GCC unroll 8
  for (int j = 0; j < Nb; ++j) s[j] = Load32(in + 4 * j) ^ keys[0][j];
  for (int r = 1; r < rounds; ++r) {
#pragma GCC unroll 8
    for (int j = 0; j < Nb; ++j) {
      n[j] = t.T1[Byte(s[j], 24)] ^ t.T2[Byte(s[(j + C1) % Nb], 16)] ^ t.T3[Byte(s[(j + C2) % Nb], 8)] ^
             t.T4[Byte(s[(j + C3) % Nb], 0)] ^ keys[r][j];
    }
#pragma GCC unroll 8
    for (int j = 0; j < Nb; ++j) s[j] = n[j];
  }
#pragma GCC unroll 8
  for (int j = 0; j < Nb; ++j) {
    const std::uint32_t k = keys[rounds][j];
    out[4 * j + 0] = static_cast<unsigned char>(t.S[Byte(s[j], 24)] ^ Byte(k, 24));
    out[4 * j + 1] = static_cast<unsigned char>(t.S[Byte(s[(j + C1) % Nb], 16)] ^ Byte(k, 16));
    out[4 * j + 2] = static_cast<unsigned char>(t.S[Byte(s[(j + C2) % Nb], 8)] ^ Byte(k, 8));
    out[4 * j + 3] = static_cast<unsigned char>(t.S[Byte(s[(j + C3) % Nb], 0)] ^ Byte(k, 0));
  }
}

template <int Nb>
[[gnu::always_inline]] inline void DecryptOne(const RoundKeys& keys, int rounds, const unsigned char* in, unsigned char* out) {
  constexpr int D1 = Nb - kShift1<Nb>, D2 = Nb - kShift2<Nb>, D3 = Nb - kShift3<Nb>;
  const Tables& t = kTables;
  std::uint32_t s[Nb], n[Nb];
#pragma GCC unroll 8
  for (int j = 0; j < Nb; ++j) s[j] = Load32(in + 4 * j) ^ keys[0][j];
  for (int r = 1; r < rounds; ++r) {
#pragma GCC unroll 8
    for (int j = 0; j < Nb; ++j) {
      n[j] = t.T5[Byte(s[j], 24)] ^ t.T6[Byte(s[(j + D1) % Nb], 16)] ^ t.T7[Byte(s[(j + D2) % Nb], 8)] ^
             t.T8[Byte(s[(j + D3) % Nb], 0)] ^ keys[r][j];
    }
#pragma GCC unroll 8
    for (int j = 0; j < Nb; ++j) s[j] = n[j];
  }
#pragma GCC unroll 8
  for (int j = 0; j < Nb; ++j) {
    const std::uint32_t k = keys[rounds][j];
    out[4 * j + 0] = static_cast<unsigned char>(t.Si[Byte(s[j], 24)] ^ Byte(k, 24));
    out[4 * j + 1] = static_cast<unsigned char>(t.Si[Byte(s[(j + D1) % Nb], 16)] ^ Byte(k, 16));
    out[4 * j + 2] = static_cast<unsigned char>(t.Si[Byte(s[(j + D2) % Nb], 8)] ^ Byte(k, 8));
    out[4 * j + 3] = static_cast<unsigned char>(t.Si[Byte(s[(j + D3) % Nb], 0)] ^ Byte(k, 0));
  }
}

template <int Nb>
inline void XorBlock(unsigned char* destination, const unsigned char* source) {
#pragma GCC unroll 32
  for (int i = 0; i < 4 * Nb; ++i) destination[i] ^= source[i];
}

// AES in libcrypto by key length and mode, fetched once so that keying a
// context does not look the cipher up among the providers again.
const EVP_CIPHER* AesCipher(int keyLength, int mode) {
  static const EVP_CIPHER* const ciphers[3][3] = {
      {EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr), EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr),
       EVP_CIPHER_fetch(nullptr, "AES-128-CFB", nullptr)},
      {EVP_CIPHER_fetch(nullptr, "AES-192-ECB", nullptr), EVP_CIPHER_fetch(nullptr, "AES-192-CBC", nullptr),
       EVP_CIPHER_fetch(nullptr, "AES-192-CFB", nullptr)},
      {EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr), EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr),
       EVP_CIPHER_fetch(nullptr, "AES-256-CFB", nullptr)},
  };
  return ciphers[keyLength / 8 - 2][mode];
}

}  // namespace

// ---- IMethod ----

void IMethod::RequireKey() const {
  if (!initialised_) Fail("Crypto: Error#1!");
}

int IMethod::GetBlockSize() const {
  RequireKey();
  return blockSize_;
}

int IMethod::GetKeyLength() const {
  RequireKey();
  return keyLength_;
}

int IMethod::GetMode() const {
  RequireKey();
  return mode_;
}

int IMethod::GetFillRule() const {
  RequireKey();
  return fillRule_;
}

void IMethod::SetMode(int mode) {
  RequireKey();
  if (mode < ECB || mode > CFB) Fail("Crypto: Error#2!");
  mode_ = mode;
}

void IMethod::SetFillRule(int fillRule) {
  RequireKey();
  if (fillRule < ZEROES || fillRule > PKCS7) Fail("Crypto: Error#3!");
  fillRule_ = fillRule;
}

void IMethod::Xor(unsigned char* destination, const unsigned char* source) const {
  RequireKey();
  for (int i = 0; i < blockSize_; ++i) destination[i] ^= source[i];
}

int IMethod::PadData(unsigned char* buffer, int length) const {
  RequireKey();
  const int rest = length % blockSize_;
  if (rest == 0) return length;
  const int added = blockSize_ - rest;
  const int value = fillRule_ == ZEROES ? 0x00 : fillRule_ == BLANKS ? 0x20 : added;
  std::memset(buffer + length, value, static_cast<std::size_t>(added));
  return length + added;
}

// ---- CRijndael ----

void CRijndael::MakeKey(const char* material, int materialLength, const char* chain, int keyLength, int blockSize,
                        int mode, int fillRule) {
  if (material == nullptr) Fail("Crypto: Error#4!");
  if (materialLength <= 0) Fail("Crypto: Error#5!");
  if (keyLength != 16 && keyLength != 24 && keyLength != 32) Fail("Illegal Key Length!");
  if (blockSize != 16 && blockSize != 24 && blockSize != 32) Fail("Crypto: Error#6!");
  if (mode < ECB || mode > CFB) Fail("Crypto: Error#2!");
  if (fillRule < ZEROES || fillRule > PKCS7) Fail("Crypto: Error#3!");

  library_.Forget();
  mode_ = mode;
  fillRule_ = fillRule;
  std::memset(key_, 0, sizeof key_);
  for (int j = 0; j < keyLength; ++j) key_[j] = static_cast<unsigned char>(material[j % materialLength]);

  blockSize_ = blockSize;
  std::memcpy(initialChain_, chain, static_cast<std::size_t>(blockSize));
  std::memcpy(chain_, initialChain_, static_cast<std::size_t>(blockSize));

  keyLength_ = keyLength;
  const int nk = keyLength / 4;
  const int nb = blockSize / 4;
  rounds_ = std::max(nk, nb) + 6;
  std::memset(encryptKeys_, 0, sizeof encryptKeys_);
  std::memset(decryptKeys_, 0, sizeof decryptKeys_);

  // Key expansion: word t goes to row t / Nb, column t mod Nb of the
  // encryption keys and to row rounds - t / Nb of the decryption keys.
  const Tables& tb = kTables;
  std::uint32_t tk[8];
  for (int i = 0; i < nk; ++i) tk[i] = Load32(key_ + 4 * i);
  const int wanted = (rounds_ + 1) * nb;
  int placed = 0;
  auto place = [&] {
    for (int j = 0; j < nk && placed < wanted; ++j, ++placed) {
      encryptKeys_[placed / nb][placed % nb] = tk[j];
      decryptKeys_[rounds_ - placed / nb][placed % nb] = tk[j];
    }
  };
  place();
  int constant = 0;
  while (placed < wanted) {
    const std::uint32_t last = tk[nk - 1];
    tk[0] ^= Column(tb.S[Byte(last, 16)], tb.S[Byte(last, 8)], tb.S[Byte(last, 0)], tb.S[Byte(last, 24)]) ^
             (std::uint32_t{tb.rcon[constant++]} << 24);
    if (nk != 8) {
      for (int i = 1; i < nk; ++i) tk[i] ^= tk[i - 1];
    } else {
      for (int i = 1; i < 4; ++i) tk[i] ^= tk[i - 1];
      const std::uint32_t w = tk[3];
      tk[4] ^= Column(tb.S[Byte(w, 24)], tb.S[Byte(w, 16)], tb.S[Byte(w, 8)], tb.S[Byte(w, 0)]);
      for (int i = 5; i < 8; ++i) tk[i] ^= tk[i - 1];
    }
    place();
  }

  // The inner decryption rounds take their keys through InvMixColumns, so
  // that decryption runs with the same table structure as encryption.
  for (int r = 1; r < rounds_; ++r) {
    for (int j = 0; j < nb; ++j) {
      const std::uint32_t w = decryptKeys_[r][j];
      decryptKeys_[r][j] = tb.U1[Byte(w, 24)] ^ tb.U2[Byte(w, 16)] ^ tb.U3[Byte(w, 8)] ^ tb.U4[Byte(w, 0)];
    }
  }
  initialised_ = true;
}

void CRijndael::KeyDigest(unsigned char* out) {
  char text[48] = {};
  std::memcpy(text, kKeyDigestPrefix, 8);
  std::memcpy(text + 8, key_, static_cast<std::size_t>(std::clamp(keyLength_, 0, 32)));
  std::snprintf(text + 8 + keyLength_, sizeof text - 8 - static_cast<std::size_t>(keyLength_), "%d%d%d%d",
                blockSize_, keyLength_, mode_, fillRule_);
  // A zero key byte ends the digested text early.
  CSHA sha(CSHA::SHA_1);
  sha.AddData(text, static_cast<int>(std::strlen(text)));
  sha.FinalDigest(out);
}

void CRijndael::ResetChain() {
  RequireKey();
  std::memcpy(chain_, initialChain_, static_cast<std::size_t>(blockSize_));
  library_.ChainChanged();
}

// ---- The 16-byte blocks in libcrypto ----

CRijndael::LibraryContexts::~LibraryContexts() {
  for (evp_cipher_ctx_st* context : context_) EVP_CIPHER_CTX_free(context);
}

void CRijndael::LibraryContexts::Forget() {
  keyedMode_[0] = keyedMode_[1] = -1;
  ChainChanged();
}

std::size_t CRijndael::LibraryCrypt(bool encrypt, const unsigned char* in, unsigned char* out, std::size_t n) {
  const int d = encrypt ? 1 : 0;
  EVP_CIPHER_CTX*& context = library_.context_[d];
  if (context == nullptr && (context = EVP_CIPHER_CTX_new()) == nullptr) return 0;
  if (library_.keyedMode_[d] != mode_) {
    const EVP_CIPHER* cipher = AesCipher(keyLength_, mode_);
    library_.keyedMode_[d] = -1;
    if (cipher == nullptr || !EVP_CipherInit_ex2(context, cipher, key_, chain_, d, nullptr)) return 0;
    EVP_CIPHER_CTX_set_padding(context, 0);
    library_.keyedMode_[d] = mode_;
  } else if (!library_.inStep_[d] && mode_ != ECB) {
    // Only the chain changed: the key schedule stays.
    if (!EVP_CipherInit_ex2(context, nullptr, nullptr, chain_, d, nullptr)) {
      library_.keyedMode_[d] = -1;
      return 0;
    }
  }
  library_.inStep_[d] = true;

  // The library counts in int; a step stays a whole number of blocks.
  constexpr std::size_t kMaxStep = std::size_t{1} << 30;
  std::size_t done = 0;
  while (done < n) {
    const std::size_t step = std::min(n - done, kMaxStep);
    // Decrypting in place overwrites the block the chain goes on with.
    unsigned char lastIn[16];
    std::memcpy(lastIn, in + done + step - 16, 16);
    int written = 0;
    if (!EVP_CipherUpdate(context, out + done, &written, in + done, static_cast<int>(step)) ||
        written != static_cast<int>(step)) {
      library_.keyedMode_[d] = -1;
      break;
    }
    if (mode_ != ECB) std::memcpy(chain_, encrypt ? out + done + step - 16 : lastIn, 16);
    done += step;
  }
  // The other direction's context still holds the chain from before.
  if (mode_ != ECB) library_.inStep_[1 - d] = false;
  return done;
}

void CRijndael::EncryptBlock128(const unsigned char* in, unsigned char* out) const {
  RequireKey();
  EncryptOne<4>(encryptKeys_, rounds_, in, out);
}

void CRijndael::DecryptBlock128(const unsigned char* in, unsigned char* out) const {
  RequireKey();
  DecryptOne<4>(decryptKeys_, rounds_, in, out);
}

void CRijndael::EncryptBlock(const unsigned char* in, unsigned char* out) const {
  RequireKey();
  switch (blockSize_) {
    case 16: EncryptOne<4>(encryptKeys_, rounds_, in, out); break;
    case 24: EncryptOne<6>(encryptKeys_, rounds_, in, out); break;
    default: EncryptOne<8>(encryptKeys_, rounds_, in, out); break;
  }
}

void CRijndael::DecryptBlock(const unsigned char* in, unsigned char* out) const {
  RequireKey();
  switch (blockSize_) {
    case 16: DecryptOne<4>(decryptKeys_, rounds_, in, out); break;
    case 24: DecryptOne<6>(decryptKeys_, rounds_, in, out); break;
    default: DecryptOne<8>(decryptKeys_, rounds_, in, out); break;
  }
}

// The mode is chosen once per call, so that each loop holds one block
// transform inlined.
template <int Nb>
void CRijndael::EncryptBlocks(const unsigned char* in, unsigned char* out, std::size_t blocks) {
  constexpr std::size_t size = 4 * Nb;
  switch (mode_) {
    case ECB:
      for (; blocks > 0; --blocks, in += size, out += size) EncryptOne<Nb>(encryptKeys_, rounds_, in, out);
      break;
    case CBC:
      for (; blocks > 0; --blocks, in += size, out += size) {
        XorBlock<Nb>(chain_, in);
        EncryptOne<Nb>(encryptKeys_, rounds_, chain_, out);
        std::memcpy(chain_, out, size);
      }
      break;
    default:  // CFB
      for (; blocks > 0; --blocks, in += size, out += size) {
        EncryptOne<Nb>(encryptKeys_, rounds_, chain_, out);
        XorBlock<Nb>(out, in);
        std::memcpy(chain_, out, size);
      }
      break;
  }
}

template <int Nb>
void CRijndael::DecryptBlocks(const unsigned char* in, unsigned char* out, std::size_t blocks) {
  constexpr std::size_t size = 4 * Nb;
  switch (mode_) {
    case ECB:
      for (; blocks > 0; --blocks, in += size, out += size) DecryptOne<Nb>(decryptKeys_, rounds_, in, out);
      break;
    case CBC:
      for (; blocks > 0; --blocks, in += size, out += size) {
        DecryptOne<Nb>(decryptKeys_, rounds_, in, out);
        XorBlock<Nb>(out, chain_);
        std::memcpy(chain_, in, size);
      }
      break;
    default:  // CFB
      for (; blocks > 0; --blocks, in += size, out += size) {
        EncryptOne<Nb>(encryptKeys_, rounds_, chain_, out);
        XorBlock<Nb>(out, in);
        std::memcpy(chain_, in, size);
      }
      break;
  }
}

void CRijndael::Encrypt(const void* in, void* out, std::size_t n) {
  RequireKey();
  if (n == 0 || n % static_cast<std::size_t>(blockSize_) != 0) Fail("Crypto: Error#6!");
  const auto* src = static_cast<const unsigned char*>(in);
  auto* dst = static_cast<unsigned char*>(out);
  if (blockSize_ == 16) {
    const std::size_t done = LibraryCrypt(true, src, dst, n);
    src += done;
    dst += done;
    n -= done;
    if (n == 0) return;
  }
  const std::size_t blocks = n / static_cast<std::size_t>(blockSize_);
  switch (blockSize_) {
    case 16: EncryptBlocks<4>(src, dst, blocks); break;
    case 24: EncryptBlocks<6>(src, dst, blocks); break;
    default: EncryptBlocks<8>(src, dst, blocks); break;
  }
}

void CRijndael::Decrypt(const void* in, void* out, std::size_t n) {
  RequireKey();
  if (n == 0 || n % static_cast<std::size_t>(blockSize_) != 0) Fail("Crypto: Error#6!");
  const auto* src = static_cast<const unsigned char*>(in);
  auto* dst = static_cast<unsigned char*>(out);
  if (blockSize_ == 16) {
    const std::size_t done = LibraryCrypt(false, src, dst, n);
    src += done;
    dst += done;
    n -= done;
    if (n == 0) return;
  }
  const std::size_t blocks = n / static_cast<std::size_t>(blockSize_);
  switch (blockSize_) {
    case 16: DecryptBlocks<4>(src, dst, blocks); break;
    case 24: DecryptBlocks<6>(src, dst, blocks); break;
    default: DecryptBlocks<8>(src, dst, blocks); break;
  }
}
