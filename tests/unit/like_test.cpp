// The pattern matcher: special characters, matching with captures, set changes, the ~ escape,
// the space rule, slot and buffer limits, and capture templates.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "commands/like.h"
#include "orvela/alloc.h"
#include "orvela/match.h"
#include "orvela/opcodes.h"

namespace {

// Modules see these records: the match sets are 429 bytes of modes and sets, the LIKE state keeps
// its fields in this order.
static_assert(sizeof(MatchSetTable) == 429);
static_assert(offsetof(MatchSetTable, Set) == 13);
static_assert(offsetof(LikeState, SlotCount) == 0);
static_assert(offsetof(LikeState, JokerCount) == 8);
static_assert(offsetof(LikeState, CaptureLengths) == 16);
static_assert(offsetof(LikeState, CaptureStarts) == 24);
static_assert(offsetof(LikeState, CaptureBufferSize) == 32);
static_assert(offsetof(LikeState, CaptureBuffer) == 40);
static_assert(offsetof(LikeState, Matched) == 48);
static_assert(offsetof(LikeState, MatchSets) == 56);

struct Result {
  int error = 0;
  int matched = 0;
  std::vector<std::string> captures;
};

// Matches with as many slots as the pattern has special characters and a buffer as long as the
// text, as LIKE sizes them.
Result Like(const std::string &text, const std::string &pattern, bool fold = false,
            const MatchSetTable *sets = nullptr) {
  uint64_t slots = match_count(pattern.data(), pattern.size());
  std::vector<char *> starts(slots + 1, nullptr);
  std::vector<uint64_t> lengths(slots + 1, 0);
  std::vector<char> buffer(text.size() + 1);
  Result r;
  r.error = match_match(pattern.data(), pattern.size(), text.data(), text.size(), starts.data(), lengths.data(),
                        buffer.data(), slots, text.size(), fold ? 0 : 1, sets, &r.matched);
  for (uint64_t i = 0; i < slots; i++)
    r.captures.push_back(starts[i] ? std::string(starts[i], lengths[i]) : std::string());
  return r;
}

TEST(Like, BuiltInSets) {
  MatchSetTable sets;
  match_InitSets(&sets);
  auto has = [&](int idx, int c) { return (sets.Set[idx][c / 8] >> (c % 8)) & 1; };
  const unsigned char modes[13] = {3, 3, 3, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(sets.Mode, modes, 13), 0);
  int counts[13] = {};
  for (int i = 0; i < 13; i++)
    for (int c = 0; c < 256; c++) counts[i] += has(i, c);
  const int expected[13] = {256, 10, 62, 52, 256, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 13; i++) EXPECT_EQ(counts[i], expected[i]) << i;
  EXPECT_TRUE(has(1, '7'));
  EXPECT_FALSE(has(3, '@'));
  EXPECT_FALSE(has(3, '`'));
  EXPECT_TRUE(has(2, 'z'));
}

TEST(Like, IndexOfSpecialCharacters) {
  const char *special = "*#$@?&%!+/|<>";
  for (int i = 0; i < 13; i++) EXPECT_EQ(match_index(special[i]), i + 1) << special[i];
  for (char c : std::string("a~ .-^\\")) EXPECT_EQ(match_index(c), 0) << c;
  EXPECT_EQ(match_index('\0'), 0);
}

TEST(Like, CountSkipsEscapes) {
  struct { const char *pattern; uint64_t count; } cases[] = {
      {"abc", 0}, {"a*b?c", 2}, {"&%!", 3}, {"a~*b", 0}, {"~~*", 1}, {"x&#y", 2}, {"*~", 1},
  };
  for (auto &c : cases) EXPECT_EQ(match_count(c.pattern, std::strlen(c.pattern)), c.count) << c.pattern;
}

TEST(Like, MatchTable) {
  struct { const char *text, *pattern; int matched; bool fold; } cases[] = {
      {"abc", "a?c", 1, false},
      {"abc", "a*c", 1, false},
      {"abc", "abc*", 0, false},   // a wild card needs at least one character
      {"x", "x*", 0, false},
      {"abc", "A?C", 0, false},
      {"abc", "A?C", 1, true},
      {"ABC", "a?c", 1, true},
      {"abc", "abc", 1, false},
      {"abc", "ab", 0, false},
      {"ab", "abc", 0, false},
      {"", "", 1, false},
      {"", "*", 0, false},
      {"a    b", "a b", 1, false},  // a pattern space takes a run of white space
      {"a\t\n b", "a b", 1, false},
      {"ab", "a b", 0, false},
      {"a*b", "a~*b", 1, false},
      {"axb", "a~*b", 0, false},
      {"a@b", "a@b", 0, false},    // @ and the grave accent are not letters
      {"a`b", "a@b", 0, false},
      {"aZb", "a@b", 1, false},
      {"123", "#", 1, false},
      {"12a", "#", 0, false},
      {"a1B2", "$", 1, false},
      {"x&1y", "x&#y", 1, false},  // & is ordinary by default
      {"x1y", "x&#y", 0, false},
      {"file12.txt", "file#.*", 1, false},
  };
  for (auto &c : cases) {
    Result r = Like(c.text, c.pattern, c.fold);
    EXPECT_EQ(r.error, 0) << c.text << " like " << c.pattern;
    EXPECT_EQ(r.matched, c.matched) << c.text << " like " << c.pattern;
  }
}

TEST(Like, CapturesInPatternOrder) {
  Result r = Like("file12.txt", "file#.*");
  ASSERT_EQ(r.matched, 1);
  EXPECT_EQ(r.captures, (std::vector<std::string>{"12", "txt"}));

  // The shortest capture that lets the rest match wins.
  r = Like("a-b-c", "*-*");
  ASSERT_EQ(r.matched, 1);
  EXPECT_EQ(r.captures, (std::vector<std::string>{"a", "b-c"}));

  r = Like("abcd", "?*?");
  ASSERT_EQ(r.matched, 1);
  EXPECT_EQ(r.captures, (std::vector<std::string>{"a", "bc", "d"}));

  // An ordinary-mode special character takes no slot: the slot after # stays empty.
  r = Like("x&1y", "x&#y");
  ASSERT_EQ(r.matched, 1);
  EXPECT_EQ(r.captures, (std::vector<std::string>{"1", ""}));

  // Captures keep zero bytes.
  std::string text("k\0v", 3);
  r = Like(text, "k*");
  ASSERT_EQ(r.matched, 1);
  EXPECT_EQ(r.captures[0], std::string("\0v", 2));
}

TEST(Like, TildeErrorsOnlyWhileTextRemains) {
  EXPECT_EQ(Like("abcd", "abc~").error, 129);
  Result r = Like("abc", "abc~");  // the text ends first: simply no match
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.matched, 0);
  r = Like("a~", "a~~");
  EXPECT_EQ(r.matched, 1);
  EXPECT_EQ(Like("abcdef", "*~").error, 129);  // reached through a wild card's trial
}

TEST(Like, SetChanges) {
  MatchSetTable sets;
  match_InitSets(&sets);
  const unsigned char xyz[] = "xyz";
  match_ModifySet(&sets, '&', 3, xyz, MATCH_NULS | MATCH_SSIJ | MATCH_ADDC);  // set joker & to "xyz"
  EXPECT_EQ(Like("axb", "a&b", false, &sets).matched, 1);
  EXPECT_EQ(Like("aqb", "a&b", false, &sets).matched, 0);
  EXPECT_EQ(Like("axxb", "a&b", false, &sets).matched, 0);

  match_ModifySet(&sets, '&', 3, xyz, MATCH_NULS | MATCH_SMUJ | MATCH_ADDC);  // set wild & to "xyz"
  Result r = Like("axzyb", "a&b", false, &sets);
  EXPECT_EQ(r.matched, 1);
  EXPECT_EQ(r.captures[0], "xzy");

  match_ModifySet(&sets, '&', 0, nullptr, MATCH_SNOJ);  // set no joker &: literal again
  EXPECT_EQ(Like("a&b", "a&b", false, &sets).matched, 1);
  EXPECT_EQ(Like("axb", "a&b", false, &sets).matched, 0);

  // Removing and toggling single members; folding tests the upper-case form against the set.
  const unsigned char five[] = "5";
  match_ModifySet(&sets, '#', 1, five, MATCH_REMC);
  EXPECT_EQ(Like("151", "#", false, &sets).matched, 0);
  match_ModifySet(&sets, '#', 1, five, MATCH_INVC);
  EXPECT_EQ(Like("151", "#", false, &sets).matched, 1);
  const unsigned char upper[] = "AB";
  match_ModifySet(&sets, '%', 2, upper, MATCH_SMUJ | MATCH_NULS | MATCH_ADDC);
  EXPECT_EQ(Like("ab", "%", false, &sets).matched, 0);
  EXPECT_EQ(Like("ab", "%", true, &sets).matched, 1);
  match_ModifySet(&sets, '%', 0, nullptr, MATCH_FULS);
  EXPECT_EQ(Like("any thing", "%", false, &sets).matched, 1);

  // A character that cannot be special changes nothing.
  MatchSetTable before = sets;
  match_ModifySet(&sets, 'a', 3, xyz, MATCH_NULS | MATCH_SSIJ);
  EXPECT_EQ(std::memcmp(&before, &sets, sizeof sets), 0);

  // The built-in table is untouched by changes to a copy.
  EXPECT_EQ(Like("axb", "a&b").matched, 0);
}

TEST(Like, SlotAndBufferLimits) {
  char *starts[2];
  uint64_t lengths[2];
  char buffer[8];
  int matched = -1;
  EXPECT_EQ(match_match("*", 1, "abc", 3, starts, lengths, buffer, 0, 8, 1, nullptr, &matched), 130);
  EXPECT_EQ(match_match("?", 1, "a", 1, starts, lengths, buffer, 0, 8, 1, nullptr, &matched), 130);
  EXPECT_EQ(match_match("*", 1, "abc", 3, starts, lengths, buffer, 2, 2, 1, nullptr, &matched), 128);
  EXPECT_EQ(match_match("*", 1, "abc", 3, starts, lengths, buffer, 2, 3, 1, nullptr, &matched), 0);
  EXPECT_EQ(matched, 1);
  // Without special characters no slot is needed.
  EXPECT_EQ(match_match("abc", 3, "abc", 3, nullptr, nullptr, nullptr, 0, 0, 1, nullptr, &matched), 0);
  EXPECT_EQ(matched, 1);
}

TEST(Like, ManyWildCardsFinish) {
  std::string text(60, 'a');
  Result r = Like(text, "*a*a*a*b");
  EXPECT_EQ(r.matched, 0);
  r = Like(text + "b", "*a*a*a*b");
  EXPECT_EQ(r.matched, 1);
  // Failed states are not tried twice: this would take ages by plain backtracking.
  std::string longer(1000, 'a');
  EXPECT_EQ(Like(longer, "*a*a*a*a*a*a*a*a*b").matched, 0);
  r = Like(longer + "xb", "*a*a*a*a*a*a*a*a*x?");
  EXPECT_EQ(r.matched, 1);
  ASSERT_EQ(r.captures.size(), 10u);
  EXPECT_EQ(r.captures[0], "a");  // shortest captures first, the last wild card takes the rest
  EXPECT_EQ(r.captures[7], "a");
  EXPECT_EQ(r.captures[8], std::string(1000 - 16, 'a'));
  EXPECT_EQ(r.captures[9], "b");
  // The same search without enough slots for a memo still answers (with the slot error).
  char *starts[4];
  uint64_t lengths[4];
  std::vector<char> buffer(longer.size());
  int matched = -1;
  std::string pat = "*a*a*a*a*b";
  EXPECT_EQ(match_match(pat.data(), pat.size(), longer.data(), 10, starts, lengths, buffer.data(), 4, 10, 1,
                        nullptr, &matched), 130);
}

// The rules of matching followed literally: a search in pattern order that tries each wild card's
// captures shortest first. Exponential, so only for short patterns; the matcher must give the
// same outcome, error and captures on every input.
struct Reference {
  const unsigned char *pend, *tend;
  std::vector<std::string> &caps;
  uint64_t slots;
  bool fold;
  const MatchSetTable *sets;
  static unsigned char up(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }
  bool member(int idx, unsigned char c) const {
    unsigned char u = fold ? up(c) : c;
    return (sets->Set[idx][u >> 3] >> (u & 7)) & 1;
  }
  bool same(unsigned char a, unsigned char b) const { return fold ? up(a) == up(b) : a == b; }
  static bool space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  int run(const unsigned char *p, const unsigned char *t, uint64_t slot) const {
    while (t < tend) {
      if (p == pend) return -1;
      int idx = match_index(static_cast<char>(*p));
      int mode = idx ? sets->Mode[idx - 1] : MATCH_MODE_NORMAL;
      if (mode == MATCH_MODE_WILD) {
        if (slot >= slots) return 130;
        for (uint64_t len = 1; t + len <= tend && member(idx - 1, t[len - 1]); len++) {
          caps[slot] = std::string(reinterpret_cast<const char *>(t), len);
          int r = run(p + 1, t + len, slot + 1);
          if (r >= 0) return r;
        }
        return -1;
      }
      if (*p == '~') {
        if (p + 1 == pend) return 129;
        if (!same(p[1], *t)) return -1;
        p += 2;
        t++;
      } else if (mode == MATCH_MODE_JOKER) {
        if (slot >= slots) return 130;
        if (!member(idx - 1, *t)) return -1;
        caps[slot++] = std::string(1, static_cast<char>(*t));
        p++;
        t++;
      } else if (*p == ' ') {
        if (!space(*t)) return -1;
        p++;
        while (t < tend && space(*t)) t++;
      } else {
        if (!same(*p, *t)) return -1;
        p++;
        t++;
      }
    }
    return p == pend ? 0 : -1;
  }
};

TEST(Like, AgreesWithTheRulesOnRandomInputs) {
  MatchSetTable custom;
  match_InitSets(&custom);
  const unsigned char ab[] = "ab";
  match_ModifySet(&custom, '&', 2, ab, MATCH_NULS | MATCH_SMUJ | MATCH_ADDC);
  match_ModifySet(&custom, '%', 2, ab, MATCH_NULS | MATCH_SSIJ | MATCH_ADDC);
  match_ModifySet(&custom, '?', 0, nullptr, MATCH_SNOJ);
  const char pattern_chars[] = "aAb1 *#$@?~&%";
  const char text_chars[] = "aAb1 \t*?~&";
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  int matches = 0;
  for (int round = 0; round < 40000; round++) {
    std::string pattern, text;
    for (uint32_t i = next(9); i > 0; i--) pattern += pattern_chars[next(sizeof pattern_chars - 1)];
    for (uint32_t i = next(11); i > 0; i--) text += text_chars[next(sizeof text_chars - 1)];
    bool fold = next(2);
    const MatchSetTable *sets = next(3) == 0 ? &custom : nullptr;
    uint64_t count = match_count(pattern.data(), pattern.size());
    uint64_t slots = next(4) == 0 ? next(static_cast<uint32_t>(count) + 1) : count;  // sometimes too few

    std::vector<std::string> expect_caps(count + 1);
    MatchSetTable builtin;
    match_InitSets(&builtin);
    Reference ref{reinterpret_cast<const unsigned char *>(pattern.data() + pattern.size()),
                  reinterpret_cast<const unsigned char *>(text.data() + text.size()), expect_caps, slots, fold,
                  sets ? sets : &builtin};
    int r = ref.run(reinterpret_cast<const unsigned char *>(pattern.data()),
                    reinterpret_cast<const unsigned char *>(text.data()), 0);
    int expect_error = r > 0 ? r : 0, expect_matched = r == 0;

    std::vector<char *> starts(count + 1, nullptr);
    std::vector<uint64_t> lengths(count + 1, 0);
    std::vector<char> buffer(text.size() + 1);
    int matched = -1;
    int error = match_match(pattern.data(), pattern.size(), text.data(), text.size(), starts.data(), lengths.data(),
                            buffer.data(), slots, text.size(), fold ? 0 : 1, sets, &matched);
    std::string where = "'" + text + "' like '" + pattern + "' fold " + std::to_string(fold) + " slots " +
                        std::to_string(slots) + (sets ? " custom" : "");
    ASSERT_EQ(error, expect_error) << where;
    if (error) continue;
    ASSERT_EQ(matched, expect_matched) << where;
    if (!matched) continue;
    matches++;
    for (uint64_t i = 0; i < slots; i++) {
      std::string got = starts[i] ? std::string(starts[i], lengths[i]) : std::string();
      ASSERT_EQ(got, expect_caps[i]) << where << " slot " << i;
    }
  }
  EXPECT_GT(matches, 1000);
}

TEST(Like, HugePatternsAndTextsFinish) {
  // One wild card per text character: a search that recursed per wild card would overflow the
  // stack, and one that retried every capture length would take quadratic time per wild card.
  std::string text(100000, 'a');
  Result r = Like(text, std::string(100000, '*'));
  EXPECT_EQ(r.error, 0);
  ASSERT_EQ(r.matched, 1);
  EXPECT_EQ(r.captures[99999], "a");
  EXPECT_EQ(Like(text, std::string(100001, '*')).matched, 0);
  EXPECT_EQ(Like(text, "***b").matched, 0);
  r = Like(text + "b", "*?*b");
  ASSERT_EQ(r.matched, 1);
  EXPECT_EQ(r.captures[2], std::string(99998, 'a'));
  EXPECT_EQ(Like(text, std::string(20000, '*') + "b~").matched, 0);
  EXPECT_EQ(Like(text + "b", std::string(20000, '*') + "~").error, 129);
}

TEST(Like, Templates) {
  std::string a = "left", b = "right";
  char *starts[2] = {a.data(), b.data()};
  uint64_t lengths[2] = {a.size(), b.size()};
  const char *tpl = "$1=$0 costs $$5, $";
  uint64_t size = 0;
  ASSERT_EQ(match_size(tpl, std::strlen(tpl), lengths, 2, &size), 0);
  std::string expect = "right=left costs $5, $";
  EXPECT_EQ(size, expect.size());
  std::vector<char> out(size);
  uint64_t out_size = size;
  ASSERT_EQ(match_parameter(tpl, std::strlen(tpl), starts, lengths, 2, out.data(), &out_size), 0);
  EXPECT_EQ(std::string(out.data(), out_size), expect);

  out_size = size - 1;
  EXPECT_EQ(match_parameter(tpl, std::strlen(tpl), starts, lengths, 2, out.data(), &out_size), 128);
  EXPECT_EQ(match_size("$2", 2, lengths, 2, &size), 127);
  out_size = 10;
  EXPECT_EQ(match_parameter("$12", 3, starts, lengths, 2, out.data(), &out_size), 127);
}

// The LIKE state of a run: created on first use, slots and buffer grown to the pattern and the
// text, captures kept for JOKER, sets shared with later matches, released by its finish function.
TEST(LikeState, GrowsAndFinishes) {
  auto *eo = new ExecuteObject{};
  eo->Segment = alloc_InitSegment(std::malloc, std::free);
  ASSERT_NE(eo->Segment, nullptr);
  EXPECT_EQ(like_State(eo), nullptr);
  int matched = -1;
  ASSERT_EQ(like_Match(eo, "a*", 2, "abc", 3, false, &matched), 0);
  LikeState *st = like_State(eo);
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(matched, 1);
  EXPECT_EQ(st->Matched, 1);
  EXPECT_EQ(st->JokerCount, 1u);
  EXPECT_GE(st->SlotCount, 1u);
  EXPECT_GE(st->CaptureBufferSize, 3u);
  EXPECT_EQ(std::string(st->CaptureStarts[0], st->CaptureLengths[0]), "bc");

  std::string text(100, 'x');
  ASSERT_EQ(like_Match(eo, "?*?&%", 5, text.data(), text.size(), false, &matched), 0);
  EXPECT_EQ(matched, 0);
  EXPECT_EQ(st->Matched, 0);
  EXPECT_EQ(st->JokerCount, 5u);
  EXPECT_GE(st->SlotCount, 5u);
  EXPECT_GE(st->CaptureBufferSize, 100u);

  // Slots are cleared before each match: those the new pattern leaves unused stay empty.
  ASSERT_EQ(like_Match(eo, "**", 2, "abcd", 4, false, &matched), 0);
  EXPECT_EQ(st->CaptureLengths[1], 3u);
  ASSERT_EQ(like_Match(eo, "&#", 2, "&1", 2, false, &matched), 0);
  EXPECT_EQ(matched, 1);
  EXPECT_EQ(std::string(st->CaptureStarts[0], st->CaptureLengths[0]), "1");
  EXPECT_EQ(st->CaptureLengths[1], 0u);
  EXPECT_EQ(st->CaptureStarts[1], nullptr);

  ASSERT_EQ(like_Match(eo, "X?", 2, "xy", 2, true, &matched), 0);  // folding
  EXPECT_EQ(matched, 1);
  EXPECT_EQ(like_Match(eo, "a~", 2, "ab", 2, false, &matched), 129);
  EXPECT_EQ(st->Matched, 0);

  const int slot = CMD_LIKEOP - VOCAB_OPCODE_FIRST;
  ASSERT_NE(eo->FinishFunctions[slot], nullptr);
  eo->FinishFunctions[slot](eo);
  EXPECT_EQ(like_State(eo), nullptr);
  uint64_t max_size, min_size, cur_size;
  alloc_GetStat(eo->Segment, &max_size, &min_size, &cur_size);
  EXPECT_EQ(cur_size, 0u);  // every block of the state went back
  alloc_FinishSegment(eo->Segment);
  delete eo;
}

}  // namespace
