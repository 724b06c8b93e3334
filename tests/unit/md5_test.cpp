// MD5 against the RFC 1321 test suite, and the uniqfnam names made from it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "orvela/md5.h"

namespace {

std::string hex(const unsigned char d[16]) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 16; i++) {
    s += digits[d[i] >> 4];
    s += digits[d[i] & 15];
  }
  return s;
}

// Feeds [text] in pieces of [step] bytes, so block boundaries fall everywhere.
std::string md5(const std::string &text, size_t step) {
  MD5_CTX ctx;
  MD5Init(&ctx);
  for (size_t i = 0; i < text.size(); i += step)
    MD5Update(&ctx, reinterpret_cast<const unsigned char *>(text.data()) + i, std::min(step, text.size() - i));
  unsigned char digest[16];
  MD5Final(digest, &ctx);
  return hex(digest);
}

struct Vector {
  const char *text, *digest;
};

const Vector kSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, Rfc1321SuiteInOnePieceAndInPieces) {
  for (const Vector &v : kSuite) {
    for (size_t step : {size_t(1000), size_t(1), size_t(7), size_t(63), size_t(64)})
      EXPECT_EQ(md5(v.text, step), v.digest) << '"' << v.text << "\" step " << step;
  }
}

TEST(Md5, LongInputAcrossManyBlocks) {
  // One million 'a': the RFC 1321 errata's long check.
  EXPECT_EQ(md5(std::string(1000000, 'a'), 4096), "7707d6ae4e027c70eea2a935c2296f21");
}

// The letters of a digest given in hex: 'A' + low nibble, then 'A' + high nibble, per byte.
std::string lettersOf(const std::string &hexDigest) {
  std::string s;
  for (size_t i = 0; i < 32; i += 2) {
    int byte = std::stoi(hexDigest.substr(i, 2), nullptr, 16);
    s += char('A' + (byte & 15));
    s += char('A' + (byte >> 4));
  }
  return s;
}

TEST(Uniqfnam, LettersOfTheDigestLowNibbleFirst) {
  char out[40];
  std::memset(out, 'x', sizeof out);
  uniqfnam("abc", out);
  EXPECT_EQ(std::string(out), lettersOf("900150983cd24fb0d6963f7d28e17f72"));
  EXPECT_EQ(std::string(out).substr(0, 6), "AJBAAF");
  EXPECT_EQ(out[32], '\0');

  char a[33], b[33];
  uniqfnam("prog.bas", a);
  uniqfnam("./prog.bas", b);
  EXPECT_EQ(std::string(a), lettersOf(md5("prog.bas", 100)));
  EXPECT_NE(std::string(a), std::string(b));
  for (char c : std::string(a)) EXPECT_TRUE(c >= 'A' && c <= 'P') << c;
}

}  // namespace
