// Compiled configuration files: loading (with its link checks), every lookup over the loaded
// tree, and both dumps.
#include "fuzz_support.h"
#include "orvela/config.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::EnterScratchDirectory();
  return 0;
}

namespace {

// Visits every node below [node] with the enumeration and looks each one up by its key.
void walk(const CompiledConfig *cfg, CFT_NODE node, uint64_t *budget) {
  for (CFT_NODE n = cft_EnumFirst(cfg, node); n && (*budget)--; n = cft_EnumNext(cfg, n)) {
    const char *key = cft_GetKey(cfg, n);
    const char *s = nullptr;
    int64_t i = 0;
    double d = 0;
    int kind = 0;
    if (key) cft_GetEx(cfg, key, nullptr, &s, &i, &d, &kind);
    cft_GetEx(cfg, nullptr, &n, &s, &i, &d, &kind);
    if (key) cft_FindNode(cfg, node, key);
    if (kind == CFT_NODE_BRANCH) walk(cfg, n, budget);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::WriteFile("in.cfg", data, size);
  CompiledConfig cfg;
  cft_init(&cfg, nullptr, nullptr, nullptr);
  if (cft_ReadConfig(&cfg, "in.cfg") == 0) {
    uint64_t budget = cfg.NodeCount + 1;
    walk(&cfg, 0, &budget);
    cft_GetString(&cfg, "a.b.c");
    cft_DumpConfig(&cfg, "dump.txt");
    cft_DumbConfig(&cfg, "dumb.txt");
  }
  cft_DropConfig(&cfg);
  return 0;
}
