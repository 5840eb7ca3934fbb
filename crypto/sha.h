#pragma once
// Message digests SHA-1, SHA-256, SHA-384 and SHA-512. The engine sees bytes
// only; a message may come in pieces of any length, and the digest comes out
// as raw bytes (big-endian words), not terminated.

#include <cstdint>

class IMessageDigest {
 public:
  IMessageDigest() = default;
  virtual ~IMessageDigest() = default;

  virtual void AddData(const void* data, int length) = 0;
  // Writes the digest into out and starts over for a new message.
  virtual void FinalDigest(unsigned char* out) = 0;
  virtual void Reset() = 0;

 protected:
  // Compresses the block buffer into the state.
  virtual void Transform() = 0;

  bool dataAdded_ = false;
};

class CSHA : public IMessageDigest {
 public:
  enum Method : unsigned { SHA_1 = 0, SHA_256 = 1, SHA_384 = 2, SHA_512 = 3 };
  // Callers hand FinalDigest a zero-filled buffer of this size, enough for
  // the longest digest.
  static constexpr int kDigestBufferSize = 65;

  explicit CSHA(int method);

  void AddData(const void* data, int length) override;
  void FinalDigest(unsigned char* out) override;
  void Reset() override;

 protected:
  void Transform() override;

 private:
  // Compresses whole blocks straight from the caller's data.
  void CompressBlocks(const unsigned char* blocks, std::size_t count);

  unsigned method_;
  std::uint32_t state32_[8];
  std::uint64_t bitCount64_;  // methods 0 and 1
  unsigned char buffer_[128];
  std::uint64_t state64_[8];
  std::uint64_t bitCountLow_;  // methods 2 and 3: the 128-bit count
  std::uint64_t bitCountHigh_;
};
