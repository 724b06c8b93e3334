// Source reader: lines and their origins, include and import files, module header directories,
// first lines, use lines, name resolution and the character iterator.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orvela/alloc.h"
#include "orvela/config.h"
#include "orvela/preproc.h"
#include "orvela/reader.h"
#include "source_fixture.h"
#include "test_support.h"

// Writes small program trees to a temporary directory or a memory map, reads them through
// reader_ReadLines and compares the resulting linked list of lines, with each line's file name and
// number, against expected text. The Reader wrapper owns one SourceReader with its segment and
// gathers reported codes, and Config supplies the include directories and the include limit, which
// must be set before the read starts. Other tests call path joining, the character iterator and
// the case-insensitive comparisons directly. Later tests add failing allocations and a hand-made
// preprocessor to check how a read stops early.
static_assert(sizeof(SourceLine) == 40);
// The offsets step by eight bytes from 0 to 32 and the size is 40, so the layout is five
// eight-byte slots. Reordering or resizing a field stops the build here instead of changing the
// layout unnoticed.
static_assert(offsetof(SourceLine, Text) == 0);
static_assert(offsetof(SourceLine, LineNumber) == 8);
static_assert(offsetof(SourceLine, Length) == 16);
static_assert(offsetof(SourceLine, FileName) == 24);
static_assert(offsetof(SourceLine, Next) == 32);

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

using namespace sourcetest;

// A reader over a segment of its own, reporting into [reports].
struct Reader {
  SourceReader r;
  std::vector<Report> reports;
  // reader_ReadLines takes a writable char pointer, which data() gives. As a member the name lives
  // as long as the reader, so a pointer kept to it stays valid until the next read() call.
  std::string mainName;

  explicit Reader(CompiledConfig *cfg = nullptr) {
    // Reports land in the member vector through its address, so a Reader has to stay where it was
    // built.
    initReader(&r, &reports);
    r.Configuration = cfg;
  }
  // Finishes whatever segment r.Segment points to at this moment, so a test that swaps the pointer
  // must put the original back before the Reader goes out of scope.
  ~Reader() { alloc_FinishSegment(r.Segment); }

  int read(const std::string &file) {
    mainName = file;
    return reader_ReadLines(&r, mainName.data());
  }

  // Every line as "file(line):text" with the file name relative to [base].
  std::vector<std::string> lines(const std::string &base = "") const {
    // Walks the list from r.Lines in reading order. Text carries its own newline, so an expected
    // entry ends in \n unless the source line had none and none was added.
    std::vector<std::string> out;
    for (SourceLine *l = r.Lines; l; l = l->Next) {
      std::string f = l->FileName;
      // rfind with position 0 is a starts-with test. The base has to end in the separator, since
      // expected names such as m.bas(1) have no leading slash.
      if (!base.empty() && f.rfind(base, 0) == 0) f = f.substr(base.size());
      out.push_back(f + "(" + std::to_string(l->LineNumber) + "):" + l->Text);
      // Length counts the terminating zero: the line "a\n" has Length 3. The check runs on each
      // line of every test that calls lines().
      EXPECT_EQ(static_cast<size_t>(l->Length), std::strlen(l->Text) + 1);
    }
    return out;
  }

  std::vector<unsigned> codes() const { return codesOf(reports); }
};

// A compiled configuration made from text.
struct Config {
  CompiledConfig cfg;
  explicit Config(const TempDir &dir, const std::string &text) {
    cft_init(&cfg, nullptr, nullptr, nullptr);
    // EXPECT is used because a fatal ASSERT returns from the function, which a constructor does
    // not allow. The file name is fixed, so a second Config in the same directory rewrites the
    // file; the first has already been read by then.
    EXPECT_EQ(cft_ReadTextConfig(&cfg, dir.write("basic.conf.txt", text).c_str()), 0);
  }
  ~Config() { cft_DropConfig(&cfg); }
};

using Lines = std::vector<std::string>;

// AddFinalNewline completes only a last line that lacks its newline: "a\nb" gives "b\n", while
// "a\nb\n" gets no third line. A carriage return before the newline stays in the text.
TEST(Reader, LinesAndTheFinalNewline) {
  TempDir d;
  struct Case {
    const char *content;
    bool addFinalNewline;
    Lines expected;
  } cases[] = {
      {"a\nb\n", true, {"m.bas(1):a\n", "m.bas(2):b\n"}},
      {"a\nb", true, {"m.bas(1):a\n", "m.bas(2):b\n"}},
      {"a\nb", false, {"m.bas(1):a\n", "m.bas(2):b"}},
      {"a\r\n\n", true, {"m.bas(1):a\r\n", "m.bas(2):\n"}},
      {"\n", false, {"m.bas(1):\n"}},
  };
  for (const Case &c : cases) {
    Reader rd;
    // The flag is set between construction and reading, because the lines are built during the
    // read.
    rd.r.AddFinalNewline = c.addFinalNewline ? 1 : 0;
    ASSERT_EQ(rd.read(d.write("m.bas", c.content)), 0) << c.content;
    EXPECT_EQ(rd.lines(d.path()), c.expected) << c.content;
    EXPECT_TRUE(rd.reports.empty());
  }
}

TEST(Reader, LongLinesGrowTheBuffer) {
  TempDir d;
  // With its newline the first line needs 5001 bytes, far beyond one step of 1024, and the second
  // needs exactly 1024. The final size must be a multiple of 1024 that holds the first line, so at
  // least 5120.
  std::string big(5000, 'x'), mid(1023, 'y');
  Reader rd;
  ASSERT_EQ(rd.read(d.write("m.bas", big + "\n" + mid + "\nz")), 0);
  // The last line z comes out with a newline although this test sets no flag, so a fresh Reader
  // starts with AddFinalNewline on.
  EXPECT_EQ(rd.lines(d.path()), (Lines{"m.bas(1):" + big + "\n", "m.bas(2):" + mid + "\n", "m.bas(3):z\n"}));
  EXPECT_GE(rd.r.LineBufferSize, 5001);
  EXPECT_EQ(rd.r.LineBufferSize % 1024, 0);
}

TEST(Reader, EmptyOrMissingMainFile) {
  TempDir d;
  {
    Reader rd;
    // An empty main file returns 69 without a report or an error count, unlike a missing one,
    // which returns 68 and is reported as well.
    EXPECT_EQ(rd.read(d.write("empty.bas", "")), 69);
    EXPECT_EQ(rd.r.Lines, nullptr);
    EXPECT_TRUE(rd.reports.empty());
  }
  {
    Reader rd;
    std::string missing = d.path("missing.bas");
    EXPECT_EQ(rd.read(missing), 68);
    ASSERT_EQ(rd.reports.size(), 1u);
    EXPECT_EQ(rd.reports[0].code, 68u);
    EXPECT_EQ(rd.reports[0].file, missing);
    EXPECT_EQ(rd.reports[0].line, 0);
    EXPECT_EQ(rd.r.ErrorCount, 1);
  }
  {
    Reader rd;  // no name at all: counted, not reported
    EXPECT_EQ(reader_ReadLines(&rd.r, nullptr), 68);
    EXPECT_EQ(rd.r.ErrorCount, 1);
    EXPECT_TRUE(rd.reports.empty());
  }
}

// The line is taken out only when it is the first of the file and starts in column one with #! or
// lower-case @goto. Leading blanks, upper case or a later position leave it among the ordinary
// lines, which the line count of each case shows.
TEST(Reader, FirstLineIsKeptAside) {
  TempDir d;
  struct Case {
    const char *content;
    const char *firstLine;  // none: not taken out
    size_t lines;
  } cases[] = {
      {"#!/usr/bin/basic\nprint 1\n", "#!/usr/bin/basic\n", 1},
      {"@goto start\nprint 1\n", "@goto start\n", 1},
      {"  #!/usr/bin/basic\nprint 1\n", nullptr, 2},
      {"@GOTO x\nprint 1\n", nullptr, 2},
      {"print 1\n#!x\n", nullptr, 2},
  };
  for (const Case &c : cases) {
    Reader rd;
    ASSERT_EQ(rd.read(d.write("m.bas", c.content)), 0);
    if (c.firstLine) {
      ASSERT_NE(rd.r.FirstLine, nullptr) << c.content;
      EXPECT_STREQ(rd.r.FirstLine, c.firstLine);
    } else {
      EXPECT_EQ(rd.r.FirstLine, nullptr) << c.content;
    }
    EXPECT_EQ(rd.lines().size(), c.lines) << c.content;
  }
  Reader only;  // a program that is only its first line has no lines left, and that is no error
  // The file has content, so the result is 0 and not the 69 of an empty file, even though the line
  // list is empty.
  EXPECT_EQ(only.read(d.write("m.bas", "#!/bin/basic")), 0);
  EXPECT_EQ(only.r.Lines, nullptr);
}

TEST(Reader, RelativeIncludesInSubdirectories) {
  TempDir d;
  // Leading blanks, upper case, trailing blanks and a carriage return are all accepted around an
  // include line.
  d.write("dir/main.bas", "a = 1\n  INCLUDE \"sub/lib.bas\"  \r\nb = 2\ninclude\"x.bas\"\n");
  d.write("dir/sub/lib.bas", "lib 1\nimport \"../common/c.bas\"\ninclude \"deep\\d.bas\"\nlib 4");
  d.write("dir/common/c.bas", "common 1\n");
  d.write("dir/sub/deep/d.bas", "deep 1\ndeep 2\n");
  Reader rd;
  ASSERT_EQ(rd.read(d.path("dir/main.bas")), 0);
  EXPECT_EQ(rd.lines(d.path()), (Lines{
                                    "dir/main.bas(1):a = 1\n",
                                    "dir/sub/lib.bas(1):lib 1\n",
                                    "dir/common/c.bas(1):common 1\n",
                                    "dir/sub/deep/d.bas(1):deep 1\n",
                                    "dir/sub/deep/d.bas(2):deep 2\n",
                                    "dir/sub/lib.bas(4):lib 4\n",
                                    "dir/main.bas(3):b = 2\n",
                                    "dir/main.bas(4):include\"x.bas\"\n",  // no white space: no include line
                                }));
  EXPECT_TRUE(rd.reports.empty());
  // The list holds lib.bas, c.bas and d.bas; the main file is not in it.
  int included = 0;
  for (IncludedFile *f = rd.r.IncludedFiles; f; f = f->Next) included++;
  EXPECT_EQ(included, 3);
}

// An import is skipped when the file was brought in before, whether by import or by include, while
// include splices the file in again each time. A skipped import line vanishes without a report,
// and x still has number 3 because numbering follows the source file.
TEST(Reader, ImportOnceIncludeTwice) {
  TempDir d;
  d.write("a.bas", "A\n");
  struct Case {
    const char *main;
    Lines expected;
  } cases[] = {
      {"import \"a.bas\"\nimport \"a.bas\"\nx\n", {"a.bas(1):A\n", "m.bas(3):x\n"}},
      {"include \"a.bas\"\ninclude \"a.bas\"\nx\n", {"a.bas(1):A\n", "a.bas(1):A\n", "m.bas(3):x\n"}},
      {"include \"a.bas\"\nIMPORT \"a.bas\"\nx\n", {"a.bas(1):A\n", "m.bas(3):x\n"}},
      {"import \"a.bas\"\ninclude \"a.bas\"\n", {"a.bas(1):A\n", "a.bas(1):A\n"}},
  };
  for (const Case &c : cases) {
    Reader rd;
    ASSERT_EQ(rd.read(d.write("m.bas", c.main)), 0);
    EXPECT_EQ(rd.lines(d.path()), c.expected) << c.main;
    EXPECT_TRUE(rd.reports.empty());
  }
}

TEST(Reader, SelfIncludeEndsInOneReport) {
  TempDir d;
  std::string self = d.write("self.bas", "x\ninclude \"self.bas\"\n");
  {
    Reader rd;
    ASSERT_EQ(rd.read(self), 0);
    EXPECT_EQ(rd.codes(), std::vector<unsigned>{63});
    EXPECT_EQ(rd.reports[0].file, self);
    EXPECT_EQ(rd.reports[0].line, 2);
    EXPECT_EQ(rd.r.ErrorCount, 1);
    // Each splice replaces the include line with one x and a new include line. The main file's x
    // and 999 more make 1000 lines, and the include line that hits the limit is the last one.
    EXPECT_EQ(rd.lines().size(), 1000u + 1u);  // 999 splices, the last include line stays
  }
  // A limit of 3 allows two splices, so three x lines and the refused include line remain. The
  // configuration is declared before the reader and is therefore destroyed after it.
  Config cfg(d, "maxinclude 3\n");
  Reader rd(&cfg.cfg);
  ASSERT_EQ(rd.read(self), 0);
  EXPECT_EQ(rd.lines(d.path()), (Lines{"self.bas(1):x\n", "self.bas(1):x\n", "self.bas(1):x\n",
                                       "self.bas(2):include \"self.bas\"\n"}));
  EXPECT_EQ(rd.codes(), std::vector<unsigned>{63});

  Config unlimited(d, "maxinclude 0\n");  // no limit: a chain of 1200 includes goes through
  for (int i = 0; i < 1200; i++) d.write("c" + std::to_string(i) + ".bas", "include \"c" + std::to_string(i + 1) + ".bas\"\n");
  // c1199.bas names this file and ends the chain. Each file before it holds nothing but an include
  // line, so a single line is left after 1200 splices, more than the 999 allowed without a
  // configuration.
  d.write("c1200.bas", "end\n");
  Reader deep(&unlimited.cfg);
  ASSERT_EQ(deep.read(d.path("c0.bas")), 0);
  EXPECT_EQ(deep.lines(d.path()), Lines{"c1200.bas(1):end\n"});
  EXPECT_TRUE(deep.reports.empty());
}

// An unquoted name is looked up in the configured directories in their order, so both.bas comes
// from x. The failures differ: a header that is not found gives 62 and its line stays, a missing
// quoted file gives 68 and its line is removed, and an include without a name gives 61 and stays.
TEST(Reader, ModuleHeadersSearchConfiguredDirectoriesInOrder) {
  TempDir d;
  d.write("x/only_x.bas", "from x\n");
  d.write("y/only_y.bas", "from y\n");
  d.write("x/both.bas", "both in x\n");
  d.write("y/both.bas", "both in y\n");
  Config cfg(d, "maxinclude 100\ninclude \"" + d.path("x/") + "\"\ninclude \"" + d.path("y/") + "\"\n");
  struct Case {
    const char *main;
    Lines expected;
    std::vector<unsigned> codes;
  } cases[] = {
      {"include only_y.bas\n", {"y/only_y.bas(1):from y\n"}, {}},
      {"import only_x.bas\n", {"x/only_x.bas(1):from x\n"}, {}},
      {"include both.bas\n", {"x/both.bas(1):both in x\n"}, {}},
      {"include none.bas\n", {"m.bas(1):include none.bas\n"}, {62}},
      {"include \"none.bas\"\nz\n", {"m.bas(2):z\n"}, {68}},
      {"include\n", {"m.bas(1):include\n"}, {61}},
  };
  for (const Case &c : cases) {
    Reader rd(&cfg.cfg);
    ASSERT_EQ(rd.read(d.write("m.bas", c.main)), 0);
    EXPECT_EQ(rd.lines(d.path()), c.expected) << c.main;
    EXPECT_EQ(rd.codes(), c.codes) << c.main;
  }
  // Without a configuration a module header is never found.
  Reader none;
  ASSERT_EQ(none.read(d.write("m.bas", "include both.bas\n")), 0);
  EXPECT_EQ(none.codes(), std::vector<unsigned>{62});
  EXPECT_EQ(none.reports[0].line, 1);
}

TEST(Reader, DebugDisplayTellsTheSearch) {
  TempDir d;
  d.write("y/h.bas", "H\n");
  d.write("lib.bas", "L\n");
  Config cfg(d, "include \"" + d.path("x/") + "\"\ninclude \"" + d.path("y/") + "\"\n");
  Reader rd(&cfg.cfg);
  // The flag is global to the process, so it is cleared again before the first ASSERT, which could
  // leave the test early and let the output spill into later tests.
  GlobalDebugDisplayFlag = 1;
  testing::internal::CaptureStderr();
  int rc = rd.read(d.write("m.bas", "include h.bas\ninclude \"lib.bas\"\n"));
  std::string err = testing::internal::GetCapturedStderr();
  GlobalDebugDisplayFlag = 0;
  ASSERT_EQ(rc, 0);
  // Each directory tried gets its own line, first x with FAILED and then y with OK. The quoted
  // lib.bas goes straight to the Including line because it is not searched for.
  EXPECT_EQ(err, "Searching installed module header file 'h.bas' ...\n"
                 "Checking installed module header file location '" + d.path("x/h.bas") + "' Result=FAILED\n"
                 "Checking installed module header file location '" + d.path("y/h.bas") + "' Result=OK\n"
                 "Including file '" + d.path("y/h.bas") + "'\n"
                 "Including file '" + d.path("lib.bas") + "'\n");
}

TEST(Reader, OverlongConfiguredDirectoryIsReportedAndSkipped) {
  TempDir d;
  d.write("y/h.bas", "found\n");
  // The first directory is 1102 characters long. It costs one report with code 61, and the search
  // goes on to y, where the header is found.
  Config cfg(d, "include \"/" + std::string(1100, 'a') + "/\"\ninclude \"" + d.path("y/") + "\"\n");
  Reader rd(&cfg.cfg);
  ASSERT_EQ(rd.read(d.write("m.bas", "include h.bas\n")), 0);
  EXPECT_EQ(rd.codes(), std::vector<unsigned>{61});
  EXPECT_EQ(rd.lines(d.path()), Lines{"y/h.bas(1):found\n"});
}

TEST(Reader, BadIncludeLinesStayAndAreReported) {
  TempDir d;
  d.write("lib.bas", "L\n");
  std::string main = d.write("m.bas",
                             "include \"lib.bas\" x\n"  // trailing garbage
                             "import \"lib.bas\n"       // no closing quote
                             "include \"missing.bas\"\n"
                             "include \"lib.bas\"\t\n");
  Reader rd;
  ASSERT_EQ(rd.read(main), 0);
  // The two malformed lines stay in the program, the line with the missing file is removed, and
  // the fourth is valid despite its trailing tab. The read still returns 0, so a caller has to
  // look at ErrorCount as well.
  EXPECT_EQ(rd.lines(d.path()), (Lines{"m.bas(1):include \"lib.bas\" x\n", "m.bas(2):import \"lib.bas\n",
                                       "lib.bas(1):L\n"}));
  ASSERT_EQ(rd.codes(), (std::vector<unsigned>{61, 61, 68}));
  EXPECT_EQ(rd.reports[0].line, 1);
  EXPECT_EQ(rd.reports[1].line, 2);
  EXPECT_EQ(rd.reports[2].file, d.path("missing.bas"));
  EXPECT_EQ(rd.reports[2].line, 0);
  EXPECT_EQ(rd.r.ErrorCount, 3);
}

// The included name is joined to the directory of the including file, backslashes become slashes,
// and each name followed by /.. is dropped in one forward pass. From /p/q/main.bas, ../../x
// becomes /p/q/../../x; dropping q/.. leaves /p/../x, which is not looked at again.
TEST(Reader, RelateFile) {
  struct Case {
    const char *including, *included, *expected;
  } cases[] = {
      {"/home/u/main.bas", "../lib/x.bas", "/home/lib/x.bas"},
      {"/home/u/main.bas", "lib.bas", "/home/u/lib.bas"},
      {"/a/main.bas", "../x", "/x"},
      {"main.bas", "a/b/../../x", "a/../x"},  // one pass, it does not go back
      {"main.bas", "lib.bas", "lib.bas"},
      {"d\\main.bas", "sub\\..\\x.bas", "d/x.bas"},
      {"/p/main.bas", "/abs/../x.bas", "/abs/../x.bas"},  // absolute: used as it is
      {"/p/main.bas", "\\abs\\x.bas", "/abs/x.bas"},
      {"/p/main.bas", "", "/p/"},
      {"/p/q/main.bas", "../../x", "/p/../x"},
      {"/p/main.bas", "./../x", "/p/./../x"},  // "./.." is not the directory itself
      {"/p/main.bas", "a//../x", "/p/a//../x"},
      {"/p/main.bas", "../../x", "/../x"},
  };
  Reader rd;
  for (const Case &c : cases) {
    // The function takes writable strings, so each case works on copies and not on the literals.
    std::string a = c.including, b = c.included;
    char *got = reader_RelateFile(&rd.r, a.data(), b.data());
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got, c.expected) << c.including << " + " << c.included;
  }
}

// A use line is recognised in either case and after leading blanks, but needs white space behind
// the word, so usex y stays. Only the first word after use is the name: "other extra" gives other.
// A rest of 1100 characters is too long, so that line stays and is reported with 65.
TEST(Reader, UseLinesAreRemovedAndHandedToTheLoader) {
  TempDir d;
  std::string longRest(1100, 'p');
  Reader rd;
  ASSERT_EQ(rd.read(d.write("m.bas", "a\n  USE dbg\nuse  other extra\nb\nuse " + longRest + "\nusex y\n")), 0);
  EXPECT_EQ(rd.lines(d.path()), (Lines{"m.bas(1):a\n", "m.bas(4):b\n", "m.bas(5):use " + longRest + "\n",
                                       "m.bas(6):usex y\n"}));
  ASSERT_EQ(rd.codes(), (std::vector<unsigned>{66, 66, 65}));
  EXPECT_EQ(rd.reports[0].extra, "dbg");
  EXPECT_EQ(rd.reports[0].line, 2);
  EXPECT_EQ(rd.reports[1].extra, "other");
  EXPECT_EQ(rd.reports[2].line, 5);
  EXPECT_EQ(rd.reports[2].extra.substr(0, 10), "pppppppppp");
}

TEST(Reader, Iteration) {
  TempDir d;
  Reader rd;
  // The explicit length of 7 covers the two letters, three high bytes and two newlines. The loop
  // below makes ten calls, so three of them go past the end.
  ASSERT_EQ(rd.read(d.write("m.bas", std::string("ab\n\xc3\xa9\xff\n", 7))), 0);
  EXPECT_STREQ(reader_FileName(&rd.r), "No-File");
  EXPECT_EQ(reader_LineNumber(&rd.r), 0);
  reader_StartIteration(&rd.r);
  std::vector<int> chars;
  std::vector<int64_t> lines;
  for (int i = 0; i < 10; i++) {
    chars.push_back(reader_NextCharacter(&rd.r));
    lines.push_back(reader_LineNumber(&rd.r));
  }
  // 0xFF reads as -1, like the end; the other high bytes come as negative values too.
  EXPECT_EQ(chars, (std::vector<int>{'a', 'b', '\n', -61, -87, -1, '\n', -1, -1, -1}));
  EXPECT_EQ(lines, (std::vector<int64_t>{1, 1, 1, 2, 2, 2, 2, 0, 0, 0}));
  EXPECT_STREQ(reader_FileName(&rd.r), "No-File");
  EXPECT_STREQ(reader_FileName(nullptr), "No-File");
  EXPECT_EQ(reader_LineNumber(nullptr), 0);
  EXPECT_EQ(reader_NextCharacter(nullptr), -1);
}

// Input from memory through the replaceable input functions; included files come from the
// same map of names.
TEST(Reader, ReplaceableInputFunctions) {
  // The main name prog has no directory part, so inc resolves to plain inc and matches its key in
  // the map.
  MemoryFiles m{{{"prog", "one\ninclude \"inc\"\nthree"}, {"inc", "two\n"}}};
  Reader rd;
  readFromMemory(&rd.r, &m);
  ASSERT_EQ(rd.read("prog"), 0);
  EXPECT_EQ(rd.lines(), (Lines{"prog(1):one\n", "inc(1):two\n", "prog(3):three\n"}));
}

// Every allocation failing in turn: the reading ends with 1 or a reported 1, never a crash.
TEST(Reader, AllocationFailures) {
  TempDir d;
  d.write("lib.bas", "L1\nL2\n");
  std::string main = d.write("m.bas", "#!x\na\ninclude \"lib.bas\"\n" + std::string(3000, 'b') + "\nc\n");
  // Each pass uses a new reader and lets a later allocation fail. The loop ends with the first
  // pass that returns 0 without reports, which means that the failure point lies beyond the last
  // allocation.
  for (long n = 0;; n++) {
    Reader rd;
    // The wrapper keeps the real segment and takes its place in r.Segment, so the replaced
    // allocation functions receive the wrapper.
    FailingSegment f{rd.r.Segment, n};
    rd.r.AllocFunction = failingAlloc;
    rd.r.FreeFunction = failingFree;
    rd.r.Segment = &f;
    int rc = rd.read(main);
    // The destructor of rd finishes r.Segment, and f is destroyed before rd, so the real segment
    // must be back before any exit from the pass.
    rd.r.Segment = f.segment;
    if (rc == 0 && rd.reports.empty()) {
      // The five lines are a, L1, L2, the 3000 letters and c. The #! line is kept aside and the
      // include line is replaced.
      EXPECT_EQ(rd.lines().size(), 5u);
      EXPECT_GT(n, 5);
      break;
    }
    EXPECT_TRUE(rc == 1 || (rc == 0 && rd.codes() == std::vector<unsigned>{1})) << n << " rc " << rc;
    // Bounds the loop, which would otherwise run forever if no pass ever succeeded.
    ASSERT_LT(n, 1000);
  }
}

// A preprocessor record made by hand: every reader phase reaches it once, in order, and a
// non-zero answer stops the reading.
struct Seen {
  std::vector<int64_t> phases;
  // The phases run from 1 to 5, so -1 matches none of them and the read goes through.
  int64_t failAt = -1;
};
// The entry point is a plain function and cannot capture the test's local Seen, so it is reached
// through this pointer, set anew for each pass.
Seen *gSeen;
int recorder(PreprocessorContext *, int64_t *phase, void *data) {
  EXPECT_NE(data, nullptr);
  gSeen->phases.push_back(*phase);
  return *phase == gSeen->failAt ? 56 : 0;
}

TEST(Reader, PreprocessorPhases) {
  TempDir d;
  std::string main = d.write("m.bas", "x\n");
  for (int64_t failAt : {-1, 1, 3, 5}) {
    Seen seen;
    seen.failAt = failAt;
    gSeen = &seen;
    PreprocessorList list{};
    ipreproc_InitStructure(&list);
    PreprocessorRecord rec{};
    rec.PreprocessorEntry = recorder;
    // The one record is both ends of the list, so nothing has to be loaded. It lives on the stack
    // and is declared before the reader that uses it.
    list.FirstPreprocessor = list.LastPreprocessor = &rec;
    list.PreprocessorCount = 1;
    Reader rd;
    rd.r.Preprocessors = &list;
    int rc = rd.read(main);
    std::vector<int64_t> expected;
    // The failing phase is itself recorded and the later ones are not: failAt 3 expects 1, 2, 3,
    // and -1 expects all five.
    for (int64_t p = 1; p <= 5 && (failAt < 0 || p <= failAt); p++) expected.push_back(p);
    EXPECT_EQ(seen.phases, expected);
    EXPECT_EQ(rc, failAt < 0 ? 0 : 56);
  }
}

TEST(Reader, CaseInsensitiveComparison) {
  struct Case {
    const char *a, *b;
    size_t n;
    bool equal, nequal;
  } cases[] = {
      {"Include", "INCLUDE", 7, true, true}, {"abc", "abd", 2, false, true}, {"", "", 0, true, true},
      {"ab", "abc", 2, false, true},         {"a[", "A{", 2, false, false},  {"\xc4", "\xe4", 1, false, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(stricmp(c.a, c.b) == 0, c.equal) << c.a << " " << c.b;
    EXPECT_EQ(strnicmp(c.a, c.b, c.n) == 0, c.nequal) << c.a << " " << c.b;
  }
  // As raw bytes, a (97) would sort after B (66); the order is therefore that of the folded
  // letters.
  EXPECT_LT(stricmp("a", "B"), 0);
  EXPECT_GT(stricmp("b", "A"), 0);
}

}  // namespace
