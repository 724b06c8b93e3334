// RFC 1321 MD5 message digest, and uniqfnam, the 32-letter file name made from a digest (the
// cache and the external preprocessors name their files with it).
#include <cstring>

#include "orvela/md5.h"

namespace {

// Indexed by step number: transform adds entry i in step i, so a changed entry or order changes
// the digests and the file names made from them.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Shift amounts of the four rounds, four per round.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must be 1 to 31, since n = 0 would shift a 32-bit value by 32, which is undefined. The amounts
// in kShift are 4 to 23.
constexpr uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void transform(uint32_t state[4], const unsigned char block[64]) {
  uint32_t x[16];
  // Words are put together low byte first, whatever the machine's byte order: bytes 01 02 03 04
  // give 0x04030201.
  for (int i = 0; i < 16; i++)
    x[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16 |
           uint32_t(block[4 * i + 3]) << 24;
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; i++) {
    uint32_t f;
    int g;
    // Each round reads all 16 words once, in its own order: steps 16, 17 and 18 take words 1, 6
    // and 11.
    switch (i / 16) {
      case 0: f = (b & c) | (~b & d); g = i; break;
      case 1: f = (b & d) | (c & ~d); g = (5 * i + 1) % 16; break;
      case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
      default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
    }
    // The old d becomes the next a, so it is kept before d is overwritten; a itself must stay
    // intact until b is computed.
    uint32_t t = d;
    d = c;
    c = b;
    b = b + rotl(a + f + kSine[i] + x[g], kShift[i / 16][i % 4]);
    a = t;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void MD5Init(MD5_CTX *context) noexcept {
  context->count[0] = context->count[1] = 0;
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
}

void MD5Update(MD5_CTX *context, const unsigned char *input, size_t length) noexcept {
  size_t index = (context->count[0] >> 3) & 0x3f;
  // The two halves are joined so that a carry out of the low 32 bits reaches the high half.
  uint64_t bits = (uint64_t(context->count[1]) << 32 | context->count[0]) + uint64_t(length) * 8;
  context->count[0] = uint32_t(bits);
  context->count[1] = uint32_t(bits >> 32);
  size_t i = 0;
  const size_t room = 64 - index;
  // With 60 bytes buffered and 70 given, 4 complete the buffer, 64 go straight from the input and
  // 2 are kept.
  if (length >= room) {
    std::memcpy(context->buffer + index, input, room);
    transform(context->state, context->buffer);
    for (i = room; i + 63 < length; i += 64) transform(context->state, input + i);
    index = 0;
  }
  if (length > i) std::memcpy(context->buffer + index, input + i, length - i);
}

void MD5Final(unsigned char digest[16], MD5_CTX *context) noexcept {
  unsigned char bits[8];
  // The length is taken before padding, because MD5Update counts the padding bytes too.
  for (int i = 0; i < 4; i++) {
    bits[i] = static_cast<unsigned char>(context->count[0] >> (8 * i));
    bits[i + 4] = static_cast<unsigned char>(context->count[1] >> (8 * i));
  }
  // Pad to 56 bytes modulo 64: a 0x80 byte then zeros, then the bit count.
  static const unsigned char padding[64] = {0x80};
  size_t index = (context->count[0] >> 3) & 0x3f;
  // Adds 1 to 64 bytes: index 55 gives 1, index 56 gives 64.
  MD5Update(context, padding, index < 56 ? 56 - index : 120 - index);
  // These 8 bytes fill the block exactly, so the last transform runs here.
  MD5Update(context, bits, 8);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) digest[4 * i + j] = static_cast<unsigned char>(context->state[i] >> (8 * j));
  std::memset(context, 0, sizeof *context);  // no trace of the input is left behind
}

// out needs room for 33 characters. A null name gives the same result as an empty one.
void uniqfnam(const char *name, char *out) noexcept {
  MD5_CTX ctx;
  unsigned char digest[16];
  MD5Init(&ctx);
  if (name) MD5Update(&ctx, reinterpret_cast<const unsigned char *>(name), std::strlen(name));
  MD5Final(digest, &ctx);
  for (int i = 0; i < 16; i++) {
    // The low half of the byte comes first: 0x1f becomes "PB".
    out[2 * i] = static_cast<char>('A' + (digest[i] & 0x0f));
    out[2 * i + 1] = static_cast<char>('A' + (digest[i] >> 4));
  }
  out[32] = '\0';
}
