#pragma once
// Small helpers of the crypto tests: hex text and the texts of thrown errors.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "crypto/sha.h"

namespace cryptotest {

inline std::string ToHex(const unsigned char* bytes, std::size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

inline std::string ToHex(const std::vector<unsigned char>& bytes) { return ToHex(bytes.data(), bytes.size()); }

inline std::vector<unsigned char> FromHex(const std::string& hex) {
  std::vector<unsigned char> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Bytes that are not all alike, the same in every run.
inline std::string PatternBytes(std::size_t n, unsigned seed = 1) {
  std::string out(n, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& c : out) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return out;
}

inline int DigestLength(int method) {
  static const int lengths[] = {20, 32, 48, 64};
  return lengths[method];
}

// The hex digest of a message given at once.
inline std::string Digest(int method, const std::string& message) {
  unsigned char out[CSHA::kDigestBufferSize] = {};
  CSHA sha(method);
  sha.AddData(message.data(), static_cast<int>(message.size()));
  sha.FinalDigest(out);
  return ToHex(out, static_cast<std::size_t>(DigestLength(method)));
}

// The message of the runtime_error that f throws, or "(nothing thrown)".
template <typename F>
std::string ErrorText(F&& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

}  // namespace cryptotest
