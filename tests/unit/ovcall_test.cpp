// Calls into a loaded program: OvData constructors and argument lists, their memory in the
// object's segment, calls that run out of memory, a call made while the program runs, and the
// start-up and shut-down entries of statically linked modules.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "orvela/alloc.h"
#include "orvela/execute.h"
#include "orvela/orvela.h"
#include "orvela/ovcall.h"
#include "orvela/support.h"

// Pins the binary layout: a one-byte Type at 0, padding up to Size at 8, and Value filling bytes
// 16 to 23. Adding or reordering a field stops the build here.
static_assert(sizeof(OvData) == 24 && sizeof(OvData::Type) == 1);
static_assert(offsetof(OvData, Type) == 0 && offsetof(OvData, Size) == 8 && offsetof(OvData, Value) == 16);

namespace {

// The tests read this counter before and after an operation; a difference means that memory was
// kept or released.
uint64_t segment_size(OvProgram *p) { return static_cast<MemorySegment *>(p->Segment)->CurrentSize; }

// Takes the length from Size rather than from the terminating zero, so bytes after an embedded
// zero are compared too. A record without a buffer gives an empty string.
std::string bytes_of(const OvData *d) {
  return d->Value.pValue ? std::string(reinterpret_cast<const char *>(d->Value.pValue), d->Size) : std::string();
}

class OvDataTest : public ::testing::Test {
 protected:
  OvProgram *p = nullptr;
  void SetUp() override { ASSERT_NE(p = orvela_new(std::malloc, std::free), nullptr); }
  void TearDown() override { orvela_destroy(p); }
};

TEST_F(OvDataTest, ConstructorsMakeTheDocumentedRecords) {
  struct Case {
    const char *what;
    OvData *d;
    int type;
    uint64_t size;
    bool bytes; // a buffer is attached, with a zero after the Size bytes
  };
  // A null pointer gives an undefined record, while an empty text or a length of 0 gives a string
  // with Size 0 and no buffer. All records are made here, before the loop checks and destroys them
  // one by one.
  const Case cases[] = {
      {"none text", orvela_NewOvString(p, nullptr), OV_UNDEF, 0, false},
      {"empty text", orvela_NewOvString(p, ""), OV_STRING, 0, false},
      {"text", orvela_NewOvString(p, "abc"), OV_STRING, 3, true},
      {"bytes with a zero", orvela_NewOvBytes(p, 3, "a\0b"), OV_STRING, 3, true},
      {"no bytes", orvela_NewOvBytes(p, 0, "x"), OV_STRING, 0, false},
      {"none data", orvela_NewOvBytes(p, 5, nullptr), OV_UNDEF, 0, false},
      {"undefined", orvela_NewOvUndef(p), OV_UNDEF, 0, false},
      {"new", orvela_NewOvData(p), OV_UNDEF, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.d, nullptr);
    EXPECT_EQ(c.d->Type, c.type);
    EXPECT_EQ(c.d->Size, c.size);
    EXPECT_EQ(c.d->Value.pValue != nullptr, c.bytes);
    if (c.bytes) {
      EXPECT_EQ(c.d->Value.pValue[c.size], 0);
    }
    orvela_DestroyOvData(p, c.d);
  }
  OvData *bytes = orvela_NewOvBytes(p, 3, "a\0b");
  EXPECT_EQ(bytes_of(bytes), std::string("a\0b", 3));
  orvela_DestroyOvData(p, bytes);
  EXPECT_EQ(orvela_NewOvBytes(p, -1, "x"), nullptr);
  OvData *l = orvela_NewOvLong(p, INT64_MIN), *r = orvela_NewOvDouble(p, -0.5);
  EXPECT_TRUE(l->Type == OV_LONG && l->Value.lValue == INT64_MIN);
  EXPECT_TRUE(r->Type == OV_DOUBLE && r->Value.dValue == -0.5);
  orvela_DestroyOvData(p, l);
  orvela_DestroyOvData(p, r);
  EXPECT_EQ(orvela_NewOvLong(nullptr, 1), nullptr);
  orvela_DestroyOvData(p, nullptr);
}

TEST_F(OvDataTest, RecordsAndTheirBytesGoBackToTheObjectsSegment) {
  const uint64_t before = segment_size(p);
  OvData *s = orvela_NewOvString(p, "some text");
  // Strictly more than one record, because the text has a buffer of its own. Undefining releases
  // only that buffer, so exactly one record remains counted until the destroy.
  EXPECT_GT(segment_size(p), before + sizeof(OvData));
  orvela_UndefOvData(p, s);
  EXPECT_EQ(s->Type, OV_UNDEF);
  EXPECT_EQ(s->Value.pValue, nullptr);
  EXPECT_EQ(segment_size(p), before + sizeof(OvData));
  orvela_UndefOvData(p, s); // again: nothing left to release
  orvela_DestroyOvData(p, s);
  EXPECT_EQ(segment_size(p), before);

  // The letter b takes two arguments, a long length and a pointer, so these five values fill four
  // records. The count given to the destroy is that of records, not of values.
  OvData *args = orvela_NewOvArgs(p, "s b i s", "one", 3L, "two", int64_t{3}, "three");
  ASSERT_NE(args, nullptr);
  orvela_DestroyOvArgs(p, args, 4);
  EXPECT_EQ(segment_size(p), before);
}

TEST_F(OvDataTest, ArgumentListsFollowTheFormatLetters) {
  // A variadic call does not convert its arguments to what the letters expect, so the caller must
  // pass the exact types: int64_t for i, double for r.
  OvData *a = orvela_NewOvArgs(p, "i r s", int64_t{1}, 2.5, "ab");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a[0].Type == OV_LONG && a[0].Value.lValue == 1);
  EXPECT_TRUE(a[1].Type == OV_DOUBLE && a[1].Value.dValue == 2.5);
  EXPECT_TRUE(a[2].Type == OV_STRING && a[2].Size == 2 && bytes_of(&a[2]) == "ab");
  orvela_DestroyOvArgs(p, a, 3);

  // either case; other characters skipped; none texts and data
  a = orvela_NewOvArgs(p, "U-S,B;b:s", static_cast<const char *>(nullptr), 2L, static_cast<const void *>(nullptr),
                       2L, "x\0y", "");
  // U takes no argument, so the six values serve the other four letters. A null text becomes an
  // empty string here, unlike in orvela_NewOvString, while null data still gives an undefined
  // record. The lower-case b takes 2 of the 3 bytes, an x and a zero.
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a[0].Type, OV_UNDEF);
  EXPECT_TRUE(a[1].Type == OV_STRING && a[1].Size == 0 && a[1].Value.pValue == nullptr);
  EXPECT_EQ(a[2].Type, OV_UNDEF);
  EXPECT_TRUE(a[3].Type == OV_STRING && bytes_of(&a[3]) == std::string("x\0y", 2));
  EXPECT_TRUE(a[4].Type == OV_STRING && a[4].Size == 0 && a[4].Value.pValue == nullptr);
  orvela_DestroyOvArgs(p, a, 5);

  const uint64_t before = segment_size(p);
  EXPECT_EQ(orvela_NewOvArgs(p, ""), nullptr);
  EXPECT_EQ(orvela_NewOvArgs(p, nullptr), nullptr);
  EXPECT_EQ(orvela_NewOvArgs(p, "xyz 12"), nullptr);
  // The first string already exists when the length -1 is met, so the unchanged segment size below
  // proves that it was released again.
  EXPECT_EQ(orvela_NewOvArgs(p, "s b", "made first", -1L, "x"), nullptr); // a negative length
  EXPECT_EQ(segment_size(p), before);
}

// At every limit of the object's segment a constructor either succeeds completely or returns
// none having released all it made.
TEST_F(OvDataTest, ConstructorsReleaseWhatTheyMadeWhenMemoryRunsOut) {
  const uint64_t before = segment_size(p);
  int failed = 0, made = 0;
  // The limit grows one byte at a time, from no room at all to 3 x 24 + 64 = 136 extra bytes, so
  // that allocations fail at different points. s is still held while the list is made, so both
  // share the same allowance.
  for (uint64_t extra = 0; extra <= 3 * sizeof(OvData) + 64; ++extra) {
    alloc_SegmentLimit(p->Segment, before + extra);
    OvData *s = orvela_NewOvString(p, "0123456789");
    OvData *a = orvela_NewOvArgs(p, "s i s", "first", int64_t{2}, "second");
    if (s) {
      EXPECT_EQ(bytes_of(s), "0123456789");
      made++;
    } else {
      failed++;
    }
    if (a) {
      EXPECT_EQ(bytes_of(&a[2]), "second");
    }
    // Either pointer may be null at this point; both destroy functions have to accept that.
    orvela_DestroyOvData(p, s);
    orvela_DestroyOvArgs(p, a, 3);
    EXPECT_EQ(segment_size(p), before) << "limit " << before + extra;
  }
  // A limit of 0 removes the limit. The counts below then show that the range covered both failing
  // and succeeding constructors.
  alloc_SegmentLimit(p->Segment, 0);
  EXPECT_GT(failed, 0);
  EXPECT_GT(made, 0);
}

// A program run once, whose functions the tests call.
class CallTest : public ::testing::Test {
 protected:
  // The output callback is a plain function, so what it needs is kept in static members. load
  // resets them for each test; a callback_node of 0 means no nested call, and a callback_error of
  // -1 that none was made.
  static inline OvProgram *running = nullptr; // for the output callback
  static inline std::string output;
  static inline long callback_node = 0;
  static inline int callback_error = -1;

  OvProgram *p = nullptr;

  // Receives the output one character at a time, and an exclamation mark starts the nested call.
  // The result is appended to output directly, not printed by the program, so it cannot trigger
  // this function again.
  static void capture(char c, void *) {
    output += c;
    if (c == '!' && callback_node) {
      OvData result;
      orvela_InitOvData(running, &result);
      OvData *args = orvela_NewOvArgs(running, "i", int64_t{3});
      callback_error = orvela_CallArgEx(running, callback_node, &result, 1, args);
      if (result.Type == OV_LONG) output += "<" + std::to_string(result.Value.lValue) + ">";
      orvela_DestroyOvArgs(running, args, 1);
    }
  }

  // Only loads the program; each test runs it itself. Anything set in the static members must be
  // set after this call, which clears them.
  void load(const std::string &source) {
    ASSERT_NE(p = orvela_new(std::malloc, std::free), nullptr);
    running = p;
    output.clear();
    callback_node = 0;
    callback_error = -1;
    orvela_SetStdout(p, capture);
    ASSERT_EQ(orvela_LoadProgramString(p, source.data(), static_cast<long>(source.size())), 0);
  }
  void TearDown() override {
    if (p) orvela_destroy(p);
    running = nullptr;
  }
  // Uses EXPECT because the fatal ASSERT macros cannot be used in a function that returns a value.
  // A lookup result of 0 means that the name was not found.
  long node(const char *name) {
    long n = orvela_LookupFunctionByName(p, name);
    EXPECT_NE(n, 0) << name;
    return n;
  }
};

TEST_F(CallTest, ACallWhenMemoryRunsOutReturnsOneAndLeavesTheArguments) {
  // The function returns the bytes of b and also replaces the number in a with them, so a
  // successful call must copy the large string out twice.
  load("function id(a, b)\n  id = b & \"\"\n  a = b\nend function\n");
  ASSERT_EQ(orvela_Run(p, ""), 0);
  const std::string big(3000, 'x'); // beyond the pooled string sizes: its own block every time
  OvData *args = orvela_NewOvArgs(p, "i b", int64_t{7}, static_cast<long>(big.size()), big.data());
  ASSERT_NE(args, nullptr);
  OvData result;
  orvela_InitOvData(p, &result);

  // the run's variable memory is full: no argument can be made
  void *memory = p->Execution->Memory->Segment;
  // With the limit at the current size, the next request for more memory from this segment fails.
  alloc_SegmentLimit(memory, static_cast<MemorySegment *>(memory)->CurrentSize);
  EXPECT_EQ(orvela_CallArgEx(p, node("main::id"), &result, 2, args), 1);
  EXPECT_TRUE(args[0].Type == OV_LONG && args[0].Value.lValue == 7);
  EXPECT_EQ(bytes_of(&args[1]), big);
  alloc_SegmentLimit(memory, 0);

  // the object's segment is full: the function ran, but its values cannot be copied out
  const uint64_t before = segment_size(p);
  alloc_SegmentLimit(p->Segment, before);
  EXPECT_EQ(orvela_CallArgEx(p, node("main::id"), &result, 2, args), 1);
  // The function had already assigned a, so its old value 7 is not restored: what cannot be copied
  // out is left undefined.
  EXPECT_EQ(result.Type, OV_UNDEF);
  EXPECT_EQ(args[0].Type, OV_UNDEF);
  EXPECT_EQ(segment_size(p), before - big.size()); // the old bytes of the string argument went
  alloc_SegmentLimit(p->Segment, 0);

  // The failed call has changed args, so a new list is needed. Its success shows that the program
  // stays usable after both failures.
  OvData *more = orvela_NewOvArgs(p, "i b", int64_t{7}, static_cast<long>(big.size()), big.data());
  EXPECT_EQ(orvela_CallArgEx(p, node("main::id"), &result, 2, more), 0);
  EXPECT_EQ(bytes_of(&result), big);
  EXPECT_EQ(bytes_of(&more[0]), big);
  // result lives on the stack, so only its bytes are released; destroying it would also try to
  // free the record itself.
  orvela_UndefOvData(p, &result);
  orvela_DestroyOvArgs(p, more, 2);
  orvela_DestroyOvArgs(p, args, 2);
}

// A host callback that calls into the program while it runs: the running subroutine continues
// with its own local variables and error handling.
TEST_F(CallTest, ACallFromACallbackLeavesTheRunningProgramUndisturbed) {
  // The expected output traces the run: the exclamation mark triggers twice(3), which adds <6>;
  // show then still prints its own a as 5, error 3 reaches its handler, and the main program goes
  // on to print after.
  load("function twice(x)\n  twice = x * 2\nend function\n"
       "sub show\n  local a\n  a = 5\n  on error goto handler\n  print \"!\"\n  print a\n  error 3\n"
       "  exit sub\nhandler:\n  print \" trapped \", error()\nend sub\n"
       "show\nprint \" after\"\n");
  // The lookup works on a program that is loaded but not yet run, and has to follow load, which
  // sets callback_node to 0.
  callback_node = node("main::twice");
  EXPECT_EQ(orvela_Run(p, ""), 0);
  EXPECT_EQ(callback_error, 0);
  EXPECT_EQ(output, "!<6>5 trapped 3 after");
}

TEST_F(CallTest, ArgumentsOfEveryKindComeBackConverted) {
  load("function f(a, b, c, d)\n  a = \"now text\"\n  b = 1.5\n  c = 2\n  d[1] = 0\nend function\n");
  ASSERT_EQ(orvela_Run(p, ""), 0);
  // The letter u consumes no value, so three values make four records.
  OvData *args = orvela_NewOvArgs(p, "iusr", int64_t{1}, "was text", 0.25);
  OvData result;
  orvela_InitOvData(p, &result);
  // A type set in advance shows that the call itself resets the result when the function assigns
  // none.
  result.Type = OV_LONG;
  EXPECT_EQ(orvela_CallArgEx(p, node("main::f"), &result, 4, args), 0);
  EXPECT_EQ(result.Type, OV_UNDEF); // no value was assigned to f
  // The text has 8 characters, so index 8 holds the terminating zero.
  EXPECT_TRUE(args[0].Type == OV_STRING && bytes_of(&args[0]) == "now text" && args[0].Value.pValue[8] == 0);
  EXPECT_TRUE(args[1].Type == OV_DOUBLE && args[1].Value.dValue == 1.5);
  EXPECT_TRUE(args[2].Type == OV_LONG && args[2].Value.lValue == 2);
  EXPECT_EQ(args[3].Type, OV_UNDEF); // now an array
  orvela_DestroyOvArgs(p, args, 4);
}

// ---- statically linked modules ----

std::string module_log;
// These entries only append to module_log, so its text shows which were called and in what order.
void init_a() { module_log += "init a;"; }
void fini_a() { module_log += "fini a;"; }
void other_a() { module_log += "other a;"; }
void init_b() { module_log += "init b;"; }
// Stands behind the names _INIT and _init_ below; its text would appear in the log if names were
// matched without regard to case or only by their beginning.
void wrong_case_b() { module_log += "INIT b;"; }

TEST(StaticModules, InitAndFinishCallTheirEntriesInTableOrder) {
  static const StaticModuleFunction a[] = {{"_init", reinterpret_cast<void *>(init_a)},
                                           {"other", reinterpret_cast<void *>(other_a)},
                                           {"_fini", reinterpret_cast<void *>(fini_a)},
                                           {nullptr, nullptr}};
  static const StaticModuleFunction b[] = {{"_INIT", reinterpret_cast<void *>(wrong_case_b)},
                                           {"_init", reinterpret_cast<void *>(init_b)},
                                           {"_init_", reinterpret_cast<void *>(wrong_case_b)},
                                           {nullptr, nullptr}};
  // The module with a null function table sits between two others to show that it is skipped; only
  // a null module name ends the table.
  static const StaticModuleEntry modules[] = {{"a", a}, {"none", nullptr}, {"b", b}, {nullptr, nullptr}};
  // The table pointer is global, so it is saved and put back for whatever runs later in the same
  // process.
  const StaticModuleEntry *saved = StaticallyLinkedModules;
  StaticallyLinkedModules = modules;
  orvela_InitStaticModules();
  EXPECT_EQ(module_log, "init a;init b;");
  module_log.clear();
  orvela_FinishStaticModules();
  // Module b has no _fini entry, which is simply passed over.
  EXPECT_EQ(module_log, "fini a;");
  StaticallyLinkedModules = saved;
  module_log.clear();
  orvela_InitStaticModules(); // the engine's own table holds only its end
  orvela_FinishStaticModules();
  EXPECT_EQ(module_log, "");
}

} // namespace
