// Byte-string algorithms behind the string functions: search, replace, ranges, number texts and
// the splitting of texts at separators.
#include "commands/stringlib.h"

#include <cstring>

namespace {

inline unsigned char lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// The range from tab to carriage return is the five codes 9 to 13, so line feed, vertical tab and
// form feed count too.
inline bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Limits a position so that the arithmetic of MID cannot overflow.
inline int64_t tame(int64_t v) {
  // With each operand within 2^62 either way, the sums in stringlib_MidRange stay inside int64_t,
  // and negating a length cannot overflow.
  constexpr int64_t kLimit = INT64_C(1) << 62;
  return v > kLimit ? kLimit : (v < -kLimit ? -kLimit : v);
}

}  // namespace

bool stringlib_Equal(const unsigned char *a, const unsigned char *b, uint64_t n, bool fold) noexcept {
  if (!fold) return n == 0 || std::memcmp(a, b, n) == 0;
  for (uint64_t i = 0; i < n; i++)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

uint64_t stringlib_Instr(const unsigned char *base, uint64_t blen, const unsigned char *search, uint64_t slen,
                         int64_t start, bool fold) noexcept {
  if (slen > blen) return 0;
  uint64_t p = start < 1 ? 1 : static_cast<uint64_t>(start);
  // The length test above must come first, or this unsigned subtraction would wrap.
  uint64_t last = blen - slen + 1;  // the last position where search still fits
  // An empty search is found at the start position itself, up to one past the end: in 3 bytes,
  // start 4 gives 4 and start 5 gives 0.
  if (slen == 0) return p <= last ? p : 0;
  if (!fold && slen == 1) {
    if (p > last) return 0;
    const void *hit = std::memchr(base + p - 1, search[0], blen - (p - 1));
    return hit ? static_cast<uint64_t>(static_cast<const unsigned char *>(hit) - base) + 1 : 0;
  }
  for (; p <= last; p++)
    if (stringlib_Equal(base + p - 1, search, slen, fold)) return p;
  return 0;
}

uint64_t stringlib_InstrRev(const unsigned char *base, uint64_t blen, const unsigned char *search, uint64_t slen,
                            bool has_start, int64_t start, bool fold) noexcept {
  if (slen > blen) return 0;
  uint64_t last = blen - slen + 1;
  if (has_start && start < 1) return 0;
  // A start beyond the last fitting position is lowered to it, so no comparison reads past the end
  // of base.
  uint64_t p = has_start && static_cast<uint64_t>(start) < last ? static_cast<uint64_t>(start) : last;
  for (; p >= 1; p--)
    if (stringlib_Equal(base + p - 1, search, slen, fold)) return p;
  return 0;
}

uint64_t stringlib_ReplaceCount(const unsigned char *base, uint64_t blen, const unsigned char *search, uint64_t slen,
                                uint64_t start, uint64_t limit, bool fold) noexcept {
  if (slen == 0 || slen > blen || start < 1) return 0;
  uint64_t n = 0;
  uint64_t p = start;
  while (n < limit && p - 1 <= blen - slen) {
    if (stringlib_Equal(base + p - 1, search, slen, fold)) {
      n++;
      // Stepping over the whole match keeps matches from overlapping: "aa" occurs once in "aaa".
      p += slen;
    } else {
      p++;
    }
  }
  return n;
}

uint64_t stringlib_ReplaceLength(uint64_t blen, uint64_t slen, uint64_t rlen, uint64_t count) noexcept {
  // Each replacement drops slen bytes of base, so blen - count * slen cannot go below 0.
  uint64_t kept = blen - count * slen;
  uint64_t added;
  // Dividing tests kept + count * rlen against the 64-bit limit without computing the overflowing
  // product; the rlen test also prevents a division by zero.
  if (rlen && count > (UINT64_MAX - kept) / rlen) return UINT64_MAX;  // cannot be allocated
  added = count * rlen;
  return kept + added;
}

void stringlib_ReplaceWrite(unsigned char *out, const unsigned char *base, uint64_t blen, const unsigned char *search,
                            uint64_t slen, const unsigned char *repl, uint64_t rlen, uint64_t start, uint64_t count,
                            bool fold) noexcept {
  // This case comes first because start may be 0 or lie beyond the end when nothing is replaced,
  // and the head copy below would then overrun.
  if (count == 0) {
    if (blen) std::memcpy(out, base, blen);
    return;
  }
  uint64_t head = start - 1;
  std::memcpy(out, base, head);
  out += head;
  uint64_t p = head;  // from 0 here
  while (p < blen) {
    // The scan has to take the same matches as stringlib_ReplaceCount, so start, fold and count
    // must agree with that call; out is sized from its count. Replacing one "a" by "bc" in "xaab"
    // from start 3 copies "xa", writes "bc" and then copies "b".
    if (count && p + slen <= blen && stringlib_Equal(base + p, search, slen, fold)) {
      if (rlen) std::memcpy(out, repl, rlen);
      out += rlen;
      p += slen;
      count--;
    } else if (!count) {
      std::memcpy(out, base + p, blen - p);  // no replacement left: the rest as it is
      return;
    } else {
      *out++ = base[p++];
    }
  }
}

void stringlib_MidRange(uint64_t len, bool has_start, int64_t start, bool has_length, int64_t length, uint64_t *off,
                        uint64_t *count) noexcept {
  int64_t n = static_cast<int64_t>(len > (UINT64_C(1) << 62) ? (UINT64_C(1) << 62) : len);
  int64_t s = has_start ? tame(start) : 1;
  // In 5 bytes, -2 becomes 4, while 0 becomes 6 and so gives an empty range.
  if (s < 1) s = s + n + 1;  // counted from the end: -1 is the last byte
  if (s < 1) s = 1;
  int64_t l = has_length ? tame(length) : n;
  if (l < 0) {
    // -m takes the m bytes that end at start.
    int64_t m = -l;
    // Start 5 with length -3 gives s = 3 and l = 3, the bytes 3 to 5.
    s = s - m + 1;
    l = m;
    if (s < 1) {
      // The part before the first byte is cut off: start 2 with length -5 gives s = -2 and l = 5,
      // which become s = 1 and l = 2.
      l -= 1 - s;
      s = 1;
    }
    if (l < 0) l = 0;
  }
  if (s > n) {
    *off = len;
    *count = 0;
    return;
  }
  *off = static_cast<uint64_t>(s - 1);
  // The count is cut to what is left only here, after a negative length has moved s: start 8 with
  // length -5 in 5 bytes covers 4 to 8 and keeps bytes 4 and 5.
  uint64_t rest = len - *off;
  *count = static_cast<uint64_t>(l) < rest ? static_cast<uint64_t>(l) : rest;
}

void stringlib_TrimRange(const unsigned char *s, uint64_t len, bool left, bool right, uint64_t *off,
                         uint64_t *count) noexcept {
  uint64_t a = 0;
  uint64_t b = len;
  if (left)
    while (a < b && is_space(s[a])) a++;
  if (right)
    while (b > a && is_space(s[b - 1])) b--;
  *off = a;
  *count = b - a;
}

uint64_t stringlib_Clamp(int64_t n, uint64_t len) noexcept {
  // A negative number must be caught before the cast, which would turn it into a huge count.
  if (n <= 0) return 0;
  return static_cast<uint64_t>(n) > len ? len : static_cast<uint64_t>(n);
}

size_t stringlib_Hex(int64_t v, char *buf) noexcept {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char tmp[24];
  size_t n = 0;
  // The unsigned copy shifts in zeros, so the loop ends for negative values too: -1 gives sixteen
  // F digits.
  uint64_t u = static_cast<uint64_t>(v);
  do {
    tmp[n++] = kDigits[u & 15];
    u >>= 4;
  } while (u);
  for (size_t i = 0; i < n; i++) buf[i] = tmp[n - 1 - i];
  buf[n] = 0;
  return n;
}

size_t stringlib_Oct(int64_t v, char *buf) noexcept {
  // 64 bits need at most 22 octal digits, which with the terminating zero fit the 24 bytes.
  char tmp[24];
  size_t n = 0;
  uint64_t u = static_cast<uint64_t>(v);
  do {
    tmp[n++] = static_cast<char>('0' + (u & 7));
    u >>= 3;
  } while (u);
  for (size_t i = 0; i < n; i++) buf[i] = tmp[n - 1 - i];
  buf[n] = 0;
  return n;
}

bool stringlib_SeparatorAt(const unsigned char *text, uint64_t len, uint64_t p, const unsigned char *sep,
                           uint64_t slen) noexcept {
  // Comparing p with len - slen avoids the sum p + slen, which could wrap.
  if (slen > len || p > len - slen) return false;
  for (uint64_t i = 0; i < slen; i++) {
    if (text[p + i] != sep[i]) return false;
    if (sep[i] == 0) return true;  // both end here
  }
  return true;
}

StringSplitter::StringSplitter(const unsigned char *text, uint64_t len, const unsigned char *sep,
                               uint64_t slen) noexcept
    : text_(text), len_(len), sep_(sep), slen_(slen), pos_(0) {
  // Just one separator is skipped, so ",,a" still yields an empty piece before "a".
  if (stringlib_SeparatorAt(text_, len_, 0, sep_, slen_)) pos_ = slen_;  // a leading separator starts nothing
}

bool StringSplitter::Next(uint64_t *off, uint64_t *count) noexcept {
  if (pos_ >= len_) return false;
  uint64_t q = pos_;
  while (q < len_ && !stringlib_SeparatorAt(text_, len_, q, sep_, slen_)) q++;
  *off = pos_;
  *count = q - pos_;
  // After "a," the position equals len_, so the next call returns false instead of giving an empty
  // piece. An empty separator would match at pos_ and never advance it.
  pos_ = q < len_ ? q + slen_ : len_;
  return true;
}

uint64_t StringSplitter::RestEnd() const noexcept {
  uint64_t q = pos_;
  uint64_t end = len_;
  while (q < len_) {
    // Scanning forward, rather than testing only the last bytes, keeps to the separators that Next
    // would find: with "aa" in "xaaa" the match at offset 1 uses up two bytes, so the final "aa"
    // is no separator and the end stays 4.
    if (stringlib_SeparatorAt(text_, len_, q, sep_, slen_)) {
      q += slen_;
      if (q == len_) end = len_ - slen_;
    } else {
      q++;
    }
  }
  return end;
}

uint64_t StringSplitter::ArraySize(const unsigned char *text, uint64_t len, const unsigned char *sep,
                                   uint64_t slen) noexcept {
  StringSplitter s(text, len, sep, slen);
  uint64_t n = 0;
  uint64_t off, count;
  while (s.Next(&off, &count)) n++;
  // An empty text, or one that is a single separator, yields no piece but still counts as one
  // element.
  return n ? n : 1;
}
