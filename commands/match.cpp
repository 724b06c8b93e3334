// The pattern matcher behind LIKE and directory patterns: special characters, their match sets,
// matching with captures, and capture templates.
#include "orvela/match.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr char kSpecial[MATCH_SPECIAL_COUNT + 1] = "*#$@?&%!+/|<>";

constexpr int kErrBufferShort = 128;
constexpr int kErrTrailingTilde = 129;
constexpr int kErrNoSlot = 130;
constexpr int kErrParamRange = 127;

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

struct Matcher {
  const unsigned char *pend;
  const unsigned char *tend;
  char **starts;
  uint64_t *lengths;
  char *buffer;
  uint64_t slots;
  uint64_t bufsize;
  bool fold;
  const MatchSetTable *sets;
  // Failed states of wild cards: bit (w, t) is set once the rest of the pattern from wild card w
  // failed against the text from t. A state's outcome depends only on the two positions, so a
  // pattern of several wild cards is matched in polynomial time. None: no memo.
  const uint64_t *wild_at = nullptr;  // pattern offsets of the wild cards, ascending
  uint64_t wild_count = 0;
  unsigned char *failed = nullptr;
  const unsigned char *pbase = nullptr;
  const unsigned char *tbase = nullptr;

  // The memo bit of the wild card at [p] and text position [t], or none.
  bool memo(const unsigned char *p, const unsigned char *t, uint64_t *bit) const {
    if (!failed) return false;
    uint64_t off = static_cast<uint64_t>(p - pbase);
    uint64_t lo = 0, hi = wild_count;
    while (lo < hi) {
      uint64_t mid = (lo + hi) / 2;
      if (wild_at[mid] < off) lo = mid + 1;
      else hi = mid;
    }
    if (lo == wild_count || wild_at[lo] != off) return false;
    *bit = lo * static_cast<uint64_t>(tend - tbase + 1) + static_cast<uint64_t>(t - tbase);
    return true;
  }

  bool member(int idx, unsigned char c) const { return in_set(sets->Set[idx], fold ? upper(c) : c); }
  bool same(unsigned char a, unsigned char b) const { return fold ? upper(a) == upper(b) : a == b; }

  // 0 matched, -1 no match, > 0 an error code. Each wild card recurses once per capture
  // length it tries, so the depth is bounded by the wild cards of the pattern.
  int run(const unsigned char *p, const unsigned char *t, uint64_t slot, uint64_t used) const {
    while (t < tend) {
      if (p == pend) return -1;
      int idx = match_index(static_cast<char>(*p));
      int mode = idx ? sets->Mode[idx - 1] : MATCH_MODE_NORMAL;
      if (mode == MATCH_MODE_WILD) {
        if (slot >= slots) return kErrNoSlot;
        uint64_t bit = 0;
        bool memoised = memo(p, t, &bit);
        if (memoised && ((failed[bit >> 3] >> (bit & 7)) & 1)) return -1;
        uint64_t len = 0;
        for (;;) {
          if (t + len >= tend || !member(idx - 1, t[len])) {
            if (memoised) failed[bit >> 3] |= static_cast<unsigned char>(1u << (bit & 7));
            return -1;
          }
          if (used + len >= bufsize) return kErrBufferShort;
          buffer[used + len] = static_cast<char>(t[len]);
          len++;
          starts[slot] = buffer + used;
          lengths[slot] = len;
          int r = run(p + 1, t + len, slot + 1, used + len);
          if (r >= 0) return r;
        }
      }
      if (*p == '~') {
        if (p + 1 == pend) return kErrTrailingTilde;
        if (!same(p[1], *t)) return -1;
        p += 2;
        t++;
        continue;
      }
      if (mode == MATCH_MODE_JOKER) {
        if (slot >= slots) return kErrNoSlot;
        if (!member(idx - 1, *t)) return -1;
        if (used >= bufsize) return kErrBufferShort;
        buffer[used] = static_cast<char>(*t);
        starts[slot] = buffer + used;
        lengths[slot] = 1;
        slot++;
        used++;
        p++;
        t++;
        continue;
      }
      if (*p == ' ') {
        if (!is_space(*t)) return -1;
        p++;
        while (t < tend && is_space(*t)) t++;
        continue;
      }
      if (!same(*p, *t)) return -1;
      p++;
      t++;
    }
    return p == pend ? 0 : -1;
  }
};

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
      if (n >= slots) return kErrParamRange;
      if (int r = emit(nullptr, 0, n)) return r;
    } else {
      if (int r = emit(f + i, 1, UINT64_MAX)) return r;
      i++;
    }
  }
  return 0;
}

}  // namespace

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
  if (matched) *matched = 0;
  if (!pattern) pattern_length = 0;
  if (!text) text_length = 0;
  const auto *p = reinterpret_cast<const unsigned char *>(pattern ? pattern : "");
  const auto *t = reinterpret_cast<const unsigned char *>(text ? text : "");
  if (!capture_starts || !capture_lengths) slot_count = 0;
  if (!buffer) buffer_size = 0;
  Matcher m{p + pattern_length, t + text_length, capture_starts, capture_lengths, buffer, slot_count,
            buffer_size, exact_case == 0, sets ? sets : &kDefaultMatchSets};

  // With two or more wild cards, and slots and buffer large enough that no state can end in an
  // error, failed states are remembered (scratch memory, released below; without it the match
  // simply runs without the memo).
  uint64_t wilds = 0, specials = 0;
  for (uint64_t i = 0; i < pattern_length; i++) {
    if (p[i] == '~') {
      i++;
      continue;
    }
    int idx = match_index(static_cast<char>(p[i]));
    if (idx && m.sets->Mode[idx - 1] != MATCH_MODE_NORMAL) specials++;
    if (idx && m.sets->Mode[idx - 1] == MATCH_MODE_WILD) wilds++;
  }
  constexpr uint64_t kMemoBitLimit = UINT64_C(1) << 27;
  uint64_t *scratch = nullptr;
  if (wilds >= 2 && slot_count >= specials && buffer_size >= text_length && text_length < kMemoBitLimit &&
      wilds <= kMemoBitLimit / (text_length + 1)) {
    uint64_t bits = wilds * (text_length + 1);
    scratch = static_cast<uint64_t *>(std::calloc(wilds + (bits + 63) / 64, sizeof(uint64_t)));
  }
  if (scratch) {
    uint64_t w = 0;
    for (uint64_t i = 0; i < pattern_length; i++) {
      if (p[i] == '~') {
        i++;
        continue;
      }
      int idx = match_index(static_cast<char>(p[i]));
      if (idx && m.sets->Mode[idx - 1] == MATCH_MODE_WILD) scratch[w++] = i;
    }
    m.wild_at = scratch;
    m.wild_count = wilds;
    m.failed = reinterpret_cast<unsigned char *>(scratch + wilds);
    m.pbase = p;
    m.tbase = t;
  }
  int r = m.run(p, t, 0, 0);
  std::free(scratch);
  if (r > 0) return r;
  if (matched) *matched = r == 0 ? 1 : 0;
  return 0;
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
  int r = walk_template(format, format_length, slot_count, [&](const char *lit, uint64_t n, uint64_t slot) {
    const char *src = lit;
    if (slot != UINT64_MAX) {
      src = capture_starts[slot];
      n = src ? capture_lengths[slot] : 0;
    }
    if (n > room - used || (n && !out)) return kErrBufferShort;
    if (n) std::memcpy(out + used, src, n);
    used += n;
    return 0;
  });
  if (out_size) *out_size = used;
  return r;
}
