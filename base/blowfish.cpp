#include "base/blowfish.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "base/blowfish_tables.h"
#include "platform/file.h"

namespace {

constexpr int kRounds = 16;

std::uint32_t F(const BlowfishContext& c, std::uint32_t x) {
  return ((c.S[0][x >> 24] + c.S[1][(x >> 16) & 255]) ^ c.S[2][(x >> 8) & 255]) + c.S[3][x & 255];
}

std::uint32_t Load32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void Store32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Random bytes from the system's cryptographic source: the initial block
// and the filler carry nothing, but they must not repeat or be guessable.
void RandomBytes(void* buffer, std::size_t count) {
  auto* p = static_cast<std::uint8_t*>(buffer);
  while (count > 0) {
    const ssize_t got = getrandom(p, count, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::random_device device;  // no getrandom: the library's own source
      for (; count > 0; --count) *p++ = static_cast<std::uint8_t>(device());
      return;
    }
    p += got;
    count -= static_cast<std::size_t>(got);
  }
}

std::uint32_t Random32() {
  std::uint32_t v;
  RandomBytes(&v, sizeof v);
  return v;
}

// One chained block: P xor chain, encrypted, stored; it becomes the chain.
void EncryptChained(const BlowfishContext& c, std::uint32_t left, std::uint32_t right, std::uint32_t chain[2],
                    std::uint8_t* out) {
  left ^= chain[0];
  right ^= chain[1];
  BlowfishEncryptBlock(c, left, right);
  Store32(out, left);
  Store32(out + 4, right);
  chain[0] = left;
  chain[1] = right;
}

void DecryptChained(const BlowfishContext& c, const std::uint8_t* in, std::uint32_t chain[2], std::uint32_t plain[2]) {
  std::uint32_t left = Load32(in);
  std::uint32_t right = Load32(in + 4);
  const std::uint32_t cipherLeft = left;
  const std::uint32_t cipherRight = right;
  BlowfishDecryptBlock(c, left, right);
  plain[0] = left ^ chain[0];
  plain[1] = right ^ chain[1];
  chain[0] = cipherLeft;
  chain[1] = cipherRight;
}

bool ReadWholeFile(int handle, std::vector<std::uint8_t>& bytes) {
  const std::int64_t length = platform::FileLength(handle);
  if (length < 0) return false;
  bytes.resize(static_cast<std::size_t>(length));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const long got = platform::FileRead(handle, bytes.data() + done, bytes.size() - done);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return true;
}

// Opens both files and runs the buffer transformation between them.
template <class Transform>
int TransformFile(std::string_view input, std::string_view output, Transform transform) {
  const int in = platform::FileOpen(input, platform::kOpenRead | platform::kOpenBinary);
  if (in < 0) return kBlowfishNoInput;
  const int out = platform::FileOpen(
      output, platform::kOpenWrite | platform::kOpenCreate | platform::kOpenTruncate | platform::kOpenBinary);
  if (out < 0) {
    platform::FileClose(in);
    return kBlowfishNoOutput;
  }
  std::vector<std::uint8_t> source;
  std::vector<std::uint8_t> result;
  ReadWholeFile(in, source);
  const int rc = transform(source, result);
  if (rc == kBlowfishOk && !result.empty()) platform::FileWrite(out, result.data(), result.size());
  platform::FileClose(out);
  platform::FileClose(in);
  return rc;
}

}  // namespace

void BlowfishSetKey(BlowfishContext& c, const std::uint8_t* key, std::int32_t length) {
  std::memcpy(c.P, kBlowfishInitialP, sizeof c.P);
  std::memcpy(c.S, kBlowfishInitialS, sizeof c.S);
  std::int32_t j = 0;
  for (int i = 0; i < kRounds + 2; ++i) {
    std::uint32_t word = 0;
    for (int k = 0; k < 4; ++k) {
      // The byte is widened with its sign: stored blobs depend on it.
      const auto widened = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(key[j])));
      word = (word << 8) | widened;
      if (++j >= length) j = 0;
    }
    c.P[i] ^= word;
  }
  std::uint32_t left = 0;
  std::uint32_t right = 0;
  for (int i = 0; i < kRounds + 2; i += 2) {
    BlowfishEncryptBlock(c, left, right);
    c.P[i] = left;
    c.P[i + 1] = right;
  }
  for (auto& box : c.S) {
    for (int i = 0; i < 256; i += 2) {
      BlowfishEncryptBlock(c, left, right);
      box[i] = left;
      box[i + 1] = right;
    }
  }
}

void BlowfishEncryptBlock(const BlowfishContext& c, std::uint32_t& left, std::uint32_t& right) {
  std::uint32_t l = left;
  std::uint32_t r = right;
  for (int i = 0; i < kRounds; ++i) {
    l ^= c.P[i];
    r ^= F(c, l);
    std::swap(l, r);
  }
  std::swap(l, r);
  r ^= c.P[kRounds];
  l ^= c.P[kRounds + 1];
  left = l;
  right = r;
}

void BlowfishDecryptBlock(const BlowfishContext& c, std::uint32_t& left, std::uint32_t& right) {
  std::uint32_t l = left;
  std::uint32_t r = right;
  for (int i = kRounds + 1; i > 1; --i) {
    l ^= c.P[i];
    r ^= F(c, l);
    std::swap(l, r);
  }
  std::swap(l, r);
  r ^= c.P[1];
  l ^= c.P[0];
  left = l;
  right = r;
}

int BlowfishEncryptBuffer(const void* plain, std::uint32_t n, std::vector<std::uint8_t>& blob, const void* key,
                          std::int32_t keyLength) {
  if (keyLength <= 0) return kBlowfishBadKey;
  BlowfishContext context;
  BlowfishSetKey(context, static_cast<const std::uint8_t*>(key), keyLength);

  const auto* in = static_cast<const std::uint8_t*>(plain);
  const std::size_t full = n / 8;
  const std::uint32_t rest = n % 8;
  std::vector<std::uint8_t> out(8 * full + kBlowfishMinBlob);
  std::uint8_t* p = out.data();

  std::uint32_t chain[2] = {Random32(), Random32()};
  BlowfishEncryptBlock(context, chain[0], chain[1]);
  Store32(p, chain[0]);
  Store32(p + 4, chain[1]);
  p += 8;

  for (std::size_t i = 0; i < full; ++i, in += 8, p += 8) EncryptChained(context, Load32(in), Load32(in + 4), chain, p);

  std::uint8_t last[8];
  RandomBytes(last, sizeof last);
  if (rest) std::memcpy(last, in, rest);
  EncryptChained(context, Load32(last), Load32(last + 4), chain, p);
  p += 8;

  EncryptChained(context, Random32(), (Random32() & ~0xFu) + rest, chain, p);
  blob = std::move(out);
  return kBlowfishOk;
}

int BlowfishDecryptBuffer(const void* blob, std::uint32_t length, std::vector<std::uint8_t>& plain, const void* key,
                          std::int32_t keyLength) {
  if (keyLength <= 0) return kBlowfishBadKey;
  const std::size_t blocks = length / 8;
  if (blocks < 3) return kBlowfishDamaged;
  BlowfishContext context;
  BlowfishSetKey(context, static_cast<const std::uint8_t*>(key), keyLength);

  const auto* in = static_cast<const std::uint8_t*>(blob);
  std::vector<std::uint8_t> out;
  out.reserve(length);
  std::uint32_t chain[2] = {Load32(in), Load32(in + 4)};
  std::uint32_t block[2];
  std::uint8_t bytes[8];
  for (std::size_t i = 1; i + 2 < blocks; ++i) {
    DecryptChained(context, in + 8 * i, chain, block);
    Store32(bytes, block[0]);
    Store32(bytes + 4, block[1]);
    out.insert(out.end(), bytes, bytes + 8);
  }
  std::uint32_t holding[2];
  DecryptChained(context, in + 8 * (blocks - 2), chain, holding);
  std::uint32_t lengthBlock[2];
  DecryptChained(context, in + 8 * (blocks - 1), chain, lengthBlock);
  const std::uint32_t rest = lengthBlock[1] & 7;
  Store32(bytes, holding[0]);
  Store32(bytes + 4, holding[1]);
  out.insert(out.end(), bytes, bytes + rest);
  plain = std::move(out);
  return kBlowfishOk;
}

int BlowfishEncryptFile(std::string_view input, std::string_view output, const void* key, std::int32_t keyLength) {
  if (keyLength <= 0) return kBlowfishBadKey;
  return TransformFile(input, output, [&](const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
    return BlowfishEncryptBuffer(in.data(), static_cast<std::uint32_t>(in.size()), out, key, keyLength);
  });
}

int BlowfishDecryptFile(std::string_view input, std::string_view output, const void* key, std::int32_t keyLength) {
  if (keyLength <= 0) return kBlowfishBadKey;
  return TransformFile(input, output, [&](const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
    return BlowfishDecryptBuffer(in.data(), static_cast<std::uint32_t>(in.size()), out, key, keyLength);
  });
}
