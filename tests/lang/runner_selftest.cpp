// The program test runner checked on its own: its reading of the expectation markers, and its
// verdicts when it runs a stand-in interpreter (a shell script) on fixture programs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lang_spec.h"
#include "subprocess.h"

namespace {

namespace fs = std::filesystem;

// Markers are looked up by the start of each comment's text, so the plain comment and the print
// statement are passed over without error. The indented quote and the quote with no blank after it
// are both accepted forms of a marker.
TEST(LangSpec, ReadsEveryMarker) {
  const char *source =
      "' a plain comment\n"
      "print \"a\\n\"\n"
      "' expect: a\n"
      "  ' expect:\n"
      "'expect-part: no end\n"
      "' expect stderr: warning text\n"
      "' expect error &H76 line 12\n"
      "' expect runtime error &h3\n"
      "' args: x  y\n"
      "' flags: -c\n"
      "' stdin: one\n"
      "' stdin: two\n"
      "' config: conf.txt\n"
      "' no-roundtrip\n";
  LangCase c = lang_ParseCase(source, "prog.bas");
  // "expect: a" gives "a\n", the empty "expect:" gives a lone "\n", and "expect-part:" adds its
  // text with no line end.
  EXPECT_EQ(c.expected_stdout, "a\n\nno end");
  ASSERT_EQ(c.expected_stderr.size(), 3u);
  EXPECT_FALSE(c.expected_stderr[0].report);
  EXPECT_EQ(c.expected_stderr[0].text, "warning text");
  EXPECT_EQ(c.expected_stderr[1].text, "prog.bas(12): error &H76:");
  EXPECT_EQ(c.expected_stderr[2].text, "(0): error &H3:");
  EXPECT_EQ(c.args, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(c.flags, (std::vector<std::string>{"-c"}));
  EXPECT_EQ(c.stdin_text, "one\ntwo\n");
  EXPECT_FALSE(c.roundtrip);
  EXPECT_EQ(c.config_text, "conf.txt");
  EXPECT_TRUE(c.has_build_errors());
  EXPECT_EQ(c.expected_status(), 0x76); // the first error's code is the exit status
  EXPECT_FALSE(c.skip);
}

// The status marker is consulted before the error list, so 7 wins over the 3 that &H3 would give.
TEST(LangSpec, StatusMarkerWinsAndMisspeltMarkersAreRefused) {
  LangCase c = lang_ParseCase("' expect runtime error &H3\n' status: 7\n' skip: later\n", "p.bas");
  EXPECT_EQ(c.expected_status(), 7);
  EXPECT_EQ(c.skip, "later");
  EXPECT_FALSE(c.has_build_errors());
  EXPECT_EQ(lang_ParseCase("print 1\n", "p.bas").expected_status(), 0);
  // Text starting with "expect" that fits no known form throws, whereas other unknown comments are
  // ignored.
  EXPECT_THROW(lang_ParseCase("' expect stdout: x\n", "p.bas"), LangSpecError);
  EXPECT_THROW(lang_ParseCase("' status: many\n", "p.bas"), LangSpecError);
  EXPECT_THROW(lang_ParseCase("' expect runtime error &H3 line 0\n", "p.bas"), LangSpecError);
  // The trailing "in" has no file name after it, so "4 in" is left as the line number and fails
  // the digit test. The marker then falls through to the unknown-expectation error.
  EXPECT_THROW(lang_ParseCase("' expect runtime error &H3 line 4 in\n", "p.bas"), LangSpecError);
}

// Each error is kept in two spellings, text for a source run and binary_text for a binary one, and
// the last argument of lang_CompareStderr picks between them.
TEST(LangSpec, RuntimeErrorsWithALineAreLocatedOnlyFromSource) {
  LangCase c = lang_ParseCase("' expect runtime error &H16 line 14\n' expect runtime error &H3 line 2 in lib/x.bas\n"
                              "' expect runtime error &H4\n",
                              "p.bas");
  ASSERT_EQ(c.expected_stderr.size(), 3u);
  EXPECT_EQ(c.expected_stderr[0].text, "p.bas(14): error &H16:");
  EXPECT_EQ(c.expected_stderr[0].binary_text, "(0): error &H16:");
  EXPECT_EQ(c.expected_stderr[1].text, "lib/x.bas(2): error &H3:");
  EXPECT_EQ(c.expected_stderr[2].text, "(0): error &H4:");
  // With several errors expected, the first in the program decides the status: &H16, which is 22.
  EXPECT_EQ(c.expected_status(), 0x16);
  EXPECT_FALSE(c.has_build_errors()); // the binary form is run too
  EXPECT_EQ(lang_CompareStderr({c.expected_stderr[0]}, "p.bas(14): error &H16:x\n"), "");
  EXPECT_NE(lang_CompareStderr({c.expected_stderr[0]}, "(0): error &H16:x\n"), "");
  EXPECT_EQ(lang_CompareStderr({c.expected_stderr[0]}, "(0): error &H16:x\n", true), "");
  EXPECT_NE(lang_CompareStderr({c.expected_stderr[0]}, "p.bas(14): error &H16:x\n", true), "");
}

// A report matches when the line starts with its prefix, so the message after the code is free.
// Other lines must be equal to the last character, as the leading blank before "done" shows.
TEST(LangSpec, ComparesStderrLinesExactlyAndReportsByPrefix) {
  LangCase c = lang_ParseCase("' expect error &H76 line 2\n' expect stderr: done\n", "p.bas");
  EXPECT_EQ(lang_CompareStderr(c.expected_stderr, "p.bas(2): error &H76:The syntax is wrong\ndone\n"), "");
  EXPECT_NE(lang_CompareStderr(c.expected_stderr, "p.bas(3): error &H76:The syntax is wrong\ndone\n"), "");
  // The comparison runs to the longer of the two lists, so a surplus line is set against "<end>"
  // and reported.
  EXPECT_NE(lang_CompareStderr(c.expected_stderr, "p.bas(2): error &H76:x\ndone\nmore\n"), "");
  EXPECT_NE(lang_CompareStderr(c.expected_stderr, "p.bas(2): error &H76:x\ndone"), ""); // no final line end
  EXPECT_NE(lang_CompareStderr(c.expected_stderr, "p.bas(2): error &H76:x\n done\n"), "");
}

// A stand-in interpreter: "runs" a program by printing its "' fake-out:" lines to standard
// output and its "' fake-err:" lines (with -b its "' fake-binerr:" lines, when it has them) to
// standard error, exiting with "' fake-status:". With -o
// it writes the program's path into the output file; with -b it runs the program named there.
// "' fake-steps" prints step counters that differ between the decoded and the plain run.
// Every call is logged to $FAKE_LOG.
constexpr const char *kFakeInterpreter = R"(#!/bin/sh
echo "$*" >> "$FAKE_LOG"
out=""; bin=""; prog=""
while [ $# -gt 0 ]; do
  case "$1" in
    -o) out="$2"; shift 2 ;;
    -b) bin=1; shift ;;
    -*) shift ;;
    *) prog="$1"; shift; break ;;
  esac
done
if [ -n "$out" ]; then echo "$prog" > "$out"; exit 0; fi
if [ -n "$bin" ]; then prog=$(cat "$prog"); fi
sed -n "s/^' fake-out: //p" "$prog"
if [ -n "$bin" ] && grep -q "^' fake-binerr: " "$prog"; then
  sed -n "s/^' fake-binerr: //p" "$prog" >&2
else
  sed -n "s/^' fake-err: //p" "$prog" >&2
fi
if grep -q "^' fake-args" "$prog"; then echo "args=$*"; fi
if grep -q "^' fake-cat" "$prog"; then cat; fi
if grep -q "^' fake-steps" "$prog"; then echo "steps: ${ORVELA_PLAIN_EXEC:-0} 0" >&2; fi
st=$(sed -n "s/^' fake-status: //p" "$prog")
exit ${st:-0}
)";

// Runs the real runner executable on small programs, with the shell script in the interpreter's
// place. The tests judge the runner by its exit status, its printed report and the number of calls
// the script logged.
class Runner : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("lang-selftest-" + std::to_string(::getpid()));
  fs::path fake = dir / "fake-basic";
  fs::path log = dir / "calls.log";

  void SetUp() override {
    fs::create_directories(dir);
    // The temporary stream is closed at the end of the statement, so the whole script is on disk
    // before anything runs it.
    std::ofstream(fake) << kFakeInterpreter;
    fs::permissions(fake, fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The returned status and output are the runner's own, not the script's. FAKE_LOG is set in the
  // runner's environment and has to pass through it to reach the script.
  SubprocessResult run(const std::string &program_text, const std::string &name = "prog.bas") {
    std::ofstream(dir / name) << program_text;
    // Emptying the log here makes calls() count just the latest run, which matters in tests that
    // call run more than once.
    std::ofstream(log, std::ios::trunc).close();
    auto env = subprocess_Environment({{"FAKE_LOG", log.string()}});
    return subprocess_Run(LANG_RUNNER_EXE, {LANG_RUNNER_EXE, "--interpreter", fake.string(), (dir / name).string()},
                          dir.string(), "", env);
  }
  // The script writes one line per call before it does anything else, so lines equal calls, failed
  // builds included.
  int calls() {
    std::ifstream f(log);
    int n = 0;
    for (std::string l; std::getline(f, l);) n++;
    return n;
  }
};

TEST_F(Runner, PassesAMatchingProgramFromSourceAndFromTheBinary) {
  SubprocessResult r = run("' fake-out: hello\n' fake-err: note\n' expect: hello\n' expect stderr: note\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(calls(), 4) << "source run, plain run, build with -o, binary run with -b";
  EXPECT_NE(r.out.find("4 passed, 0 failed"), std::string::npos) << r.out;
}

// A refused build counts as one failure and the binary run is then left out, hence three calls
// instead of four.
TEST_F(Runner, FailsWhenTheBinaryCannotBeBuilt) {
  std::string script = kFakeInterpreter;
  // The new line goes in front of the script's own handling of -o and exits first, so no output
  // file is written.
  script.insert(script.find("if [ -n \"$out\" ]"),
                "if [ -n \"$out\" ]; then echo 'cannot save' >&2; exit 1; fi\n");
  // Rewriting the existing file keeps the execute permission that SetUp gave it.
  std::ofstream(fake) << script;
  SubprocessResult r = run("' fake-out: hi\n' expect: hi\n");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(calls(), 3) << "source run, plain run and the refused build";
  EXPECT_NE(r.out.find("FAIL  build"), std::string::npos) << r.out;
}

// The script prints its arguments before it copies standard input, which fixes the order of the
// two expected lines. The binary run must receive the same arguments and input to pass.
TEST_F(Runner, HandsArgumentsAndStandardInputToTheProgram) {
  SubprocessResult r = run("' fake-args\n' fake-cat\n' args: a b\n' stdin: typed\n' expect: args=a b\n' expect: typed\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST_F(Runner, DetectsEachKindOfMismatch) {
  struct Case {
    // Status 1 only says that something differed, so says names the piece of the report that must
    // appear. The fake-steps program prints "steps: 0 0" and then "steps: 1 0" for the plain run.
    // The runner takes those lines out of standard error, which leaves the counters as the only
    // difference.
    const char *program;
    const char *says;
  } cases[] = {
      {"' fake-out: hello\n' expect: hullo\n", "stdout differs"},
      {"' fake-out: hello\n' expect-part: hello\n", "stdout differs"}, // a line end too many
      {"' fake-err: p.bas(3): error &H76:bad\n' expect error &H76 line 4\n", "stderr line 1"},
      {"' fake-status: 3\n", "exit status 3, expected 0"},
      {"' expect runtime error &H3\n' fake-err: (0): error &H3:Division\n", "exit status 0, expected 3"},
      {"' fake-steps\n", "step counters differ"},
  };
  for (const auto &c : cases) {
    SubprocessResult r = run(c.program);
    EXPECT_EQ(r.status, 1) << c.program << r.out << r.err;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.program << r.out;
  }
}

TEST_F(Runner, ExpectsTheLineOfARuntimeErrorFromSourceAndNoneFromTheBinary) {
  // The script exits with 22, which is &H16, so the status agrees in all runs and only the
  // reported location can decide the verdict.
  const std::string program = "' fake-err: prog.bas(3): error &H16:x\n' fake-status: 22\n"
                              "' expect runtime error &H16 line 3\n";
  SubprocessResult r = run(program + "' fake-binerr: (0): error &H16:x\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(calls(), 4); // source, plain, build, binary
  r = run(program); // the binary run says where, which it cannot know
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("FAIL  binary"), std::string::npos) << r.out;
}

// Status 118 is &H76. An expected build error makes the runner leave out the plain run as well as
// the build and the binary run, so the script is called once.
TEST_F(Runner, RunsProgramsWithBuildErrorsOnlyFromSource) {
  SubprocessResult r =
      run("' fake-err: prog.bas(2): error &H76:The syntax\n' fake-status: 118\n' expect error &H76 line 2\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(calls(), 1);
}

// The skip marker is acted on before the interpreter is started, hence no calls. A bad marker
// throws while the program is being read, and the runner's main turns that into status 2.
TEST_F(Runner, SkipsAndRefusesBadMarkers) {
  EXPECT_EQ(run("' skip: not yet\n' expect: never\n").status, 77);
  EXPECT_EQ(calls(), 0);
  EXPECT_EQ(run("' expect stdout: misspelt\n").status, 2);
}

} // namespace
