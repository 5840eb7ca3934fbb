/*
 * Checks CSHA for its four methods against published example digests, and then the way a message
 * is built up. Data goes in through AddData calls of any split, FinalDigest writes the result and
 * makes the engine ready for the next message, and Reset drops what was added so far. FinalDigest
 * needs at least one AddData before it, even one of length 0. Further tests cover refused
 * arguments, use through IMessageDigest and copies taken in the middle of a message.
 */
#include "crypto/sha.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/crypto/crypto_test_util.h"

using namespace cryptotest;

namespace {

const std::string kAbc = "abc";
// At 56 bytes this leaves no room in a 64-byte block for the end mark and the 8-byte length, so
// SHA-1 and SHA-256 need a second block.
const std::string kTwoBlock = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// The same case for the 128-byte blocks of SHA-384 and SHA-512: 112 bytes, the end mark and a
// 16-byte length come to 129.
const std::string kLongTwoBlock =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";
const std::string kMillionA(1000000, 'a');

struct Example {
  int method;
  // A pointer avoids a copy of the million-byte text in each row and lets a test pick rows by the
  // address of their message.
  const std::string* message;
  const char* digest;
};

// The order of the rows matters: EngineWorksThroughTheInterface takes entry 8, the SHA-384 digest
// of "abc", by its index.
const Example kExamples[] = {
    {CSHA::SHA_1, &kAbc, "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {CSHA::SHA_1, &kTwoBlock, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {CSHA::SHA_1, &kLongTwoBlock, "a49b2446a02c645bf419f995b67091253a04a259"},
    {CSHA::SHA_1, &kMillionA, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    {CSHA::SHA_256, &kAbc, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {CSHA::SHA_256, &kTwoBlock, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {CSHA::SHA_256, &kLongTwoBlock, "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {CSHA::SHA_256, &kMillionA, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {CSHA::SHA_384, &kAbc,
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {CSHA::SHA_384, &kTwoBlock,
     "3391fdddfc8dc7393707a65b1b4709397cf8b1d162af05abfe8f450de5f36bc6b0455a8520bc4e6f5fe95b1fe3c8452b"},
    {CSHA::SHA_384, &kLongTwoBlock,
     "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
    {CSHA::SHA_384, &kMillionA,
     "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"},
    {CSHA::SHA_512, &kAbc,
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
     "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    {CSHA::SHA_512, &kTwoBlock,
     "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c335"
     "96fd15c13b1b07f9aa1d3bea57789ca031ad85c7a71dd70354ec631238ca3445"},
    {CSHA::SHA_512, &kLongTwoBlock,
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
     "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
    {CSHA::SHA_512, &kMillionA,
     "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973eb"
     "de0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
};

// Indexed by the method number, so the order must follow the values 0 to 3.
const char* const kEmptyDigests[] = {
    "da39a3ee5e6b4b0d3255bfef95601890afd80709",
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
    "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b",
    "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
    "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e",
};

}  // namespace

TEST(ShaDigest, StandardExamples) {
  for (const Example& e : kExamples) {
    EXPECT_EQ(Digest(e.method, *e.message), e.digest) << "method " << e.method << ", " << e.message->size() << " bytes";
  }
}

// Feeds the million-byte message in pieces of one size, then in a cycle of all the sizes. 63, 64
// and 65 lie just around the 64-byte block, and 64000 passes many blocks in one call.
TEST(ShaDigest, PiecesGiveTheDigestOfTheWhole) {
  const std::vector<std::size_t> cycle = {1, 63, 64, 65, 64000};
  std::vector<std::vector<std::size_t>> schemes;
  for (std::size_t size : cycle) schemes.push_back({size});
  schemes.push_back(cycle);  // the sizes in turn, so that every buffer fill level is met
  for (const Example& e : kExamples) {
    if (e.message != &kMillionA) continue;
    for (const auto& scheme : schemes) {
      CSHA sha(e.method);
      std::size_t at = 0;
      for (std::size_t turn = 0; at < kMillionA.size(); ++turn) {
        // The last piece is cut to what remains: with pieces of 63 bytes, 15873 of them cover
        // 999999 bytes and a single byte is left.
        const std::size_t piece = std::min(scheme[turn % scheme.size()], kMillionA.size() - at);
        sha.AddData(kMillionA.data() + at, static_cast<int>(piece));
        at += piece;
      }
      unsigned char out[CSHA::kDigestBufferSize] = {};
      sha.FinalDigest(out);
      EXPECT_EQ(ToHex(out, static_cast<std::size_t>(DigestLength(e.method))), e.digest)
          << "method " << e.method << ", first piece " << scheme[0] << " of " << scheme.size() << " sizes";
    }
  }
}

// Every message length from 0 to 300 bytes, which passes each end-of-message
// case (one more block or not) of both block sizes. The reference is the
// SHA-256 of all 301 digests in a row, computed with another implementation.
TEST(ShaDigest, EveryLengthUpTo300Bytes) {
  const char* const expected[] = {
      "67888d6b2a15b4bc43c5788ce28aaa0a241369a940ef796d976aac3bbd00740e",
      "7d917fbd2cf49ddff9ad0a8706bba32d204e92e71d2e369c5a03d6af29278c9f",
      "62039f7bb4f7b6c675871fa001ccdba5223d520e59109074a975dc858d67a6b4",
      "60aaa3762fae9f89010087979a48af59703cbdd193aa92fd1ffe54f969edc0e7",
  };
  std::string message(300, '\0');
  // Gives 3, 10, 17 and so on, modulo 256. As 7 is odd, no value returns within 256 bytes, so
  // bytes taken from the wrong place within a block change the digest.
  for (int i = 0; i < 300; ++i) message[i] = static_cast<char>((i * 7 + 3) % 256);
  for (int method = 0; method < 4; ++method) {
    // One engine hashes all 301 messages, so this also relies on FinalDigest starting each one
    // afresh.
    CSHA sha(method);
    CSHA chain(CSHA::SHA_256);
    for (int n = 0; n <= 300; ++n) {
      unsigned char out[CSHA::kDigestBufferSize] = {};
      // For n = 0 this call still counts as data added; without it FinalDigest would throw.
      sha.AddData(message.data(), n);
      sha.FinalDigest(out);
      // Only the bytes of the digest go in, not the whole buffer: for SHA-1 that makes 301 times
      // 20, or 6020 bytes.
      chain.AddData(out, DigestLength(method));
    }
    unsigned char all[CSHA::kDigestBufferSize] = {};
    chain.FinalDigest(all);
    EXPECT_EQ(ToHex(all, 32), expected[method]) << "method " << method;
  }
}

TEST(ShaDigest, ZeroLengthGivesTheEmptyMessageDigestAndLeavesTheBufferTail) {
  for (int method = 0; method < 4; ++method) {
    unsigned char out[CSHA::kDigestBufferSize];
    // The marker value shows that FinalDigest writes no more than the digest's own length, even
    // though the buffer is larger for the shorter methods.
    std::memset(out, 0xEE, sizeof out);
    CSHA sha(method);
    sha.AddData(nullptr, 0);
    sha.FinalDigest(out);
    const int length = DigestLength(method);
    EXPECT_EQ(ToHex(out, static_cast<std::size_t>(length)), kEmptyDigests[method]);
    for (int i = length; i < CSHA::kDigestBufferSize; ++i) ASSERT_EQ(out[i], 0xEE) << "method " << method << " byte " << i;
  }
}

TEST(ShaDigest, FinalDigestStartsANewMessage) {
  for (int method = 0; method < 4; ++method) {
    CSHA sha(method);
    unsigned char out[CSHA::kDigestBufferSize] = {};
    sha.AddData("some earlier message", 20);
    sha.FinalDigest(out);
    // The first FinalDigest has ended the message, so a second one finds no data. The throw must
    // leave the engine usable for the "abc" that follows.
    EXPECT_EQ(ErrorText([&] { sha.FinalDigest(out); }),
              "FileDigest ERROR: in CSHA::FinalDigest(), No data Added before call!");
    sha.AddData("abc", 3);
    sha.FinalDigest(out);
    EXPECT_EQ(ToHex(out, static_cast<std::size_t>(DigestLength(method))), Digest(method, "abc"));
  }
}

TEST(ShaDigest, MisuseThrowsItsText) {
  unsigned char out[CSHA::kDigestBufferSize] = {};
  EXPECT_EQ(ErrorText([] { CSHA sha(4); }), "FileDigest ERROR: in CSHA() Constructor, Illegal Method 4!");
  EXPECT_EQ(ErrorText([] { CSHA sha(-1); }), "FileDigest ERROR: in CSHA() Constructor, Illegal Method -1!");
  EXPECT_EQ(ErrorText([&] { CSHA(CSHA::SHA_256).FinalDigest(out); }),
            "FileDigest ERROR: in CSHA::FinalDigest(), No data Added before call!");

  // A negative length changes nothing of the message in progress.
  for (int method = 0; method < 4; ++method) {
    CSHA sha(method);
    sha.AddData("ab", 2);
    // The refused call comes between "ab" and "c", so the digest of "abc" appears only if neither
    // the "x" nor the length of -1 was counted.
    EXPECT_EQ(ErrorText([&] { sha.AddData("x", -1); }),
              "FileDigest ERROR: in CSHA::AddData(), Data Length should be >= 0!");
    sha.AddData("c", 1);
    sha.FinalDigest(out);
    EXPECT_EQ(ToHex(out, static_cast<std::size_t>(DigestLength(method))), Digest(method, "abc"));
  }
}

TEST(ShaDigest, EngineWorksThroughTheInterface) {
  CSHA sha(CSHA::SHA_384);
  IMessageDigest& digest = sha;
  unsigned char out[CSHA::kDigestBufferSize] = {};
  digest.AddData("a", 1);
  digest.Reset();  // throws the "a" away
  digest.AddData("abc", 3);
  digest.FinalDigest(out);
  EXPECT_EQ(ToHex(out, 48), kExamples[8].digest);
}

TEST(ShaDigest, ACopyCarriesOnWithTheMessageInProgress) {
  unsigned char out[CSHA::kDigestBufferSize] = {};
  CSHA sha(CSHA::SHA_256);
  sha.AddData("ab", 2);
  CSHA copy(sha);
  // The two engines take turns from here, so a buffer shared between them would mix the "c" with
  // the "d".
  copy.AddData("c", 1);
  sha.AddData("d", 1);
  copy.FinalDigest(out);
  EXPECT_EQ(ToHex(out, 32), Digest(CSHA::SHA_256, "abc"));
  sha.FinalDigest(out);
  EXPECT_EQ(ToHex(out, 32), Digest(CSHA::SHA_256, "abd"));

  // An assigned engine takes the other's method too, also for its next message.
  CSHA other(CSHA::SHA_1);
  // sha has finished "abd", so this begins a new message, which other takes over after its first
  // byte.
  sha.AddData("a", 1);
  other = sha;
  other.AddData("bc", 2);
  other.FinalDigest(out);
  EXPECT_EQ(ToHex(out, 32), Digest(CSHA::SHA_256, "abc"));
  // The next message must start from SHA-256 as well, not from the SHA-1 that other was
  // constructed with.
  other.AddData("abc", 3);
  other.FinalDigest(out);
  EXPECT_EQ(ToHex(out, 32), Digest(CSHA::SHA_256, "abc"));
}
