// Shared pieces of the fuzz targets: the sandbox switch, the scratch directory, files written
// from the input, and an interpreter object set up to build and run with small limits.
#ifndef ORVELA_TESTS_FUZZ_SUPPORT_H
#define ORVELA_TESTS_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "orvela/orvela.h"

namespace fuzz {

// While set, the sandbox refuses what a fuzzed program may not do (see sandbox.cpp).
extern bool g_sandboxed;

// Creates a fresh directory under $TMPDIR (or /tmp) and makes it the working directory.
void EnterScratchDirectory();

class Sandboxed {
 public:
  Sandboxed() { g_sandboxed = true; }
  ~Sandboxed() { g_sandboxed = false; }
  Sandboxed(const Sandboxed &) = delete;
  Sandboxed &operator=(const Sandboxed &) = delete;
};

// Writes [size] bytes to the file [name] of the working directory.
inline void WriteFile(const char *name, const uint8_t *data, size_t size) {
  FILE *f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// The limits every fuzzed run gets: a few thousand steps, a few MiB of variables.
constexpr const char *kLimits = "maxstep 20000\nmaxlocalstep 5000\nmaxlevel 200\nmaxmem 4194304\nmaxinclude 4\n";

inline void discardOutput(char, void *) {}
inline int noInput(void *) { return -1; }
inline int quietReport(void *, char *, int64_t, unsigned, int severity, int *counter, char *, uint64_t *) {
  if (counter && severity > 1) ++*counter;
  return 0;
}

// An interpreter object with no output, no input, no reports and the limits above (compiled
// once into the file "limits.cfg" of the working directory).
inline OvProgram *NewProgram() {
  OvProgram *p = orvela_new(std::malloc, std::free);
  if (!p) std::abort();
  orvela_SetStdout(p, discardOutput);
  orvela_SetStdin(p, noInput);
  orvela_SetReportFunction(p, quietReport);
  if (orvela_LoadConfiguration(p, "limits.cfg") != 0) std::abort();
  return p;
}

// Compiles kLimits into "limits.cfg"; once, before the first input.
void PrepareLimits();

}  // namespace fuzz

#endif
