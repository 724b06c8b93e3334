// Preprocessors: loading internal preprocessor libraries and calling them at phases, and running
// chains of external preprocessor programs over the source file.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "orvela/alloc.h"
#include "orvela/config.h"
#include "orvela/md5.h"
#include "orvela/orvela.h"
#include "orvela/preproc.h"

namespace {

namespace fs = std::filesystem;

// The C test preprocessors are built into the directory "<basic>-preproc/".
const std::string kLibDir = std::string(ORVELA_BASIC_EXE) + "-preproc/";

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/preprocXXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string file(const std::string &name) const { return (path_ / name).string(); }
  std::string write(const std::string &name, const std::string &text, bool executable = false) const {
    std::string p = file(name);
    fs::create_directories(fs::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << text;
    if (executable) chmod(p.c_str(), 0755);
    return p;
  }

 private:
  fs::path path_;
};

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A configuration compiled from text.
class Config {
 public:
  explicit Config(const std::string &text) {
    cft_init(&cfg, nullptr, nullptr, nullptr);
    std::string path = dir.write("c.txt", text);
    EXPECT_EQ(cft_ReadTextConfig(&cfg, path.c_str()), 0) << text;
  }
  ~Config() { cft_DropConfig(&cfg); }
  CompiledConfig cfg;

 private:
  TempDir dir;
};

// Environment settings of the test preprocessors, removed again at the end of the scope.
class Env {
 public:
  void set(const std::string &name, const std::string &value) {
    setenv(name.c_str(), value.c_str(), 1);
    names_.push_back(name);
  }
  ~Env() {
    for (auto &n : names_) unsetenv(n.c_str());
  }

 private:
  std::vector<std::string> names_;
};

// The log of a test preprocessor library; holding the handle keeps the library (and its log)
// resident while the engine loads and unloads it.
class Log {
 public:
  explicit Log(const std::string &lib) : handle_(dlopen((kLibDir + lib + ".so").c_str(), RTLD_LAZY)) {
    EXPECT_NE(handle_, nullptr) << dlerror();
    if (handle_) {
      log_ = reinterpret_cast<const char *(*)()>(dlsym(handle_, "pptest_log"));
      reinterpret_cast<void (*)()>(dlsym(handle_, "pptest_reset"))();
    }
  }
  ~Log() {
    if (handle_) dlclose(handle_);
  }
  std::string text() const { return log_ ? log_() : "?"; }

 private:
  void *handle_;
  const char *(*log_)() = nullptr;
};

bool resident(const std::string &lib) {
  void *h = dlopen((kLibDir + lib + ".so").c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

// An interpreter object with a configuration and its preprocessor list.
class Preprocessors {
 public:
  explicit Preprocessors(const std::string &config_text) : config(config_text) {
    program = orvela_new(std::malloc, std::free);
    program->Configuration = &config.cfg;
    std::memset(&list, 0, sizeof list);
    list.ListSegment = alloc_InitSegment(std::malloc, std::free);
    ipreproc_InitStructure(&list);
    list.Program = program;
  }
  ~Preprocessors() {
    // The libraries are not unloaded by purging the memory: the test does it.
    std::vector<void *> libraries;
    for (PreprocessorRecord *r = list.FirstPreprocessor; r; r = r->NextPreprocessor)
      libraries.push_back(r->PreprocessorLibrary);
    ipreproc_PurgePreprocessorMemory(&list);
    for (void *l : libraries) dlclose(l);
    program->Configuration = nullptr;
    orvela_destroy(program);
  }
  int load(const std::string &name) { return ipreproc_LoadInternalPreprocessor(&list, const_cast<char *>(name.c_str())); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (PreprocessorRecord *r = list.FirstPreprocessor; r; r = r->NextPreprocessor) out.push_back(r->PreprocessorName);
    EXPECT_EQ(static_cast<int64_t>(out.size()), list.PreprocessorCount);
    return out;
  }

  Config config;
  OvProgram *program;
  PreprocessorList list;
};

// Where the library is found: the configured file wins over the module directories, which are
// tried in order with the "dll" extension; every way of not finding it is 66, a library without
// the entry 67, names too long for the key or the file 65.
TEST(InternalPreprocessor, FindingTheLibrary) {
  const std::string lib = kLibDir;
  const std::string longName(1007, 'n');
  struct Case {
    std::string config, name;
    int result;
    bool loads;
  } cases[] = {
      {"preproc ( internal ( dbg \"" + lib + "pptest_a.so\" ) )", "dbg", 0, true},
      {"module \"/nonexistent/\"\nmodule \"" + lib + "\"", "pptest_a", 0, true},
      {"module \"" + lib + "\"\ndll \".so\"", "pptest_a", 0, true},
      {"module \"" + lib + "\"\ndll \".dll\"", "pptest_a", 66, false},
      // The configured file is the only one tried, even when a module directory holds the name.
      {"module \"" + lib + "\"\npreproc ( internal ( pptest_a \"/nonexistent/x.so\" ) )", "pptest_a", 66, false},
      // The key takes the name up to its first white space.
      {"preproc ( internal ( dbg \"" + lib + "pptest_a.so\" ) )", "dbg with words", 0, true},
      {"maxstep 1", "pptest_a", 66, false},
      {"module \"" + lib + "\"", "missing", 66, false},
      {"module \"" + lib + "\"", "noentry", 67, false},
      {"module \"" + lib + "\"", std::string(1008, 'n'), 65, false},
      {"module \"/x/\"", longName, 66, false},
      {"module \"" + std::string(20, 'd') + "/\"", longName, 65, false},
      // The walk ends at the first "module" sibling that is not a string.
      {"module \"/nonexistent/\"\nnumber 5\nmodule \"" + lib + "\"", "pptest_a", 66, false},
      {"module \"/nonexistent/\"\nother \"x\"\nmodule \"" + lib + "\"", "pptest_a", 0, true},
  };
  for (const Case &c : cases) {
    Log log("pptest_a");
    Preprocessors p(c.config);
    EXPECT_EQ(p.load(c.name), c.result) << c.config << " / " << c.name.substr(0, 40);
    EXPECT_EQ(p.names().size(), c.loads ? 1u : 0u) << c.config;
    EXPECT_EQ(log.text(), c.loads ? "0," : "") << c.config;
  }
  EXPECT_FALSE(resident("noentry"));  // refused libraries are not kept loaded
}

// Loading the same name twice calls the load phase once; each preprocessor gets a context of
// its own (tag 1, a segment, its private pointer kept between calls: the log shows "!" when not).
TEST(InternalPreprocessor, LoadsOnceAndKeepsItsContext) {
  Log a("pptest_a"), b("pptest_b");
  Preprocessors p("module \"" + kLibDir + "\"");
  EXPECT_EQ(p.load("pptest_a"), 0);
  EXPECT_EQ(p.load("pptest_a"), 0);
  EXPECT_EQ(p.load("pptest_b"), 0);
  EXPECT_EQ(p.names(), (std::vector<std::string>{"pptest_a", "pptest_b"}));
  EXPECT_EQ(ipreproc_Process(&p.list, PREPROC_READ_START, &p), 0);
  EXPECT_EQ(a.text(), "0,1,");
  EXPECT_EQ(b.text(), "0,1,");
  PreprocessorRecord *ra = p.list.FirstPreprocessor, *rb = p.list.LastPreprocessor;
  EXPECT_NE(ra->Context.PreprocessorSegment, rb->Context.PreprocessorSegment);
  EXPECT_EQ(ra->Context.PreprocessorSupport, rb->Context.PreprocessorSupport);
  EXPECT_EQ(p.list.SupportHost.Segment, p.list.ListSegment);
}

// What the answers and results of one preprocessor do to the others of the phase.
TEST(InternalPreprocessor, AnswersAndResults) {
  struct Case {
    const char *rulesA;
    int64_t phase;
    int result;
    const char *logA, *logB;
    std::vector<std::string> left;
  } cases[] = {
      {"", PREPROC_SYNTAX_LINE, 0, "0,17,", "0,17,", {"pptest_a", "pptest_b"}},
      // Stop: B is not called and the phase gives 0 whatever A returned.
      {"17:27:5", PREPROC_SYNTAX_LINE, 0, "0,17,", "0,", {"pptest_a", "pptest_b"}},
      // A result ends the phase with it.
      {"1:0:56", PREPROC_READ_START, 56, "0,1,", "0,", {"pptest_a", "pptest_b"}},
      // Unload: A is gone, its result ignored, B is called.
      {"2:28:9", PREPROC_READ_LINES, 0, "0,2,", "0,2,", {"pptest_b"}},
  };
  for (const Case &c : cases) {
    Env env;
    env.set("PPTEST_a_RULES", c.rulesA);
    Log a("pptest_a"), b("pptest_b");
    Preprocessors p("module \"" + kLibDir + "\"");
    ASSERT_EQ(p.load("pptest_a"), 0);
    ASSERT_EQ(p.load("pptest_b"), 0);
    EXPECT_EQ(ipreproc_Process(&p.list, c.phase, nullptr), c.result) << c.rulesA;
    EXPECT_EQ(a.text(), c.logA) << c.rulesA;
    EXPECT_EQ(b.text(), c.logB) << c.rulesA;
    EXPECT_EQ(p.names(), c.left) << c.rulesA;
  }
  EXPECT_EQ(ipreproc_Process(nullptr, PREPROC_READ_START, nullptr), 0);
}

// The load phase: answering 28 or failing leaves the list as it was and unloads the library;
// the load returns the entry's result.
TEST(InternalPreprocessor, LoadPhaseAnswers) {
  struct Case {
    const char *rules;
    int result;
    bool stays;
  } cases[] = {{"0:28:0", 0, false}, {"0:28:7", 7, false}, {"0:0:56", 56, false}, {"0:27:0", 0, true}};
  for (const Case &c : cases) {
    Env env;
    env.set("PPTEST_a_RULES", c.rules);
    Preprocessors p("module \"" + kLibDir + "\"");
    EXPECT_EQ(p.load("pptest_a"), c.result) << c.rules;
    EXPECT_EQ(p.names().size(), c.stays ? 1u : 0u) << c.rules;
    EXPECT_EQ(resident("pptest_a"), c.stays) << c.rules;
  }
}

// Through the interpreter object: a preprocessor changes string lexemes as they are stored and
// the run prints the changed text; one that fails the reading stops the build with its code.
std::string gOut;
void collect(char c, void *) { gOut += c; }
// The codes reported; each text is cut in place after it is seen, as report_report may.
std::vector<unsigned> gCodes;
int cutting(void *, char *file, int64_t, unsigned code, int, int *, char *extra, uint64_t *) {
  gCodes.push_back(code);
  if (file) file[0] = '\0';
  if (extra) extra[0] = '\0';
  return 0;
}

TEST(InternalPreprocessor, ChangesTheProgramAndStopsTheBuild) {
  TempDir d;
  std::string conf = d.write("c.txt", "module \"" + kLibDir + "\"\n");
  std::string bin = d.file("c.cfg");
  {
    CompiledConfig cfg;
    cft_init(&cfg, nullptr, nullptr, nullptr);
    ASSERT_EQ(cft_ReadTextConfig(&cfg, conf.c_str()), 0);
    ASSERT_EQ(cft_WriteConfig(&cfg, bin.c_str()), 0);
    cft_DropConfig(&cfg);
  }
  std::string prog = d.write("p.bas", "print \"hello\", 1\n");
  struct Case {
    const char *upper, *rules;
    int read;
    std::string out;
  } cases[] = {{"1", "", 0, "HELLO1"}, {nullptr, "", 0, "hello1"}, {"1", "1:0:56", 56, ""}};
  for (const Case &c : cases) {
    Env env;
    if (c.upper) env.set("PPTEST_a_UPPER", c.upper);
    env.set("PPTEST_a_RULES", c.rules);
    OvProgram *program = orvela_new(std::malloc, std::free);
    ASSERT_EQ(orvela_LoadConfiguration(program, bin.c_str()), 0);
    char name[] = "pptest_a";
    char *names[] = {name, nullptr};
    ASSERT_EQ(orvela_LoadInternalPreprocessor(program, names), 0);
    ASSERT_EQ(orvela_SetFileName(program, prog.c_str()), 0);
    orvela_SetStdout(program, collect);
    orvela_SetReportFunction(program, cutting);
    gOut.clear();
    gCodes.clear();
    EXPECT_EQ(orvela_ReadSource(program), c.read);
    // a stop the preprocessor asked for is reported, as nobody else did
    EXPECT_EQ(gCodes, c.read ? std::vector<unsigned>{static_cast<unsigned>(c.read)} : std::vector<unsigned>{});
    if (c.read == 0) {
      EXPECT_EQ(orvela_DoLexicalAnalysis(program), 0);
      EXPECT_EQ(orvela_DoSyntaxAnalysis(program), 0);
      EXPECT_EQ(orvela_BuildCode(program), 0);
      EXPECT_EQ(orvela_Run(program, ""), 0);
    }
    EXPECT_EQ(gOut, c.out);
    void *library = program->Preprocessors->FirstPreprocessor->PreprocessorLibrary;
    orvela_destroy(program);
    dlclose(library);
  }
}

// ---------------------------------------------------------------- external preprocessors

// A preprocessor program: logs "[argument]" lines to its log file, then writes the input (the
// last but one argument) to the output (the last one) with "marker" turned into "MARKER".
const char *kScript =
    "#!/bin/sh\n"
    "log=$1; shift\n"
    "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$log\"; done\n"
    "while [ $# -gt 2 ]; do shift; done\n"
    "sed 's/marker/MARKER/' \"$1\" > \"$2\"\n";

struct External {
  TempDir d;
  std::string script = d.write("up.sh", kScript, true);
  std::string log = d.file("log.txt");
  std::string pp = d.file("pp") + "/";

  External() { fs::create_directories(pp); }
  // A configuration entry for the preprocessor [name] running the script with [args].
  std::string entry(const std::string &name, const std::string &args = "") const {
    return name + " ( executable \"" + script + " " + log + args + "\" directory \"" + pp + "\" )\n";
  }
  std::string out(const std::string &input) const {
    char code[33];
    uniqfnam(input.c_str(), code);
    return pp + code;
  }
  int run(const Config &c, const std::string &input, std::vector<std::string> names, std::string *result) const {
    std::vector<char *> list;
    for (auto &n : names) list.push_back(n.data());
    list.push_back(nullptr);
    char *r = nullptr;
    int rc = epreproc(const_cast<CompiledConfig *>(&c.cfg), input.c_str(), &r, names.empty() ? nullptr : list.data(),
                      std::malloc, std::free);
    *result = r ? r : "<none>";
    std::free(r);
    return rc;
  }
  std::string logged() const { return readFile(log); }
};

// Named preprocessors run in order, each reading the file the one before wrote; the program gets
// its fixed arguments, then the input and the output name as separate words.
TEST(ExternalPreprocessor, NamedChain) {
  External e;
  Config c("preproc ( external (\n" + e.entry("up", " -x") + e.entry("second") + ") )");
  std::string src = e.d.write("prog.bas", "print \"marker\"\n");
  std::string result;
  ASSERT_EQ(e.run(c, src, {"up"}, &result), 0);
  EXPECT_EQ(result, e.out(src));
  EXPECT_EQ(fs::path(result).filename().string().find_first_not_of("ABCDEFGHIJKLMNOP"), std::string::npos);
  EXPECT_EQ(fs::path(result).filename().string().size(), 32u);
  EXPECT_EQ(readFile(result), "print \"MARKER\"\n");
  EXPECT_EQ(e.logged(), "[-x]\n[" + src + "]\n[" + result + "]\n");

  fs::remove(e.log);
  ASSERT_EQ(e.run(c, src, {"up", "second"}, &result), 0);
  std::string first = e.out(src);
  EXPECT_EQ(result, e.out(first));
  EXPECT_EQ(e.logged(), "[-x]\n[" + src + "]\n[" + first + "]\n[" + first + "]\n[" + result + "]\n");
}

// A file name with blanks, quotes and shell syntax reaches the program as one argument and runs
// nothing else; blanks of the executable value each end a word, a final one does not.
TEST(ExternalPreprocessor, ArgumentsAreWordsNotShellText) {
  External e;
  Config c("preproc ( external (\n" + e.entry("up", "  -y ") + ") )");
  std::string src = e.d.write("a b\" 'c' $(touch pwned); `touch pwned2` \\.bas", "marker\n");
  std::string result;
  ASSERT_EQ(e.run(c, src, {"up"}, &result), 0);
  EXPECT_EQ(e.logged(), "[]\n[-y]\n[" + src + "]\n[" + result + "]\n");
  EXPECT_EQ(readFile(result), "MARKER\n");
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(e.d.file("pwned")));
  EXPECT_FALSE(fs::exists("pwned2"));
}

// The chain by extension: every extension of the name in order, the longest extension 21
// characters; nothing configured runs nothing.
TEST(ExternalPreprocessor, ChainByExtension) {
  External e;
  const std::string a21(21, 'a'), a22(22, 'a');
  Config c("preproc ( external (\n" + e.entry("p1", " one") + e.entry("p2", " two") + e.entry("p3", " three") +
           ") extensions ( pre \"p1\" bas \"p2\" " + a21 + " \"p3\" " + a22 + " \"p1\" ) )");
  struct Case {
    std::string name;
    std::string marks;  // the first argument of every program run, in order
    bool same;          // the result is the input name
  } cases[] = {
      {"prog.pre.bas", "[one][two]", false}, {"prog.bas.pre", "[two][one]", false},
      {"prog..bas", "[two]", false},         {"prog.bas.", "[two]", false},
      {"prog.txt", "", true},                {"p." + a21 + ".bas", "[three][two]", false},
      {"p." + a22 + ".bas", "[two]", false},
  };
  for (const Case &k : cases) {
    fs::remove(e.log);
    std::string src = e.d.write(k.name, "marker\n");
    std::string result;
    EXPECT_EQ(e.run(c, src, {}, &result), 0) << k.name;
    EXPECT_EQ(result == src, k.same) << k.name;
    std::string marks;
    std::string log = e.logged();
    for (size_t at = 0; (at = log.find('[', at)) != std::string::npos;) {
      size_t end = log.find(']', at);
      std::string word = log.substr(at, end - at + 1);
      if (word == "[one]" || word == "[two]" || word == "[three]") marks += word;
      at = end;
    }
    EXPECT_EQ(marks, k.marks) << k.name;
  }
  // No "." at all: nothing to do, the result is none.
  std::string result;
  EXPECT_EQ(e.run(c, e.d.write("prog", "x\n"), {}, &result), 0);  // the temporary directory has no "." either
  EXPECT_EQ(result, "<none>");
  EXPECT_EQ(e.run(c, "", {}, &result), 0);
  EXPECT_EQ(result, "<none>");
  char *r = reinterpret_cast<char *>(1);
  EXPECT_EQ(epreproc(&c.cfg, nullptr, &r, nullptr, std::malloc, std::free), 0);
  EXPECT_EQ(r, nullptr);
}

// Failures stop the chain with the result none: a program that fails in any way 70, an unusable
// executable key 71, a missing directory key 72.
TEST(ExternalPreprocessor, Failures) {
  External e;
  std::string words36, words37;
  for (int i = 0; i < 35; i++) words36 += " w";
  words37 = words36 + " w";
  e.d.write("exit3.sh", "#!/bin/sh\nexit 3\n", true);
  e.d.write("kill.sh", "#!/bin/sh\nkill -9 $$\n", true);
  e.d.write("ok.sh", "#!/bin/sh\nexit 0\n", true);
  const std::string dir = "directory \"" + e.pp + "\"";
  const std::string name30(30, 'n'), name29(29, 'n');
  Config c("preproc ( external (\n"
           " exit3 ( executable \"" + e.d.file("exit3.sh") + "\" " + dir + " )\n"
           " kill ( executable \"" + e.d.file("kill.sh") + "\" " + dir + " )\n"
           " absent ( executable \"/nonexistent/program\" " + dir + " )\n"
           " nodir ( executable \"" + e.d.file("ok.sh") + "\" )\n"
           " noexe ( " + dir + " )\n"
           " w36 ( executable \"" + e.d.file("ok.sh") + words36 + "\" " + dir + " )\n"
           " w37 ( executable \"" + e.d.file("ok.sh") + words37 + "\" " + dir + " )\n"
           " longcmd ( executable \"" + e.d.file("ok.sh") + " " + std::string(256, 'x') + "\" " + dir + " )\n"
           " " + name29 + " ( executable \"" + e.d.file("ok.sh") + "\" " + dir + " )\n"
           " " + name30 + " ( executable \"" + e.d.file("ok.sh") + "\" " + dir + " )\n" +
           e.entry("up") + ") )");
  std::string src = e.d.write("prog.bas", "marker\n");
  struct Case {
    std::vector<std::string> names;
    int result;
  } cases[] = {
      {{"exit3"}, 70},  {{"kill"}, 70},    {{"absent"}, 70},  {{"nodir"}, 72},         {{"noexe"}, 71},
      {{"missing"}, 71}, {{"w36"}, 0},      {{"w37"}, 71},     {{"longcmd"}, 71},       {{name29}, 0},
      {{name30}, 71},   {{"exit3", "up"}, 70},
  };
  for (const Case &k : cases) {
    fs::remove(e.log);
    std::string result;
    EXPECT_EQ(e.run(c, src, k.names, &result), k.result) << k.names[0];
    if (k.result) {
      EXPECT_EQ(result, "<none>") << k.names[0];
    }
  }
  EXPECT_EQ(e.logged(), "");  // "up" never ran after the failing "exit3"
}

}  // namespace
