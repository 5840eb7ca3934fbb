#pragma once
// Message digests SHA-1, SHA-256, SHA-384 and SHA-512. The engine sees bytes
// only; a message may come in pieces of any length, and the digest comes out
// as raw bytes (big-endian words), not terminated. The compression runs in
// libcrypto, which uses the processor's SHA instructions where there are any.

#include <cstdint>

struct evp_md_ctx_st;  // libcrypto's digest context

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
  ~CSHA() override;
  // A copy carries on with the message in progress.
  CSHA(const CSHA& other);
  CSHA& operator=(const CSHA& other);

  void AddData(const void* data, int length) override;
  void FinalDigest(unsigned char* out) override;
  void Reset() override;

 protected:
  // Nothing waits here: the library compresses each block as it arrives.
  void Transform() override;

 private:
  unsigned method_;
  evp_md_ctx_st* context_ = nullptr;
};
