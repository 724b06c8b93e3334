// Byte-string algorithms of the string functions: search with and without case folding, replace,
// ranges of MID and the trims, number texts, and the pieces of the split statements.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/stringlib.h"
#include "orvela/config.h"
#include "orvela/orvela.h"

namespace {

// The result points into the string's own buffer, so it holds only while that string lives and
// stays unchanged. The length travels separately, which lets zero bytes take part in the tests.
const unsigned char *U(const std::string &s) { return reinterpret_cast<const unsigned char *>(s.data()); }

// INT64_MIN is taken as the mark, so the helpers below cannot pass it as a real start, length or
// count; the lowest value the MID cases try is therefore INT64_MIN + 1.
constexpr int64_t kNone = INT64_MIN;  // argument absent

uint64_t Instr(const std::string &b, const std::string &s, int64_t start = 1, bool fold = false) {
  return stringlib_Instr(U(b), b.size(), U(s), s.size(), start, fold);
}
// Absence reaches the library as a flag beside the value, unlike in Instr, where a missing start
// is simply 1.
uint64_t InstrRev(const std::string &b, const std::string &s, int64_t start = kNone, bool fold = false) {
  return stringlib_InstrRev(U(b), b.size(), U(s), s.size(), start != kNone, start, fold);
}

std::string Replace(const std::string &b, const std::string &s, const std::string &r, int64_t count = kNone,
                    int64_t start = kNone, bool fold = false) {
  // A negative count has to become 0 before the cast: as an unsigned number, -1 would be
  // UINT64_MAX, which is the value that means no limit.
  uint64_t limit = count == kNone ? UINT64_MAX : (count < 0 ? 0 : static_cast<uint64_t>(count));
  uint64_t st = start == kNone || start < 1 ? 1 : static_cast<uint64_t>(start);
  // Counting comes first because the output is allocated once, at its final size. For "a.b.c" with
  // "." replaced by "--", n is 2 and the result has 7 bytes.
  uint64_t n = stringlib_ReplaceCount(U(b), b.size(), U(s), s.size(), st, limit, fold);
  // The '?' filler shows up in the comparison if the writing step leaves a byte of the computed
  // length untouched.
  std::string out(stringlib_ReplaceLength(b.size(), s.size(), r.size(), n), '?');
  // The writer gets the counted n instead of the limit, with the same start and folding as the
  // count; with other values it could find different occurrences and no longer fit the length
  // computed above.
  stringlib_ReplaceWrite(reinterpret_cast<unsigned char *>(out.data()), U(b), b.size(), U(s), s.size(), U(r),
                         r.size(), st, n, fold);
  return out;
}

std::string Mid(const std::string &s, int64_t start = kNone, int64_t length = kNone) {
  uint64_t off, count;
  stringlib_MidRange(s.size(), start != kNone, start, length != kNone, length, &off, &count);
  // substr throws when the offset lies beyond the size, so MidRange has to deliver an offset of at
  // most s.size() even for an empty result, as for start 5 in "abc".
  return s.substr(off, count);
}

TEST(StringLib, Instr) {
  // Positions count from 1, and 0 means not found. An empty search text is found at the start
  // itself, up to one past the last byte: in "abc", start 4 gives 4 and start 5 gives 0. Texts
  // with zero bytes are built with an explicit length, since a plain literal would end at the
  // first zero.
  struct { std::string base, search; int64_t start; bool fold; uint64_t pos; } cases[] = {
      {"abc", "x", 1, false, 0},
      {"abc", "", 1, false, 1},
      {"abc", "", 4, false, 4},
      {"abc", "", 5, false, 0},
      {"aXbx", "x", 1, false, 4},
      {"aXbx", "x", 1, true, 2},
      {"abcabc", "bc", 3, false, 5},
      {"abcabc", "bc", -7, false, 2},
      {"abc", "abcd", 1, false, 0},
      {"abc", "c", 4, false, 0},
      {std::string("a\0b\0c", 5), std::string("\0c", 2), 1, false, 4},
  };
  for (auto &c : cases)
    EXPECT_EQ(Instr(c.base, c.search, c.start, c.fold), c.pos) << c.base << "/" << c.search << "/" << c.start;
}

TEST(StringLib, InstrRev) {
  // The start bounds the search from the right: in "abcabc", the match at 5 lies beyond start 4,
  // so 2 is the answer. A start past the end acts like none, and 0 leaves nothing to find.
  struct { std::string base, search; int64_t start; bool fold; uint64_t pos; } cases[] = {
      {"abcabc", "bc", kNone, false, 5},
      {"abcabc", "bc", 4, false, 2},
      {"abcabc", "bc", 100, false, 5},
      {"abcabc", "bc", 0, false, 0},
      {"abcabc", "BC", kNone, true, 5},
      {"abcabc", "BC", kNone, false, 0},
      {"abc", "", kNone, false, 4},
      {"ab", "abc", kNone, false, 0},
      {std::string("x\0x\0", 4), std::string("x\0", 2), kNone, false, 3},
  };
  for (auto &c : cases)
    EXPECT_EQ(InstrRev(c.base, c.search, c.start, c.fold), c.pos) << c.base << "/" << c.search << "/" << c.start;
}

TEST(StringLib, Replace) {
  EXPECT_EQ(Replace("aaaa", "a", "b", 2), "bbaa");
  // Start 3 only limits where replacing begins; the two bytes before it are still part of the
  // result.
  EXPECT_EQ(Replace("aaaa", "a", "b", 10, 3), "aabb");
  EXPECT_EQ(Replace("aaaa", "aa", "x"), "xx");
  EXPECT_EQ(Replace("aaa", "aa", "x"), "xa");  // occurrences do not overlap
  EXPECT_EQ(Replace("a.b.c", ".", "--"), "a--b--c");
  EXPECT_EQ(Replace("a.b.c", ".", ""), "abc");
  EXPECT_EQ(Replace("a.b.c", ".", "-", -1), "a.b.c");   // a negative count replaces nothing
  EXPECT_EQ(Replace("a.b.c", ".", "-", kNone, 0), "a-b-c");  // start below 1 is 1
  EXPECT_EQ(Replace("AxBXc", "x", "_", kNone, kNone, true), "A_B_c");
  EXPECT_EQ(Replace("AxBXc", "x", "_"), "A_BXc");
  // The choices for the open cases: the base comes back unchanged.
  EXPECT_EQ(Replace("abc", "", "x"), "abc");
  EXPECT_EQ(Replace("abc", "b", "x", kNone, 10), "abc");
  EXPECT_EQ(Replace("abc", "b", "x", kNone, 4), "abc");
  EXPECT_EQ(Replace(std::string("a\0b\0", 4), std::string("\0", 1), "|"), "a|b|");
  EXPECT_EQ(Replace("", "a", "b"), "");
}

TEST(StringLib, MidRanges) {
  // A start below 1 counts from the end: -2 in six bytes is 6 - 2 + 1 = 5, hence "ef". A negative
  // length takes the bytes that end at the start: 4 with -2 covers bytes 3 and 4, "cd". The rows
  // near the INT64 limits hold only if the range is computed without overflow.
  struct { std::string s; int64_t start, length; std::string out; } cases[] = {
      {"abcdef", -2, kNone, "ef"},
      {"abcdef", 4, -2, "cd"},
      {"abc", 5, kNone, ""},
      {"abcdef", 2, 3, "bcd"},
      {"abcdef", kNone, kNone, "abcdef"},
      {"abcdef", -1, kNone, "f"},
      {"abcdef", -100, 2, "ab"},        // still below 1 after counting from the end: 1
      {"abcdef", 2, -5, "ab"},          // bytes before the first are dropped
      {"abcdef", 3, 0, ""},
      {"abcdef", 4, 100, "def"},
      {"abcdef", 0, kNone, ""},         // 0 counts from the end: one past the last byte
      {"abcdef", INT64_MIN + 1, INT64_MIN + 1, "a"},  // the bytes that end at 1
      {"abcdef", INT64_MAX, INT64_MAX, ""},
  };
  for (auto &c : cases) EXPECT_EQ(Mid(c.s, c.start, c.length), c.out) << c.s << " " << c.start << " " << c.length;
}

TEST(StringLib, TrimsAndClamps) {
  std::string s = " \t\r\n\v\fab c \n";
  uint64_t off, n;
  // The two flags choose the left and the right end; the range comes back as offset and count, and
  // the text itself is not changed.
  stringlib_TrimRange(U(s), s.size(), true, false, &off, &n);
  EXPECT_EQ(s.substr(off, n), "ab c \n");
  stringlib_TrimRange(U(s), s.size(), false, true, &off, &n);
  EXPECT_EQ(s.substr(off, n), " \t\r\n\v\fab c");
  stringlib_TrimRange(U(s), s.size(), true, true, &off, &n);
  EXPECT_EQ(s.substr(off, n), "ab c");
  std::string blank = "   ";
  stringlib_TrimRange(U(blank), 3, true, true, &off, &n);
  // Only the count is checked for an all-blank text; the offset is left open.
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(stringlib_Clamp(-3, 5), 0u);
  EXPECT_EQ(stringlib_Clamp(3, 5), 3u);
  EXPECT_EQ(stringlib_Clamp(30, 5), 5u);
}

TEST(StringLib, HexAndOct) {
  // Negative values print as their 64-bit two's complement pattern. That makes 16 hex digits, or
  // 22 octal digits: 21 digits of three bits each and a leading 1 for the remaining bit.
  struct { int64_t v; const char *hex, *oct; } cases[] = {
      {255, "FF", "377"},
      {0, "0", "0"},
      {8, "8", "10"},
      {-1, "FFFFFFFFFFFFFFFF", "1777777777777777777777"},
      {INT64_MIN, "8000000000000000", "1000000000000000000000"},
  };
  for (auto &c : cases) {
    // The longest text is the 22 octal digits, so 24 bytes are enough.
    char buf[24];
    // The returned value bounds the digits, so the test does not rely on a terminating zero in the
    // buffer.
    EXPECT_EQ(std::string(buf, stringlib_Hex(c.v, buf)), c.hex);
    EXPECT_EQ(std::string(buf, stringlib_Oct(c.v, buf)), c.oct);
  }
}

// SPLITA's array: the pieces, padded with "(undef)" up to the array size.
std::vector<std::string> SplitA(const std::string &text, const std::string &sep) {
  std::vector<std::string> out;
  StringSplitter s(U(text), text.size(), U(sep), sep.size());
  uint64_t off, n;
  while (s.Next(&off, &n)) out.push_back(text.substr(off, n));
  // ArraySize works from the text alone, apart from the splitter's run. It may exceed the number
  // of pieces, as for ",", which has no piece but an array of one, yet must never fall below it.
  uint64_t size = StringSplitter::ArraySize(U(text), text.size(), U(sep), sep.size());
  EXPECT_GE(size, out.size());
  while (out.size() < size) out.push_back("(undef)");
  return out;
}

TEST(StringLib, SplitAPieces) {
  using V = std::vector<std::string>;
  // One separator at each edge is dropped, while two in a row inside the text enclose an empty
  // piece.
  EXPECT_EQ(SplitA(",a,,b,", ","), (V{"a", "", "b"}));
  EXPECT_EQ(SplitA(",", ","), (V{"(undef)"}));
  EXPECT_EQ(SplitA(",,", ","), (V{""}));
  EXPECT_EQ(SplitA("a,b,c", ","), (V{"a", "b", "c"}));
  EXPECT_EQ(SplitA("abc", ","), (V{"abc"}));
  EXPECT_EQ(SplitA("a,,", ","), (V{"a", ""}));
  // Separators are matched from the left, so the third colon in a row belongs to the next piece.
  EXPECT_EQ(SplitA("a::b:::c", "::"), (V{"a", "b", ":c"}));
  EXPECT_EQ(SplitA("aaa", "aa"), (V{"a"}));
  // Separators compare as zero-terminated text: a zero byte in both ends the comparison, and the
  // separator still covers its own length of the text.
  EXPECT_EQ(SplitA(std::string("x\0yz\0w", 6), std::string("\0q", 2)), (V{"x", "z"}));
}

TEST(StringLib, SplitRestForTheLastTarget) {
  const std::string comma = ",";
  std::string t = "a,b,c";
  StringSplitter s(U(t), t.size(), U(comma), 1);
  uint64_t off, n;
  ASSERT_TRUE(s.Next(&off, &n));
  EXPECT_EQ(t.substr(off, n), "a");
  // After Next, Position is past the separator that ended the piece: here 2, with RestEnd at 5. In
  // the second text RestEnd is again 5 although the size is 6, because a trailing separator is
  // left out of the rest.
  EXPECT_EQ(t.substr(s.Position(), s.RestEnd() - s.Position()), "b,c");

  std::string t2 = "a,b,c,";
  StringSplitter s2(U(t2), t2.size(), U(comma), 1);
  ASSERT_TRUE(s2.Next(&off, &n));
  EXPECT_EQ(t2.substr(s2.Position(), s2.RestEnd() - s2.Position()), "b,c");

  std::string t3 = "a";
  StringSplitter s3(U(t3), 1, U(comma), 1);
  ASSERT_TRUE(s3.Next(&off, &n));
  EXPECT_TRUE(s3.AtEnd());  // the second target becomes undef
}

// Receives the output of stringlib_SplitQuoted. One piece is open from the start, so Byte has a
// place to append to before the first EndPiece; each EndPiece closes the current piece by opening
// the next.
struct Collect {
  std::vector<std::string> pieces{std::string()};
  void Byte(const unsigned char *p, uint64_t n) { pieces.back().append(reinterpret_cast<const char *>(p), n); }
  void EndPiece() { pieces.emplace_back(); }
};

std::vector<std::string> SplitAQ(const std::string &text, const std::string &sep, const std::string &quote) {
  Collect c;
  stringlib_SplitQuoted(U(text), text.size(), U(sep), sep.size(), U(quote), quote.size(), c);
  // This relies on the last piece being ended like the others; otherwise real text would be
  // removed. "a,'b,c',d" ends three pieces, which leaves four entries before the pop.
  c.pieces.pop_back();  // the piece opened after the last EndPiece
  return c.pieces;
}

TEST(StringLib, SplitAQPieces) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitAQ("a,'b,c',d", ",", "'"), (V{"a", "b,c", "d"}));
  // Separators at the edges make empty pieces here, unlike in SplitA.
  EXPECT_EQ(SplitAQ(",a,", ",", "'"), (V{"", "a", ""}));
  EXPECT_EQ(SplitAQ("x'a,b'y,z", ",", "'"), (V{"xa,by", "z"}));
  EXPECT_EQ(SplitAQ("'a''b'", ",", "'"), (V{"a'b"}));   // a quote right after a quoted part is copied
  EXPECT_EQ(SplitAQ("a,'bc", ",", "'"), (V{"a", "bc"}));   // no closing quote: the rest
  EXPECT_EQ(SplitAQ("a,<<bcd", ",", "<<"), (V{"a", "bc"}));  // the last Q - 1 bytes dropped
  EXPECT_EQ(SplitAQ("a||b||", "||", "\""), (V{"a", "b", ""}));
  EXPECT_EQ(SplitAQ("a,b", ",", ""), (V{"a", "b"}));  // an empty quote string quotes nothing
  EXPECT_EQ(SplitAQ("''", ",", "'"), (V{""}));
}

// Runs of a program using every family of the library, with the host's allocator failing at the
// Nth call of the run: each run either ends with "Not enough memory" or prints everything, and
// destroying the object returns every block.
long g_live = 0, g_calls = 0, g_fail_at = 0;
void *sweep_alloc(size_t n) {
  // The counter is raised before the comparison, so a g_fail_at of 0 never matches. Exactly one
  // call fails; those after it are served again.
  if (++g_calls == g_fail_at) return nullptr;
  void *p = std::malloc(n);
  if (p) g_live++;
  return p;
}
void sweep_free(void *p) {
  if (p) g_live--;
  std::free(p);
}
std::string g_out;
void sweep_stdout(char c, void *) { g_out.push_back(c); }
int silent_report(void *, char *, int64_t, unsigned int, int, int *counter, char *, uint64_t *) {
  if (counter) ++*counter;
  return 0;
}

TEST(StringLibRun, MemoryFailuresEndCleanly) {
  const std::string program =
      "s = \"a,b,,c\"\n"
      "splita s by \",\" to a\n"
      "splitaq \"x,'y,z'\" by \",\" quote \"'\" to q\n"
      "split s by \",\" to p1, p2\n"
      "unpack pack(\"I2 SZ A3\", 513, \"zz\", \"k\") by \"I2 SZ A3\" to u1, u2, u3\n"
      "m = \"file12.txt\" like \"file#.*\"\n"
      "set joker \"&\" to \"xyz\"\n"
      "print join(\"|\", a), \" \", q[1], \" \", p2, \" \", u1, u2, u3, \" \", m, joker(2), \" \", "
      "ucase(mid(s, 2, 3)), replace(s, \",\", \"--\"), \" \", format(\"%05d %~#,###.0~\", 42, 1234.56), \" \", "
      "formatdate(\"YEAR-0M-0D\", addmonth(timevalue(2021, 1, 31), 1)), \" \", hex(-2), \"\\n\"\n";
  // The A3 field pads "k" to three bytes, so three spaces stand before -1, the third being the
  // printed separator. joker(2) is "txt", the part matched by "*", and a month after 31 January
  // 2021 is clamped to the 28th of February.
  const std::string expected = "a|b||c y,z b,,c 513zzk   -1txt ,B,a--b----c 00042 1,234.6 2021-02-28 FFFFFFFFFFFFFFFE\n";
  bool succeeded = false;
  // Each round fails a later allocation, until a run gets through; the upper bound ends the loop
  // if none ever does.
  for (long n = 1; n < 20000 && !succeeded; n++) {
    // Resetting before orvela_new makes g_live cover the object's whole life, and a g_fail_at of 0
    // lets creation and loading succeed.
    g_live = g_calls = g_fail_at = 0;
    OvProgram *p = orvela_new(sweep_alloc, sweep_free);
    ASSERT_NE(p, nullptr);
    orvela_SetReportFunction(p, silent_report);
    orvela_SetStdout(p, sweep_stdout);
    ASSERT_EQ(orvela_LoadProgramString(p, program.data(), static_cast<long>(program.size())), 0);
    g_out.clear();
    // Counted from the calls already made, so n = 1 fails the first allocation of the run itself,
    // however many the loading needed.
    g_fail_at = g_calls + n;
    int r = orvela_Run(p, "");
    g_fail_at = 0;
    if (r == 0) {
      EXPECT_EQ(g_out, expected) << "failing call " << n;
      succeeded = true;
    } else {
      EXPECT_EQ(r, 1) << "failing call " << n << " output " << g_out;
    }
    orvela_destroy(p);
    EXPECT_EQ(g_live, 0) << "failing call " << n;
    if (HasFailure()) break;
  }
  EXPECT_TRUE(succeeded);
}

// A program's FORMAT widths and LIKE patterns size working buffers; under "maxmem" they must fail
// with error 1 before the host is asked for more than the limit.
size_t g_largest = 0;
void *largest_alloc(size_t n) {
  // The size is noted before malloc is called, so a request the host refuses counts too.
  if (n > g_largest) g_largest = n;
  return std::malloc(n);
}

TEST(StringLibRun, WorkingBuffersStayInsideTheMemoryLimit) {
  std::string dir = ::testing::TempDir();
  std::string text = dir + "maxmem.txt", compiled = dir + "maxmem.cfg";
  {
    FILE *f = std::fopen(text.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("maxmem 33554432\n", f);
    // Closing flushes the line to disk, which has to happen before the configuration is read back
    // below.
    std::fclose(f);
  }
  CompiledConfig cfg;
  cft_init(&cfg, nullptr, nullptr, nullptr);
  ASSERT_EQ(cft_ReadTextConfig(&cfg, text.c_str()), 0);
  ASSERT_EQ(cft_WriteConfig(&cfg, compiled.c_str()), 0);
  cft_DropConfig(&cfg);
  // The first two ask for a width of 1,000,000,000 through "*", far above the limit of 32 MiB. In
  // the third, both strings of a million bytes fit easily, so the error has to come from the
  // matching.
  const char *programs[] = {
      "x = format(\"%*d\", 1000000000, 1)\n",
      "x = format(\"%-*s|\", 1000000000, \"ab\")\n",
      "x = string(1000000, \"a\") like string(1000000, \"*\")\n",
  };
  for (const char *body : programs) {
    // The handler turns the failure into output, so the run itself returns 0. Were the body to
    // succeed, "no error" would be printed before the label is reached, and the output could not
    // be just "1".
    std::string program = std::string("on error goto e\n") + body + "print \"no error\"\ne:\nprint error()\n";
    g_largest = 0;
    OvProgram *p = orvela_new(largest_alloc, std::free);
    orvela_SetReportFunction(p, silent_report);
    orvela_SetStdout(p, sweep_stdout);
    ASSERT_EQ(orvela_LoadConfiguration(p, compiled.c_str()), 0);
    ASSERT_EQ(orvela_LoadProgramString(p, program.data(), static_cast<long>(program.size())), 0);
    g_out.clear();
    EXPECT_EQ(orvela_Run(p, ""), 0);
    EXPECT_EQ(g_out, "1") << body;
    // g_largest is the largest single request, not a total. The bound of 40 MiB lies a little
    // above the 32 MiB limit and far below the size the widths would need.
    EXPECT_LT(g_largest, size_t{40} << 20) << body;
    orvela_destroy(p);
  }
}

}  // namespace
