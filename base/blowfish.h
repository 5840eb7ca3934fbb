#pragma once
// Stored passwords as encrypted blobs: the Blowfish block cipher (64-bit
// blocks, 16 rounds) in cipher-block chaining under a caller's key.
//
// Two deviations from the published cipher are part of every stored blob:
// the halves of a block are read and written little-endian, and each key
// byte is widened with its sign while the subkeys are keyed.
//
// Blob of a plain buffer of n bytes (m = n / 8, r = n % 8), 8m + 24 bytes:
//   C0          an initial block of random bytes, the first chaining value
//   C1 .. Cm    the full plain blocks, chained
//   Cm+1        the r remaining bytes and 8 - r random filler bytes
//   Cm+2        the length block: random, with r in the low 3 bits
// Every block after C0 is E(P xor previous C). There is no integrity check:
// a wrong key yields wrong bytes of a plausible length; callers compare the
// result with what they expect.
//
// Each call keys its own context, so calls may run on several threads.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct BlowfishContext {
  std::uint32_t P[18];
  std::uint32_t S[4][256];
};

// Results of the buffer and file functions.
constexpr int kBlowfishOk = 1;
constexpr int kBlowfishDamaged = 0;       // a blob of fewer than three blocks
constexpr int kBlowfishBadKey = -1;       // key length 0 or less
constexpr int kBlowfishNoInput = -2;      // the input file cannot be opened
constexpr int kBlowfishNoOutput = -3;     // the output file cannot be created

// The shortest blob: initial block, last data block, length block.
constexpr std::size_t kBlowfishMinBlob = 24;

// At most the first 72 key bytes take part. `length` must be at least 1.
void BlowfishSetKey(BlowfishContext& context, const std::uint8_t* key, std::int32_t length);
void BlowfishEncryptBlock(const BlowfishContext& context, std::uint32_t& left, std::uint32_t& right);
void BlowfishDecryptBlock(const BlowfishContext& context, std::uint32_t& left, std::uint32_t& right);

// The blob of n plain bytes; the blob stays untouched unless the result is
// kBlowfishOk.
int BlowfishEncryptBuffer(const void* plain, std::uint32_t n, std::vector<std::uint8_t>& blob, const void* key,
                          std::int32_t keyLength);
// The plain bytes of a blob (bytes after its last full block are ignored).
// A blob shorter than 24 bytes gives kBlowfishDamaged; the output stays
// untouched unless the result is kBlowfishOk.
int BlowfishDecryptBuffer(const void* blob, std::uint32_t length, std::vector<std::uint8_t>& plain, const void* key,
                          std::int32_t keyLength);

// The same transformations between two files (Windows paths, raw bytes);
// the output is created anew, replacing a file of that name.
int BlowfishEncryptFile(std::string_view input, std::string_view output, const void* key, std::int32_t keyLength);
int BlowfishDecryptFile(std::string_view input, std::string_view output, const void* key, std::int32_t keyLength);
