// Source text through the whole pipeline: reading, lexing, analysis, building and a run with
// small step and memory limits, in the sandbox.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::EnterScratchDirectory();
  fuzz::PrepareLimits();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  OvProgram *p = fuzz::NewProgram();
  {
    fuzz::Sandboxed sandbox;
    if (orvela_LoadProgramString(p, reinterpret_cast<const char *>(data), static_cast<long>(size)) == 0)
      orvela_Run(p, "");
  }
  orvela_destroy(p);
  return 0;
}
