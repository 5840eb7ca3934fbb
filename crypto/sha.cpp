#include "crypto/sha.h"

#include <openssl/evp.h>

#include <new>
#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void LibraryFailed() { throw std::runtime_error("FileDigest ERROR: in CSHA, libcrypto failed!"); }

// Fetched once: an EVP_sha256() handed to every init would be looked up
// among the providers again each time.
const EVP_MD* Algorithm(unsigned method) {
  static const EVP_MD* const algorithms[4] = {
      EVP_MD_fetch(nullptr, "SHA1", nullptr),
      EVP_MD_fetch(nullptr, "SHA256", nullptr),
      EVP_MD_fetch(nullptr, "SHA384", nullptr),
      EVP_MD_fetch(nullptr, "SHA512", nullptr),
  };
  const EVP_MD* md = algorithms[method];
  if (md == nullptr) LibraryFailed();
  return md;
}

}  // namespace

CSHA::CSHA(int method) : method_(static_cast<unsigned>(method)) {
  if (method < 0 || method > 3) {
    throw std::runtime_error("FileDigest ERROR: in CSHA() Constructor, Illegal Method " + std::to_string(method) +
                             "!");
  }
  context_ = EVP_MD_CTX_new();
  if (context_ == nullptr) throw std::bad_alloc();
  try {
    Reset();
  } catch (...) {
    EVP_MD_CTX_free(context_);
    throw;
  }
}

CSHA::~CSHA() { EVP_MD_CTX_free(context_); }

CSHA::CSHA(const CSHA& other) : IMessageDigest(other), method_(other.method_), context_(EVP_MD_CTX_new()) {
  if (context_ == nullptr) throw std::bad_alloc();
  if (!EVP_MD_CTX_copy_ex(context_, other.context_)) {
    EVP_MD_CTX_free(context_);
    LibraryFailed();
  }
}

CSHA& CSHA::operator=(const CSHA& other) {
  if (this != &other) {
    if (!EVP_MD_CTX_copy_ex(context_, other.context_)) LibraryFailed();
    method_ = other.method_;
    dataAdded_ = other.dataAdded_;
  }
  return *this;
}

void CSHA::Reset() {
  if (!EVP_DigestInit_ex2(context_, Algorithm(method_), nullptr)) LibraryFailed();
  dataAdded_ = false;
}

void CSHA::Transform() {}

void CSHA::AddData(const void* data, int length) {
  if (length < 0) throw std::runtime_error("FileDigest ERROR: in CSHA::AddData(), Data Length should be >= 0!");
  if (length > 0 && !EVP_DigestUpdate(context_, data, static_cast<std::size_t>(length))) LibraryFailed();
  dataAdded_ = true;
}

void CSHA::FinalDigest(unsigned char* out) {
  if (!dataAdded_) throw std::runtime_error("FileDigest ERROR: in CSHA::FinalDigest(), No data Added before call!");
  // The library writes exactly the digest's length, so the rest of the
  // caller's buffer stays as it was.
  if (!EVP_DigestFinal_ex(context_, out, nullptr)) LibraryFailed();
  Reset();
}
