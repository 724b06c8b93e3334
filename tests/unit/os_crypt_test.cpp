// The traditional password hash of the operating-system layer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "orvela/filesys.h"

namespace {

std::string fcrypt(const char *key, const char *salt) {
  char out[14];
  std::memset(out, '#', sizeof out);
  const char *r = file_fcrypt(key, salt, out);
  EXPECT_EQ(r, out) << "the out buffer is returned";
  return std::string(out, strnlen(out, sizeof out));
}

bool hash_shape(const std::string &h) {
  if (h.size() != 13) return false;
  static const char alphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  return h.find_first_not_of(alphabet, 2) == std::string::npos;
}

TEST(OsCrypt, KnownHashes) {
  struct Case {
    const char *key, *salt, *hash;
  } cases[] = {
      {"password", "ab", "abJnggxhB/yWI"},
      {"password123", "ab", "abJnggxhB/yWI"},  // only the first 8 characters count
      {"password", "abcdef", "abJnggxhB/yWI"}, // only the first 2 salt characters count
      {"", "ab", "abmF1QH4PEr.E"},
      {"test", "zz", "zzIUSbhjhhESA"},
      {"test", "..", "..9sjyf8zL76k"},
      {"password", "", "AA6tQYSfGxd/A"},  // a missing salt character is taken as "A"
      {"password", nullptr, "AA6tQYSfGxd/A"},
      {"test", "x", "xAq5ztNqiPAmI"},
      {nullptr, "AA", "AA0iBY3PDwjYo"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.key ? c.key : "(null)") + " / " + (c.salt ? c.salt : "(null)"));
    EXPECT_EQ(fcrypt(c.key, c.salt), c.hash);
  }
}

TEST(OsCrypt, AnySaltCharactersGiveATraditionalHash) {
  // Characters outside the salt alphabet still select six bits each and are kept in the result;
  // "$" must not select another hashing method.
  for (const char *salt : {"$1", "!!", "\xff\x80", " :"}) {
    SCOPED_TRACE(salt);
    const std::string h = fcrypt("secret", salt);
    EXPECT_TRUE(hash_shape(h)) << h;
    EXPECT_EQ(h.substr(0, 2), std::string(salt, 2));
  }
  EXPECT_EQ(fcrypt("password", "!!"), "!!DwARN3kN10k");  // "!" selects the bits of "n"
  EXPECT_EQ(file_fcrypt("k", "ab", nullptr), nullptr);
}

}  // namespace
