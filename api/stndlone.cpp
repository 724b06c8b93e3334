// The standalone runner: the main program of the C output. The generated file defines the built
// code as byte arrays and calls stndlone; this unit turns the arrays back into the binary
// program they were written from and runs it the way basic runs a loaded binary program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "api/ovprogram.h"
#include "build/progfile_info.h"
#include "build/progfile_internal.h"
#include "host/getoptt.h"
#include "orvela/alloc.h"
#include "orvela/execute.h"
#include "orvela/progfile.h"
#include "orvela/report.h"
#include "runtime/report_text.h"

// Defined by the generated C file. The references are weak so that programs without them (basic,
// hosts) link; a program that calls stndlone always has them.
extern "C" {
extern unsigned long ulGlobalVariables __attribute__((weak));
extern unsigned long ulNodeCounter __attribute__((weak));
extern unsigned long ulStartNode __attribute__((weak));
extern unsigned long ulStringTableSize __attribute__((weak));
extern unsigned char szCommandArray[] __attribute__((weak));
extern char szStringTable[] __attribute__((weak));
}

namespace {

// Exit statuses keep 8 bits; a larger code must not read as success.
int exit_status(long code) {
  if (code < 0) code = -code;
  return code > 255 ? 255 : static_cast<int>(code);
}

// The binary program file the arrays were written from, without name tables: the format byte,
// the version record, the four counts, the nodes as stored (little-endian words) and the string
// table. Empty when the arrays are missing.
std::vector<unsigned char> program_image() {
  using namespace progfile;
  std::vector<unsigned char> image;
  if (!&ulNodeCounter || !&ulGlobalVariables || !&ulStartNode || !&ulStringTableSize || !szCommandArray ||
      !szStringTable)
    return image;
  const uint64_t nodes_bytes = static_cast<uint64_t>(ulNodeCounter) * sizeof(CodeNode);
  image.resize(kHeaderBytes + nodes_bytes + ulStringTableSize);
  unsigned char *p = image.data();
  *p++ = kFormatByte;
  versionBytes(p);
  p += BUILD_VERSION_RECORD_SIZE;
  for (uint64_t word : {static_cast<uint64_t>(ulGlobalVariables), static_cast<uint64_t>(ulNodeCounter),
                        static_cast<uint64_t>(ulStartNode), static_cast<uint64_t>(ulStringTableSize)}) {
    putLE(p, word);
    p += 8;
  }
  std::memcpy(p, szCommandArray, nodes_bytes);
  std::memcpy(p + nodes_bytes, szStringTable, ulStringTableSize);
  return image;
}

int run(int argc, char **argv) {
  OvProgram *program = orvela_new(std::malloc, std::free);
  if (!program) return 1;
  uint64_t report_flags = 0;
  auto report = [&](unsigned code, const char *extra) {
    char no_file[1] = {0};
    ReportText text(extra, nullptr);
    report_report(stderr, no_file, 0, code, 2, nullptr, text.get(), &report_flags);
  };
  orvela_LoadConfiguration(program, nullptr); // a missing configuration leaves it empty
  char *no_preprocessors[] = {nullptr};
  if (int r = orvela_LoadInternalPreprocessor(program, no_preprocessors)) {
    report(static_cast<unsigned>(r), nullptr);
    return exit_status(r);
  }
  if (orvela_SetFileName(program, argc > 0 ? argv[0] : "")) {
    report(1, nullptr);
    return 1;
  }

  std::vector<unsigned char> image = program_image();
  BuildObject *builder = new_loading_builder(program);
  if (!builder) {
    report(1, nullptr);
    return 1;
  }
  FILE *fp = image.empty() ? nullptr : fmemopen(image.data(), image.size(), "rb");
  if (!fp) {
    report(image.empty() ? OV_ERR_PROGRAM_CORRUPT : 1, nullptr);
    return 1;
  }
  builder->Segment = alloc_InitSegment(builder->AllocFunction, builder->FreeFunction);
  build_LoadCore(builder, program->FileName, fp, 0);
  std::fclose(fp);
  if (builder->ErrorCount) return exit_status(builder->ErrorCount); // reported by the loader

  // The program's command line holds every argument, as under basic.
  std::vector<char> command_line(driver_JoinedLength(argc, argv, 1) + 1);
  driver_JoinArguments(argc, argv, 1, command_line.data(), command_line.size());
  int r = orvela_Run(program, command_line.data());
  if (r == 0) {
    orvela_destroy(program);
    return 0;
  }
  if (r > 0) {
    // Codes above the message table belong to a module, which supplies its own text.
    ExecuteObject *run_state = program->Execution;
    report(static_cast<unsigned>(r), r > OV_MAX_ERROR_CODE && run_state ? run_state->ModuleErrorText : nullptr);
  }
  return exit_status(r);
}

} // namespace

extern "C" OV_API int stndlone(int argc, char **argv, char **env) noexcept {
  (void)env; // the process environment is the program's environment
  std::exit(run(argc, argv));
}
