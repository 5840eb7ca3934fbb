// Throughput of the digests and the cipher on 64 MB, in the pieces of
// 64000 bytes in which the file routines feed them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "crypto/rijndael.h"
#include "crypto/sha.h"

namespace {

constexpr std::size_t kDataSize = 64u << 20;
constexpr std::size_t kPiece = 64000;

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

void Digest(benchmark::State& state, int method) {
  const auto& data = Data();
  unsigned char out[CSHA::kDigestBufferSize] = {};
  for (auto _ : state) {
    CSHA sha(method);
    for (std::size_t at = 0; at < data.size(); at += kPiece) {
      const std::size_t n = std::min(kPiece, data.size() - at);
      sha.AddData(data.data() + at, static_cast<int>(n));
    }
    sha.FinalDigest(out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}

void Cipher(benchmark::State& state, int keyLength, int blockSize, int mode, bool encrypt) {
  const auto& data = Data();
  std::vector<unsigned char> out(data.size());
  const char chain[32] = {};
  CRijndael cipher;
  cipher.MakeKey("Benchmark-Kennwort", 18, chain, keyLength, blockSize, mode, IMethod::ZEROES);
  const std::size_t n = data.size() / static_cast<std::size_t>(blockSize) * static_cast<std::size_t>(blockSize);
  for (auto _ : state) {
    cipher.ResetChain();
    if (encrypt)
      cipher.Encrypt(data.data(), out.data(), n);
    else
      cipher.Decrypt(data.data(), out.data(), n);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}

}  // namespace

BENCHMARK_CAPTURE(Digest, SHA1, CSHA::SHA_1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Digest, SHA256, CSHA::SHA_256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Digest, SHA384, CSHA::SHA_384)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Digest, SHA512, CSHA::SHA_512)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(Cipher, AES128_ECB_Encrypt, 16, 16, IMethod::ECB, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cipher, AES128_ECB_Decrypt, 16, 16, IMethod::ECB, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cipher, AES256_CBC_Encrypt, 32, 16, IMethod::CBC, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cipher, AES256_CBC_Decrypt, 32, 16, IMethod::CBC, false)->Unit(benchmark::kMillisecond);
// The setting of the encrypted buffer and file formats.
BENCHMARK_CAPTURE(Cipher, Block32_Key32_ECB_Encrypt, 32, 32, IMethod::ECB, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cipher, Block32_Key32_ECB_Decrypt, 32, 32, IMethod::ECB, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cipher, Block24_Key24_CFB_Encrypt, 24, 24, IMethod::CFB, true)->Unit(benchmark::kMillisecond);
