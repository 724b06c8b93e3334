// Binary program files: loading (with all its checks) and, when the loader accepts the code, a
// run with small limits in the sandbox.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::EnterScratchDirectory();
  fuzz::PrepareLimits();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::WriteFile("program.bin", data, size);
  OvProgram *p = fuzz::NewProgram();
  orvela_SetFileName(p, "program.bin");
  {
    fuzz::Sandboxed sandbox;
    if (orvela_LoadBinaryProgram(p) == 0) orvela_Run(p, "");
  }
  orvela_destroy(p);
  return 0;
}
