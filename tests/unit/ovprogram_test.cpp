// The interpreter object: creation and destruction with the host's allocator, settings, the
// configuration and the cache file name and lookup.
#include <gtest/gtest.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "api/ovprogram.h"
#include "orvela/code.h"
#include "orvela/config.h"
#include "orvela/execute.h"
#include "orvela/orvela.h"
#include "orvela/preproc.h"
#include "heap_count.h"

namespace {

namespace fs = std::filesystem;

// The host's allocation pair, counting live blocks and failing the Nth call when asked.
long live_blocks = 0, calls = 0, fail_at = 0;
void *counting_alloc(size_t n) {
  if (++calls == fail_at) return nullptr;
  void *p = std::malloc(n);
  if (p) live_blocks++;
  return p;
}
void counting_free(void *p) {
  if (p) live_blocks--;
  std::free(p);
}

class OvProgramTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("ovprogram-" + std::to_string(::getpid()));
  void SetUp() override {
    live_blocks = calls = fail_at = 0;
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Compiles [text] into a configuration file and returns its name.
  std::string config_file(const std::string &text) {
    std::string txt = (dir / "conf.txt").string(), bin = (dir / "conf.bin").string();
    std::ofstream(txt) << text;
    CompiledConfig c;
    cft_init(&c, nullptr, nullptr, nullptr);
    EXPECT_EQ(cft_ReadTextConfig(&c, txt.c_str()), 0);
    EXPECT_EQ(cft_WriteConfig(&c, bin.c_str()), 0);
    cft_DropConfig(&c);
    return bin;
  }
};

TEST_F(OvProgramTest, DestroyReleasesEverythingTheObjectAllocated) {
  OvProgram *p = orvela_new(counting_alloc, counting_free);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->AllocFunction, counting_alloc);
  EXPECT_EQ(p->ReportFunction, report_report);
  EXPECT_EQ(p->ReportPointer, stderr);
  EXPECT_EQ(p->FileName, nullptr);
  EXPECT_EQ(p->Execution, nullptr);
  EXPECT_EQ(orvela_LoadConfiguration(p, config_file("maxstep 5\ncache \"/tmp/c/\"\n").c_str()), 0);
  EXPECT_EQ(orvela_SetFileName(p, "first.bas"), 0);
  EXPECT_EQ(orvela_SetFileName(p, "second.bas"), 0);
  EXPECT_STREQ(p->FileName, "second.bas");
  EXPECT_EQ(orvela_GetCacheFileName(p), 0);
  EXPECT_GT(live_blocks, 0);
  orvela_destroy(p);
  EXPECT_EQ(live_blocks, 0);
}

TEST_F(OvProgramTest, CreationFailsCleanlyWhenTheHostAllocatorFails) {
  for (long n = 1; n <= 2; n++) {
    live_blocks = calls = 0;
    fail_at = n;
    EXPECT_EQ(orvela_new(counting_alloc, counting_free), nullptr) << "failing call " << n;
    EXPECT_EQ(live_blocks, 0);
  }
}

// Reports only keep their codes.
std::vector<unsigned> reported_codes;
int keep_code(void *, char *, int64_t, unsigned int code, int, int *counter, char *, uint64_t *) {
  reported_codes.push_back(code);
  if (counter) ++*counter;
  return 0;
}
void no_output(char, void *) {}

// Each host allocation in turn fails, from the object's creation through reading, lexing,
// analysing and building a small program to its run: every attempt either copes or fails with
// error 1, and none leaves anything allocated.
TEST_F(OvProgramTest, EveryHostAllocationMayFailFromCreationToRun) {
  const std::string source =
      "global g\ng = \"a\" & 1\nfunction twice(a)\n  twice = a & a\nend function\n"
      "for i = 1 to 3\n  g = twice(g)\nnext i\nprint g, \"\\n\"\n";
  long n = 1;
  for (;; n++) {
    ASSERT_LT(n, 5000);
    live_blocks = calls = 0;
    fail_at = n;
    reported_codes.clear();
    OvProgram *p = orvela_new(counting_alloc, counting_free);
    if (!p) {
      EXPECT_EQ(live_blocks, 0) << n;
      continue;
    }
    orvela_SetReportFunction(p, keep_code);
    orvela_SetStdout(p, no_output);
    int r = orvela_LoadProgramString(p, source.data(), static_cast<long>(source.size()));
    if (r == 0) r = orvela_Run(p, "");
    // The first report says why; the analyser goes on after it and may report what follows
    // from the statement it lost.
    if (r != 0) {
      EXPECT_EQ(reported_codes.empty() ? static_cast<unsigned>(r) : reported_codes[0], 1u) << n;
    }
    orvela_destroy(p);
    EXPECT_EQ(live_blocks, 0) << n;
    if (calls < fail_at) {  // no allocation failed: the program ran through
      EXPECT_EQ(r, 0);
      break;
    }
  }
  EXPECT_GT(n, 20) << "the sweep went past the object's creation";
}

TEST_F(OvProgramTest, SettingsAndAMissingConfiguration) {
  OvProgram *p = orvela_new(std::malloc, std::free);
  orvela_SetCgiFlag(p);
  EXPECT_EQ(p->ReportFlags, 1u);
  EXPECT_EQ(orvela_SetFileName(p, nullptr), 0);
  EXPECT_EQ(p->FileName, nullptr);
  // A file that cannot be read leaves an empty configuration: lookups find nothing.
  EXPECT_EQ(orvela_LoadConfiguration(p, (dir / "none.bin").c_str()), 1);
  ASSERT_NE(p->Configuration, nullptr);
  EXPECT_EQ(p->Configuration->NodeCount, 0u);
  char *name = nullptr;
  ::setenv("ZODIZIDURA", "/some/where.conf", 1);
  EXPECT_EQ(orvela_GetConfigFileName(p, &name), 0);
  EXPECT_STREQ(name, "/some/where.conf");
  ::unsetenv("ZODIZIDURA");
  orvela_destroy(p);
}

TEST_F(OvProgramTest, CacheFileNameIsTheDirectoryAndTheDigestLettersOfTheName) {
  OvProgram *p = orvela_new(std::malloc, std::free);
  EXPECT_EQ(orvela_LoadConfiguration(p, config_file("cache \"/tmp/c/\"\n").c_str()), 0);
  EXPECT_EQ(orvela_GetCacheFileName(p), 131); // no file name yet
  orvela_SetFileName(p, "prog.bas");
  EXPECT_EQ(orvela_GetCacheFileName(p), 0);
  EXPECT_STREQ(p->CacheFileName, "/tmp/c/BGKFKHCGBJBNNKODOKBOOJIOFGLBKCON");
  orvela_SetFileName(p, "./prog.bas");
  EXPECT_EQ(orvela_GetCacheFileName(p), 0);
  EXPECT_STREQ(p->CacheFileName, "/tmp/c/HMNLGKMAPKPMAPMJAEIJGDANKMHJJALN");
  // The directory text and the name together may hold at most 255 characters.
  orvela_SetFileName(p, std::string(255 - 7, 'n').c_str());
  EXPECT_EQ(orvela_GetCacheFileName(p), 0);
  orvela_SetFileName(p, std::string(256 - 7, 'n').c_str());
  EXPECT_EQ(orvela_GetCacheFileName(p), 132);
  orvela_destroy(p);

  p = orvela_new(std::malloc, std::free);
  EXPECT_EQ(orvela_LoadConfiguration(p, config_file("cache \"" + std::string(256, 'c') + "\"\n").c_str()), 0);
  orvela_SetFileName(p, "p");
  EXPECT_EQ(orvela_GetCacheFileName(p), 132);
  orvela_destroy(p);

  p = orvela_new(std::malloc, std::free);
  EXPECT_EQ(orvela_LoadConfiguration(p, config_file("maxstep 1\n").c_str()), 0);
  orvela_SetFileName(p, "prog.bas");
  EXPECT_EQ(orvela_GetCacheFileName(p), 131); // no cache configured
  EXPECT_EQ(orvela_UseCacheFile(p), 131);
  EXPECT_EQ(orvela_SaveCacheFile(p), 0);
  orvela_destroy(p);
}

// A binary program file head: the format byte and this build's version record.
std::string binary_head() {
  std::string b = "8";
  const unsigned char record[72] = {0x42, 0x41, 0x53, 0x1a, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                    '3',  's',  '3',  '3',  0, 0, 0, 0, 'U', 'b', 'u', 'n', 't', 'u', '6', '4',
                                    0,    0,    0,    0,    0, 0, 0, 0};
  b.append(reinterpret_cast<const char *>(record), 72);
  return b;
}

void set_mtime(const fs::path &p, time_t t) {
  utimbuf times{t, t};
  ASSERT_EQ(::utime(p.c_str(), &times), 0);
}

TEST_F(OvProgramTest, UseCacheFileTakesOnlyANewerBinaryCacheFile) {
  fs::create_directories(dir / "cache");
  std::string source = (dir / "prog.bas").string();
  std::ofstream(source) << "print 1\n";
  OvProgram *p = orvela_new(std::malloc, std::free);
  EXPECT_EQ(orvela_LoadConfiguration(p, config_file("cache \"" + (dir / "cache").string() + "/\"\n").c_str()), 0);
  orvela_SetFileName(p, source.c_str());
  EXPECT_EQ(orvela_UseCacheFile(p), 131); // no cache file yet
  std::string cache = p->CacheFileName;

  struct Case {
    std::string contents;
    time_t cache_time;
    int expected;
  } cases[] = {
      {binary_head(), 2000, 131},       // the same time as the source
      {binary_head(), 1999, 131},       // older
      {"print 1\n", 3000, 131},         // newer but not a binary program
      {"#!/bin/basic\n" + binary_head(), 3000, 0},
      {binary_head(), 3000, 0},
  };
  for (const auto &c : cases) {
    std::ofstream(cache, std::ios::binary) << c.contents;
    set_mtime(source, 2000);
    set_mtime(cache, c.cache_time);
    orvela_SetFileName(p, source.c_str());
    EXPECT_EQ(orvela_UseCacheFile(p), c.expected) << c.cache_time;
    EXPECT_EQ(std::string(p->FileName), c.expected == 0 ? cache : source);
    EXPECT_EQ(orvela_IsFileBinaryFormat(p), c.expected == 0 ? 1 : 0);
  }
  orvela_destroy(p);
}

std::string captured;
void capture_stdout(char c, void *) { captured += c; }

// The first object builds the source and saves its cache file; a later object finds it up to
// date and runs the loaded program without reading the source.
TEST_F(OvProgramTest, SavedCacheFileServesTheNextObject) {
  fs::create_directories(dir / "cache");
  std::string source = (dir / "prog.bas").string();
  std::ofstream(source) << "print \"from source\"\n";
  std::string config = config_file("cache \"" + (dir / "cache").string() + "/\"\n");

  OvProgram *p = orvela_new(counting_alloc, counting_free);
  EXPECT_EQ(orvela_LoadConfiguration(p, config.c_str()), 0);
  orvela_SetFileName(p, source.c_str());
  EXPECT_EQ(orvela_UseCacheFile(p), 131);
  ASSERT_EQ(orvela_LoadSourceProgram(p), 0);
  int saved = -1;
  EXPECT_EQ(heapcount::during([&] { saved = orvela_SaveCacheFile(p); }), 0) << "the cache takes no heap";
  EXPECT_EQ(saved, 0);
  std::string cache = p->CacheFileName;
  ASSERT_TRUE(fs::exists(cache + ".lines"));
  orvela_destroy(p);
  EXPECT_EQ(live_blocks, 0);
  ASSERT_TRUE(fs::exists(cache));
  set_mtime(source, 1000);

  // The source changes but stays older: the cached program runs.
  std::ofstream(source) << "print \"changed\"\n";
  set_mtime(source, 1000);
  p = orvela_new(counting_alloc, counting_free);
  EXPECT_EQ(orvela_LoadConfiguration(p, config.c_str()), 0);
  orvela_SetFileName(p, source.c_str());
  ASSERT_EQ(orvela_UseCacheFile(p), 0);
  EXPECT_EQ(std::string(p->FileName), cache);
  int loaded = -1;
  EXPECT_EQ(heapcount::during([&] { loaded = orvela_LoadBinaryProgram(p); }), 0);
  ASSERT_EQ(loaded, 0);
  EXPECT_NE(p->Builder->Lines, nullptr);
  captured.clear();
  orvela_SetStdout(p, capture_stdout);
  EXPECT_EQ(orvela_Run(p, ""), 0);
  EXPECT_EQ(captured, "from source");

  // Loading another program replaces the code and the run state made for the old one.
  std::string other = (dir / "other.bin").string();
  OvProgram *q = orvela_new(std::malloc, std::free);
  std::string text = "print \"other\"\n";
  ASSERT_EQ(orvela_LoadProgramString(q, text.data(), static_cast<long>(text.size())), 0);
  ASSERT_EQ(orvela_SaveCode(q, other.c_str()), 0);
  orvela_destroy(q);
  orvela_SetFileName(p, other.c_str());
  ASSERT_EQ(orvela_LoadBinaryProgram(p), 0);
  captured.clear();
  EXPECT_EQ(orvela_Run(p, ""), 0);
  EXPECT_EQ(captured, "other");
  orvela_destroy(p);
  EXPECT_EQ(live_blocks, 0);

  // A cache directory that does not exist: the cache file cannot be saved (59), and a failed
  // load leaves nothing behind either.
  p = orvela_new(counting_alloc, counting_free);
  EXPECT_EQ(orvela_LoadConfiguration(p, config_file("cache \"" + (dir / "none").string() + "/\"\n").c_str()), 0);
  orvela_SetReportPointer(p, std::tmpfile());
  orvela_SetFileName(p, source.c_str());
  ASSERT_EQ(orvela_LoadSourceProgram(p), 0);
  EXPECT_EQ(orvela_SaveCacheFile(p), 59);
  orvela_SetFileName(p, source.c_str()); // source text is no binary program
  EXPECT_EQ(orvela_LoadBinaryProgram(p), 1);
  orvela_destroy(p);
  EXPECT_EQ(live_blocks, 0);
}

TEST_F(OvProgramTest, InternalPreprocessorsGetAListOfTheirOwn) {
  OvProgram *p = orvela_new(counting_alloc, counting_free);
  char *none[] = {nullptr};
  EXPECT_EQ(orvela_LoadInternalPreprocessor(p, none), 0);
  ASSERT_NE(p->Preprocessors, nullptr);
  PreprocessorList *list = p->Preprocessors;
  EXPECT_EQ(list->Program, p);
  EXPECT_NE(list->ListSegment, nullptr);
  EXPECT_EQ(list->PreprocessorCount, 0);
  // A name that the configuration does not define is refused; the list stays.
  char name[] = "nosuch";
  char *one[] = {name, nullptr};
  EXPECT_NE(orvela_LoadInternalPreprocessor(p, one), 0);
  EXPECT_EQ(p->Preprocessors, list);
  orvela_destroy(p);
  EXPECT_EQ(live_blocks, 0);
}

TEST_F(OvProgramTest, ProgramStringIsReadLikeAFileWithIncludesFromFiles) {
  OvProgram *p = orvela_new(counting_alloc, counting_free);
  const char text[] = "#!x\na = 1\n";
  EXPECT_EQ(orvela_LoadProgramString(p, text, static_cast<long>(sizeof text - 1)), 0);
  EXPECT_STREQ(p->FileName, "");
  EXPECT_STREQ(p->FirstLine, "#!x\n");
  ASSERT_NE(p->Builder, nullptr);
  EXPECT_EQ(p->Reader, nullptr);
  orvela_destroy(p);
  EXPECT_EQ(live_blocks, 0);

  // The text stands for main.bas, which does not exist; its include is read from the file beside it.
  std::ofstream(dir / "inc.bas") << "b = 2\n";
  p = orvela_new(counting_alloc, counting_free);
  orvela_SetFileName(p, (dir / "main.bas").c_str());
  const char with_include[] = "include \"inc.bas\"\na = 1\n";
  EXPECT_EQ(orvela_LoadProgramString(p, with_include, static_cast<long>(sizeof with_include - 1)), 0);
  orvela_destroy(p);

  // Only the given length is read, and errors are counted as for a file.
  p = orvela_new(counting_alloc, counting_free);
  orvela_SetReportPointer(p, std::tmpfile());
  const char cut[] = "a = 1\nb = (2\n";
  EXPECT_EQ(orvela_LoadProgramString(p, cut, 6), 0);
  orvela_destroy(p);
  p = orvela_new(counting_alloc, counting_free);
  orvela_SetReportPointer(p, std::tmpfile());
  EXPECT_EQ(orvela_LoadProgramString(p, cut, static_cast<long>(sizeof cut - 1)), 1);
  orvela_destroy(p);
  EXPECT_EQ(live_blocks, 0);
}

// Runs the program built on [p] and returns what it printed, or its error code.
std::string run_capturing(OvProgram *p) {
  std::FILE *out = std::tmpfile();
  int saved = ::dup(1);
  std::fflush(stdout);
  ::dup2(::fileno(out), 1);
  int r = orvela_Run(p, "");
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  std::rewind(out);
  std::string text;
  for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
  std::fclose(out);
  return r ? "error " + std::to_string(r) : text;
}

TEST_F(OvProgramTest, RunsTwiceKeepingGlobalsUnlessReset) {
  OvProgram *p = orvela_new(counting_alloc, counting_free);
  const char text[] = "s = s & \"x\"\nprint s, \"\\n\"\n";
  ASSERT_EQ(orvela_LoadProgramString(p, text, static_cast<long>(sizeof text - 1)), 0);
  EXPECT_EQ(run_capturing(p), "x\n");
  EXPECT_EQ(run_capturing(p), "xx\n");
  orvela_ResetVariables(p);
  EXPECT_EQ(run_capturing(p), "x\n");
  orvela_destroy(p);
  EXPECT_EQ(live_blocks, 0);
}

TEST_F(OvProgramTest, AnInheritedProgramSharesTheCodeAndConfiguration) {
  OvProgram *a = orvela_new(counting_alloc, counting_free);
  EXPECT_EQ(orvela_LoadConfiguration(a, config_file("maxstep 100\n").c_str()), 0);
  const char text[] = "print \"shared\\n\"\n";
  ASSERT_EQ(orvela_LoadProgramString(a, text, static_cast<long>(sizeof text - 1)), 0);

  OvProgram *b = orvela_new(counting_alloc, counting_free);
  EXPECT_EQ(orvela_InheritConfiguration(b, nullptr), 1);
  EXPECT_EQ(orvela_InheritConfiguration(b, a), 0);
  EXPECT_EQ(b->Configuration, a->Configuration);
  EXPECT_EQ(orvela_InheritBinaryProgram(b, b), 1); // nothing built there
  EXPECT_EQ(orvela_InheritBinaryProgram(b, a), 0);
  EXPECT_EQ(b->Builder->CommandArray, a->Builder->CommandArray);
  EXPECT_EQ(run_capturing(b), "shared\n");
  orvela_destroy(b); // leaves the shared code alone
  EXPECT_EQ(run_capturing(a), "shared\n");
  orvela_destroy(a);
  EXPECT_EQ(live_blocks, 0);
}

TEST_F(OvProgramTest, UnconfiguredStepsFailWithTheirCodes) {
  OvProgram *p = orvela_new(std::malloc, std::free);
  char *none[] = {nullptr};
  char name[] = "dbg";
  char *one[] = {name, nullptr};
  ASSERT_EQ(orvela_SetFileName(p, "prog.bas"), 0);
  EXPECT_EQ(orvela_RunExternalPreprocessor(p, none), 0);
  EXPECT_EQ(orvela_RunExternalPreprocessor(p, one), 71); // no executable configured for it
  EXPECT_EQ(orvela_Run(p, ""), 1); // nothing built or loaded to run
  EXPECT_EQ(p->Execution, nullptr);
  orvela_destroy(p);
}

TEST_F(OvProgramTest, SourcePhasesAreMadeAndReleasedWithTheObject) {
  // Purging phases that do not exist does nothing.
  OvProgram *p = orvela_new(counting_alloc, counting_free);
  orvela_PurgeReaderMemory(p);
  orvela_PurgeLexerMemory(p);
  orvela_PurgeSyntaxerMemory(p);
  EXPECT_EQ(p->Reader, nullptr);

  std::string good = (dir / "good.bas").string(), bad = (dir / "bad.bas").string(), empty = (dir / "empty.bas").string();
  std::ofstream(good) << "#!/usr/bin/basic\nprint \"a\"\n";
  std::ofstream(bad) << "a = 1 +\nprint 1\nb = (2\n";
  std::ofstream(empty) << "";
  orvela_SetReportPointer(p, std::tmpfile()); // the reports of bad.bas go nowhere visible

  orvela_SetFileName(p, good.c_str());
  EXPECT_EQ(orvela_LoadSourceProgram(p), 0);
  EXPECT_STREQ(p->FirstLine, "#!/usr/bin/basic\n");
  // After the build only the builder remains of the phases.
  EXPECT_EQ(p->Reader, nullptr);
  EXPECT_EQ(p->Lexer, nullptr);
  EXPECT_EQ(p->Analyser, nullptr);
  ASSERT_NE(p->Builder, nullptr);
  EXPECT_GT(p->Builder->NodeCount, 0u);
  // Prepared twice for running: the second time the execution state is reused.
  EXPECT_EQ(orvela_NoRun(p), 0);
  ExecuteObject *eo = p->Execution;
  ASSERT_NE(eo, nullptr);
  EXPECT_EQ(orvela_NoRun(p), 0);
  EXPECT_EQ(p->Execution, eo);
  // Settings made after the execution state exists reach it too.
  int marker = 0;
  orvela_SetEmbedPointer(p, &marker);
  orvela_SetReportPointer(p, stdout);
  EXPECT_EQ(eo->EmbedPointer, &marker);
  EXPECT_EQ(eo->ReportPointer, stdout);
  orvela_destroy(p);
  EXPECT_EQ(live_blocks, 0);

  p = orvela_new(counting_alloc, counting_free);
  orvela_SetReportPointer(p, std::tmpfile());
  orvela_SetFileName(p, bad.c_str());
  EXPECT_EQ(orvela_LoadSourceProgram(p), 2); // two erroneous lines, both counted
  orvela_destroy(p);
  EXPECT_EQ(live_blocks, 0);

  p = orvela_new(counting_alloc, counting_free);
  orvela_SetFileName(p, empty.c_str());
  EXPECT_EQ(orvela_LoadSourceProgram(p), 69);
  orvela_SetFileName(p, (dir / "missing.bas").c_str());
  orvela_PurgeReaderMemory(p);
  orvela_SetReportPointer(p, std::tmpfile());
  EXPECT_EQ(orvela_LoadSourceProgram(p), 68);
  orvela_destroy(p);
  EXPECT_EQ(live_blocks, 0);
}

// The report function an embedder installs: what the last report said.
struct Reported {
  std::string file;
  int64_t line = -1;
  unsigned code = 0;
} reported;
int capture_report(void *, char *file, int64_t line, unsigned code, int, int *, char *, uint64_t *) {
  reported = {file ? file : "<none>", line, code};
  return 0;
}

// A report function may cut the texts it is given in place, as report_report cuts a long extra
// text. What it saw before cutting, in [reported] and [reported_extra].
std::string reported_extra;
int cutting_report(void *, char *file, int64_t line, unsigned code, int, int *, char *extra, uint64_t *) {
  reported = {file ? file : "<none>", line, code};
  reported_extra = extra ? extra : "<none>";
  if (file) file[0] = '\0';
  if (extra) extra[0] = '\0';
  return 0;
}

// A run's report hands over copies: the line table's file name and the module's error text are
// the same for the next report.
TEST_F(OvProgramTest, RunErrorReportsHandOverCopiesOfTheirTexts) {
  const std::string source = (dir / "prog.bas").string();
  std::ofstream(source) << "print 1\nerror 7\n";
  OvProgram *p = orvela_new(std::malloc, std::free);
  orvela_SetReportFunction(p, cutting_report);
  orvela_SetStdout(p, [](char, void *) {});
  orvela_SetFileName(p, source.c_str());
  ASSERT_EQ(orvela_LoadSourceProgram(p), 0);
  ASSERT_EQ(orvela_Run(p, ""), 7);
  std::string module_text(100, 'm');
  p->Execution->ModuleErrorText = module_text.data();
  for (int i = 0; i < 2; ++i) {
    reported = {};
    execute_ReportError(p->Execution, OV_MAX_ERROR_CODE + 1);
    EXPECT_EQ(reported.file, source) << i;
    EXPECT_EQ(reported.line, 2) << i;
    EXPECT_EQ(reported_extra, std::string(100, 'm')) << i;
  }
  p->Execution->ModuleErrorText = nullptr;
  orvela_destroy(p);
}

// An error that ends a run reaches the embedder's report function with the file and line of the
// statement, also for an object sharing the built code; loaded from the cache, the program keeps
// its lines through the table beside the cache file, and only a table that fits that file.
TEST_F(OvProgramTest, RunErrorsAreReportedWhereTheyHappened) {
  fs::create_directories(dir / "cache");
  std::string source = (dir / "prog.bas").string();
  std::ofstream(source) << "print \"a\"\n\nerror 7\n";
  std::string config = config_file("cache \"" + (dir / "cache").string() + "/\"\n");

  OvProgram *p = orvela_new(counting_alloc, counting_free);
  orvela_SetReportFunction(p, capture_report);
  EXPECT_EQ(orvela_LoadConfiguration(p, config.c_str()), 0);
  orvela_SetFileName(p, source.c_str());
  EXPECT_EQ(orvela_UseCacheFile(p), 131);
  ASSERT_EQ(orvela_LoadSourceProgram(p), 0);
  EXPECT_EQ(orvela_SaveCacheFile(p), 0);
  const std::string cache = p->CacheFileName, table = cache + ".lines";
  EXPECT_TRUE(fs::exists(table));
  captured.clear();
  orvela_SetStdout(p, capture_stdout);
  ASSERT_EQ(orvela_Run(p, ""), 7);
  execute_ReportError(p->Execution, 7);
  EXPECT_EQ(reported.file, source);
  EXPECT_EQ(reported.line, 3);
  EXPECT_EQ(reported.code, 7u);

  OvProgram *q = orvela_new(counting_alloc, counting_free);
  orvela_SetReportFunction(q, capture_report);
  ASSERT_EQ(orvela_InheritBinaryProgram(q, p), 0);
  orvela_SetStdout(q, capture_stdout);
  ASSERT_EQ(orvela_Run(q, ""), 7);
  reported = {};
  execute_ReportError(q->Execution, 7);
  EXPECT_EQ(reported.file, source);
  EXPECT_EQ(reported.line, 3);
  orvela_destroy(q);
  orvela_destroy(p);
  EXPECT_EQ(live_blocks, 0);

  // From the cache: the same place. Then with the table's entries spoilt (a node past the end of
  // the program) or its key, the table is refused and the report has no place.
  set_mtime(source, 1000);
  auto run_cached = [&]() {
    OvProgram *c = orvela_new(counting_alloc, counting_free);
    orvela_SetReportFunction(c, capture_report);
    EXPECT_EQ(orvela_LoadConfiguration(c, config.c_str()), 0);
    orvela_SetFileName(c, source.c_str());
    EXPECT_EQ(orvela_UseCacheFile(c), 0);
    EXPECT_EQ(orvela_LoadBinaryProgram(c), 0);
    orvela_SetStdout(c, capture_stdout);
    EXPECT_EQ(orvela_Run(c, ""), 7);
    reported = {};
    execute_ReportError(c->Execution, 7);
    orvela_destroy(c);
    EXPECT_EQ(live_blocks, 0);
    return reported.file + ":" + std::to_string(reported.line);
  };
  EXPECT_EQ(run_cached(), source + ":3");
  std::string bytes;
  {
    std::ifstream in(table, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), 48u + 24u);
  for (auto [offset, value] : {std::pair<size_t, char>{48, 0x7f}, {8, 0x01}, {20, 0x55}}) {
    std::string spoilt = bytes;
    spoilt[offset + (offset == 48 ? 7 : 0)] = value; // the first entry's node, the size, the digest
    std::ofstream(table, std::ios::binary | std::ios::trunc) << spoilt;
    set_mtime(source, 1000);
    EXPECT_EQ(run_cached(), ":0") << offset;
  }
}

} // namespace
