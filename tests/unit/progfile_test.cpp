// Program files: the saved layout, loading it back, recognising the format, refusing cut,
// crafted and foreign files with 57 (never a crash, also when the damaged program is run), the
// C source output and the standalone executable with its trailer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "orvela/alloc.h"
#include "orvela/builder.h"
#include "orvela/config.h"
#include "orvela/orvela.h"
#include "orvela/progfile.h"
#include "orvela/vocab.h"
#include "heap_count.h"

namespace {

namespace fs = std::filesystem;

struct Reports {
  std::vector<unsigned> codes;
  std::vector<std::string> files;
};

int capture(void *ptr, char *file, int64_t, unsigned code, int severity, int *counter, char *, uint64_t *) {
  auto *r = static_cast<Reports *>(ptr);
  r->codes.push_back(code);
  r->files.push_back(file ? file : "(none)");
  if (counter && severity > 1) ++*counter;
  return 0;
}

void sink(char, void *) {}

std::string readFile(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void writeFile(const fs::path &p, const std::string &bytes) { std::ofstream(p, std::ios::binary) << bytes; }

uint64_t le(const std::string &s, size_t at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; i--) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

void setLe(std::string &s, size_t at, uint64_t v) {
  for (int i = 0; i < 8; i++) s[at + i] = static_cast<char>(v >> (8 * i));
}

// A program touching commands with name, string, expression, label and function arguments.
const char *kProgram =
    "option compare 1\n"
    "a = 1\n"
    "s = \"text\" & chr(0) & \"more\"\n"
    "q[2] = len(s)\n"
    "function twice(x)\n"
    "  twice = x * 2\n"
    "end function\n"
    "for i = 1 to 3\n"
    "  a = twice(a)\n"
    "next i\n"
    "if a > 5 then goto done\n"
    "print \"small\"\n"
    "done:\n"
    "print a, \" \", q[2], \" \", 1.5, \"\\n\"\n";

class ProgFileTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("progfile-" + std::to_string(::getpid()));
  Reports reports;
  std::vector<OvProgram *> objects;

  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override {
    for (OvProgram *p : objects) orvela_destroy(p);
    fs::remove_all(dir);
  }

  OvProgram *object() {
    OvProgram *p = orvela_new(std::malloc, std::free);
    objects.push_back(p);
    orvela_SetReportFunction(p, capture);
    orvela_SetReportPointer(p, &reports);
    orvela_SetStdout(p, sink);
    return p;
  }

  // Builds [text] and returns the object holding the build.
  OvProgram *built(const std::string &text = kProgram) {
    OvProgram *p = object();
    EXPECT_EQ(orvela_LoadProgramString(p, text.data(), static_cast<long>(text.size())), 0);
    EXPECT_NE(p->Builder, nullptr);
    return p;
  }

  std::string saved(const std::string &text = kProgram) {
    std::string file = (dir / "saved.bin").string();
    EXPECT_EQ(build_SaveCode(built(text)->Builder, file.c_str()), 0);
    return readFile(file);
  }

  // Loads [bytes] from a file into a fresh object; the loader's error count.
  int load(const std::string &bytes, OvProgram **out = nullptr) {
    fs::path file = dir / "load.bin";
    writeFile(file, bytes);
    OvProgram *p = object();
    orvela_SetFileName(p, file.c_str());
    if (out) *out = p;
    return orvela_LoadBinaryProgram(p);
  }
};

TEST_F(ProgFileTest, SavedLayoutLoadsBackIntoTheSameBuild) {
  OvProgram *src = built();
  BuildObject *b = src->Builder;
  std::string file = (dir / "p.bin").string();
  ASSERT_EQ(build_SaveCode(b, file.c_str()), 0);
  std::string bytes = readFile(file);

  // The header: format byte, version record, counts.
  ASSERT_GT(bytes.size(), 105u);
  EXPECT_EQ(bytes[0], '8');
  EXPECT_EQ(bytes.substr(1, 4), std::string("BAS\x1a", 4));
  EXPECT_EQ(le(bytes, 9), 2u);
  EXPECT_EQ(le(bytes, 17), 2u);
  EXPECT_EQ(le(bytes, 41), 2u);
  EXPECT_EQ(le(bytes, 49), 859009843u);
  EXPECT_EQ(bytes.substr(57, 8), "Ubuntu64");
  EXPECT_EQ(le(bytes, 73), b->GlobalVariableCount);
  EXPECT_EQ(le(bytes, 81), b->NodeCount);
  EXPECT_EQ(le(bytes, 89), b->StartNode);
  EXPECT_EQ(le(bytes, 97), b->StringTableUsed);
  const size_t names = 105 + 24 * b->NodeCount + b->StringTableUsed;
  EXPECT_EQ(le(bytes, names), b->FunctionNamesSize);
  EXPECT_EQ(le(bytes, names + 8 + b->FunctionNamesSize), b->VariableNamesSize);
  EXPECT_EQ(bytes.size(), names + 16 + b->FunctionNamesSize + b->VariableNamesSize);

  OvProgram *p = object();
  orvela_SetFileName(p, file.c_str());
  ASSERT_EQ(orvela_LoadBinaryProgram(p), 0);
  BuildObject *l = p->Builder;
  EXPECT_EQ(l->NodeCount, b->NodeCount);
  EXPECT_EQ(l->StartNode, b->StartNode);
  EXPECT_EQ(l->GlobalVariableCount, b->GlobalVariableCount);
  EXPECT_EQ(l->StringTableSize, b->StringTableUsed);
  EXPECT_EQ(std::memcmp(l->CommandArray, b->CommandArray, 24 * b->NodeCount), 0);
  EXPECT_EQ(std::memcmp(l->StringTable, b->StringTable, b->StringTableUsed), 0);
  EXPECT_EQ(build_LookupVariableByName(l, "main::a"), build_LookupVariableByName(b, "main::a"));
  EXPECT_NE(build_LookupFunctionByName(l, "main::twice"), 0u);
  EXPECT_EQ(build_LookupFunctionByName(l, "main::twice"), build_LookupFunctionByName(b, "main::twice"));
  EXPECT_EQ(orvela_Run(p, ""), 0);
  EXPECT_TRUE(reports.codes.empty());
}

TEST_F(ProgFileTest, AProgramWithoutStringsWritesAOneByteTable) {
  std::string bytes = saved("print 1\n");
  EXPECT_EQ(le(bytes, 81), 4u); // nodes
  EXPECT_EQ(le(bytes, 97), 1u); // string table size
  EXPECT_EQ(bytes.size(), 105 + 4 * 24 + 1 + 16u);
  EXPECT_EQ(load(bytes), 0);
}

TEST_F(ProgFileTest, FirstLinesAreWrittenInFront) {
  std::string file = (dir / "first.bin").string();
  struct Case {
    const char *line;
    const char *written;
    int binary;
  } cases[] = {
      {"#!/usr/bin/basic\n", "#!/usr/bin/basic\n", 1},
      {"#!/usr/bin/basic", "#!/usr/bin/basic\n", 1}, // a line feed is added so the file loads
      {"@goto start\n", "@goto start\n", 0},          // only "#!" lines are skipped
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    BuildObject *b = built("print 1\n")->Builder;
    std::string line = c.line;
    b->FirstLine = line.data();
    ASSERT_EQ(build_SaveCode(b, file.c_str()), 0);
    std::string bytes = readFile(file);
    EXPECT_EQ(bytes.substr(0, std::strlen(c.written)), c.written);
    EXPECT_EQ(bytes[std::strlen(c.written)], '8');
    EXPECT_EQ(build_IsFileBinaryFormat(file.c_str()), c.binary);
    reports.codes.clear();
    EXPECT_EQ(load(bytes), c.binary ? 0 : 1);
    if (!c.binary) {
      EXPECT_EQ(reports.codes, std::vector<unsigned>{57});
    }
  }
}

TEST_F(ProgFileTest, RecognisingTheFormat) {
  std::string good = saved("print 1\n");
  std::string record = good.substr(0, 73);
  struct Case {
    const char *what;
    std::string bytes;
    int answer;
  } cases[] = {
      {"program", good, 1},
      {"header only", record, 1},
      {"#! line", "#!/bin/x\n" + record, 1},
      {"# without !", "# x\n" + record, 0},
      {"#! without line end", "#!/bin/x", 0},
      {"source", "print 1\n", 0},
      {"empty", "", 0},
      {"short record", record.substr(0, 40), 0},
      {"minor version 1", [&] { std::string s = record; s[17] = 1; return s; }(), 0},
      {"reserved word set", [&] { std::string s = record; s[25] = 1; return s; }(), 0},
      {"other variation", [&] { std::string s = record; s[64] = 'X'; return s; }(), 0},
      {"other magic value", [&] { std::string s = record; s[49] = 1; return s; }(), 1},
  };
  fs::path file = dir / "r.bin";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(file, c.bytes);
    EXPECT_EQ(build_IsFileBinaryFormat(file.string().c_str()), c.answer);
  }
  EXPECT_EQ(build_IsFileBinaryFormat(nullptr), 0);
  EXPECT_EQ(build_IsFileBinaryFormat((dir / "missing").string().c_str()), 0);
}

// Every way a file can be damaged is refused with one report of 57 and leaves no code to run.
TEST_F(ProgFileTest, DamagedFilesAreRefusedWith57) {
  OvProgram *src = built();
  const BuildObject *b = src->Builder;
  std::string file = (dir / "good.bin").string();
  ASSERT_EQ(build_SaveCode(src->Builder, file.c_str()), 0);
  const std::string good = readFile(file);
  const uint64_t n = b->NodeCount;
  const size_t nodes = 105, strings = nodes + 24 * n, names = strings + b->StringTableUsed;
  auto node = [&](int64_t opcode) { // the number of the first node with [opcode]
    for (uint64_t i = 1; i <= n; ++i)
      if (b->CommandArray[i - 1].OpCode == opcode) return i;
    ADD_FAILURE() << "no node " << opcode;
    return uint64_t{1};
  };
  auto word = [&](uint64_t node_number, int w) { return nodes + 24 * (node_number - 1) + 8 * w; };
  auto with = [&](size_t at, uint64_t v) {
    std::string s = good;
    setLe(s, at, v);
    return s;
  };
  const int64_t option = vocab_CodeByName("OPTION");
  ASSERT_GT(option, 0);

  struct Case {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"source text", "print 1\n"},
      {"#! line only", "#!/usr/bin/basic\n"},
      {"# not followed by !", "#x\n" + good},
      {"minor version 1", with(17, 1)},
      {"build number 3", with(41, 3)},
      {"reserved word", with(33, 7)},
      {"cut in the version record", good.substr(0, 50)},
      {"cut in the counts", good.substr(0, 90)},
      {"cut in the node array", good.substr(0, nodes + 24 * n - 5)},
      {"cut in the string table", good.substr(0, strings + 3)},
      {"cut in the function table size", good.substr(0, names + 3)},
      {"function table cut off", good.substr(0, names + 8)},
      {"cut in the function table", good.substr(0, names + 8 + b->FunctionNamesSize - 1)},
      {"node count beyond the file", with(81, n + 1)},
      {"huge node count", with(81, uint64_t{1} << 60)},
      {"huge string table", with(97, ~uint64_t{0} - 3)},
      {"start node beyond the nodes", with(89, n + 1)},
      {"list element beyond the nodes", with(word(b->StartNode, 1), n + 1)},
      {"next list node beyond the nodes", with(word(b->StartNode, 2), ~uint64_t{0})},
      {"string node outside the table", with(word(node(NODE_STRING), 1), b->StringTableUsed + 100)},
      {"string node before the first entry", with(word(node(NODE_STRING), 1), 3)},
      {"string whose length passes the end", [&] {
         std::string s = good;
         setLe(s, strings, 1000); // the first entry's length
         return s;
       }()},
      {"command name argument outside the table", with(word(node(option), 2), b->StringTableUsed)},
      {"command argument chain beyond the nodes", with(word(node(option), 1), n + 5)},
      {"command argument chain to a node that is no argument", with(word(node(option), 1), b->StartNode)},
      {"keyword code as node", with(word(node(NODE_LONG), 0), 300)},
      {"code beyond the opcodes", with(word(node(NODE_LONG), 0), 5000)},
      {"negative code", with(word(node(NODE_LONG), 0), ~uint64_t{0})},
      {"function call to beyond the nodes", with(word(node(NODE_USERFUNC), 1), n + 1)},
      {"program list cell that is its own next cell", with(word(b->StartNode, 2), b->StartNode)},
      {"command of one statement also the command of the first", [&] {
         const uint64_t second = b->CommandArray[b->StartNode - 1].Word2.Node;
         return with(word(b->StartNode, 1), b->CommandArray[second - 1].Word1.Node);
       }()},
      {"operator whose operand is the operator itself", [&] {
         for (uint64_t i = 1; i <= n; ++i) {
           const CodeNode &c = b->CommandArray[i - 1];
           if (c.OpCode >= VOCAB_OPCODE_FIRST && c.Word1.Node &&
               b->CommandArray[c.Word1.Node - 1].OpCode == NODE_LIST)
             return with(word(c.Word1.Node, 1), i);
         }
         ADD_FAILURE() << "no operator with operands";
         return good;
       }()},
      {"command argument that is its own next argument", [&] {
         const uint64_t arg = b->CommandArray[node(option) - 1].Word1.Node;
         return with(word(arg, 1), arg);
       }()},
      {"function name value beyond the nodes", with(names + 8, n + 1)},
      {"function name without terminator", [&] {
         std::string s = good;
         for (size_t i = names + 16; i < names + 8 + b->FunctionNamesSize; ++i) s[i] = 'x';
         return s;
       }()},
      {"function table of 3 bytes", [&] {
         std::string s = good.substr(0, names);
         std::string size(8, '\0');
         setLe(size, 0, 3);
         return s + size + "abc";
       }()},
      {"variable value beyond the global count", [&] {
         std::string s = good;
         setLe(s, names + 8 + b->FunctionNamesSize + 8, b->GlobalVariableCount + 1);
         return s;
       }()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    reports.codes.clear();
    reports.files.clear();
    OvProgram *p = nullptr;
    EXPECT_EQ(load(c.bytes, &p), 1);
    EXPECT_EQ(reports.codes, std::vector<unsigned>{57});
    EXPECT_EQ(reports.files, std::vector<std::string>{(dir / "load.bin").string()});
    EXPECT_EQ(p->Builder->CommandArray, nullptr);
    EXPECT_EQ(p->Builder->NodeCount, 0u);
    orvela_Run(p, ""); // nothing is left to run, and trying does not crash
  }
}

TEST_F(ProgFileTest, TablesAfterTheStringTableAreOptional) {
  OvProgram *src = built();
  const BuildObject *b = src->Builder;
  std::string file = (dir / "good.bin").string();
  ASSERT_EQ(build_SaveCode(src->Builder, file.c_str()), 0);
  const std::string good = readFile(file);
  const size_t names = 105 + 24 * b->NodeCount + b->StringTableUsed;
  const size_t variables = names + 8 + b->FunctionNamesSize;
  struct Case {
    const char *what;
    std::string bytes;
    bool functions, variables;
  } cases[] = {
      {"cut after the string table", good.substr(0, names), false, false},
      {"cut after the function table", good.substr(0, variables), true, false},
      {"variable table cut off after its size", good.substr(0, variables + 8), true, false},
      {"a different magic value", [&] {
         std::string s = good;
         s[49] = 'x';
         return s;
       }(), true, true},
      {"bytes after the end", good + "trailing", true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    OvProgram *p = nullptr;
    reports.codes.clear();
    ASSERT_EQ(load(c.bytes, &p), 0);
    EXPECT_EQ(p->Builder->FunctionNames != nullptr, c.functions);
    EXPECT_EQ(p->Builder->VariableNames != nullptr, c.variables);
    EXPECT_EQ(build_LookupFunctionByName(p->Builder, "main::twice") != 0, c.functions);
    EXPECT_EQ(orvela_Run(p, ""), 0);
    EXPECT_TRUE(reports.codes.empty());
  }
}

TEST_F(ProgFileTest, MissingFileIsReported68) {
  OvProgram *p = object();
  orvela_SetFileName(p, (dir / "none.bin").string().c_str());
  EXPECT_EQ(orvela_LoadBinaryProgram(p), 1);
  EXPECT_EQ(reports.codes, std::vector<unsigned>{68});
}

// Whatever is cut off or changed, loading and then running never crashes: a damaged file is
// refused, or the program that passed the checks runs into an error or to its end. The
// configuration bounds the steps and levels of runs whose jumps were changed, and the memory of
// runs whose array indices were.
TEST_F(ProgFileTest, CutAndFlippedFilesNeverCrashTheLoaderOrTheRun) {
  std::string conf_text = (dir / "limits.txt").string(), conf = (dir / "limits.conf").string();
  std::ofstream(conf_text) << "maxstep 3000\nmaxlocalstep 3000\nmaxlevel 40\nmaxmem 20000000\n";
  CompiledConfig c;
  cft_init(&c, nullptr, nullptr, nullptr);
  ASSERT_EQ(cft_ReadTextConfig(&c, conf_text.c_str()), 0);
  ASSERT_EQ(cft_WriteConfig(&c, conf.c_str()), 0);
  cft_DropConfig(&c);

  const std::string good = saved();
  auto attempt = [&](const std::string &bytes) {
    OvProgram *p = object();
    orvela_LoadConfiguration(p, conf.c_str());
    writeFile(dir / "f.bin", bytes);
    orvela_SetFileName(p, (dir / "f.bin").string().c_str());
    if (orvela_LoadBinaryProgram(p) == 0) orvela_Run(p, "");
    orvela_destroy(p);
    objects.pop_back();
  };
  int loaded = 0;
  for (size_t cut = 0; cut < good.size(); cut += 7) {
    attempt(good.substr(0, cut));
  }
  std::mt19937 random(12345);
  for (int round = 0; round < 400; ++round) {
    std::string bytes = good;
    for (int flips = 1 + round % 3; flips > 0; --flips) {
      size_t at = 105 + random() % (bytes.size() - 105);
      bytes[at] = static_cast<char>(random() % 4 == 0 ? random() : bytes[at] ^ (1u << (random() % 8)));
    }
    OvProgram *p = object();
    writeFile(dir / "g.bin", bytes);
    orvela_SetFileName(p, (dir / "g.bin").string().c_str());
    if (orvela_LoadBinaryProgram(p) == 0) loaded++;
    orvela_destroy(p);
    objects.pop_back();
    attempt(bytes);
  }
  EXPECT_GT(loaded, 0); // some changes (numbers, unused words) leave a program that still runs
}

TEST_F(ProgFileTest, COutputListsTheNodesAndTheStringTable) {
  BuildObject *b = built("print 1\n")->Builder;
  std::string file = (dir / "p.c").string();
  ASSERT_EQ(build_SaveCCode(b, file.c_str()), 0);
  std::string text = readFile(file);
  EXPECT_EQ(text.rfind("/* FILE: " + file + "\n", 0), 0u);
  EXPECT_NE(text.find("unsigned long ulNodeCounter=4;\nunsigned long ulStartNode=4;\n"), std::string::npos);
  size_t start = text.find("unsigned char szCommandArray[] ={\n");
  size_t end = text.find("0x00 };\n", start);
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  std::string array = text.substr(start + 34, end - start - 34);
  int lines = 0;
  for (std::istringstream in(array); std::getline(in, array);) {
    lines++;
    EXPECT_EQ(array.size(), 24 * 6u);
  }
  EXPECT_EQ(lines, 4);
  EXPECT_NE(text.find("0x4D, 0x03, 0x00"), std::string::npos); // node 1: PRINT, 845
  EXPECT_EQ(text.substr(text.size() - std::strlen("/*End of file  */") - file.size()), "/*End of file " + file + " */");

  // A string table of 17 bytes: a line break after the 16th byte only.
  b = built("print \"abcdefgh\"\n")->Builder;
  ASSERT_EQ(build_SaveCCode(b, file.c_str()), 0);
  text = readFile(file);
  start = text.find("char szStringTable[]={\n") + 23;
  std::string table = text.substr(start, text.find("#ifdef") - start);
  EXPECT_EQ(table,
            "0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, \n"
            "0x00, \n0x00 };\n");

  EXPECT_EQ(build_SaveCCode(b, (dir / "no" / "such.c").string().c_str()), 59);
}

TEST_F(ProgFileTest, ExecutableIsTheInterpreterTheProgramAndTheTrailer) {
  // Any file serves as the interpreter to copy.
  std::string interpreter(5000, '\0');
  for (size_t i = 0; i < interpreter.size(); ++i) interpreter[i] = static_cast<char>(i * 7);
  fs::path interp = dir / "interp", exe = dir / "app";
  writeFile(interp, interpreter);
  ::chmod(interp.c_str(), 0750);

  OvProgram *src = built();
  BuildObject *b = src->Builder;
  std::string plain = (dir / "plain.bin").string();
  ASSERT_EQ(build_SaveCode(b, plain.c_str()), 0);
  build_SaveECode(b, interp.c_str(), exe.c_str());
  EXPECT_EQ(b->ErrorCount, 0);
  std::string bytes = readFile(exe);
  std::string program = readFile(plain);
  ASSERT_EQ(bytes.size(), interpreter.size() + program.size() + 19);
  EXPECT_EQ(bytes.substr(0, interpreter.size()), interpreter);
  EXPECT_EQ(bytes.substr(interpreter.size(), program.size()), program);
  EXPECT_EQ(bytes.substr(bytes.size() - 19, 11), "ORVELLATRIX");
  EXPECT_EQ(le(bytes, bytes.size() - 8), interpreter.size());
  struct stat st;
  ASSERT_EQ(::stat(exe.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);

  long offset = -1, end = -1;
  ASSERT_EQ(build_GetExeCodeOffset(const_cast<char *>(exe.c_str()), &offset, &end), 1);
  EXPECT_EQ(offset, static_cast<long>(interpreter.size()));
  EXPECT_EQ(end, static_cast<long>(bytes.size()) - 20);
  OvProgram *p = object();
  orvela_SetFileName(p, exe.c_str());
  ASSERT_EQ(orvela_LoadBinaryProgramWithOffset(p, offset, end), 0);
  EXPECT_EQ(p->Builder->NodeCount, b->NodeCount);
  EXPECT_NE(p->Builder->VariableNames, nullptr);
  EXPECT_EQ(orvela_Run(p, "a -b"), 0);

  // The end keeps the loader out of the trailer: without the variable table the program still
  // loads, and the trailer is not read as one.
  std::string cut = interpreter + program.substr(0, program.size() - 8 - b->VariableNamesSize) + bytes.substr(bytes.size() - 19);
  writeFile(exe, cut);
  ASSERT_EQ(build_GetExeCodeOffset(const_cast<char *>(exe.c_str()), &offset, &end), 1);
  ASSERT_EQ(orvela_LoadBinaryProgramWithOffset(p, offset, end), 0);
  EXPECT_EQ(p->Builder->VariableNames, nullptr);
  // A program whose first list cell is its own next cell would run for ever: 57.
  std::string looped = program;
  setLe(looped, 105 + 24 * (b->StartNode - 1) + 16, b->StartNode);
  writeFile(exe, interpreter + looped + bytes.substr(bytes.size() - 19));
  ASSERT_EQ(build_GetExeCodeOffset(const_cast<char *>(exe.c_str()), &offset, &end), 1);
  reports.codes.clear();
  EXPECT_EQ(orvela_LoadBinaryProgramWithOffset(p, offset, end), 1);
  EXPECT_EQ(reports.codes, std::vector<unsigned>{57});
  // An end before the program's start, or an offset past the file: 57.
  reports.codes.clear();
  EXPECT_EQ(orvela_LoadBinaryProgramWithOffset(p, offset, offset - 1), 1);
  EXPECT_EQ(orvela_LoadBinaryProgramWithOffset(p, 1 << 20, 0), 1);
  EXPECT_EQ(reports.codes, (std::vector<unsigned>{57, 57}));

  // Errors: the interpreter cannot be read (60), the output cannot be written (59).
  reports.codes.clear();
  build_SaveECode(b, (dir / "missing").c_str(), (dir / "x").c_str());
  build_SaveECode(b, interp.c_str(), (dir / "no" / "x").c_str());
  EXPECT_EQ(reports.codes, (std::vector<unsigned>{60, 59}));
  EXPECT_FALSE(fs::exists(dir / "x"));

  // A file without the trailer, or shorter than it.
  EXPECT_EQ(build_GetExeCodeOffset(const_cast<char *>(plain.c_str()), &offset, &end), 0);
  EXPECT_EQ(offset, 0);
  EXPECT_EQ(end, 0);
  writeFile(dir / "tiny", "ORVELLATRIX");
  EXPECT_EQ(build_GetExeCodeOffset(const_cast<char *>((dir / "tiny").c_str()), &offset, &end), 0);
}

// A build object of its own, without a report function: errors are only counted. The dump
// names the start node and the opcodes.
TEST_F(ProgFileTest, LoadingIntoABareBuildObjectAndTheDump) {
  std::string file = (dir / "p.bin").string();
  writeFile(file, saved("print 1\n"));
  BuildObject b;
  std::memset(&b, 0, sizeof b);
  b.AllocFunction = std::malloc;
  b.FreeFunction = std::free;
  build_LoadCode(&b, file.c_str());
  ASSERT_EQ(b.ErrorCount, 0);
  EXPECT_EQ(b.NodeCount, 4u);
  FILE *out = std::tmpfile();
  build_pprint(&b, out);
  std::rewind(out);
  char text[2048] = {0};
  text[std::fread(text, 1, sizeof text - 1, out)] = 0;
  std::fclose(out);
  EXPECT_EQ(std::string(text).rfind("Start node is 4\n", 0), 0u);
  EXPECT_NE(std::strstr(text, "PRINT"), nullptr);
  EXPECT_NE(std::strstr(text, " car=2\n cdr=0\n"), nullptr);
  alloc_FinishSegment(b.Segment);

  std::memset(&b, 0, sizeof b);
  b.AllocFunction = std::malloc;
  b.FreeFunction = std::free;
  build_LoadCode(&b, (dir / "missing.bin").string().c_str());
  EXPECT_EQ(b.ErrorCount, 1);
  alloc_FinishSegment(b.Segment);
}

// The loader's report names the file; the copy the report function gets takes no heap.
TEST_F(ProgFileTest, ReportingAFileTakesNoHeap) {
  static char seen[512];
  auto keep = [](void *, char *file, int64_t, unsigned, int, int *counter, char *, uint64_t *) {
    std::snprintf(seen, sizeof seen, "%s", file ? file : "(none)");
    ++*counter;
    return 0;
  };
  const std::string file = (dir / "a_file_with_a_name_longer_than_the_short_string_room.bin").string();
  BuildObject b;
  std::memset(&b, 0, sizeof b);
  b.AllocFunction = std::malloc;
  b.FreeFunction = std::free;
  b.ReportFunction = keep;
  EXPECT_EQ(heapcount::during([&] { build_LoadCode(&b, file.c_str()); }), 0);
  EXPECT_EQ(b.ErrorCount, 1);
  EXPECT_EQ(seen, file);
  alloc_FinishSegment(b.Segment);
}

TEST_F(ProgFileTest, SavingFailuresAnswer59) {
  BuildObject *b = built("print 1\n")->Builder;
  EXPECT_EQ(build_SaveCode(b, (dir / "no" / "such.bin").string().c_str()), 59);
  EXPECT_EQ(build_SaveCode(b, nullptr), 59);
  if (fs::exists("/dev/full")) {
    EXPECT_EQ(build_SaveCode(b, "/dev/full"), 59);
  }
  EXPECT_TRUE(reports.codes.empty()); // the caller reports
  OvProgram *empty = object();
  EXPECT_EQ(orvela_SaveCode(empty, (dir / "x.bin").string().c_str()), 59);
  EXPECT_EQ(orvela_SaveCCode(empty, (dir / "x.c").string().c_str()), 59);
  EXPECT_EQ(orvela_SaveECode(empty, "basic", (dir / "x").string().c_str()), 59);
}

} // namespace
