// Pieces shared by the program-file units: little-endian words, a buffered writer of the core
// and the reporting of load and save errors.
#ifndef ORVELA_BUILD_PROGFILE_INTERNAL_H
#define ORVELA_BUILD_PROGFILE_INTERNAL_H

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "orvela/code.h"
#include "orvela/report.h"

namespace progfile {

constexpr unsigned char kFormatByte = '8';
constexpr uint64_t kHeaderBytes = 1 + 72 + 4 * 8; // format byte, version record, four counts

inline uint64_t getLE(const unsigned char *b) noexcept {
  uint64_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, b, 8);
  } else {
    for (int i = 7; i >= 0; i--) v = (v << 8) | b[i];
  }
  return v;
}

inline void putLE(unsigned char *b, uint64_t v) noexcept {
  for (int i = 0; i < 8; i++) b[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Collects output in a fixed buffer and writes it in large pieces; the first failed write
// makes every later call fail too.
class Writer {
 public:
  explicit Writer(FILE *fp) noexcept : fp_(fp) {}
  Writer(const Writer &) = delete;
  Writer &operator=(const Writer &) = delete;
  bool bytes(const void *p, uint64_t n) noexcept;
  bool word(uint64_t v) noexcept {
    unsigned char b[8];
    putLE(b, v);
    return bytes(b, 8);
  }
  bool flush() noexcept;
  bool ok() const noexcept { return ok_; }

 private:
  FILE *fp_;
  bool ok_ = true;
  size_t used_ = 0;
  unsigned char buffer_[1 << 15];
};

// Reports [code] through the build's report function with [file] (none: the empty name) and
// line 0, severity 2; without a report function the error is only counted.
void report(BuildObject *b, unsigned code, const char *file) noexcept;

// The 72 bytes of this build's version record as files store them.
void versionBytes(unsigned char out[72]) noexcept;

} // namespace progfile

#endif
