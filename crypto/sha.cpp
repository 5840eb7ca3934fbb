#include "crypto/sha.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

constexpr std::uint32_t kInitial1[5] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u, 0xc3d2e1f0u};

constexpr std::uint32_t kInitial256[8] = {
    0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au, 0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u,
};

constexpr std::uint64_t kInitial384[8] = {
    0xcbbb9d5dc1059ed8ULL, 0x629a292a367cd507ULL, 0x9159015a3070dd17ULL, 0x152fecd8f70e5939ULL,
    0x67332667ffc00b31ULL, 0x8eb44a8768581511ULL, 0xdb0c2e0d64f98fa7ULL, 0x47b5481dbefa4fa4ULL,
};

constexpr std::uint64_t kInitial512[8] = {
    0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL, 0xa54ff53a5f1d36f1ULL,
    0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL, 0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL,
};

constexpr std::uint32_t kRound256[64] = {
    0x428a2f98u, 0x71374491u, 0xb5c0fbcfu, 0xe9b5dba5u, 0x3956c25bu, 0x59f111f1u, 0x923f82a4u, 0xab1c5ed5u,
    0xd807aa98u, 0x12835b01u, 0x243185beu, 0x550c7dc3u, 0x72be5d74u, 0x80deb1feu, 0x9bdc06a7u, 0xc19bf174u,
    0xe49b69c1u, 0xefbe4786u, 0x0fc19dc6u, 0x240ca1ccu, 0x2de92c6fu, 0x4a7484aau, 0x5cb0a9dcu, 0x76f988dau,
    0x983e5152u, 0xa831c66du, 0xb00327c8u, 0xbf597fc7u, 0xc6e00bf3u, 0xd5a79147u, 0x06ca6351u, 0x14292967u,
    0x27b70a85u, 0x2e1b2138u, 0x4d2c6dfcu, 0x53380d13u, 0x650a7354u, 0x766a0abbu, 0x81c2c92eu, 0x92722c85u,
    0xa2bfe8a1u, 0xa81a664bu, 0xc24b8b70u, 0xc76c51a3u, 0xd192e819u, 0xd6990624u, 0xf40e3585u, 0x106aa070u,
    0x19a4c116u, 0x1e376c08u, 0x2748774cu, 0x34b0bcb5u, 0x391c0cb3u, 0x4ed8aa4au, 0x5b9cca4fu, 0x682e6ff3u,
    0x748f82eeu, 0x78a5636fu, 0x84c87814u, 0x8cc70208u, 0x90befffau, 0xa4506cebu, 0xbef9a3f7u, 0xc67178f2u,
};

// SHA-512's constants serve SHA-384 as well.
constexpr std::uint64_t kRound512[80] = {
    0x428a2f98d728ae22ULL, 0x7137449123ef65cdULL, 0xb5c0fbcfec4d3b2fULL, 0xe9b5dba58189dbbcULL,
    0x3956c25bf348b538ULL, 0x59f111f1b605d019ULL, 0x923f82a4af194f9bULL, 0xab1c5ed5da6d8118ULL,
    0xd807aa98a3030242ULL, 0x12835b0145706fbeULL, 0x243185be4ee4b28cULL, 0x550c7dc3d5ffb4e2ULL,
    0x72be5d74f27b896fULL, 0x80deb1fe3b1696b1ULL, 0x9bdc06a725c71235ULL, 0xc19bf174cf692694ULL,
    0xe49b69c19ef14ad2ULL, 0xefbe4786384f25e3ULL, 0x0fc19dc68b8cd5b5ULL, 0x240ca1cc77ac9c65ULL,
    0x2de92c6f592b0275ULL, 0x4a7484aa6ea6e483ULL, 0x5cb0a9dcbd41fbd4ULL, 0x76f988da831153b5ULL,
    0x983e5152ee66dfabULL, 0xa831c66d2db43210ULL, 0xb00327c898fb213fULL, 0xbf597fc7beef0ee4ULL,
    0xc6e00bf33da88fc2ULL, 0xd5a79147930aa725ULL, 0x06ca6351e003826fULL, 0x142929670a0e6e70ULL,
    0x27b70a8546d22ffcULL, 0x2e1b21385c26c926ULL, 0x4d2c6dfc5ac42aedULL, 0x53380d139d95b3dfULL,
    0x650a73548baf63deULL, 0x766a0abb3c77b2a8ULL, 0x81c2c92e47edaee6ULL, 0x92722c851482353bULL,
    0xa2bfe8a14cf10364ULL, 0xa81a664bbc423001ULL, 0xc24b8b70d0f89791ULL, 0xc76c51a30654be30ULL,
    0xd192e819d6ef5218ULL, 0xd69906245565a910ULL, 0xf40e35855771202aULL, 0x106aa07032bbd1b8ULL,
    0x19a4c116b8d2d0c8ULL, 0x1e376c085141ab53ULL, 0x2748774cdf8eeb99ULL, 0x34b0bcb5e19b48a8ULL,
    0x391c0cb3c5c95a63ULL, 0x4ed8aa4ae3418acbULL, 0x5b9cca4f7763e373ULL, 0x682e6ff3d6b2b8a3ULL,
    0x748f82ee5defb2fcULL, 0x78a5636f43172f60ULL, 0x84c87814a1f0ab72ULL, 0x8cc702081a6439ecULL,
    0x90befffa23631e28ULL, 0xa4506cebde82bde9ULL, 0xbef9a3f7b2c67915ULL, 0xc67178f2e372532bULL,
    0xca273eceea26619cULL, 0xd186b8c721c0c207ULL, 0xeada7dd6cde0eb1eULL, 0xf57d4f7fee6ed178ULL,
    0x06f067aa72176fbaULL, 0x0a637dc5a2c898a6ULL, 0x113f9804bef90daeULL, 0x1b710b35131c471bULL,
    0x28db77f523047d84ULL, 0x32caab7b40c72493ULL, 0x3c9ebe0a15c9bebcULL, 0x431d67c49c100d4cULL,
    0x4cc5d4becb3e42b6ULL, 0x597f299cfc657e2aULL, 0x5fcb6fab3ad6faecULL, 0x6c44198c4a475817ULL,
};

inline std::uint32_t Load32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  return v;
}

inline std::uint64_t Load64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

inline void Store32(unsigned char* p, std::uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}

inline void Store64(unsigned char* p, std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

// One step renames the working variables instead of moving them: the next
// step is called with the list rotated by one.
#define ZAV_SHA1_STEP(a, b, c, d, e, f, k, i)             \
  do {                                                    \
    e += std::rotl(a, 5) + (f) + (k) + w[i];              \
    b = std::rotl(b, 30);                                 \
  } while (0)

#define ZAV_SHA1_FIVE(f, k, i)                                         \
  ZAV_SHA1_STEP(a, b, c, d, e, f(b, c, d), k, i + 0);                  \
  ZAV_SHA1_STEP(e, a, b, c, d, f(a, b, c), k, i + 1);                  \
  ZAV_SHA1_STEP(d, e, a, b, c, f(e, a, b), k, i + 2);                  \
  ZAV_SHA1_STEP(c, d, e, a, b, f(d, e, a), k, i + 3);                  \
  ZAV_SHA1_STEP(b, c, d, e, a, f(c, d, e), k, i + 4)

inline std::uint32_t Choose(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return z ^ (x & (y ^ z)); }
inline std::uint32_t Parity(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
inline std::uint32_t Majority(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (z & (x | y)); }

void Sha1Blocks(std::uint32_t* state, const unsigned char* p, std::size_t count) {
  for (; count > 0; --count, p += 64) {
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i) w[i] = Load32(p + 4 * i);
    // Written out, the schedule stays scalar; as a loop it is vectorised two
    // words wide, and each pair then waits for the store of the one before.
#pragma GCC unroll 64
    for (int i = 16; i < 80; ++i) w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    // Four stages of twenty steps; five steps bring the names back in order.
    for (int i = 0; i < 20; i += 5) { ZAV_SHA1_FIVE(Choose, 0x5a827999u, i); }
    for (int i = 20; i < 40; i += 5) { ZAV_SHA1_FIVE(Parity, 0x6ed9eba1u, i); }
    for (int i = 40; i < 60; i += 5) { ZAV_SHA1_FIVE(Majority, 0x8f1bbcdcu, i); }
    for (int i = 60; i < 80; i += 5) { ZAV_SHA1_FIVE(Parity, 0xca62c1d6u, i); }

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
  }
}

#define ZAV_SHA256_STEP(a, b, c, d, e, f, g, h, i)                                                    \
  do {                                                                                                \
    const std::uint32_t t1 = h + (std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25)) +            \
                             (g ^ (e & (f ^ g))) + kRound256[i] + w[i];                               \
    const std::uint32_t t2 = (std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22)) +                \
                             ((a & b) | (c & (a | b)));                                               \
    d += t1;                                                                                          \
    h = t1 + t2;                                                                                      \
  } while (0)

#define ZAV_SHA256_EIGHT(i)                         \
  ZAV_SHA256_STEP(a, b, c, d, e, f, g, h, i + 0); \
  ZAV_SHA256_STEP(h, a, b, c, d, e, f, g, i + 1); \
  ZAV_SHA256_STEP(g, h, a, b, c, d, e, f, i + 2); \
  ZAV_SHA256_STEP(f, g, h, a, b, c, d, e, i + 3); \
  ZAV_SHA256_STEP(e, f, g, h, a, b, c, d, i + 4); \
  ZAV_SHA256_STEP(d, e, f, g, h, a, b, c, i + 5); \
  ZAV_SHA256_STEP(c, d, e, f, g, h, a, b, i + 6); \
  ZAV_SHA256_STEP(b, c, d, e, f, g, h, a, i + 7)

void Sha256Blocks(std::uint32_t* state, const unsigned char* p, std::size_t count) {
  for (; count > 0; --count, p += 64) {
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i) w[i] = Load32(p + 4 * i);
#pragma GCC unroll 48
    for (int i = 16; i < 64; ++i) {
      const std::uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const std::uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }

    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    ZAV_SHA256_EIGHT(0);
    ZAV_SHA256_EIGHT(8);
    ZAV_SHA256_EIGHT(16);
    ZAV_SHA256_EIGHT(24);
    ZAV_SHA256_EIGHT(32);
    ZAV_SHA256_EIGHT(40);
    ZAV_SHA256_EIGHT(48);
    ZAV_SHA256_EIGHT(56);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
  }
}

#define ZAV_SHA512_STEP(a, b, c, d, e, f, g, h, i)                                                    \
  do {                                                                                                \
    const std::uint64_t t1 = h + (std::rotr(e, 14) ^ std::rotr(e, 18) ^ std::rotr(e, 41)) +           \
                             (g ^ (e & (f ^ g))) + kRound512[i] + w[i];                               \
    const std::uint64_t t2 = (std::rotr(a, 28) ^ std::rotr(a, 34) ^ std::rotr(a, 39)) +               \
                             ((a & b) | (c & (a | b)));                                               \
    d += t1;                                                                                          \
    h = t1 + t2;                                                                                      \
  } while (0)

#define ZAV_SHA512_EIGHT(i)                         \
  ZAV_SHA512_STEP(a, b, c, d, e, f, g, h, i + 0); \
  ZAV_SHA512_STEP(h, a, b, c, d, e, f, g, i + 1); \
  ZAV_SHA512_STEP(g, h, a, b, c, d, e, f, i + 2); \
  ZAV_SHA512_STEP(f, g, h, a, b, c, d, e, i + 3); \
  ZAV_SHA512_STEP(e, f, g, h, a, b, c, d, i + 4); \
  ZAV_SHA512_STEP(d, e, f, g, h, a, b, c, i + 5); \
  ZAV_SHA512_STEP(c, d, e, f, g, h, a, b, i + 6); \
  ZAV_SHA512_STEP(b, c, d, e, f, g, h, a, i + 7)

void Sha512Blocks(std::uint64_t* state, const unsigned char* p, std::size_t count) {
  for (; count > 0; --count, p += 128) {
    std::uint64_t w[80];
    for (int i = 0; i < 16; ++i) w[i] = Load64(p + 8 * i);
#pragma GCC unroll 64
    for (int i = 16; i < 80; ++i) {
      const std::uint64_t s0 = std::rotr(w[i - 15], 1) ^ std::rotr(w[i - 15], 8) ^ (w[i - 15] >> 7);
      const std::uint64_t s1 = std::rotr(w[i - 2], 19) ^ std::rotr(w[i - 2], 61) ^ (w[i - 2] >> 6);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }

    std::uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
    ZAV_SHA512_EIGHT(0);
    ZAV_SHA512_EIGHT(8);
    ZAV_SHA512_EIGHT(16);
    ZAV_SHA512_EIGHT(24);
    ZAV_SHA512_EIGHT(32);
    ZAV_SHA512_EIGHT(40);
    ZAV_SHA512_EIGHT(48);
    ZAV_SHA512_EIGHT(56);
    ZAV_SHA512_EIGHT(64);
    ZAV_SHA512_EIGHT(72);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
  }
}

}  // namespace

CSHA::CSHA(int method) : method_(static_cast<unsigned>(method)) {
  if (method < 0 || method > 3) {
    throw std::runtime_error("FileDigest ERROR: in CSHA() Constructor, Illegal Method " + std::to_string(method) +
                             "!");
  }
  Reset();
}

void CSHA::Reset() {
  std::memset(state32_, 0, sizeof state32_);
  std::memset(state64_, 0, sizeof state64_);
  switch (method_) {
    case SHA_1: std::memcpy(state32_, kInitial1, sizeof kInitial1); break;
    case SHA_256: std::memcpy(state32_, kInitial256, sizeof kInitial256); break;
    case SHA_384: std::memcpy(state64_, kInitial384, sizeof kInitial384); break;
    case SHA_512: std::memcpy(state64_, kInitial512, sizeof kInitial512); break;
  }
  bitCount64_ = 0;
  bitCountLow_ = 0;
  bitCountHigh_ = 0;
  dataAdded_ = false;
}

void CSHA::CompressBlocks(const unsigned char* blocks, std::size_t count) {
  switch (method_) {
    case SHA_1: Sha1Blocks(state32_, blocks, count); break;
    case SHA_256: Sha256Blocks(state32_, blocks, count); break;
    case SHA_384:
    case SHA_512: Sha512Blocks(state64_, blocks, count); break;
  }
}

void CSHA::Transform() { CompressBlocks(buffer_, 1); }

void CSHA::AddData(const void* data, int length) {
  if (length < 0) throw std::runtime_error("FileDigest ERROR: in CSHA::AddData(), Data Length should be >= 0!");
  dataAdded_ = true;
  if (length == 0) return;

  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t n = static_cast<std::size_t>(length);
  const bool wide = method_ >= SHA_384;
  const std::size_t blockSize = wide ? 128 : 64;

  std::size_t waiting;
  if (wide) {
    waiting = (bitCountLow_ >> 3) % 128;
    const std::uint64_t old = bitCountLow_;
    bitCountLow_ += static_cast<std::uint64_t>(n) << 3;
    if (bitCountLow_ < old) ++bitCountHigh_;
  } else {
    waiting = (bitCount64_ >> 3) % 64;
    bitCount64_ += static_cast<std::uint64_t>(n) << 3;
  }

  if (waiting > 0) {
    const std::size_t room = blockSize - waiting;
    if (n < room) {
      std::memcpy(buffer_ + waiting, p, n);
      return;
    }
    std::memcpy(buffer_ + waiting, p, room);
    Transform();
    p += room;
    n -= room;
  }
  if (const std::size_t blocks = n / blockSize; blocks > 0) {
    CompressBlocks(p, blocks);
    p += blocks * blockSize;
    n -= blocks * blockSize;
  }
  if (n > 0) std::memcpy(buffer_, p, n);
}

void CSHA::FinalDigest(unsigned char* out) {
  if (!dataAdded_) throw std::runtime_error("FileDigest ERROR: in CSHA::FinalDigest(), No data Added before call!");

  if (method_ >= SHA_384) {
    const std::size_t k = (bitCountLow_ >> 3) % 128;
    buffer_[k] = 0x80;
    if (127 - k >= 16) {
      std::memset(buffer_ + k + 1, 0, 111 - k);
    } else {
      std::memset(buffer_ + k + 1, 0, 127 - k);
      Transform();
      std::memset(buffer_, 0, 112);
    }
    Store64(buffer_ + 112, bitCountHigh_);
    Store64(buffer_ + 120, bitCountLow_);
    Transform();
    const int words = method_ == SHA_384 ? 6 : 8;
    for (int i = 0; i < words; ++i) Store64(out + 8 * i, state64_[i]);
  } else {
    const std::size_t k = (bitCount64_ >> 3) % 64;
    buffer_[k] = 0x80;
    if (63 - k >= 8) {
      std::memset(buffer_ + k + 1, 0, 55 - k);
    } else {
      std::memset(buffer_ + k + 1, 0, 63 - k);
      Transform();
      std::memset(buffer_, 0, 56);
    }
    Store64(buffer_ + 56, bitCount64_);
    Transform();
    const int words = method_ == SHA_1 ? 5 : 8;
    for (int i = 0; i < words; ++i) Store32(out + 4 * i, state32_[i]);
  }
  Reset();
}
