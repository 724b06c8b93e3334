// Text configurations: compiling, and for every text that compiles, dumping and compiling the
// dump, which must give the same tree (and dump to the same text again).
#include <cstring>

#include "fuzz_support.h"
#include "orvela/config.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::EnterScratchDirectory();
  return 0;
}

namespace {

bool sameTree(const CompiledConfig &a, const CompiledConfig &b) {
  if (a.NodeCount != b.NodeCount) return false;
  for (uint64_t i = 0; i < a.NodeCount; i++) {
    const ConfigNode &x = a.Nodes[i], &y = b.Nodes[i];
    if (x.NodeFlags != y.NodeFlags || x.NextNode != y.NextNode ||
        std::strcmp(a.Strings + x.KeyOffset, b.Strings + y.KeyOffset) != 0)
      return false;
    if (x.NodeFlags == CFT_NODE_STRING
            ? std::strcmp(a.Strings + x.NodeValue.String, b.Strings + y.NodeValue.String) != 0
            : std::memcmp(&x.NodeValue, &y.NodeValue, sizeof x.NodeValue) != 0)
      return false;
  }
  return true;
}

std::string readAll(const char *name) {
  std::string s;
  FILE *f = std::fopen(name, "rb");
  if (!f) std::abort();
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  std::fclose(f);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::WriteFile("in.txt", data, size);
  CompiledConfig first, second;
  cft_init(&first, nullptr, nullptr, nullptr);
  cft_init(&second, nullptr, nullptr, nullptr);
  if (cft_ReadTextConfig(&first, "in.txt") == 0) {
    if (cft_DumpConfig(&first, "dump1.txt") != 0) std::abort();
    if (cft_ReadTextConfig(&second, "dump1.txt") != 0) std::abort();  // a dump that does not compile
    if (!sameTree(first, second)) std::abort();                       // or compiles to another tree
    if (cft_DumpConfig(&second, "dump2.txt") != 0 || readAll("dump1.txt") != readAll("dump2.txt")) std::abort();
  }
  cft_DropConfig(&first);
  cft_DropConfig(&second);
  return 0;
}
