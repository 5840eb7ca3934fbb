#include "crypto/file_digest.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "crypto/crypto_file.h"
#include "crypto/sha.h"
#include "platform/last_error.h"

namespace {

constexpr std::size_t kReadBlock = 64000;

// Two byte counts are taken as equal when they are this close.
bool SameCount(long double a, long double b) { return std::fabs(a - b) < 0.1L; }

// Feeds the whole file to the engine; a read error ends the file there.
long double DigestRest(crypto::File& file, CSHA& sha, std::vector<unsigned char>& block) {
  long double count = 0;
  for (;;) {
    const long got = file.Read(block.data(), block.size());
    if (got <= 0) break;
    count += static_cast<long double>(got);
    sha.AddData(block.data(), static_cast<int>(got));
  }
  return count;
}

}  // namespace

bool CompareFileDigests(const std::string& first, const std::string& second, int method, bool& error) {
  error = false;
  crypto::File one;
  if (!one.OpenRead(first)) {
    error = true;
    return false;
  }
  crypto::File two;
  if (!two.OpenRead(second)) {
    one.Close();
    error = true;
    return false;
  }

  unsigned char digestOne[CSHA::kDigestBufferSize] = {};
  unsigned char digestTwo[CSHA::kDigestBufferSize] = {};
  CSHA sha(method);
  std::vector<unsigned char> block(kReadBlock);

  const long double countOne = DigestRest(one, sha, block);
  one.Close();
  if (countOne < 1) {
    // Nothing to digest: equal only when the second file is empty too.
    const bool secondEmpty = two.Read(block.data(), block.size()) <= 0;
    two.Close();
    return secondEmpty;
  }
  sha.FinalDigest(digestOne);

  const long double countTwo = DigestRest(two, sha, block);
  two.Close();
  if (!SameCount(countOne, countTwo)) return false;
  sha.FinalDigest(digestTwo);
  return std::memcmp(digestOne, digestTwo, sizeof digestOne) == 0;
}

bool ComputeFileDigest(const std::string& name, int method, unsigned char* out, bool& error, int limit,
                       TDigestProgressCallback callback, void* user) {
  error = false;
  crypto::File file;
  if (!file.OpenRead(name)) {
    error = true;
    return false;
  }
  const long double size = static_cast<long double>(file.Length());

  unsigned char digest[CSHA::kDigestBufferSize] = {};
  CSHA sha(method);
  std::vector<unsigned char> block(kReadBlock);
  const bool limited = limit >= 0;
  std::int64_t count = 0;
  for (;;) {
    std::size_t ask = block.size();
    if (limited) {
      const std::int64_t left = limit - count;
      if (left <= 0) break;
      ask = std::min<std::size_t>(ask, static_cast<std::size_t>(left));
    }
    const long got = file.Read(block.data(), ask);
    if (got <= 0) break;
    count += got;
    sha.AddData(block.data(), static_cast<int>(got));
    if (callback && !callback(user, name.c_str(), size, static_cast<long double>(count))) {
      file.Close();
      SetLastError(kDigestCancelledError);
      return false;
    }
  }
  file.Close();
  if (count < 1) return true;

  sha.FinalDigest(digest);
  std::memcpy(out, digest, sizeof digest);
  return limited || SameCount(static_cast<long double>(count), size);
}
