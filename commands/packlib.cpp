// Field letters of PACK and UNPACK: parsing of the format and the little-endian layouts.
#include "commands/packlib.h"

#include <cstring>

namespace {

// Turns a format string into fields one at a time, and lays each field out as little-endian bytes
// or reads it back. Repeated pack_NextField calls with one position variable walk the format until
// the result is false, and pack_ValueKind tells which value a field needs. Output must be sized
// with pack_FieldLength first, because pack_WriteField has no bound to check against.
// unpack_ReadField moves a second position through the data, which must not start beyond the data
// length. Nothing is remembered between calls except these positions, which the caller holds.
inline bool digit(char c) { return c >= '0' && c <= '9'; }

// The digits right after a letter, or [dflt] when there are none; a count too large for 64 bits
// saturates (its field then cannot be allocated).
uint64_t read_count(const char *fmt, uint64_t len, uint64_t *pos, uint64_t dflt) {
  uint64_t i = *pos;
  if (i >= len || !digit(fmt[i])) return dflt;
  uint64_t n = 0;
  for (; i < len && digit(fmt[i]); i++) {
    auto d = static_cast<uint64_t>(fmt[i] - '0');
    // The test comes before the multiplication, so n * 10 + d cannot wrap. With n =
    // 1844674407370955161 the digit 5 still fits exactly, while 6 saturates. A saturated n fails
    // the test for each further digit and stays there, yet the digits are still consumed.
    n = n > (UINT64_MAX - d) / 10 ? UINT64_MAX : n * 10 + d;
  }
  *pos = i;
  return n;
}

// The largest length a prefix of [bytes] bytes holds.
inline uint64_t prefix_max(uint64_t bytes) { return bytes >= 8 ? UINT64_MAX : (UINT64_C(1) << (8 * bytes)) - 1; }

inline uint64_t limited(const PackField &f, uint64_t slen) {
  // pack_FieldLength and pack_WriteField both cut the string here, so the size and the bytes
  // written agree. A 300-byte string in an S1 field is cut to 255 bytes.
  uint64_t m = f.kind == PackKind::Short ? 65535 : prefix_max(f.count);
  return slen > m ? m : slen;
}

inline uint64_t add_sat(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

unsigned char *put_le(unsigned char *out, uint64_t v, uint64_t n, unsigned char beyond) {
  // The shift stops at the eighth byte, since shifting by 64 or more is undefined; wider fields
  // are filled with [beyond]. The value -2 in ten bytes with 255 as filler becomes FE followed by
  // nine FF.
  for (uint64_t k = 0; k < n; k++) *out++ = k < 8 ? static_cast<unsigned char>(v >> (8 * k)) : beyond;
  return out;
}

// [n] bytes lowest first as an unsigned number; bytes past the end read as 0, bytes beyond the
// eighth fall out of the 64 bits.
uint64_t get_le(const unsigned char *data, uint64_t len, uint64_t *pos, uint64_t n) {
  uint64_t v = 0;
  // Needs *pos <= len, otherwise the unsigned difference wraps and the read runs past the data.
  uint64_t avail = len - *pos;
  uint64_t take = n < avail ? n : avail;
  // The bytes 34 12 give 0x1234. Only eight bytes enter the value, but the position moves over all
  // bytes taken, so the next field starts in the right place.
  for (uint64_t k = 0; k < take && k < 8; k++) v |= static_cast<uint64_t>(data[*pos + k]) << (8 * k);
  *pos += take;
  return v;
}

}  // namespace

bool pack_NextField(const char *fmt, uint64_t len, uint64_t *pos, PackField *field) noexcept {
  uint64_t i = *pos;
  while (i < len) {
    char c = fmt[i++];
    switch (c) {
      case 'A': *field = {PackKind::Text, read_count(fmt, len, &i, 20)}; break;
      case 'C': *field = {PackKind::Byte, 1}; break;
      case 'I': *field = {PackKind::Int, read_count(fmt, len, &i, 8)}; break;
      case 'U': *field = {PackKind::Unsigned, read_count(fmt, len, &i, 8)}; break;
      case 'R': *field = {PackKind::Real, 8}; break;
      case 'Z': *field = {PackKind::Skip, read_count(fmt, len, &i, 1)}; break;
      case 'S':
        // Only one digit belongs to the letter: S12 is an S1 field, and the 2 is passed over by
        // the next call. S9 is a plain S followed by a skipped 9.
        if (i < len && fmt[i] >= '1' && fmt[i] <= '8') {
          *field = {PackKind::Prefixed, static_cast<uint64_t>(fmt[i] - '0')};
          i++;
        } else if (i < len && fmt[i] == 'Z') {
          *field = {PackKind::Zero, 0};
          i++;
        } else {
          *field = {PackKind::Short, 2};
        }
        break;
      default:
        // This continues the while loop; a break would only leave the switch and report a field
        // that was never filled in.
        continue;  // not a field letter
    }
    *pos = i;
    return true;
  }
  *pos = i;
  return false;
}

PackValue pack_ValueKind(const PackField &field) noexcept {
  switch (field.kind) {
    case PackKind::Text: case PackKind::Prefixed: case PackKind::Zero: case PackKind::Short:
      return PackValue::String;
    case PackKind::Byte: case PackKind::Int: case PackKind::Unsigned:
      return PackValue::Integer;
    case PackKind::Real:
      return PackValue::Real;
    case PackKind::Skip:
      break;
  }
  return PackValue::None;
}

uint64_t pack_FieldLength(const PackField &f, const unsigned char *s, uint64_t slen) noexcept {
  switch (f.kind) {
    case PackKind::Text: case PackKind::Int: case PackKind::Unsigned: case PackKind::Skip:
      return f.count;
    case PackKind::Byte:
      return 1;
    case PackKind::Real:
      return 8;
    case PackKind::Prefixed: case PackKind::Short:
      return add_sat(f.count, limited(f, slen));
    case PackKind::Zero: {
      // The string ends at its first zero byte: the five bytes "ab", 0, "cd" count as 2, so the
      // field takes 3 with its terminator. An empty string never reaches memchr, so its pointer
      // may be null.
      const void *z = slen ? std::memchr(s, 0, slen) : nullptr;
      uint64_t n = z ? static_cast<uint64_t>(static_cast<const unsigned char *>(z) - s) : slen;
      return add_sat(n, 1);
    }
  }
  return 0;
}

unsigned char *pack_WriteField(unsigned char *out, const PackField &f, const unsigned char *s, uint64_t slen,
                               int64_t i, double r) noexcept {
  switch (f.kind) {
    case PackKind::Text: {
      // Longer text is cut and shorter text padded: "abc" in A5 gets two spaces, in A2 it becomes
      // "ab".
      uint64_t n = slen < f.count ? slen : f.count;
      if (n) std::memcpy(out, s, n);
      std::memset(out + n, ' ', f.count - n);
      return out + f.count;
    }
    case PackKind::Byte:
      *out = static_cast<unsigned char>(i);
      return out + 1;
    case PackKind::Int:
      return put_le(out, static_cast<uint64_t>(i), f.count, i < 0 ? 255 : 0);
    case PackKind::Unsigned:
      return put_le(out, static_cast<uint64_t>(i), f.count, 0);
    case PackKind::Real: {
      uint64_t bits;
      // Copying the bits into an integer lets put_le fix the byte order, whatever the host's own
      // order is.
      std::memcpy(&bits, &r, 8);
      return put_le(out, bits, 8, 0);
    }
    case PackKind::Prefixed: case PackKind::Short: {
      uint64_t n = limited(f, slen);
      out = put_le(out, n, f.count, 0);
      if (n) std::memcpy(out, s, n);
      return out + n;
    }
    case PackKind::Zero: {
      // Taking the length from pack_FieldLength, less the terminator, keeps the write within the
      // size computed earlier.
      uint64_t n = pack_FieldLength(f, s, slen) - 1;
      if (n) std::memcpy(out, s, n);
      out[n] = 0;
      return out + n + 1;
    }
    case PackKind::Skip:
      std::memset(out, 0, f.count);
      return out + f.count;
  }
  return out;
}

void unpack_ReadField(const unsigned char *data, uint64_t len, uint64_t *pos, const PackField &f,
                      UnpackResult *res) noexcept {
  *res = UnpackResult{PackValue::Integer, nullptr, 0, 0, 0, 0.0, true};
  uint64_t avail = len - *pos;
  const unsigned char *at = data + *pos;
  switch (f.kind) {
    case PackKind::Text: {
      res->kind = PackValue::String;
      res->bytes = at;
      // The position moves only over bytes that exist, while the length keeps the full width: A10
      // with 4 bytes left gives available 4 and length 10.
      res->available = f.count < avail ? f.count : avail;
      res->length = f.count;
      *pos += res->available;
      return;
    }
    case PackKind::Byte: case PackKind::Int: case PackKind::Unsigned:
      res->integer = static_cast<int64_t>(get_le(data, len, pos, f.count));
      return;
    case PackKind::Real:
      // A partial double is not decoded; the remaining bytes are used up and the target stays
      // counted.
      if (avail < 8) {
        res->kind = PackValue::None;
        *pos = len;
        return;
      }
      {
        uint64_t bits = get_le(data, len, pos, 8);
        res->kind = PackValue::Real;
        std::memcpy(&res->real, &bits, 8);
      }
      return;
    case PackKind::Prefixed: {
      uint64_t n = get_le(data, len, pos, f.count);
      // Measured again because get_le has moved past the prefix, so avail is out of date. A prefix
      // of 10 with 3 bytes left gives a string of 3, not one filled up to 10.
      uint64_t rest = len - *pos;
      if (n > rest) n = rest;
      res->kind = PackValue::String;
      res->bytes = data + *pos;
      res->available = res->length = n;
      *pos += n;
      return;
    }
    case PackKind::Zero: {
      const void *z = avail ? std::memchr(at, 0, avail) : nullptr;
      // Without a zero byte the string runs to the end of the data, and then there is no
      // terminator to step over.
      uint64_t n = z ? static_cast<uint64_t>(static_cast<const unsigned char *>(z) - at) : avail;
      res->kind = PackValue::String;
      res->bytes = at;
      res->available = res->length = n;
      *pos += z ? n + 1 : n;
      return;
    }
    case PackKind::Short:
      // The position stays where it is, so the next field reads from the same byte.
      res->kind = PackValue::None;
      res->target = false;
      return;
    case PackKind::Skip:
      res->kind = PackValue::None;
      res->target = false;
      *pos += f.count < avail ? f.count : avail;
      return;
  }
}
