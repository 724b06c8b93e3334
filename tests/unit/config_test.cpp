// Compiled configuration files: loading, refusing damaged files, writing, and the lookups.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "orvela/config.h"
#include "test_support.h"

static_assert(sizeof(ConfigNode) == 32);
static_assert(offsetof(ConfigNode, KeyOffset) == 0);
static_assert(offsetof(ConfigNode, NextNode) == 8);
static_assert(offsetof(ConfigNode, NodeValue) == 16);
static_assert(offsetof(ConfigNode, NodeFlags) == 24);
static_assert(offsetof(ConfigNode, Reserved) == 25);
static_assert(offsetof(CompiledConfig, Nodes) == 0);
static_assert(offsetof(CompiledConfig, NodeCount) == 8);
static_assert(offsetof(CompiledConfig, Strings) == 16);
static_assert(offsetof(CompiledConfig, StringsSize) == 24);
static_assert(offsetof(CompiledConfig, ConfigAlloc) == 32);
static_assert(offsetof(CompiledConfig, ConfigFree) == 40);
static_assert(offsetof(CompiledConfig, AllocatorData) == 48);
static_assert(offsetof(CompiledConfig, ConfigFileName) == 56);
static_assert(offsetof(CompiledConfig, Separator) == 64);

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

// A tree built by hand, as the compiler would lay it out.
struct Tree {
  std::vector<ConfigNode> nodes;
  std::string strings;

  uint64_t str(const std::string &s) {
    uint64_t at = strings.size();
    strings += s;
    strings += '\0';
    return at;
  }
  CFT_NODE add(const std::string &key, uint8_t flags) {
    ConfigNode n{};
    n.KeyOffset = str(key);
    n.NodeFlags = flags;
    nodes.push_back(n);
    return nodes.size();
  }
  ConfigNode &at(CFT_NODE i) { return nodes[i - 1]; }
  CFT_NODE addString(const std::string &key, const std::string &value) {
    CFT_NODE i = add(key, CFT_NODE_STRING);
    at(i).NodeValue.String = str(value);
    return i;
  }
  CFT_NODE addInt(const std::string &key, int64_t v) {
    CFT_NODE i = add(key, CFT_NODE_INTEGER);
    at(i).NodeValue.Integer = v;
    return i;
  }
  CFT_NODE addReal(const std::string &key, double v) {
    CFT_NODE i = add(key, CFT_NODE_REAL);
    at(i).NodeValue.Real = v;
    return i;
  }

  // The file image: magic, record size, counts, records, strings.
  std::string image(uint64_t recordSize = 32) const {
    std::string out("CFG\x1a", 4);
    auto word = [&](uint64_t w) { out.append(reinterpret_cast<const char *>(&w), 8); };
    word(recordSize);
    word(nodes.size());
    word(strings.size());
    out.append(reinterpret_cast<const char *>(nodes.data()), nodes.size() * sizeof(ConfigNode));
    out += strings;
    return out;
  }
};

// maxstep 100000
// module "/a/"  module "/b/"  ratio 2.5  module "/c/"
// preproc ( internal ( dbg "/lib/dbg.so" )  extensions ( bas "x" ) )
Tree sample() {
  Tree t;
  CFT_NODE maxstep = t.addInt("maxstep", 100000);
  CFT_NODE m1 = t.addString("module", "/a/");
  CFT_NODE m2 = t.addString("module", "/b/");
  CFT_NODE ratio = t.addReal("ratio", 2.5);
  CFT_NODE m3 = t.addString("module", "/c/");
  CFT_NODE preproc = t.add("preproc", CFT_NODE_BRANCH);
  CFT_NODE internal = t.add("internal", CFT_NODE_BRANCH);
  CFT_NODE dbg = t.addString("dbg", "/lib/dbg.so");
  CFT_NODE ext = t.add("extensions", CFT_NODE_BRANCH);
  CFT_NODE bas = t.addString("bas", "x");
  t.at(maxstep).NextNode = m1;
  t.at(m1).NextNode = m2;
  t.at(m2).NextNode = ratio;
  t.at(ratio).NextNode = m3;
  t.at(m3).NextNode = preproc;
  t.at(preproc).NodeValue.Child = internal;
  t.at(internal).NodeValue.Child = dbg;
  t.at(internal).NextNode = ext;
  t.at(ext).NodeValue.Child = bas;
  return t;
}

void writeFile(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Loads [bytes] from a file into a fresh object and keeps it for the test.
class Loaded {
 public:
  explicit Loaded(const std::string &bytes) {
    cft_init(&cfg, nullptr, nullptr, nullptr);
    std::string path = dir.path("c.cfg");
    writeFile(path, bytes);
    result = cft_ReadConfig(&cfg, path.c_str());
  }
  ~Loaded() { cft_DropConfig(&cfg); }
  TempDir dir;
  CompiledConfig cfg;
  int result;
};

TEST(ConfigFile, LoadsWritesBackByteForByteWithReservedBytesCleared) {
  Tree t = sample();
  std::string clean = t.image();
  for (ConfigNode &n : t.nodes) std::memset(n.Reserved, 0xAB, sizeof n.Reserved);
  Loaded l(t.image());
  ASSERT_EQ(l.result, 0);
  EXPECT_EQ(l.cfg.NodeCount, 10u);
  EXPECT_EQ(l.cfg.StringsSize, t.strings.size());
  std::string out = l.dir.path("out.cfg");
  ASSERT_EQ(cft_WriteConfig(&l.cfg, out.c_str()), 0);
  EXPECT_EQ(readFile(out), clean);

  // Bytes beyond the string area are not read.
  Loaded longer(clean + "trailing garbage");
  EXPECT_EQ(longer.result, 0);
  EXPECT_EQ(longer.cfg.NodeCount, 10u);
}

TEST(ConfigFile, RefusesFilesThatAreNotCompiledConfigurations) {
  std::string good = sample().image();
  std::string badMagic = good;
  badMagic[3] = 0x1b;
  Tree empty;
  struct Case {
    const char *what;
    std::string bytes;
    int result;
  } cases[] = {
      {"empty file", "", 1},
      {"three bytes", "CFG", 1},
      {"bad magic", badMagic, 1},
      {"record size 31", sample().image(31), 1},
      {"header cut in the counts", good.substr(0, 20), 1},
      {"node array cut", good.substr(0, 28 + 32 * 3), 1},
      {"string area cut", good.substr(0, good.size() - 1), 1},
      {"no node", empty.image(), 4},
  };
  for (const Case &c : cases) {
    Loaded l(c.bytes);
    EXPECT_EQ(l.result, c.result) << c.what;
    EXPECT_EQ(l.cfg.Nodes, nullptr) << c.what;
    EXPECT_EQ(l.cfg.NodeCount, 0u) << c.what;
    EXPECT_EQ(cft_FindNode(&l.cfg, 1, "maxstep"), 0u) << c.what;
    EXPECT_EQ(cft_GetString(&l.cfg, "module"), nullptr) << c.what;
  }
  CompiledConfig cfg;
  cft_init(&cfg, nullptr, nullptr, nullptr);
  EXPECT_EQ(cft_ReadConfig(&cfg, "/nonexistent/dir/x.cfg"), 1);
  TempDir dir;
  EXPECT_EQ(cft_ReadConfig(&cfg, dir.path("").c_str()), 1);  // a directory
}

TEST(ConfigFile, HugeCountsInAShortFileAreRefusedWithoutAllocating) {
  std::string bytes = sample().image();
  uint64_t huge = uint64_t(1) << 58;
  std::memcpy(&bytes[12], &huge, 8);  // NodeCount
  Loaded a(bytes);
  EXPECT_EQ(a.result, 1);
  bytes = sample().image();
  std::memcpy(&bytes[20], &huge, 8);  // StringsSize
  Loaded b(bytes);
  EXPECT_EQ(b.result, 1);
}

TEST(ConfigFile, RefusesLinksAndOffsetsOutsideItsArrays) {
  struct Case {
    const char *what;
    void (*damage)(Tree &);
  } cases[] = {
      {"child index beyond NodeCount", [](Tree &t) { t.at(6).NodeValue.Child = 11; }},
      {"next index beyond NodeCount", [](Tree &t) { t.at(10).NextNode = 11; }},
      {"key offset at StringsSize", [](Tree &t) { t.at(2).KeyOffset = t.strings.size(); }},
      {"string value beyond the area", [](Tree &t) { t.at(8).NodeValue.String = t.strings.size() + 100; }},
      {"string area not NUL-terminated", [](Tree &t) { t.strings.back() = 'x'; }},
      {"cyclic sibling chain", [](Tree &t) { t.at(5).NextNode = 2; }},
      {"node is its own child", [](Tree &t) { t.at(7).NodeValue.Child = 7; }},
      {"two links to one node", [](Tree &t) { t.at(9).NextNode = 10; }},
      {"no string area", [](Tree &t) {
         t.strings.clear();
         for (ConfigNode &n : t.nodes) n.KeyOffset = 0;
       }},
  };
  for (const Case &c : cases) {
    Tree t = sample();
    c.damage(t);
    Loaded l(t.image());
    EXPECT_EQ(l.result, 1) << c.what;
    EXPECT_EQ(l.cfg.NodeCount, 0u) << c.what;
    EXPECT_EQ(cft_FindNode(&l.cfg, 1, "preproc.internal.dbg"), 0u) << c.what;
  }
  // An integer node may hold any value: it is not an offset.
  Tree t = sample();
  t.at(1).NodeValue.Integer = -1;
  Loaded l(t.image());
  EXPECT_EQ(l.result, 0);
}

TEST(ConfigLookup, DottedKeysAndTypedRetrieval) {
  Loaded l(sample().image());
  ASSERT_EQ(l.result, 0);
  const CompiledConfig *c = &l.cfg;
  EXPECT_EQ(cft_FindNode(c, 1, "preproc.internal.dbg"), 8u);
  EXPECT_EQ(cft_FindNode(c, 1, "preproc.extensions.bas"), 10u);
  EXPECT_EQ(cft_FindNode(c, 1, "preproc"), 6u);
  EXPECT_EQ(cft_FindNode(c, 1, "module"), 2u);  // the first of three
  EXPECT_EQ(cft_FindNode(c, 7, "extensions.bas"), 10u);  // from the list headed by "internal"
  EXPECT_EQ(cft_FindNode(c, 7, "dbg"), 0u);
  EXPECT_EQ(cft_FindNode(c, 1, "maxstep.x"), 0u);                // middle segment is a leaf
  EXPECT_EQ(cft_FindNode(c, 1, "preproc.internal.dbg.x"), 0u);
  EXPECT_EQ(cft_FindNode(c, 1, "Maxstep"), 0u);                  // case matters
  EXPECT_EQ(cft_FindNode(c, 1, "maxste"), 0u);
  EXPECT_EQ(cft_FindNode(c, 1, "dbg"), 0u);  // not at the top level
  EXPECT_EQ(cft_FindNode(c, 1, ""), 0u);
  EXPECT_EQ(cft_FindNode(c, 0, "maxstep"), 0u);
  EXPECT_EQ(cft_FindNode(c, 99, "maxstep"), 0u);

  const char *s = nullptr;
  int64_t i = 0;
  double d = 0;
  int kind = 0;
  CFT_NODE node = 0;
  EXPECT_EQ(cft_GetEx(c, "maxstep", &node, &s, &i, &d, &kind), 0);
  EXPECT_EQ(node, 1u);
  EXPECT_EQ(i, 100000);
  EXPECT_EQ(kind, CFT_NODE_INTEGER);
  EXPECT_EQ(cft_GetEx(c, "ratio", nullptr, nullptr, nullptr, &d, &kind), 0);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(kind, CFT_NODE_REAL);
  EXPECT_EQ(cft_GetEx(c, "preproc.internal.dbg", nullptr, &s, nullptr, nullptr, nullptr), 0);
  EXPECT_STREQ(s, "/lib/dbg.so");
  EXPECT_EQ(cft_GetString(c, "preproc.internal.dbg"), s);  // points into the string area

  // Only an integer destination for a string: 5, with the kind stored.
  kind = 0;
  EXPECT_EQ(cft_GetEx(c, "module", nullptr, nullptr, &i, nullptr, &kind), 5);
  EXPECT_EQ(kind, CFT_NODE_STRING);
  EXPECT_EQ(cft_GetEx(c, "maxstep", nullptr, &s, nullptr, nullptr, nullptr), 5);
  EXPECT_EQ(cft_GetEx(c, "ratio", nullptr, nullptr, &i, nullptr, nullptr), 5);
  EXPECT_EQ(cft_GetString(c, "maxstep"), nullptr);
  EXPECT_EQ(cft_GetString(c, "preproc"), nullptr);

  // A branch: kind 1, result 0, no value.
  s = nullptr;
  EXPECT_EQ(cft_GetEx(c, "preproc", nullptr, &s, nullptr, nullptr, &kind), 0);
  EXPECT_EQ(kind, CFT_NODE_BRANCH);
  EXPECT_EQ(s, nullptr);

  // Not found: 1, node out 0.
  node = 5;
  EXPECT_EQ(cft_GetEx(c, "nothing", &node, &s, &i, &d, &kind), 1);
  EXPECT_EQ(node, 0u);
  EXPECT_EQ(cft_GetEx(c, nullptr, nullptr, &s, &i, &d, &kind), 1);  // neither key nor node
  node = 11;
  EXPECT_EQ(cft_GetEx(c, nullptr, &node, &s, &i, &d, &kind), 1);
  EXPECT_EQ(node, 0u);
  node = 3;
  EXPECT_EQ(cft_GetEx(c, nullptr, &node, &s, nullptr, nullptr, nullptr), 0);  // by node
  EXPECT_STREQ(s, "/b/");
}

TEST(ConfigLookup, UnknownNodeKindIsNotFound) {
  Tree t = sample();
  t.at(1).NodeFlags = 8;
  Loaded l(t.image());
  ASSERT_EQ(l.result, 0);
  int64_t i = 0;
  EXPECT_EQ(cft_GetEx(&l.cfg, "maxstep", nullptr, nullptr, &i, nullptr, nullptr), 1);
  EXPECT_EQ(cft_EnumFirst(&l.cfg, 1), 0u);
}

TEST(ConfigLookup, EnumerationAndTheRepeatedKeyWalk) {
  Loaded l(sample().image());
  ASSERT_EQ(l.result, 0);
  const CompiledConfig *c = &l.cfg;
  EXPECT_EQ(cft_EnumFirst(c, 0), 1u);
  EXPECT_EQ(cft_EnumFirst(c, 6), 7u);  // branch: first child
  EXPECT_EQ(cft_EnumFirst(c, 1), 0u);  // leaf
  EXPECT_EQ(cft_EnumNext(c, 7), 9u);
  EXPECT_EQ(cft_EnumNext(c, 6), 0u);
  EXPECT_EQ(cft_EnumNext(c, 99), 0u);
  EXPECT_STREQ(cft_GetKey(c, 9), "extensions");
  EXPECT_EQ(cft_GetKey(c, 0), nullptr);
  EXPECT_EQ(cft_GetKey(c, 11), nullptr);

  // The walk over "module" uses the values carrying the key and ends at the real "ratio".
  auto walk = [&](const char *key) {
    std::vector<std::string> seen;
    CFT_NODE node = 0;
    const char *s = nullptr;
    if (cft_GetEx(c, key, &node, &s, nullptr, nullptr, nullptr) != 0) return seen;
    while (cft_GetEx(c, nullptr, &node, &s, nullptr, nullptr, nullptr) == 0) {
      if (std::strcmp(cft_GetKey(c, node), key) == 0) seen.push_back(s);
      node = cft_EnumNext(c, node);
    }
    return seen;
  };
  EXPECT_EQ(walk("module"), (std::vector<std::string>{"/a/", "/b/"}));

  Tree t = sample();
  t.at(4) = t.nodes[2];  // ratio becomes a third "module" string
  t.at(4).NextNode = 5;
  t.at(4).NodeValue.String = t.str("/r/");
  Loaded all(t.image());
  ASSERT_EQ(all.result, 0);
  c = &all.cfg;
  EXPECT_EQ(walk("module"), (std::vector<std::string>{"/a/", "/b/", "/r/", "/c/"}));

  // An empty object: no lookup finds anything, though EnumFirst(0) is still 1.
  CompiledConfig e;
  cft_init(&e, nullptr, nullptr, nullptr);
  EXPECT_EQ(cft_EnumFirst(&e, 0), 1u);
  EXPECT_EQ(cft_GetKey(&e, 1), nullptr);
  EXPECT_EQ(cft_EnumNext(&e, 1), 0u);
  EXPECT_EQ(cft_GetString(&e, "module"), nullptr);
}

TEST(ConfigLookup, WalksEndOnCyclicLinksOfAnUncheckedTree) {
  // A tree handed over in memory is not checked; its walks still end.
  Tree t = sample();
  t.at(5).NextNode = 1;
  t.at(7).NodeValue.Child = 6;
  CompiledConfig c;
  cft_init(&c, nullptr, nullptr, nullptr);
  c.Nodes = t.nodes.data();
  c.NodeCount = t.nodes.size();
  c.Strings = t.strings.data();
  c.StringsSize = t.strings.size();
  EXPECT_EQ(cft_FindNode(&c, 1, "nothing"), 0u);
  EXPECT_EQ(cft_FindNode(&c, 1, "preproc.internal.internal.internal.x"), 0u);
  TempDir dir;
  EXPECT_EQ(cft_DumpConfig(&c, dir.path("dump").c_str()), 0);
}

TEST(ConfigFile, WriteRefusesAnEmptyTreeAndReportsShortWrites) {
  TempDir dir;
  CompiledConfig e;
  cft_init(&e, nullptr, nullptr, nullptr);
  std::string path = dir.path("none.cfg");
  EXPECT_EQ(cft_WriteConfig(&e, path.c_str()), 4);
  EXPECT_FALSE(fs::exists(path));

  Loaded l(sample().image());
  ASSERT_EQ(l.result, 0);
  EXPECT_EQ(cft_WriteConfig(&l.cfg, dir.path("no/such/dir.cfg").c_str()), 1);
  if (fs::exists("/dev/full")) {
    EXPECT_EQ(cft_WriteConfig(&l.cfg, "/dev/full"), 1);
  }
}

TEST(ConfigFile, MemoryExhaustionIsResultThreeAndLeavesNothing) {
  TempDir dir;
  std::string path = dir.path("c.cfg");
  writeFile(path, sample().image());
  for (int n = 0;; n++) {
    Budget b{n};
    CompiledConfig c;
    cft_init(&c, budgetAlloc, budgetFree, &b);
    int r = cft_ReadConfig(&c, path.c_str());
    if (r == 0) {
      EXPECT_EQ(c.NodeCount, 10u);
      cft_DropConfig(&c);
      EXPECT_EQ(b.live, 0);
      break;
    }
    EXPECT_EQ(r, 3) << n;
    EXPECT_EQ(c.Nodes, nullptr);
    EXPECT_EQ(b.live, 0) << n;
    ASSERT_LT(n, 10);
  }
}

TEST(ConfigStart, LocatesTheFileThroughTheVariableOrTheDefault) {
  TempDir dir;
  std::string def = dir.path("default.cfg"), other = dir.path("other.cfg");
  writeFile(def, sample().image());
  Tree small;
  small.addInt("maxlevel", 7);
  writeFile(other, small.image());
  const char *var = "ORVELA_CONFIG_TEST_FILE";
  CompiledConfig c;

  unsetenv(var);
  ASSERT_EQ(cft_start(&c, nullptr, nullptr, nullptr, var, def.c_str(), nullptr), 0);
  EXPECT_STREQ(c.ConfigFileName, def.c_str());
  EXPECT_NE(cft_FindNode(&c, 1, "maxstep"), 0u);
  cft_DropConfig(&c);
  std::free(c.ConfigFileName);

  setenv(var, other.c_str(), 1);
  ASSERT_EQ(cft_start(&c, nullptr, nullptr, nullptr, var, def.c_str(), nullptr), 0);
  EXPECT_NE(cft_FindNode(&c, 1, "maxlevel"), 0u);
  EXPECT_EQ(cft_FindNode(&c, 1, "maxstep"), 0u);
  cft_DropConfig(&c);
  std::free(c.ConfigFileName);

  // The caller's name wins over both.
  ASSERT_EQ(cft_start(&c, nullptr, nullptr, nullptr, var, other.c_str(), def.c_str()), 0);
  EXPECT_NE(cft_FindNode(&c, 1, "maxstep"), 0u);
  cft_DropConfig(&c);
  std::free(c.ConfigFileName);

  // An empty variable is an empty name: nothing is loaded, no name is kept.
  setenv(var, "", 1);
  EXPECT_EQ(cft_start(&c, nullptr, nullptr, nullptr, var, def.c_str(), nullptr), 1);
  EXPECT_EQ(c.ConfigFileName, nullptr);
  EXPECT_EQ(c.NodeCount, 0u);

  char *name = nullptr;
  EXPECT_EQ(cft_GetConfigFileName(&c, &name, var, def.c_str()), 0);
  EXPECT_STREQ(name, "");
  std::free(name);
  unsetenv(var);
  EXPECT_EQ(cft_GetConfigFileName(&c, &name, var, def.c_str()), 0);
  EXPECT_EQ(std::string(name), def);
  std::free(name);

  Budget b{0};
  cft_init(&c, budgetAlloc, budgetFree, &b);
  EXPECT_EQ(cft_GetConfigFileName(&c, &name, var, def.c_str()), 3);
  EXPECT_EQ(cft_start(&c, budgetAlloc, budgetFree, &b, var, def.c_str(), nullptr), 3);
}

}  // namespace
