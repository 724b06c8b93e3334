// Text configurations: the syntax, compiling into the node tree, and the dumps back to text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "orvela/config.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

// A configuration compiled from a text written to a temporary file.
class Compiled {
 public:
  // Compiles at construction and keeps the result code instead of asserting it, because many tests
  // expect a failure. A test that goes on to read values checks [result] first.
  explicit Compiled(const std::string &text) {
    cft_init(&cfg, nullptr, nullptr, nullptr);
    std::string path = dir.path("c.txt");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // next line reads it.
    std::ofstream(path, std::ios::binary) << text;
    result = cft_ReadTextConfig(&cfg, path.c_str());
  }
  // Runs after failed compilations too, and before the members go, so the configuration is dropped
  // while its directory still exists.
  ~Compiled() { cft_DropConfig(&cfg); }
  // Each call writes the same file again, so only the returned string keeps an earlier dump.
  std::string dump() {
    std::string out = dir.path("dump.txt");
    EXPECT_EQ(cft_DumpConfig(&cfg, out.c_str()), 0);
    return readFile(out);
  }
  // Gives 0 for a missing key. A place is passed for each type of value, so the caller need not
  // know the type beforehand.
  int kind(const char *key) {
    int k = 0;
    const char *s;
    int64_t i;
    double d;
    return cft_GetEx(&cfg, key, nullptr, &s, &i, &d, &k) == 0 ? k : 0;
  }
  int64_t integer(const char *key) {
    // A value no test text contains, so a failed lookup also fails the comparison that follows.
    int64_t i = -999;
    EXPECT_EQ(cft_GetEx(&cfg, key, nullptr, nullptr, &i, nullptr, nullptr), 0) << key;
    return i;
  }
  double real(const char *key) {
    double d = -999;
    EXPECT_EQ(cft_GetEx(&cfg, key, nullptr, nullptr, nullptr, &d, nullptr), 0) << key;
    return d;
  }
  std::string string(const char *key) {
    const char *s = cft_GetString(&cfg, key);
    EXPECT_NE(s, nullptr) << key;
    // Building a std::string from null is undefined, so a missing key becomes the empty string
    // once the failure has been recorded.
    return s ? s : "";
  }
  TempDir dir;
  CompiledConfig cfg;
  int result;
};

// Same nodes, same links, same keys and values.
void expectSameTree(const CompiledConfig &a, const CompiledConfig &b) {
  // Must be fatal: the loop is bounded by the first tree's count and indexes both arrays.
  ASSERT_EQ(a.NodeCount, b.NodeCount);
  for (uint64_t i = 0; i < a.NodeCount; i++) {
    const ConfigNode &x = a.Nodes[i], &y = b.Nodes[i];
    // Nodes are numbered from 1 while the array starts at 0, so node n is Nodes[n - 1].
    SCOPED_TRACE("node " + std::to_string(i + 1));
    EXPECT_EQ(x.NodeFlags, y.NodeFlags);
    EXPECT_EQ(x.NextNode, y.NextNode);
    // Keys are compared as text, not as offsets, so the two string areas may be laid out
    // differently.
    EXPECT_STREQ(a.Strings + x.KeyOffset, b.Strings + y.KeyOffset);
    switch (x.NodeFlags) {
      case CFT_NODE_BRANCH: EXPECT_EQ(x.NodeValue.Child, y.NodeValue.Child); break;
      case CFT_NODE_STRING: EXPECT_STREQ(a.Strings + x.NodeValue.String, b.Strings + y.NodeValue.String); break;
      case CFT_NODE_INTEGER: EXPECT_EQ(x.NodeValue.Integer, y.NodeValue.Integer); break;
      // This comparison takes 0.0 and -0.0 as equal; the test on reals compares the bytes instead.
      default: EXPECT_EQ(x.NodeValue.Real, y.NodeValue.Real); break;
    }
  }
}

// A raw literal, so the backslashes reach the configuration's own parser untouched. It mixes
// number forms, repeated keys, nested lists, both kinds of string and comments.
const char *const kRich = R"TXT(; settings for the tests
maxstep 100000   ; a comment after a value
maxlevel -12
ratio 2.5
tiny 1E-2
module "/usr/lib/orvela/"
module "/opt/orvela/"
module /home/me/mods/
preproc (
  internal ( dbg "/lib/dbg.so" heb "/lib/heb.so" )
  extensions ( bas "heb dbg" )
  external (
    heb ( executable "/usr/bin/heb -x" directory "/tmp/" )
  )
)
banner """first line
second "quoted" line\t(tab)
"""
escapes "a\"b\\c\qd"
)TXT";

TEST(TextConfig, CompilesDepthFirstWithSiblingLinks) {
  Compiled c(kRich);
  ASSERT_EQ(c.result, 0);
  EXPECT_EQ(c.integer("maxstep"), 100000);
  EXPECT_EQ(c.integer("maxlevel"), -12);
  EXPECT_EQ(c.real("ratio"), 2.5);
  EXPECT_EQ(c.real("tiny"), 0.01);
  // Of the three module entries, a lookup by name gives the first one written.
  EXPECT_EQ(c.string("module"), "/usr/lib/orvela/");
  EXPECT_EQ(c.string("preproc.internal.heb"), "/lib/heb.so");
  EXPECT_EQ(c.string("preproc.external.heb.executable"), "/usr/bin/heb -x");
  // Inside triple quotes line ends and single quotes stand for themselves, while \t still becomes
  // a tab. The line end before the closing quotes belongs to the value.
  EXPECT_EQ(c.string("banner"), "first line\nsecond \"quoted\" line\t(tab)\n");
  // A backslash before a letter with no special meaning just disappears, so \q leaves q.
  EXPECT_EQ(c.string("escapes"), "a\"b\\cqd");

  // Layout: a branch's first child is the node after it; its next sibling follows its subtree.
  CFT_NODE preproc = cft_FindNode(&c.cfg, 1, "preproc");
  ASSERT_NE(preproc, 0u);
  EXPECT_EQ(cft_EnumFirst(&c.cfg, preproc), preproc + 1);
  EXPECT_EQ(cft_GetKey(&c.cfg, cft_EnumNext(&c.cfg, preproc)), std::string("banner"));
  // The subtree takes ten nodes: preproc, internal with dbg and heb, extensions with bas, external
  // with heb, and that one's executable and directory.
  EXPECT_EQ(cft_FindNode(&c.cfg, 1, "banner"), preproc + 10);
  // Three "module" siblings in the order written, the symbol one among them.
  CFT_NODE m = cft_FindNode(&c.cfg, 1, "module");
  EXPECT_EQ(cft_GetKey(&c.cfg, m + 2), std::string("module"));
  // Nodes[m + 1] is node m + 2, the third module. Its unquoted value is stored like any quoted
  // string.
  EXPECT_STREQ(c.cfg.Strings + c.cfg.Nodes[m + 1].NodeValue.String, "/home/me/mods/");
  // Keys and values in the order met, NUL-terminated, no sharing.
  EXPECT_EQ(std::string(c.cfg.Strings, 16), std::string("maxstep\0maxlevel", 16));
  EXPECT_EQ(c.cfg.Strings[c.cfg.StringsSize - 1], '\0');
  for (uint64_t i = 0; i < c.cfg.NodeCount; i++) {
    for (int b = 0; b < 7; b++) EXPECT_EQ(c.cfg.Nodes[i].Reserved[b], 0);
  }
}

TEST(TextConfig, DumpCompilesBackToTheSameTree) {
  Compiled first(kRich);
  ASSERT_EQ(first.result, 0);
  std::string text = first.dump();
  Compiled second(text);
  ASSERT_EQ(second.result, 0);
  expectSameTree(first.cfg, second.cfg);
  // The dump is a fixed point: comments and layout of the source are lost in the first dump, and a
  // second one changes nothing more.
  EXPECT_EQ(second.dump(), text);

  // Through the binary file too.
  std::string bin = first.dir.path("c.cfg");
  ASSERT_EQ(cft_WriteConfig(&first.cfg, bin.c_str()), 0);
  CompiledConfig loaded;
  cft_init(&loaded, nullptr, nullptr, nullptr);
  ASSERT_EQ(cft_ReadConfig(&loaded, bin.c_str()), 0);
  expectSameTree(first.cfg, loaded);
  // Dropped by hand, since this configuration is not owned by a Compiled.
  cft_DropConfig(&loaded);
}

TEST(TextConfig, RealsDumpToTextThatCompilesToTheSameReal) {
  // Reals the six decimals would round, the infinities an overflowing exponent makes, and a
  // negative zero: each dumps to a number that compiles back to the same bits.
  Compiled first("a 1.5E-10 b 0.1 c 123456789.123456789 d 1E999 e -1E999 f -0.0 g 2.5E300 h 4.9E-324 i 7.0");
  ASSERT_EQ(first.result, 0);
  EXPECT_TRUE(std::isinf(first.real("d")));
  std::string text = first.dump();
  Compiled second(text);
  ASSERT_EQ(second.result, 0) << text;
  ASSERT_EQ(second.cfg.NodeCount, first.cfg.NodeCount) << text;
  for (uint64_t i = 0; i < first.cfg.NodeCount; i++) {
    // The kind is checked as well as the bytes: an infinity dumped as a bare word would come back
    // as a string.
    EXPECT_EQ(second.cfg.Nodes[i].NodeFlags, CFT_NODE_REAL) << text;
    // Comparing the eight bytes tells -0.0 from 0.0, which == would not.
    EXPECT_EQ(std::memcmp(&first.cfg.Nodes[i].NodeValue, &second.cfg.Nodes[i].NodeValue, 8), 0) << text;
  }
  // Where six decimals give the value exactly, the dump keeps the short form.
  EXPECT_NE(text.find("i 7.000000\n"), std::string::npos) << text;

  // A compiled file cannot bring in a NaN either: the text could not hold it.
  std::string bin = first.dir.path("nan.cfg");
  // The NaN is planted in the node because no text can produce it. Writing accepts it, and reading
  // refuses the file with result 1.
  first.cfg.Nodes[0].NodeValue.Real = std::nan("");
  ASSERT_EQ(cft_WriteConfig(&first.cfg, bin.c_str()), 0);
  CompiledConfig loaded;
  cft_init(&loaded, nullptr, nullptr, nullptr);
  EXPECT_EQ(cft_ReadConfig(&loaded, bin.c_str()), 1);
  cft_DropConfig(&loaded);
}

TEST(TextConfig, DumpFormat) {
  // Covers each form of the dump: nested lists indented by two spaces a level, quotes and
  // backslashes escaped in one-line strings, and triple quotes as soon as a string holds a line
  // end or a carriage return.
  Compiled c("a 1 b ( c \"x\\\"y\\\\z\" d ( e 2.5 ) ) f \"\"\"line\nnext\"\"\" g \"cr\\r\"");
  ASSERT_EQ(c.result, 0);
  EXPECT_EQ(c.dump(),
            "a 1\n"
            "b (\n"
            "  c \"x\\\"y\\\\z\"\n"
            "  d (\n"
            "    e 2.500000\n"
            "   )\n"
            " )\n"
            "f \"\"\"line\nnext\"\"\"\n"
            "g \"\"\"cr\r\"\"\"\n");
  std::string out = c.dir.path("dumb.txt");
  ASSERT_EQ(cft_DumbConfig(&c.cfg, out.c_str()), 0);
  // This dump shows the links themselves. Node 2 points past its subtree, nodes 3 to 5, to node 6,
  // and 0 ends a chain. Strings are printed without escapes.
  EXPECT_EQ(readFile(out),
            "Node 1:(a) 1 NEXT->2\n"
            "Node 2:(b) BRANCH 3 NEXT->6\n"
            "Node 3:(c) \"x\"y\\z\" NEXT->4\n"
            "Node 4:(d) BRANCH 5 NEXT->0\n"
            "Node 5:(e) 2.500000 NEXT->0\n"
            "Node 6:(f) \"line\nnext\" NEXT->7\n"
            "Node 7:(g) \"cr\r\" NEXT->0\n");
}

TEST(TextConfig, Atoms) {
  Compiled c(
      "i -12 p +7 r1 1E5 r2 1E-2 r3 2.5E+1 r4 12. s abc q \"12\" big 9007199254740993\n"
      "lower 1e5 twopoints 1.2.3 tail 12abc sign - e1 1E bad #x nilv nil NILv NIL empty \"\"\n"
      "path /a/b.c:d@e\n");
  ASSERT_EQ(c.result, 0);
  EXPECT_EQ(c.kind("i"), CFT_NODE_INTEGER);
  EXPECT_EQ(c.integer("i"), -12);
  EXPECT_EQ(c.integer("p"), 7);
  EXPECT_EQ(c.real("r1"), 100000.0);
  EXPECT_EQ(c.real("r2"), 0.01);
  EXPECT_EQ(c.real("r3"), 25.0);
  EXPECT_EQ(c.real("r4"), 12.0);
  EXPECT_EQ(c.string("s"), "abc");
  // The quotes make it a string although the content looks like a number.
  EXPECT_EQ(c.string("q"), "12");
  // This is 2^53 + 1, which a double cannot hold, so an integer that passed through a double would
  // come out changed.
  EXPECT_EQ(c.integer("big"), 9007199254740993);
  // An empty string is a real value and keeps its pair, unlike nil or an empty list.
  EXPECT_EQ(c.string("empty"), "");
  EXPECT_EQ(c.string("path"), "/a/b.c:d@e");
  // Malformed atoms and nil are the empty list: their pairs are dropped.
  for (const char *dropped : {"lower", "twopoints", "tail", "sign", "e1", "bad", "nilv", "NILv"})
    EXPECT_EQ(cft_FindNode(&c.cfg, 1, dropped), 0u) << dropped;
}

TEST(TextConfig, Strings) {
  Compiled c(
      "tab \"a\\tb\\nc\\rd\" broken \"no end\n"
      "after 1\n"
      "multi \"\"\"x\n\"y\"\n\\\"\"\"\" emptytriple \"\"\"\"\"\"\n"
      "unterminated \"\"\"runs off the end");
  ASSERT_EQ(c.result, 0);
  EXPECT_EQ(c.string("tab"), "a\tb\nc\rd");
  EXPECT_EQ(cft_FindNode(&c.cfg, 1, "broken"), 0u);  // a line end inside a one-line string
  // The broken string costs only its own pair; the next line is read normally.
  EXPECT_EQ(c.integer("after"), 1);
  // Four quotes end this text. The backslash makes the first one content, and the other three
  // close the string.
  EXPECT_EQ(c.string("multi"), "x\n\"y\"\n\"");
  EXPECT_EQ(c.string("emptytriple"), "");
  // The end of the file inside a string drops the pair without failing the compilation.
  EXPECT_EQ(cft_FindNode(&c.cfg, 1, "unterminated"), 0u);
}

TEST(TextConfig, PruningAndTheEndOfTheText) {
  Compiled c("a () b nil c ( d () ) e 5 ) f 6");
  ASSERT_EQ(c.result, 2);  // c's list is emptied by pruning and stays as a value
  // A failed compilation leaves no nodes, not even for the pairs that were good.
  EXPECT_EQ(c.cfg.Nodes, nullptr);

  Compiled d("a () b 1 ( x 2 ) 3 ) f 6");  // ")" at the top level ends the configuration
  EXPECT_EQ(d.result, 2);                   // ... but the key (x 2) is a list
  Compiled e("a () b 1 c ( x 2 ) ) f 6");
  ASSERT_EQ(e.result, 0);
  // b, c and x remain. The pair a () is pruned, and f lies behind the parenthesis that ended the
  // text.
  EXPECT_EQ(e.cfg.NodeCount, 3u);
  EXPECT_EQ(cft_FindNode(&e.cfg, 1, "f"), 0u);
  Compiled g("a 1 b ( c 2 d");  // unclosed list at the end of the file, trailing key dropped
  ASSERT_EQ(g.result, 0);
  EXPECT_EQ(g.integer("b.c"), 2);
  EXPECT_EQ(cft_FindNode(&g.cfg, 1, "b.d"), 0u);
  Compiled h("x 1 trailing");
  ASSERT_EQ(h.result, 0);
  EXPECT_EQ(h.cfg.NodeCount, 1u);
}

TEST(TextConfig, ResultCodes) {
  struct Case {
    const char *what, *text;
    int result;
  } cases[] = {
      {"only comments", "; nothing\n   ; here\n", 4},
      {"empty file", "", 4},
      {"only empty values", "a () b nil c ( ) d", 4},
      {"quoted key", "\"maxstep\" 5", 2},
      {"number key", "5 maxstep", 2},
      {"emptied branch", "a ( b () )", 2},
      {"list as key", "(a 1) 5", 2},
  };
  // The text is compiled in the loop body, so each case starts from a fresh configuration.
  for (const Case &t : cases) {
    Compiled c(t.text);
    EXPECT_EQ(c.result, t.result) << t.what;
    EXPECT_EQ(c.cfg.NodeCount, 0u) << t.what;
  }
  CompiledConfig cfg;
  cft_init(&cfg, nullptr, nullptr, nullptr);
  // Result 1 is kept for a file that cannot be opened or read, as opposed to one with bad content.
  EXPECT_EQ(cft_ReadTextConfig(&cfg, "/nonexistent/dir/c.txt"), 1);
  TempDir dir;
  EXPECT_EQ(cft_ReadTextConfig(&cfg, dir.root().c_str()), 1);  // opens, cannot be read
}

TEST(TextConfig, SyntaxDiagnosticsOnlyWithTheDebugFlag) {
  // The capture has to start before the object is declared, because its constructor does the
  // compiling.
  testing::internal::CaptureStderr();
  Compiled quiet("\"k\" 1");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  GlobalDebugDisplayFlag = 1;
  testing::internal::CaptureStderr();
  Compiled key("\"k\" 1 z 2");
  std::string keyText = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  Compiled value("a ( b () ) c 3");
  std::string valueText = testing::internal::GetCapturedStderr();
  // The flag is global, so it is cleared before the checks and later tests run quietly.
  GlobalDebugDisplayFlag = 0;
  EXPECT_EQ(key.result, 2);
  // rfind with position 0 tests only the start of the text, so the message must come first.
  EXPECT_EQ(keyText.rfind("The node should have been a symbol.\n", 0), 0u) << keyText;
  EXPECT_NE(keyText.find("\"k\" 1 z 2"), std::string::npos) << keyText;
  EXPECT_EQ(value.result, 2);
  EXPECT_EQ(valueText.rfind("The node should have been an integer, float or integer.\n", 0), 0u) << valueText;
  EXPECT_NE(valueText.find("This is the value of the symbol "), std::string::npos) << valueText;
}

TEST(TextConfig, DumpToTheStandardStreamsAndToFiles) {
  Compiled c("k 1");
  ASSERT_EQ(c.result, 0);
  // Only the exact upper-case names select the streams.
  testing::internal::CaptureStdout();
  EXPECT_EQ(cft_DumpConfig(&c.cfg, "STDOUT"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "k 1\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(cft_DumpConfig(&c.cfg, "STDERR"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "k 1\n");

  // Any other spelling is a file name.
  fs::path cwd = fs::current_path();
  // The relative name must land in the temporary directory, so the working directory moves there
  // and is restored before that directory is removed.
  fs::current_path(c.dir.root());
  testing::internal::CaptureStdout();
  EXPECT_EQ(cft_DumpConfig(&c.cfg, "stdout"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  fs::current_path(cwd);
  EXPECT_EQ(readFile(c.dir.path("stdout")), "k 1\n");
  // The dumps do not create missing directories; they report 1.
  EXPECT_EQ(cft_DumpConfig(&c.cfg, c.dir.path("no/dir/x").c_str()), 1);
  EXPECT_EQ(cft_DumbConfig(&c.cfg, c.dir.path("no/dir/x").c_str()), 1);
}

TEST(TextConfig, DeepNestingNeedsNoDeepStack) {
  // Deep enough to overflow the machine stack if any walk recursed.
  auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; i++) text += "a (";
    return text + " leaf 1" + std::string(depth, ')');
  };
  const int depth = 200000;
  Compiled c(nested(depth));
  ASSERT_EQ(c.result, 0);
  EXPECT_EQ(c.cfg.NodeCount, uint64_t(depth) + 1);
  std::string key = "a";
  for (int i = 1; i < 50; i++) key += ".a";
  // Each level is the first child of the one above and so the next node, which puts the fiftieth
  // name at node 50.
  EXPECT_EQ(cft_FindNode(&c.cfg, 1, key.c_str()), 50u);
  std::string bin = c.dir.path("deep.cfg");
  ASSERT_EQ(cft_WriteConfig(&c.cfg, bin.c_str()), 0);
  CompiledConfig loaded;
  cft_init(&loaded, nullptr, nullptr, nullptr);
  EXPECT_EQ(cft_ReadConfig(&loaded, bin.c_str()), 0);
  cft_DropConfig(&loaded);

  // The dump's indentation grows with the depth, so its round trip stays shallower.
  Compiled d(nested(2000));
  // Indentation makes the dump's size grow with the square of the depth: about 8 MB at 2000
  // levels, but about 80 GB at 200000.
  ASSERT_EQ(d.result, 0);
  Compiled back(d.dump());
  ASSERT_EQ(back.result, 0);
  expectSameTree(d.cfg, back.cfg);
}

TEST(TextConfig, MemoryExhaustionIsResultThreeAndKeepsNothing) {
  TempDir dir;
  std::string path = dir.path("c.txt");
  std::ofstream(path) << kRich;
  // With n = 0 the first request fails; with n = 1 the first block is granted and the second
  // refused, so the first must be given back. Nothing is dropped here, because [live] has to be 0
  // already.
  for (int n = 0; n < 2; n++) {
    Budget b{n};
    CompiledConfig c;
    cft_init(&c, budgetAlloc, budgetFree, &b);
    EXPECT_EQ(cft_ReadTextConfig(&c, path.c_str()), 3) << n;
    EXPECT_EQ(c.Nodes, nullptr);
    EXPECT_EQ(b.live, 0) << n;
  }
  // Two blocks are enough for the whole configuration, whatever its number of nodes and strings.
  Budget b{2};
  CompiledConfig c;
  cft_init(&c, budgetAlloc, budgetFree, &b);
  EXPECT_EQ(cft_ReadTextConfig(&c, path.c_str()), 0);
  cft_DropConfig(&c);
  EXPECT_EQ(b.live, 0);
}

}  // namespace
