// The formatting engine of FORMAT: C-style conversion specifications and number pictures written
// between %~ and ~, over values handed out one at a time by the caller.
#ifndef ORVELA_COMMANDS_FORMATLIB_H
#define ORVELA_COMMANDS_FORMATLIB_H

#include <cstddef>
#include <cstdint>

// The output buffer: starts at 1024 bytes and, when a piece would not fit, grows to the needed
// size plus 1024. Its memory comes from [segment] and goes back when the buffer dies.
class FormatBuffer {
 public:
  explicit FormatBuffer(void *segment) noexcept : segment_(segment) {}
  ~FormatBuffer();
  FormatBuffer(const FormatBuffer &) = delete;
  FormatBuffer &operator=(const FormatBuffer &) = delete;

  // Room for [n] more bytes; none when memory runs out.
  char *Reserve(size_t n) noexcept;
  void Commit(size_t n) noexcept { size_ += n; }
  bool Append(const char *p, size_t n) noexcept;
  bool Fill(char c, size_t n) noexcept;
  const char *Data() const noexcept { return data_; }
  size_t Size() const noexcept { return size_; }

 private:
  void *segment_;
  char *data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// The values of a format call, taken from left to right, each at most once. Each function
// converts the next value to the kind asked and returns 0, 6 when no value is left, or an error
// of the conversion.
class FormatArgs {
 public:
  virtual int NextLong(int64_t *v) noexcept = 0;
  virtual int NextDouble(double *v) noexcept = 0;
  // The bytes stay valid until the formatting ends.
  virtual int NextString(const char **p, uint64_t *n) noexcept = 0;

 protected:
  ~FormatArgs() = default;
};

// Formats [fmt] into [out]. Returns 0, 6 (a value is missing), 8 (a malformed specification or
// picture) or 1 (no memory).
int formatlib_Format(const char *fmt, uint64_t len, FormatArgs &args, FormatBuffer &out) noexcept;

// The longest picture between %~ and ~.
constexpr size_t kFormatMaxPicture = 127;
// Room format_num needs beyond the picture's length.
constexpr size_t kFormatNumSlack = 16;

// Lays [value] out by the number picture [picture] (of [plen] bytes, at most kFormatMaxPicture)
// into [out], which has room for plen + kFormatNumSlack bytes; returns the length written.
size_t format_num(char *out, const char *picture, size_t plen, double value) noexcept;

// [v] rounded to [decimals] decimals, half away from zero.
double fround(int decimals, double v) noexcept;

#endif
