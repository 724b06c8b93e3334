// Test support for the executor: lays out code nodes and a string table by hand, and runs them
// in an ExecuteObject whose command table can be given test commands.
#ifndef ORVELA_TESTS_EXECUTE_FIXTURE_H
#define ORVELA_TESTS_EXECUTE_FIXTURE_H

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "orvela/alloc.h"
#include "orvela/code.h"
#include "orvela/config.h"
#include "orvela/execute.h"
#include "orvela/options.h"

namespace exectest {

// A program under construction: nodes are numbered from 1 in the order they are added.
class Code {
 public:
  Code() : strings_(1, 0) {}

  uint64_t node(int64_t op, uint64_t w1 = 0, uint64_t w2 = 0) {
    CodeNode n;
    n.OpCode = op;
    n.Word1.Node = w1;
    n.Word2.Node = w2;
    nodes_.push_back(n);
    return nodes_.size();
  }
  CodeNode &at(uint64_t n) { return nodes_[n - 1]; }

  uint64_t lng(int64_t v) { return node(NODE_LONG, static_cast<uint64_t>(v)); }
  uint64_t dbl(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return node(NODE_DOUBLE, bits);
  }
  uint64_t str(const std::string &s) { return node(NODE_STRING, stringIndex(s)); }
  uint64_t stringIndex(const std::string &s) {
    const uint64_t offset = strings_.size();
    strings_.resize(offset + CODE_STRING_ENTRY_BYTES(s.size()));
    return code_PutString(strings_.data(), offset, s.data(), s.size());
  }
  uint64_t global(int64_t serial) { return node(NODE_GLOBALVAR, static_cast<uint64_t>(serial)); }
  uint64_t local(int64_t serial) { return node(NODE_LOCALVAR, static_cast<uint64_t>(serial)); }

  // A chain of list nodes with the given cars; 0 for none.
  uint64_t list(std::vector<uint64_t> cars) {
    uint64_t next = 0;
    for (auto it = cars.rbegin(); it != cars.rend(); ++it) next = node(NODE_LIST, *it, next);
    return next;
  }
  // An operator or built-in function with its argument expressions.
  uint64_t op(int64_t code, std::vector<uint64_t> args) { return node(code, list(args)); }
  uint64_t array(uint64_t base, std::vector<uint64_t> indices) {
    indices.insert(indices.begin(), base);
    return node(NODE_ARRAY, list(indices));
  }
  uint64_t sarray(uint64_t base, std::vector<uint64_t> keys) {
    keys.insert(keys.begin(), base);
    return node(NODE_SARRAY, list(keys));
  }
  uint64_t call(uint64_t start, std::vector<uint64_t> args) { return node(NODE_USERFUNC, start, list(args)); }
  // A command node: the first argument value in word 2, the others in a chain of NODE_ARG nodes.
  uint64_t command(int64_t code, std::vector<uint64_t> values = {}) {
    uint64_t next = 0;
    for (size_t i = values.size(); i > 1; --i) next = node(NODE_ARG, next, values[i - 1]);
    return node(code, next, values.empty() ? 0 : values[0]);
  }
  // The program: list nodes whose cars are the commands (0 for an empty line). Returns the
  // list nodes; the first one is the start node.
  std::vector<uint64_t> program(std::vector<uint64_t> commands) {
    std::vector<uint64_t> cells(commands.size());
    uint64_t next = 0;
    for (size_t i = commands.size(); i > 0; --i) cells[i - 1] = next = node(NODE_LIST, commands[i - 1], next);
    start_ = commands.empty() ? 0 : cells[0];
    return cells;
  }
  void setStart(uint64_t n) { start_ = n; }
  void setGlobals(uint64_t n) { globals_ = n; }

  void fill(BuildObject *b) {
    std::memset(static_cast<void *>(b), 0, sizeof *b);
    b->CommandArray = nodes_.data();
    b->NodeCount = nodes_.size();
    b->StartNode = start_;
    b->StringTable = strings_.data();
    b->StringTableSize = strings_.size();
    b->GlobalVariableCount = globals_;
  }

 private:
  std::vector<CodeNode> nodes_;
  std::vector<unsigned char> strings_;
  uint64_t start_ = 0;
  uint64_t globals_ = 10;
};

// A compiled configuration from text, in a temporary file.
class Config {
 public:
  explicit Config(const std::string &text) {
    cft_init(&cfg, nullptr, nullptr, nullptr);
    char tmpl[] = "/tmp/exectestXXXXXX";
    const int fd = mkstemp(tmpl);
    if (fd >= 0) close(fd);
    std::ofstream(tmpl, std::ios::binary) << text;
    result = cft_ReadTextConfig(&cfg, tmpl);
    unlink(tmpl);
  }
  ~Config() { cft_DropConfig(&cfg); }
  CompiledConfig cfg;
  int result = -1;
};

// One ExecuteObject over a Code, set up for a run.
class Machine {
 public:
  explicit Machine(Code &code, CompiledConfig *config = nullptr) {
    code.fill(&build);
    std::memset(static_cast<void *>(&eo), 0, sizeof eo);
    eo.AllocFunction = std::malloc;
    eo.FreeFunction = std::free;
    eo.Configuration = config;
    initResult = execute_InitStructure(&eo, &build);
    if (!initResult) execute_InitExecute(&eo, &initResult);
    if (!initResult) initResult = execute_CopyCommandTable(&eo);
  }
  ~Machine() {
    int err = 0;
    execute_FinishExecute(&eo, &err);
    if (eo.Memory) alloc_FinishSegment(eo.Memory->Segment);
    alloc_FinishSegment(eo.Segment);
  }
  Machine(const Machine &) = delete;
  Machine &operator=(const Machine &) = delete;

  void install(int64_t opcode, CommandFunctionType f) { eo.CommandFunctions[opcode - VOCAB_OPCODE_FIRST] = f; }
  int run(uint64_t from = 0) {
    eo.ProgramCounter = from ? from : eo.StartNode;
    int err = -1;
    execute_Execute_r(&eo, &err);
    return err;
  }
  Variable *eval(uint64_t n, int *err, int arrays = 0) { return execute_Evaluate(&eo, n, &mortals, err, arrays); }
  Variable *&global(int64_t serial) { return eo.GlobalVariables->Value.Elements[serial - 1]; }
  void setGlobalLong(int64_t serial, int64_t v) {
    Variable *p = memory_NewLong(eo.Memory);
    p->Value.Long = v;
    memory_ReleaseVariable(eo.Memory, global(serial));
    global(serial) = p;
  }
  void setGlobalString(int64_t serial, const std::string &s) {
    Variable *p = memory_NewString(eo.Memory, s.size());
    if (!s.empty()) std::memcpy(p->Value.Bytes, s.data(), s.size());
    p->State = VSTATE_IMMORTAL;
    memory_ReleaseVariable(eo.Memory, global(serial));
    global(serial) = p;
  }
  void releaseMortals() { memory_ReleaseMortals(eo.Memory, &mortals); }

  // The command node of the running command and its n-th argument value (from 0).
  static const CodeNode *commandNode(ExecuteObject *pEo) {
    const uint64_t car = pEo->CommandArray[pEo->ProgramCounter - 1].Word1.Node;
    return &pEo->CommandArray[car - 1];
  }
  static uint64_t argument(ExecuteObject *pEo, int index) {
    const CodeNode *n = commandNode(pEo);
    if (index == 0) return n->Word2.Node;
    uint64_t arg = n->Word1.Node;
    for (int i = 1; i < index; ++i) arg = pEo->CommandArray[arg - 1].Word1.Node;
    return pEo->CommandArray[arg - 1].Word2.Node;
  }

  BuildObject build;
  ExecuteObject eo;
  MortalList mortals = nullptr;
  int initResult = -1;
};

inline std::string text(const Variable *p) {
  return p && p->Type == VTYPE_STRING ? std::string(reinterpret_cast<const char *>(p->Value.Bytes), p->Size) : "";
}

// A replacement command function for an operator: always 100, counting its calls.
inline int hundredCalls = 0;
inline void hundred(ExecuteObject *pEo) noexcept {
  ++hundredCalls;
  Variable *r = memory_NewMortalLong(pEo->Memory, pEo->OpMortals);
  r->Value.Long = 100;
  pEo->OpResult = r;
}

} // namespace exectest

#endif
