// Field letters of PACK and UNPACK and the little-endian layouts they write and read, apart from
// the executor: the commands convert the values and make the variables.
#ifndef ORVELA_COMMANDS_PACKLIB_H
#define ORVELA_COMMANDS_PACKLIB_H

#include <cstddef>
#include <cstdint>

enum class PackKind : unsigned char {
  Text,      // A: fixed width, space padded
  Byte,      // C: one byte
  Int,       // I: two's complement, count bytes
  Unsigned,  // U: count bytes, zero beyond the eighth
  Real,      // R: an IEEE 754 double
  Prefixed,  // S1 to S8: a length in count bytes, then the bytes
  Zero,      // SZ: the bytes up to a zero byte, then a zero byte
  Short,     // S: a 2-byte length, then the bytes (unpack skips it)
  Skip,      // Z: count zero bytes
};

// The kind of value a field takes.
enum class PackValue : unsigned char { None, String, Integer, Real };

struct PackField {
  PackKind kind;
  uint64_t count;  // A width, I/U/Z bytes, S1..S8 prefix size
};

// Reads the next field of [fmt] at [*pos], skipping characters that are not field letters;
// false at the end of the format.
bool pack_NextField(const char *fmt, uint64_t len, uint64_t *pos, PackField *field) noexcept;

PackValue pack_ValueKind(const PackField &field) noexcept;

// Bytes the field writes for a string value of [slen] bytes (string fields) or any other value.
// Saturates at UINT64_MAX.
uint64_t pack_FieldLength(const PackField &field, const unsigned char *s, uint64_t slen) noexcept;

// Writes the field at [out] (pack_FieldLength bytes) and returns the position after it. String
// fields use [s]/[slen], C, I and U [i], R [r].
unsigned char *pack_WriteField(unsigned char *out, const PackField &field, const unsigned char *s, uint64_t slen,
                               int64_t i, double r) noexcept;

// What unpack reads for one field.
struct UnpackResult {
  PackValue kind;             // None: the target becomes undef (R past the end)
  const unsigned char *bytes; // String: the bytes found in the data ...
  uint64_t available;         // ... of which there are this many,
  uint64_t length;            // the string being this long (the rest zero bytes)
  int64_t integer;
  double real;
  bool target;                // false: the field takes no target (Z, plain S)
};

// Reads the field from [data] at [*pos] and advances *pos (never beyond [len]).
void unpack_ReadField(const unsigned char *data, uint64_t len, uint64_t *pos, const PackField &field,
                      UnpackResult *res) noexcept;

#endif
