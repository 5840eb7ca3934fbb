// Throughput of our digest and cipher classes against plain libcrypto on the
// same data in the same run. Each iteration runs both, in turn, so that the
// load of the machine falls on both alike; the counters give both figures
// in MB/s and ours / libcrypto as "ratio".

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "crypto/rijndael.h"
#include "crypto/sha.h"

namespace {

constexpr std::size_t kDataSize = 32u << 20;
constexpr std::size_t kPiece = 64000;  // how the file routines feed the digests
constexpr char kKey[] = "Benchmark-Kennwort-0123456789abcdef";
const unsigned char kChain[32] = {};

const std::vector<unsigned char>& Data() {
  static const std::vector<unsigned char> data = [] {
    std::vector<unsigned char> d(kDataSize);
    std::uint32_t x = 12345;
    for (auto& b : d) {
      x = x * 1103515245u + 12345u;
      b = static_cast<unsigned char>(x >> 24);
    }
    return d;
  }();
  return data;
}

void Check(int ok) {
  if (!ok) throw std::runtime_error("libcrypto failed");
}

template <typename F>
double Seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs ours and theirs alternately, the order swapped every iteration.
template <typename Ours, typename Theirs>
void Compare(benchmark::State& state, std::size_t bytes, Ours&& ours, Theirs&& theirs) {
  double oursTime = 0, theirsTime = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    if (oursFirst) {
      oursTime += Seconds(ours);
      theirsTime += Seconds(theirs);
    } else {
      theirsTime += Seconds(theirs);
      oursTime += Seconds(ours);
    }
    oursFirst = !oursFirst;
  }
  const double total = static_cast<double>(bytes) * static_cast<double>(state.iterations());
  state.counters["ours_MB/s"] = total / oursTime / 1e6;
  state.counters["libcrypto_MB/s"] = total / theirsTime / 1e6;
  state.counters["ratio"] = theirsTime / oursTime;
}

void Digest(benchmark::State& state, int method, const EVP_MD* md) {
  const auto& data = Data();
  unsigned char ours[CSHA::kDigestBufferSize] = {};
  unsigned char theirs[EVP_MAX_MD_SIZE] = {};
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  Compare(
      state, data.size(),
      [&] {
        CSHA sha(method);
        for (std::size_t at = 0; at < data.size(); at += kPiece)
          sha.AddData(data.data() + at, static_cast<int>(std::min(kPiece, data.size() - at)));
        sha.FinalDigest(ours);
        benchmark::DoNotOptimize(ours);
      },
      [&] {
        Check(EVP_DigestInit_ex(context, md, nullptr));
        for (std::size_t at = 0; at < data.size(); at += kPiece)
          Check(EVP_DigestUpdate(context, data.data() + at, std::min(kPiece, data.size() - at)));
        Check(EVP_DigestFinal_ex(context, theirs, nullptr));
        benchmark::DoNotOptimize(theirs);
      });
  EVP_MD_CTX_free(context);
  if (!std::equal(theirs, theirs + EVP_MD_get_size(md), ours)) state.SkipWithError("the digests differ");
}

// Our cipher with the given sizes and mode against libcrypto's cipher, each
// given the data in calls of `call` bytes.
void Cipher(benchmark::State& state, int keyLength, int blockSize, int mode, bool encrypt, const EVP_CIPHER* theirs,
            std::size_t call) {
  const auto& data = Data();
  std::vector<unsigned char> oursOut(data.size()), theirsOut(data.size());
  CRijndael cipher;
  cipher.MakeKey(kKey, keyLength, reinterpret_cast<const char*>(kChain), keyLength, blockSize, mode,
                 IMethod::ZEROES);
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  Check(EVP_CipherInit_ex(context, theirs, nullptr, reinterpret_cast<const unsigned char*>(kKey), kChain,
                          encrypt ? 1 : 0));
  EVP_CIPHER_CTX_set_padding(context, 0);
  call = std::min(call, data.size()) / static_cast<std::size_t>(blockSize) * static_cast<std::size_t>(blockSize);
  const std::size_t n = data.size() / call * call;
  Compare(
      state, n,
      [&] {
        cipher.ResetChain();
        for (std::size_t at = 0; at < n; at += call) {
          if (encrypt)
            cipher.Encrypt(data.data() + at, oursOut.data() + at, call);
          else
            cipher.Decrypt(data.data() + at, oursOut.data() + at, call);
        }
        benchmark::ClobberMemory();
      },
      [&] {
        Check(EVP_CipherInit_ex(context, nullptr, nullptr, nullptr, kChain, -1));
        int written = 0;
        for (std::size_t at = 0; at < n; at += call)
          Check(EVP_CipherUpdate(context, theirsOut.data() + at, &written, data.data() + at, static_cast<int>(call)));
        benchmark::ClobberMemory();
      });
  EVP_CIPHER_CTX_free(context);
  if (blockSize == 16 && oursOut != theirsOut) state.SkipWithError("the ciphers differ");
}

constexpr bool kEncrypt = true, kDecrypt = false;
constexpr std::size_t kWhole = kDataSize;
constexpr std::size_t kFileChunk = 384;  // the encrypted file's calls

}  // namespace

BENCHMARK_CAPTURE(Digest, SHA1, CSHA::SHA_1, EVP_sha1())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Digest, SHA256, CSHA::SHA_256, EVP_sha256())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Digest, SHA512, CSHA::SHA_512, EVP_sha512())->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(Cipher, AES128_CBC_Encrypt, 16, 16, IMethod::CBC, kEncrypt, EVP_aes_128_cbc(), kWhole)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cipher, AES128_CBC_Decrypt, 16, 16, IMethod::CBC, kDecrypt, EVP_aes_128_cbc(), kWhole)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cipher, AES128_CBC_Encrypt_384_byte_calls, 16, 16, IMethod::CBC, kEncrypt, EVP_aes_128_cbc(),
                  kFileChunk)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cipher, AES128_CFB_Decrypt, 16, 16, IMethod::CFB, kDecrypt, EVP_aes_128_cfb128(), kWhole)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cipher, AES256_ECB_Encrypt, 32, 16, IMethod::ECB, kEncrypt, EVP_aes_256_ecb(), kWhole)
    ->Unit(benchmark::kMillisecond);
// The setting of the encrypted buffer and file formats. No library has
// 32-byte blocks: the figure beside ours is AES-256 in libcrypto, the same
// key and number of rounds over half the block.
BENCHMARK_CAPTURE(Cipher, Block32_Key32_ECB_Encrypt_vs_AES256, 32, 32, IMethod::ECB, kEncrypt, EVP_aes_256_ecb(),
                  kWhole)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cipher, Block32_Key32_ECB_Decrypt_vs_AES256, 32, 32, IMethod::ECB, kDecrypt, EVP_aes_256_ecb(),
                  kWhole)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cipher, Block24_Key24_CFB_Encrypt_vs_AES192, 24, 24, IMethod::CFB, kEncrypt,
                  EVP_aes_192_cfb128(), kWhole)
    ->Unit(benchmark::kMillisecond);
