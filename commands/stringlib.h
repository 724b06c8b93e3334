// Byte-string algorithms of the string functions, independent of the executor: positions are
// counted from 1 as the language counts them, strings are byte ranges that may hold zero bytes,
// and only A to Z and a to z change case.
#ifndef ORVELA_COMMANDS_STRINGLIB_H
#define ORVELA_COMMANDS_STRINGLIB_H

#include <cstddef>
#include <cstdint>

// Compares [n] bytes; with [fold] an upper-case letter on either side is lowered first.
bool stringlib_Equal(const unsigned char *a, const unsigned char *b, uint64_t n, bool fold) noexcept;

// Position from 1 of the first [search] in [base] at or after [start] (below 1: 1), or 0.
uint64_t stringlib_Instr(const unsigned char *base, uint64_t blen, const unsigned char *search, uint64_t slen,
                         int64_t start, bool fold) noexcept;
// Position of the last [search] that starts at or before [start] (no start: the last possible), or 0.
uint64_t stringlib_InstrRev(const unsigned char *base, uint64_t blen, const unsigned char *search, uint64_t slen,
                            bool has_start, int64_t start, bool fold) noexcept;

// Occurrences that REPLACE replaces from [start] (from 1, already at least 1), at most [limit].
// An empty search string, or a start beyond the end, replaces nothing.
uint64_t stringlib_ReplaceCount(const unsigned char *base, uint64_t blen, const unsigned char *search, uint64_t slen,
                                uint64_t start, uint64_t limit, bool fold) noexcept;
// Length of the result with [count] replacements (from stringlib_ReplaceCount).
uint64_t stringlib_ReplaceLength(uint64_t blen, uint64_t slen, uint64_t rlen, uint64_t count) noexcept;
// Writes the result into [out] (stringlib_ReplaceLength bytes).
void stringlib_ReplaceWrite(unsigned char *out, const unsigned char *base, uint64_t blen, const unsigned char *search,
                            uint64_t slen, const unsigned char *repl, uint64_t rlen, uint64_t start, uint64_t count,
                            bool fold) noexcept;

// The part of a string of [len] bytes that MID gives: [*off] bytes in, [*count] bytes long.
void stringlib_MidRange(uint64_t len, bool has_start, int64_t start, bool has_length, int64_t length, uint64_t *off,
                        uint64_t *count) noexcept;
// The part left after trimming white space on the left and/or the right.
void stringlib_TrimRange(const unsigned char *s, uint64_t len, bool left, bool right, uint64_t *off,
                         uint64_t *count) noexcept;
// An integer clamped to 0..len (LEFT, RIGHT, SPACE, STRING counts).
uint64_t stringlib_Clamp(int64_t n, uint64_t len) noexcept;

// Upper-case hexadecimal and octal text of the 64 bits of [v] into [buf] (at least 24 bytes,
// zero-terminated); returns the length.
size_t stringlib_Hex(int64_t v, char *buf) noexcept;
size_t stringlib_Oct(int64_t v, char *buf) noexcept;

// True when [sep] of [slen] bytes stands at [p] of the text: at most slen bytes are compared as
// zero-terminated text, so a zero byte at the same place in both ends the comparison as equal.
bool stringlib_SeparatorAt(const unsigned char *text, uint64_t len, uint64_t p, const unsigned char *sep,
                           uint64_t slen) noexcept;

// The pieces of SPLITA and SPLIT: a separator at the very beginning or the very end starts or
// ends no piece; separators are found from left to right without overlap. [slen] is not 0.
class StringSplitter {
 public:
  StringSplitter(const unsigned char *text, uint64_t len, const unsigned char *sep, uint64_t slen) noexcept;
  // The next piece; false when the text is used up.
  bool Next(uint64_t *off, uint64_t *count) noexcept;
  // Where the next piece starts, and whether one is left.
  uint64_t Position() const noexcept { return pos_; }
  bool AtEnd() const noexcept { return pos_ >= len_; }
  // The end of the rest of the text from Position(), less a separator that ends the text.
  uint64_t RestEnd() const noexcept;
  // The size of the SPLITA array: one more than the separators that are neither first nor last.
  static uint64_t ArraySize(const unsigned char *text, uint64_t len, const unsigned char *sep, uint64_t slen) noexcept;

 private:
  const unsigned char *text_;
  uint64_t len_;
  const unsigned char *sep_;
  uint64_t slen_;
  uint64_t pos_;
};

// SPLITAQ: scans the text with separator and quote string and hands the pieces to [sink], which
// has Byte(const unsigned char *p, uint64_t n) to append bytes to the current piece and EndPiece()
// to close it. The last piece is always closed, so the pieces are one more than the separators
// found outside quotes. An empty quote string quotes nothing. [slen] is not 0.
template <class Sink>
void stringlib_SplitQuoted(const unsigned char *text, uint64_t len, const unsigned char *sep, uint64_t slen,
                           const unsigned char *quote, uint64_t qlen, Sink &sink) {
  uint64_t p = 0;
  bool after_quote = false;
  for (;;) {
    if (p >= len) break;
    if (!after_quote && qlen && qlen <= len && p <= len - qlen && stringlib_SeparatorAt(text, len, p, quote, qlen)) {
      p += qlen;
      uint64_t q = p;
      while (q + qlen <= len && !stringlib_SeparatorAt(text, len, q, quote, qlen)) q++;
      if (q + qlen > len) {
        // No closing quote: the bytes up to L - Q are kept, the last Q - 1 dropped.
        uint64_t stop = len - qlen + 1;
        if (stop > p) sink.Byte(text + p, stop - p);
        break;
      }
      if (q > p) sink.Byte(text + p, q - p);
      p = q + qlen;
      after_quote = true;
      continue;
    }
    after_quote = false;
    if (slen <= len && p <= len - slen && stringlib_SeparatorAt(text, len, p, sep, slen)) {
      sink.EndPiece();
      p += slen;
      continue;
    }
    sink.Byte(text + p, 1);
    p++;
  }
  sink.EndPiece();
}

#endif
