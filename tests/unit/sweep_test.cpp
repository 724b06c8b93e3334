// The allocation-failure sweep: a small program touching every phase (an included file, a
// function, arrays and their copies, strings, a trapped error) is read, built and run once for
// every allocation it makes, with that one allocation failing. Each attempt must end cleanly
// (the full output, or error 1 from the phase that ran out), give back every block of the
// host's allocator, and leave the process able to run the program again at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "orvela/orvela.h"
#include "runtime/alloc_fault.h"

namespace {

long g_live = 0;
void *countingAlloc(size_t n) {
  void *p = std::malloc(n);
  if (p) g_live++;
  return p;
}
void countingFree(void *p) {
  if (p) g_live--;
  std::free(p);
}
std::string g_out, g_reports;
void collect(char c, void *) { g_out.push_back(c); }
int quiet(void *, char *, int64_t line, unsigned code, int severity, int *counter, char *, uint64_t *) {
  g_reports += " " + std::to_string(code) + "@" + std::to_string(line);
  if (counter && severity > 1) ++*counter;
  return 0;
}

const char *kMain =
    "include \"lib.bas\"\n"
    "on error goto trap\n"
    "a[1] = \"one\"\n"
    "a[2] = twice(21)\n"
    "a[3][1] = 2.5\n"
    "b = a\n"
    "s = join(\",\", a[1], b[2], b[3][1]) & string(3, \"x\")\n"
    "print s, \" \", ucase(mid(s, 2, 3)), \" \", format(\"%05d\", b[2]), \"\\n\"\n"
    "error 7\n"
    "print \"not reached\\n\"\n"
    "trap:\n"
    "print \"trapped \", error(), \"\\n\"\n";
const char *kLib =
    "function twice(x)\n"
    "  local t\n"
    "  t[0] = x\n"
    "  twice = t[0] * 2\n"
    "end function\n";
const char *kExpected = "one,42,2.500000xxx NE, 00042\ntrapped 7\n";

struct Attempt {
  int load = -1;
  int run = -1;
  std::string out;
};

Attempt attempt(const std::string &main, uint64_t fail_at) {
  Attempt a;
  g_out.clear();
  g_reports.clear();
  const uint64_t start = alloc_FaultCount();
  if (fail_at) alloc_FaultAt(fail_at == UINT64_MAX ? UINT64_MAX : start + fail_at);
  OvProgram *p = orvela_new(countingAlloc, countingFree);
  if (!p) {  // the object itself could not be made
    alloc_FaultAt(0);
    a.load = 1;
    return a;
  }
  orvela_SetReportFunction(p, quiet);
  orvela_SetStdout(p, collect);
  a.load = orvela_SetFileName(p, main.c_str());
  if (a.load == 0) a.load = orvela_LoadSourceProgram(p);
  if (a.load == 0) a.run = orvela_Run(p, "");
  alloc_FaultAt(0);
  orvela_destroy(p);
  a.out = g_out;
  return a;
}

TEST(AllocationSweep, EveryFailingAllocationEndsCleanly) {
  std::string dir = ::testing::TempDir() + "sweep_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
  std::string main = dir + "_main.bas", lib = dir + "_lib.bas";
  std::ofstream(main) << std::string(kMain).replace(std::string(kMain).find("lib.bas"), 7, lib);
  std::ofstream(lib) << kLib;

  // The allocations of one clean attempt, counted with the seam armed to fail none.
  const uint64_t before = alloc_FaultCount();
  Attempt clean = attempt(main, UINT64_MAX);
  const uint64_t total = alloc_FaultCount() - before;
  ASSERT_EQ(clean.load, 0);
  ASSERT_EQ(clean.run, 0);
  ASSERT_EQ(clean.out, kExpected);
  ASSERT_GT(total, 50u);

  for (uint64_t n = 1; n <= total; n++) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(total));
    g_live = 0;
    Attempt a = attempt(main, n);
    const std::string trapped = "trapped 1\n";  // the program's own handler caught error 1
    if (a.load == 0 && a.run == 0) {
      const bool caught = a.out.size() >= trapped.size() && a.out.compare(a.out.size() - trapped.size(), trapped.size(), trapped) == 0;
      EXPECT_TRUE(a.out == kExpected || caught) << a.out;
    } else {
      EXPECT_EQ(a.load == 0 ? a.run : a.load, 1) << a.out << " reports:" << g_reports;
    }
    EXPECT_EQ(g_live, 0);
    // The next object works as if nothing had happened.
    Attempt next = attempt(main, 0);
    EXPECT_EQ(next.run, 0);
    EXPECT_EQ(next.out, kExpected);
    if (HasFailure()) break;
  }
  std::remove(main.c_str());
  std::remove(lib.c_str());
}

}  // namespace
