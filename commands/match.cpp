// The pattern matcher behind LIKE and directory patterns: special characters, their match sets,
// matching with captures, and capture templates.
#include "orvela/match.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "commands/like.h"
#include "orvela/alloc.h"
#include "orvela/report.h"

namespace {

constexpr char kSpecial[MATCH_SPECIAL_COUNT + 1] = "*#$@?&%!+/|<>";

constexpr MatchSetTable make_default_sets() {
  MatchSetTable s{};
  auto add = [&s](int idx, int c) { s.Set[idx][c >> 3] |= static_cast<unsigned char>(1u << (c & 7)); };
  s.Mode[0] = MATCH_MODE_WILD;  // * any byte
  s.Mode[1] = MATCH_MODE_WILD;  // # digits
  s.Mode[2] = MATCH_MODE_WILD;  // $ digits and letters
  s.Mode[3] = MATCH_MODE_WILD;  // @ letters
  s.Mode[4] = MATCH_MODE_JOKER; // ? any byte
  for (int c = 0; c < 256; c++) {
    bool digit = c >= '0' && c <= '9';
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    add(0, c);
    add(4, c);
    if (digit) add(1, c);
    if (digit || letter) add(2, c);
    if (letter) add(3, c);
  }
  return s;
}

constexpr MatchSetTable kDefaultMatchSets = make_default_sets();
static_assert(sizeof(MatchSetTable) == MATCH_SETS_SIZE);

inline unsigned char upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

inline bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool in_set(const unsigned char *set, unsigned char c) { return (set[c >> 3] >> (c & 7)) & 1; }

// A pattern compiled for matching: one element per literal, joker, wild card or space, and at
// most one stop element that ends the pattern with an error (a trailing ~, a special character
// with no slot left).
enum Kind : unsigned char { kLiteral, kJoker, kWild, kSpace, kStop };

struct Element {
  Kind kind;
  unsigned char ch;  // a literal's byte, the set index of a joker or wild card, a stop's error
};

using Word = uint64_t;

// Scratch memory of one match: from a segment when there is one, else from the heap.
struct Scratch {
  void *segment;
  void *get(uint64_t bytes) const {
    if (bytes > SIZE_MAX) return nullptr;
    return segment ? alloc_Alloc(static_cast<size_t>(bytes), segment) : std::malloc(static_cast<size_t>(bytes));
  }
  void put(void *p) const {
    if (!p) return;
    if (segment) alloc_Free(p, segment);
    else std::free(p);
  }
};

// The matcher decides, for every element i and text position t, whether the rest of the pattern
// from i matches the rest of the text from t ("ok"), or ends in an error there (a stop element
// counts as a match of the rest: the search that walks the pattern in order would end with its
// error). For a wild card it also keeps "within": the wild card has taken one character or more
// and may stop or go on at t; for a space "within" means it has taken white space and skips the
// rest of it. Every column t depends only on column t + 1, so the columns are computed from the
// end of the text backwards, all elements at once as bit sets. The match itself then walks
// forwards and gives each wild card the shortest capture after which the rest still matches,
// which is the capture the search in pattern order takes. Only every k-th column is kept
// (k about the square root of the text length); the columns between two kept ones are computed
// again, once each, when the forward walk reaches them. Time and memory are bounded by the
// pattern length times the text length and its square root, in words of 64 elements.
struct Matcher {
  const Element *elements;
  uint64_t count;  // elements; bit [count] is the end of the pattern
  const unsigned char *text;
  uint64_t tlen;
  bool fold;
  const MatchSetTable *sets;

  uint64_t words = 0;
  Word *literal_mask = nullptr;  // literals and jokers
  Word *wild_mask = nullptr;
  Word *space_mask = nullptr;
  Word *stop_mask = nullptr;
  Word *accept = nullptr;        // per distinct text byte: the elements that take it
  unsigned short byte_row[256] = {};
  Word *kept = nullptr;          // columns 0, k, 2k ...: ok then within
  Word *block = nullptr;         // ok of the k columns of one block
  Word *roll = nullptr;          // two columns being computed: ok then within, each
  uint64_t k = 1;
  uint64_t cached_block = UINT64_MAX;

  bool member(int set, unsigned char c) const { return in_set(sets->Set[set], fold ? upper(c) : c); }
  bool same(unsigned char a, unsigned char b) const { return fold ? upper(a) == upper(b) : a == b; }

  bool takes(const Element &e, unsigned char c) const {
    switch (e.kind) {
      case kLiteral: return same(e.ch, c);
      case kJoker:
      case kWild: return member(e.ch, c);
      case kSpace: return is_space(c);
      default: return false;
    }
  }

  static void set_bit(Word *v, uint64_t i) { v[i >> 6] |= Word{1} << (i & 63); }
  static bool bit(const Word *v, uint64_t i) { return (v[i >> 6] >> (i & 63)) & 1; }

  // Lays out the scratch memory (one block) and fills the masks. False when memory runs out.
  bool setup(const Scratch &scratch, void **memory) {
    words = (count + 1 + 63) / 64 + 1;  // one spare word so that shifting reads no further
    uint64_t distinct = 0;
    bool seen[256] = {};
    for (uint64_t t = 0; t < tlen; t++)
      if (!seen[text[t]]) {
        seen[text[t]] = true;
        byte_row[text[t]] = static_cast<unsigned short>(distinct++);
      }
    while (k * k < tlen + 1) k++;
    uint64_t kept_columns = tlen / k + 1;
    uint64_t rows = 4 + distinct + 2 * kept_columns + k + 4;
    if (rows > UINT64_MAX / 8 / words) return false;
    auto *base = static_cast<Word *>(scratch.get(rows * words * sizeof(Word)));
    *memory = base;
    if (!base) return false;
    std::memset(base, 0, rows * words * sizeof(Word));
    literal_mask = base;
    wild_mask = literal_mask + words;
    space_mask = wild_mask + words;
    stop_mask = space_mask + words;
    accept = stop_mask + words;
    kept = accept + distinct * words;
    block = kept + 2 * kept_columns * words;
    roll = block + k * words;
    for (uint64_t i = 0; i < count; i++) {
      const Element &e = elements[i];
      Word *mask = e.kind == kWild ? wild_mask : e.kind == kSpace ? space_mask : e.kind == kStop ? stop_mask : literal_mask;
      set_bit(mask, i);
      for (int c = 0; c < 256; c++)
        if (seen[c] && takes(e, static_cast<unsigned char>(c))) set_bit(accept + byte_row[c] * words, i);
    }
    return true;
  }

  // The column at the end of the text: only the end of the pattern matches the empty rest.
  void last_column(Word *ok, Word *within) const {
    std::memset(ok, 0, 2 * words * sizeof(Word));
    set_bit(ok, count);
    for (uint64_t w = 0; w + 1 < words; w++) {
      Word shifted = (ok[w] >> 1) | (ok[w + 1] << 63);
      within[w] = shifted & (wild_mask[w] | space_mask[w]);
    }
  }

  // Column t from column t + 1.
  void step(uint64_t t, const Word *next_ok, const Word *next_within, Word *ok, Word *within) const {
    const Word *a = accept + byte_row[text[t]] * words;
    for (uint64_t w = 0; w + 1 < words; w++) {
      Word shifted = (next_ok[w] >> 1) | (next_ok[w + 1] << 63);
      ok[w] = (a[w] & ((shifted & literal_mask[w]) | (next_within[w] & (wild_mask[w] | space_mask[w])))) |
              stop_mask[w];
    }
    ok[words - 1] = 0;
    for (uint64_t w = 0; w + 1 < words; w++) {
      Word shifted = (ok[w] >> 1) | (ok[w + 1] << 63);
      within[w] = (a[w] & next_within[w]) | (shifted & (wild_mask[w] | (space_mask[w] & ~a[w])));
    }
    within[words - 1] = 0;
  }

  // Computes the columns from the end back to 0, keeping every k-th one.
  void backward() {
    Word *cur = roll, *next = roll + 2 * words;
    last_column(cur, cur + words);
    for (uint64_t t = tlen;; t--) {
      if (t % k == 0) std::memcpy(kept + 2 * (t / k) * words, cur, 2 * words * sizeof(Word));
      if (t == 0) break;
      std::swap(cur, next);
      step(t - 1, next, next + words, cur, cur + words);
    }
  }

  // Whether the rest from element i matches the text from t (t at most the text length).
  bool ok_at(uint64_t i, uint64_t t) {
    uint64_t b = t / k;
    if (b != cached_block) {
      uint64_t lo = b * k, hi = std::min(lo + k - 1, tlen);
      Word *cur = roll, *next = roll + 2 * words;
      if (hi == tlen) {
        last_column(cur, cur + words);
      } else {
        std::memcpy(next, kept + 2 * (b + 1) * words, 2 * words * sizeof(Word));
        step(hi, next, next + words, cur, cur + words);
      }
      for (uint64_t c = hi;; c--) {
        std::memcpy(block + (c - lo) * words, cur, words * sizeof(Word));
        if (c == lo) break;
        std::swap(cur, next);
        step(c - 1, next, next + words, cur, cur + words);
      }
      cached_block = b;
    }
    return bit(block + (t - b * k) * words, i);
  }
};

// Compiles the pattern; returns the element count. Stops at the first element that ends the
// pattern with an error.
uint64_t compile(const unsigned char *p, const unsigned char *pend, const MatchSetTable *sets, uint64_t slots,
                 Element *out) {
  uint64_t n = 0, slot = 0;
  while (p < pend) {
    int idx = match_index(static_cast<char>(*p));
    int mode = idx ? sets->Mode[idx - 1] : MATCH_MODE_NORMAL;
    Element e{kLiteral, *p};
    if (mode == MATCH_MODE_WILD || mode == MATCH_MODE_JOKER) {
      e = {mode == MATCH_MODE_WILD ? kWild : kJoker, static_cast<unsigned char>(idx - 1)};
      if (slot++ >= slots) e = {kStop, OV_ERR_STRING_ARRAY_SHORT};
    } else if (*p == '~') {
      if (p + 1 == pend) e = {kStop, OV_ERR_TRAILING_TILDE};
      else e.ch = *++p;
    } else if (*p == ' ') {
      e.kind = kSpace;
    }
    out[n++] = e;
    if (e.kind == kStop) break;
    p++;
  }
  return n;
}

// Parses the decimal number at [i] of a template; returns the index after it.
uint64_t read_number(const char *f, uint64_t len, uint64_t i, uint64_t *value) {
  uint64_t v = 0;
  bool big = false;
  while (i < len && f[i] >= '0' && f[i] <= '9') {
    if (v > (UINT64_MAX - 9) / 10) big = true;
    else v = v * 10 + static_cast<uint64_t>(f[i] - '0');
    i++;
  }
  *value = big ? UINT64_MAX : v;
  return i;
}

// Walks a template; [emit] gets each literal piece or capture. Returns 0 or 127.
template <class Emit>
int walk_template(const char *f, uint64_t len, uint64_t slots, Emit emit) {
  uint64_t i = 0;
  while (i < len) {
    if (f[i] == '$' && i + 1 < len && f[i + 1] == '$') {
      if (int r = emit(f + i, 1, UINT64_MAX)) return r;
      i += 2;
    } else if (f[i] == '$' && i + 1 < len && f[i + 1] >= '0' && f[i + 1] <= '9') {
      uint64_t n;
      i = read_number(f, len, i + 1, &n);
      if (n >= slots) return OV_ERR_FORMAT_ARG_RANGE;
      if (int r = emit(nullptr, 0, n)) return r;
    } else {
      if (int r = emit(f + i, 1, UINT64_MAX)) return r;
      i++;
    }
  }
  return 0;
}

}  // namespace

int match_MatchIn(const char *pattern, uint64_t pattern_length, const char *text, uint64_t text_length,
                  char **capture_starts, uint64_t *capture_lengths, char *buffer, uint64_t slot_count,
                  uint64_t buffer_size, int exact_case, const MatchSetTable *sets, int *matched,
                  void *segment) noexcept {
  if (matched) *matched = 0;
  if (!pattern) pattern_length = 0;
  if (!text) text_length = 0;
  const auto *p = reinterpret_cast<const unsigned char *>(pattern ? pattern : "");
  const auto *t = reinterpret_cast<const unsigned char *>(text ? text : "");
  if (!capture_starts || !capture_lengths) slot_count = 0;
  if (!buffer) buffer_size = 0;
  if (!sets) sets = &kDefaultMatchSets;
  Scratch scratch{segment};
  if (pattern_length >= UINT64_MAX / sizeof(Element)) return OV_ERR_NO_MEMORY;
  auto *elements = static_cast<Element *>(scratch.get((pattern_length + 1) * sizeof(Element)));
  if (!elements) return OV_ERR_NO_MEMORY;
  Matcher m{elements, compile(p, p + pattern_length, sets, slot_count, elements), t, text_length, exact_case == 0,
            sets};
  void *memory = nullptr;
  int r = 0;
  if (!m.setup(scratch, &memory)) {
    r = OV_ERR_NO_MEMORY;
  } else {
    m.backward();
    bool ok = Matcher::bit(m.kept, 0);
    uint64_t i = 0, at = 0, slot = 0, used = 0;
    while (ok && i < m.count) {
      const Element &e = elements[i];
      if (e.kind == kStop) {
        r = e.ch;
        break;
      }
      uint64_t len = 1;
      if (e.kind == kWild)
        while (at + len < text_length && !m.ok_at(i + 1, at + len)) len++;
      if (e.kind == kJoker || e.kind == kWild) {
        if (used >= buffer_size || len > buffer_size - used) {
          r = OV_ERR_BUFFER_SHORT;
          break;
        }
        std::memcpy(buffer + used, t + at, len);
        capture_starts[slot] = buffer + used;
        capture_lengths[slot] = len;
        slot++;
        used += len;
      }
      at += len;
      if (e.kind == kSpace)
        while (at < text_length && is_space(t[at])) at++;
      i++;
    }
    if (ok && !r && matched) *matched = 1;
  }
  scratch.put(memory);
  scratch.put(elements);
  return r;
}

extern "C" int match_index(char ch) noexcept {
  if (ch == 0) return 0;
  const char *p = std::strchr(kSpecial, ch);
  return p ? static_cast<int>(p - kSpecial) + 1 : 0;
}

extern "C" void match_InitSets(MatchSetTable *sets) noexcept {
  if (sets) *sets = kDefaultMatchSets;
}

extern "C" void match_ModifySet(MatchSetTable *sets, char ch, uint64_t length, const unsigned char *text,
                                int action) noexcept {
  int idx = match_index(ch);
  if (!sets || !idx) return;
  idx--;
  if (action & MATCH_SNOJ) sets->Mode[idx] = MATCH_MODE_NORMAL;
  if (action & MATCH_SSIJ) sets->Mode[idx] = MATCH_MODE_JOKER;
  if (action & MATCH_SMUJ) sets->Mode[idx] = MATCH_MODE_WILD;
  unsigned char *set = sets->Set[idx];
  if (action & MATCH_NULS) std::memset(set, 0, 32);
  if (action & MATCH_FULS) std::memset(set, 0xff, 32);
  if (!text) return;
  for (uint64_t i = 0; i < length; i++) {
    unsigned char c = text[i];
    auto bit = static_cast<unsigned char>(1u << (c & 7));
    if (action & MATCH_ADDC) set[c >> 3] |= bit;
    if (action & MATCH_REMC) set[c >> 3] &= static_cast<unsigned char>(~bit);
    if (action & MATCH_INVC) set[c >> 3] ^= bit;
  }
}

extern "C" uint64_t match_count(const char *pattern, uint64_t pattern_length) noexcept {
  uint64_t n = 0;
  if (!pattern) return 0;
  for (uint64_t i = 0; i < pattern_length; i++) {
    if (pattern[i] == '~') {
      i++;  // the escaped character counts for nothing
      continue;
    }
    if (match_index(pattern[i])) n++;
  }
  return n;
}

extern "C" int match_match(const char *pattern, uint64_t pattern_length, const char *text, uint64_t text_length,
                           char **capture_starts, uint64_t *capture_lengths, char *buffer, uint64_t slot_count,
                           uint64_t buffer_size, int exact_case, const MatchSetTable *sets, int *matched) noexcept {
  return match_MatchIn(pattern, pattern_length, text, text_length, capture_starts, capture_lengths, buffer,
                       slot_count, buffer_size, exact_case, sets, matched, nullptr);
}

extern "C" int match_size(const char *format, uint64_t format_length, const uint64_t *capture_lengths,
                          uint64_t slot_count, uint64_t *size) noexcept {
  uint64_t total = 0;
  if (!format) format_length = 0;
  if (!capture_lengths) slot_count = 0;
  int r = walk_template(format, format_length, slot_count, [&](const char *, uint64_t n, uint64_t slot) {
    total += slot == UINT64_MAX ? n : capture_lengths[slot];
    return 0;
  });
  if (size) *size = total;
  return r;
}

extern "C" int match_parameter(const char *format, uint64_t format_length, char *const *capture_starts,
                               const uint64_t *capture_lengths, uint64_t slot_count, char *out,
                               uint64_t *out_size) noexcept {
  uint64_t room = out_size ? *out_size : 0;
  uint64_t used = 0;
  if (!format) format_length = 0;
  if (!capture_starts || !capture_lengths) slot_count = 0;
  int r = walk_template(format, format_length, slot_count, [&](const char *lit, uint64_t n, uint64_t slot) -> int {
    const char *src = lit;
    if (slot != UINT64_MAX) {
      src = capture_starts[slot];
      n = src ? capture_lengths[slot] : 0;
    }
    if (n > room - used || (n && !out)) return OV_ERR_BUFFER_SHORT;
    if (n) std::memcpy(out + used, src, n);
    used += n;
    return 0;
  });
  if (out_size) *out_size = used;
  return r;
}
