#include "crypto/file_digest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "crypto/sha.h"
#include "platform/last_error.h"
#include "tests/crypto/crypto_test_util.h"
#include "tests/support/temp_dir.h"

using namespace cryptotest;

namespace {

int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

class FileDigests : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
};

}  // namespace

TEST_F(FileDigests, CompareTellsEqualContents) {
  const std::string data = PatternBytes(150000);
  std::string changed = data;
  changed[140000] ^= 1;
  struct Case {
    const char* what;
    std::string first, second;
    bool equal;
  };
  const Case cases[] = {
      {"identical", data, data, true},
      {"one byte differs", data, changed, false},
      {"second shorter", data, data.substr(0, 149999), false},
      {"second longer", data, data + "x", false},
      {"second empty", data, "", false},
      {"both empty", "", "", true},
      // An empty local file never verifies a non-empty remote one.
      {"first empty", "", data, false},
  };
  for (int method : {CSHA::SHA_384, CSHA::SHA_1}) {
    for (const Case& c : cases) {
      dir.Write("eins.bin", c.first);
      dir.Write("zwei.bin", c.second);
      bool error = true;  // must be cleared on entry
      EXPECT_EQ(CompareFileDigests(dir.Win("eins.bin"), dir.Win("zwei.bin"), method, error), c.equal) << c.what;
      EXPECT_FALSE(error) << c.what;
    }
  }
}

TEST_F(FileDigests, CompareReportsFilesThatDoNotOpen) {
  dir.Write("da.txt", "inhalt");
  std::filesystem::create_directory(dir.Path() / "ordner");
  const int before = OpenDescriptors();
  struct Case {
    const char* first;
    const char* second;
  };
  const Case cases[] = {{"da.txt", "fehlt.txt"}, {"fehlt.txt", "da.txt"}, {"da.txt", "ordner"}, {"ordner", "da.txt"}};
  for (const Case& c : cases) {
    bool error = false;
    EXPECT_FALSE(CompareFileDigests(dir.Win(c.first), dir.Win(c.second), CSHA::SHA_384, error)) << c.first << c.second;
    EXPECT_TRUE(error) << c.first << " " << c.second;
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(FileDigests, NamesAreWindowsPathsInAnyCase) {
  dir.Write("Bild.dat", "gleich");
  dir.Write("kopie.dat", "gleich");
  bool error = true;
  EXPECT_TRUE(CompareFileDigests(dir.Win("BILD.DAT"), dir.Win("Kopie.Dat"), CSHA::SHA_384, error));
  EXPECT_FALSE(error);
}

namespace {

struct Progress {
  std::vector<long double> sizes, counts;
  int stopAtCall = -1;  // 1-based; -1 never stops
  static bool Report(void* user, const char* /*fileName*/, long double size, long double count) {
    auto* self = static_cast<Progress*>(user);
    self->sizes.push_back(size);
    self->counts.push_back(count);
    return static_cast<int>(self->counts.size()) != self->stopAtCall;
  }
};

std::string Hex65(const unsigned char* out) { return ToHex(out, CSHA::kDigestBufferSize); }

// The 65-byte block a digest is handed out in: the digest, then zeros.
std::string Block65(int method, const std::string& data) {
  return Digest(method, data) + std::string(2 * (CSHA::kDigestBufferSize - DigestLength(method)), '0');
}

}  // namespace

TEST_F(FileDigests, ComputeReadsInBlocksAndReportsProgress) {
  struct Case {
    std::size_t size;
    std::vector<long double> counts;
  };
  const Case cases[] = {{1, {1}}, {64000, {64000}}, {64001, {64000, 64001}}, {200000, {64000, 128000, 192000, 200000}}};
  for (const Case& c : cases) {
    const std::string data = PatternBytes(c.size, static_cast<unsigned>(c.size));
    dir.Write("datei.bin", data);
    for (int method = 0; method < 4; ++method) {
      unsigned char out[CSHA::kDigestBufferSize];
      std::memset(out, 0xEE, sizeof out);
      Progress progress;
      bool error = true;
      EXPECT_TRUE(ComputeFileDigest(dir.Win("datei.bin"), method, out, error, -1, &Progress::Report, &progress));
      EXPECT_FALSE(error);
      EXPECT_EQ(Hex65(out), Block65(method, data)) << c.size << " bytes, method " << method;
      EXPECT_EQ(progress.counts, c.counts) << c.size;
      EXPECT_EQ(progress.sizes, std::vector<long double>(c.counts.size(), static_cast<long double>(c.size)));
    }
  }
}

TEST_F(FileDigests, ComputeOfAnEmptyFileLeavesTheDigestAlone) {
  dir.Write("leer.bin", "");
  unsigned char out[CSHA::kDigestBufferSize];
  std::memset(out, 0xEE, sizeof out);
  bool error = true;
  EXPECT_TRUE(ComputeFileDigest(dir.Win("leer.bin"), CSHA::SHA_256, out, error, -1, nullptr, nullptr));
  EXPECT_FALSE(error);
  for (unsigned char b : out) ASSERT_EQ(b, 0xEE);
}

TEST_F(FileDigests, ComputeStopsWhenTheCallbackCancels) {
  dir.Write("gross.bin", PatternBytes(200000));
  unsigned char out[CSHA::kDigestBufferSize];
  std::memset(out, 0xEE, sizeof out);
  SetLastError(0);
  Progress progress;
  progress.stopAtCall = 1;
  bool error = true;
  EXPECT_FALSE(ComputeFileDigest(dir.Win("gross.bin"), CSHA::SHA_384, out, error, -1, &Progress::Report, &progress));
  EXPECT_FALSE(error);
  EXPECT_EQ(GetLastError(), 1000000u);
  EXPECT_EQ(progress.counts, std::vector<long double>{64000});
  for (unsigned char b : out) ASSERT_EQ(b, 0xEE);
}

TEST_F(FileDigests, ComputeReportsFilesThatDoNotOpen) {
  std::filesystem::create_directory(dir.Path() / "ordner");
  for (const char* name : {"fehlt.bin", "ordner"}) {
    unsigned char out[CSHA::kDigestBufferSize] = {};
    bool error = false;
    EXPECT_FALSE(ComputeFileDigest(dir.Win(name), CSHA::SHA_1, out, error, -1, nullptr, nullptr)) << name;
    EXPECT_TRUE(error) << name;
  }
}

TEST_F(FileDigests, ComputeWithALimitDigestsExactlyThatManyBytes) {
  const std::string data = PatternBytes(150000);
  dir.Write("datei.bin", data);
  for (int limit : {1, 100, 64000, 64001, 149999, 150000, 1000000}) {
    unsigned char out[CSHA::kDigestBufferSize] = {};
    bool error = true;
    EXPECT_TRUE(ComputeFileDigest(dir.Win("datei.bin"), CSHA::SHA_512, out, error, limit, nullptr, nullptr));
    EXPECT_FALSE(error);
    EXPECT_EQ(Hex65(out), Block65(CSHA::SHA_512, data.substr(0, static_cast<std::size_t>(limit)))) << limit;
  }
  unsigned char out[CSHA::kDigestBufferSize];
  std::memset(out, 0xEE, sizeof out);
  bool error = true;
  EXPECT_TRUE(ComputeFileDigest(dir.Win("datei.bin"), CSHA::SHA_512, out, error, 0, nullptr, nullptr));
  for (unsigned char b : out) ASSERT_EQ(b, 0xEE);
}
