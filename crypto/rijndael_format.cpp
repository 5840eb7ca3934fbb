#include "crypto/rijndael_format.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "base/file_classes.h"
#include "crypto/crypto_file.h"
#include "crypto/rijndael.h"
#include "crypto/sha.h"

namespace {

constexpr int kBlock = 32;
constexpr int kDigestOffset = 0;
constexpr int kLengthOffset = 65;
constexpr int kFileChunk = 384;  // a multiple of the block size

[[noreturn]] void BadLength() { throw std::runtime_error("Crypto: Error#6!"); }

void MakeFormatKey(CRijndael& cipher, const char* passPhrase) {
  char material[32] = {};
  int length = 0;
  if (passPhrase) {
    while (length < 31 && passPhrase[length] != '\0') {
      material[length] = passPhrase[length];
      ++length;
    }
  }
  const char chain[kBlock] = {};
  cipher.MakeKey(passPhrase ? material : nullptr, length, chain, 32, kBlock, IMethod::ECB, IMethod::ZEROES);
}

int PaddedLength(int n) { return n % kBlock == 0 ? n : (n / kBlock + 1) * kBlock; }

void DigestInto(const unsigned char* data, int length, unsigned char* block) {
  std::memset(block, 0, CSHA::kDigestBufferSize);
  CSHA sha(CSHA::SHA_256);
  sha.AddData(data, length);
  sha.FinalDigest(block);
}

}  // namespace

void RijndaelEncryptBuffer(const char* passPhrase, const unsigned char* data, int length,
                           std::unique_ptr<unsigned char[]>& out, int& totalLength, int& headerLength) {
  CRijndael cipher;
  MakeFormatKey(cipher, passPhrase);
  if (length <= 0 || length > INT_MAX - kEncryptedBufferHeaderLength - kBlock) BadLength();

  const int padded = PaddedLength(length);
  const int total = kEncryptedBufferHeaderLength + padded;
  auto buffer = std::make_unique<unsigned char[]>(static_cast<std::size_t>(total));
  DigestInto(data, length, buffer.get() + kDigestOffset);
  const auto stored = static_cast<std::uint32_t>(length);
  for (int i = 0; i < 4; ++i) buffer[kLengthOffset + i] = static_cast<unsigned char>(stored >> (8 * i));

  cipher.ResetChain();
  std::vector<unsigned char> work(static_cast<std::size_t>(padded));
  std::memcpy(work.data(), data, static_cast<std::size_t>(length));
  cipher.PadData(work.data(), length);
  cipher.Encrypt(work.data(), buffer.get() + kEncryptedBufferHeaderLength, static_cast<std::size_t>(padded));

  out = std::move(buffer);
  totalLength = total;
  headerLength = kEncryptedBufferHeaderLength;
}

bool RijndaelDecryptBuffer(const char* passPhrase, const unsigned char* buffer, int totalLength,
                           std::unique_ptr<unsigned char[]>& plain, int& plainLength) {
  CRijndael cipher;
  MakeFormatKey(cipher, passPhrase);
  if (totalLength < kEncryptedBufferHeaderLength + kBlock || (totalLength - kEncryptedBufferHeaderLength) % kBlock)
    BadLength();
  const int padded = totalLength - kEncryptedBufferHeaderLength;
  std::uint32_t raw = 0;
  for (int i = 0; i < 4; ++i) raw |= std::uint32_t{buffer[kLengthOffset + i]} << (8 * i);
  const auto stored = static_cast<std::int32_t>(raw);
  // The stored length must be one that encrypting gives for this size;
  // anything else would digest beyond the data or into the fill.
  if (stored < 1 || stored > padded || PaddedLength(stored) != padded) BadLength();

  auto data = std::make_unique<unsigned char[]>(static_cast<std::size_t>(padded));
  cipher.ResetChain();
  cipher.Decrypt(buffer + kEncryptedBufferHeaderLength, data.get(), static_cast<std::size_t>(padded));

  unsigned char digest[CSHA::kDigestBufferSize];
  DigestInto(data.get(), stored, digest);
  const bool whole = std::memcmp(digest, buffer + kDigestOffset, sizeof digest) == 0;
  plain = std::move(data);
  plainLength = stored;
  return whole;
}

void CRijndael::EncryptFile(const std::string& inputName, const std::string& outputName) {
  RequireKey();
  // Different spellings can name one file here; opening the output would
  // then destroy the input.
  if (inputName == outputName || crypto::SameFile(inputName, outputName))
    throw std::runtime_error("Crypto: Error#8!" + inputName + "!");
  // Both files are held against every other open while the data passes.
  TFileEx input;
  if (!input.Open(inputName, TFile::ReadOnly | TFile::TypeBinary | TFile::ShareDenyReadWrite, TFile::PermReadWrite))
    throw std::runtime_error("Crypto: Error#7!" + inputName + "!");
  TFileEx output;
  if (!output.Open(outputName,
                   TFile::WriteOnly | TFile::Create | TFile::Truncate | TFile::TypeBinary | TFile::ShareDenyReadWrite,
                   TFile::PermReadWrite))
    throw std::runtime_error("Crypto: Error#7!" + outputName + "!");

  unsigned char header[kEncryptedFileHeaderLength] = {};
  KeyDigest(header);
  output.Write(header, sizeof header);

  ResetChain();
  unsigned char plain[kFileChunk];
  unsigned char encrypted[kFileChunk];
  for (std::int64_t remaining = input.Length(); remaining > 0;) {
    int k = static_cast<int>(std::min<std::int64_t>(remaining, kFileChunk));
    input.Read(plain, static_cast<std::size_t>(k));
    if (remaining < kFileChunk) {
      k = PadData(plain, k);
      remaining = 0;
    } else {
      remaining -= kFileChunk;
    }
    Encrypt(plain, encrypted, static_cast<std::size_t>(k));
    output.Write(encrypted, static_cast<std::size_t>(k));
  }
}

void RijndaelEncryptFile(const char* passPhrase, const char* inputName, const char* outputName) {
  RijndaelEncryptFile(passPhrase, std::string(inputName ? inputName : ""), std::string(outputName ? outputName : ""));
}

void RijndaelEncryptFile(const char* passPhrase, const std::string& inputName, const std::string& outputName) {
  CRijndael cipher;
  MakeFormatKey(cipher, passPhrase);
  cipher.EncryptFile(inputName, outputName);
}

void ReadBigEndian32(const unsigned char* bytes, std::uint32_t& value) {
  value = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
          std::uint32_t{bytes[3]};
}

void WriteBigEndian32(std::uint32_t value, unsigned char* bytes) {
  bytes[0] = static_cast<unsigned char>(value >> 24);
  bytes[1] = static_cast<unsigned char>(value >> 16);
  bytes[2] = static_cast<unsigned char>(value >> 8);
  bytes[3] = static_cast<unsigned char>(value);
}

void ThrowNotEncryptedFile(const std::string& fileName) {
  throw std::runtime_error("FileCrypt ERROR: Not an FileCrypt Encrypted File " + fileName + "!");
}
