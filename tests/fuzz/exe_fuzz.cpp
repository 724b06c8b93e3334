// Standalone executables: finding the program through the trailer, loading the code between the
// offsets it names and, when that succeeds, a run with small limits in the sandbox.
#include "fuzz_support.h"
#include "orvela/version.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::EnterScratchDirectory();
  fuzz::PrepareLimits();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::WriteFile("app", data, size);
  char name[] = "app";
  long offset = 0, end = 0;
  if (build_GetExeCodeOffset(name, &offset, &end) != 1) return 0;
  OvProgram *p = fuzz::NewProgram();
  orvela_SetFileName(p, name);
  {
    fuzz::Sandboxed sandbox;
    if (orvela_LoadBinaryProgramWithOffset(p, offset, end) == 0) orvela_Run(p, "");
  }
  orvela_destroy(p);
  return 0;
}
