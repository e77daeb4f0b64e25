// SHA-256 against the published FIPS 180-4 examples on every path, CRC-32 against its
// published check value (and zlib, in crc32_zlib_test.cpp).
#include "io/crc32.h"
#include "io/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::span<const uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Bytes (i × 7 + n) mod 256 for i = 0..n − 1.
std::vector<uint8_t> pattern(std::size_t n) {
  std::vector<uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + n);
  return bytes;
}

// The digest on one path.
Sha256Digest digest_on(Sha256Path path, std::span<const uint8_t> bytes) {
  Sha256 hash(path);
  hash.update(bytes);
  return hash.finish();
}

// Every test runs on each compression path the processor has; the others are skipped.
class Sha256OnPath : public ::testing::TestWithParam<Sha256Path> {
 protected:
  void SetUp() override {
    if (!sha256_path_runs(GetParam())) GTEST_SKIP() << "this processor lacks the path";
  }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Paths, Sha256OnPath,
                         ::testing::Values(Sha256Path::Portable, Sha256Path::ShaNi),
                         [](const auto& info) {
                           return info.param == Sha256Path::Portable ? "Portable" : "ShaNi";
                         });

TEST_P(Sha256OnPath, GivesThePublishedDigests) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hex_digest(digest_on(GetParam(), bytes_of(c.message))), c.digest)
        << c.message.size() << " bytes";
}

// Every length from 0 to 199 crosses the padding's cases (length in this block or the next)
// and runs of several whole blocks; the digest of their digests was computed with another
// implementation.
TEST_P(Sha256OnPath, PadsEveryLengthAsAnotherImplementation) {
  Sha256 digests;
  for (std::size_t n = 0; n < 200; ++n) {
    const Sha256Digest digest = digest_on(GetParam(), pattern(n));
    digests.update(digest);
  }
  EXPECT_EQ(hex_digest(digests.finish()),
            "8c7c9ff69da76fc28823a1cb97268672663e628e1ea955868b16db46bab0545d");
}

// Pieces of every size, split anywhere, give the digest of the whole.
TEST_P(Sha256OnPath, PiecesGiveTheDigestOfTheWhole) {
  const std::vector<uint8_t> message = pattern(300);
  const Sha256Digest whole = digest_on(GetParam(), message);
  for (std::size_t first : {0, 1, 55, 63, 64, 65, 127, 128, 299, 300}) {
    for (std::size_t piece : {1, 3, 64, 100}) {
      Sha256 hash(GetParam());
      hash.update({message.data(), first});
      for (std::size_t at = first; at < message.size(); at += piece)
        hash.update({message.data() + at, std::min(piece, message.size() - at)});
      EXPECT_EQ(hash.finish(), whole) << "first " << first << ", pieces of " << piece;
    }
  }
}

TEST(Crc32, GivesThePublishedCheckValue) {
  EXPECT_EQ(crc32(bytes_of("123456789")), 0xCBF43926u);
  EXPECT_EQ(crc32({}), 0u);
}

TEST(Crc32, ContinuesAnEarlierValue) {
  const std::vector<uint8_t> bytes = pattern(1000);
  const std::span<const uint8_t> all(bytes);
  EXPECT_EQ(crc32(all.subspan(300), crc32(all.first(300))), crc32(all));
}
