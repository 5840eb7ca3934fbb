#pragma once
// Rijndael with block and key sizes of 16, 24 or 32 bytes (AES with 16-byte
// blocks), in ECB, CBC or CFB mode. Misuse throws std::runtime_error.
// Encrypt and Decrypt with 16-byte blocks run in libcrypto, which uses the
// processor's AES instructions; the wider blocks, which no library offers,
// and the single-block calls run on our own tables.

#include <cstddef>
#include <cstdint>
#include <string>

struct evp_cipher_ctx_st;  // libcrypto's cipher context

// What every block cipher of this family shares: sizes, chaining mode, the
// fill of a last block, and whether a key has been made.
class IMethod {
 public:
  enum Mode { ECB = 0, CBC = 1, CFB = 2 };
  enum FillRule { ZEROES = 0, BLANKS = 1, PKCS7 = 2 };

  IMethod() = default;
  virtual ~IMethod() = default;

  // 20-byte digest identifying key and settings.
  virtual void KeyDigest(unsigned char* out) = 0;
  // n must be a non-zero multiple of the block size; in and out must not overlap.
  virtual void Encrypt(const void* in, void* out, std::size_t n) = 0;
  virtual void Decrypt(const void* in, void* out, std::size_t n) = 0;
  virtual void EncryptFile(const std::string& inputName, const std::string& outputName) = 0;
  // Starts a new message: the chain goes back to the initial block.
  virtual void ResetChain() = 0;

  int GetBlockSize() const;
  int GetKeyLength() const;
  int GetMode() const;
  int GetFillRule() const;
  void SetMode(int mode);
  void SetFillRule(int fillRule);

  // XORs one block of source into destination.
  void Xor(unsigned char* destination, const unsigned char* source) const;
  // Fills the data up to a multiple of the block size by the fill rule and
  // returns the new length; the buffer must have room for the fill.
  int PadData(unsigned char* buffer, int length) const;

 protected:
  void RequireKey() const;

  bool initialised_ = false;
  int blockSize_ = 0;
  int keyLength_ = 0;
  int mode_ = ECB;
  int fillRule_ = ZEROES;
};

class CRijndael : public IMethod {
 public:
  CRijndael() = default;

  // The key is the material repeated (or cut) to keyLength bytes; chain holds
  // the initial chain block (blockSize bytes).
  void MakeKey(const char* material, int materialLength, const char* chain, int keyLength, int blockSize,
               int mode, int fillRule);

  void KeyDigest(unsigned char* out) override;
  void Encrypt(const void* in, void* out, std::size_t n) override;
  void Decrypt(const void* in, void* out, std::size_t n) override;
  void EncryptFile(const std::string& inputName, const std::string& outputName) override;
  void ResetChain() override;

  // One block in either direction.
  void EncryptBlock(const unsigned char* in, unsigned char* out) const;
  void DecryptBlock(const unsigned char* in, unsigned char* out) const;
  void EncryptBlock128(const unsigned char* in, unsigned char* out) const;
  void DecryptBlock128(const unsigned char* in, unsigned char* out) const;

 private:
  // One libcrypto context per direction, keyed when first needed and kept
  // for the object's life. Key, mode and chain stay in the object; a
  // context is keyed again when they were changed behind its back, and a
  // copied cipher makes contexts of its own.
  class LibraryContexts {
   public:
    LibraryContexts() = default;
    LibraryContexts(const LibraryContexts&) {}
    LibraryContexts& operator=(const LibraryContexts&) {
      Forget();
      return *this;
    }
    ~LibraryContexts();
    // Every context needs a new key (MakeKey).
    void Forget();
    // Every context needs the object's chain again (ResetChain).
    void ChainChanged() { inStep_[0] = inStep_[1] = false; }

    evp_cipher_ctx_st* context_[2] = {};  // [0] decrypts, [1] encrypts
    int keyedMode_[2] = {-1, -1};
    bool inStep_[2] = {};  // the context's chain is the object's chain
  };

  // Runs as much of n bytes as libcrypto takes and returns that count
  // (0 when it failed); our own code does the rest.
  std::size_t LibraryCrypt(bool encrypt, const unsigned char* in, unsigned char* out, std::size_t n);

  template <int Nb>
  void EncryptBlocks(const unsigned char* in, unsigned char* out, std::size_t blocks);
  template <int Nb>
  void DecryptBlocks(const unsigned char* in, unsigned char* out, std::size_t blocks);

  unsigned char key_[32] = {};
  std::uint32_t encryptKeys_[15][8] = {};
  std::uint32_t decryptKeys_[15][8] = {};
  int rounds_ = 0;
  unsigned char initialChain_[32] = {};
  unsigned char chain_[32] = {};
  LibraryContexts library_;
};
