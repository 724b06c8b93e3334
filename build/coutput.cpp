// The two outputs besides the binary program file: C source that embeds the built code for a
// standalone runner library, and the standalone executable made of a copy of the interpreter,
// the program and the trailer by which the interpreter finds the program in its own file.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "build/progfile_info.h"
#include "build/progfile_internal.h"
#include "orvela/filesys.h"
#include "orvela/progfile.h"
#include "orvela/report.h"

namespace {

using namespace progfile;

// Formatted output that remembers whether any piece failed.
struct Text {
  FILE *fp;
  // Turns false at the first failed write and stays so; later calls then write nothing, which lets
  // the caller test it once at the end.
  bool ok = true;
  template <typename... Args>
  void put(const char *format, Args... args) noexcept {
    if (ok && std::fprintf(fp, format, args...) < 0) ok = false;
  }
  // A call with no arguments picks this overload over the template, so its text is never parsed as
  // a format and a percent sign would come out as it stands.
  void put(const char *text) noexcept {
    if (ok && std::fputs(text, fp) == EOF) ok = false;
  }
};

} // namespace

extern "C" {

OV_API int build_SaveCCode(BuildObject *pBuild, const char *pszFileName) noexcept {
  if (!pBuild || !pszFileName || (pBuild->NodeCount && !pBuild->CommandArray)) return OV_ERR_CANNOT_SAVE;
  FILE *fp = file_fopen(pszFileName, "w");
  if (!fp) return OV_ERR_CANNOT_SAVE;
  Text t{fp};
  t.put("/* FILE: %s\n", pszFileName);
  t.put("   This file contains the binary code of a Orvellatrix program\n");
  t.put("   To run this file you have to compile it to object file and\n");
  t.put("   link it with zoderero.lib or whatever the library code is\n");
  t.put("   called on your platform.\n");
  t.put("*/\n");
  t.put("unsigned long ulGlobalVariables=%ld;\n", static_cast<long>(pBuild->GlobalVariableCount));
  t.put("unsigned long ulNodeCounter=%ld;\n", static_cast<long>(pBuild->NodeCount));
  t.put("unsigned long ulStartNode=%ld;\n", static_cast<long>(pBuild->StartNode));
  // This is the whole size of the table, not the used part that the binary program file stores;
  // the loop that writes the bytes below runs to the same bound.
  t.put("unsigned long ulStringTableSize=%ld;\n", static_cast<long>(pBuild->StringTableSize));

  t.put("unsigned char szCommandArray[] ={\n");
  for (uint64_t n = 0; n < pBuild->NodeCount && t.ok; ++n) {
    const CodeNode &c = pBuild->CommandArray[n];
    // One node becomes 24 bytes, three words of 8 in little-endian order, so the generated source
    // does not depend on the byte order of the machine that wrote it.
    unsigned char bytes[24];
    putLE(bytes, static_cast<uint64_t>(c.OpCode));
    putLE(bytes + 8, c.Word1.Bits);
    putLE(bytes + 16, c.Word2.Bits);
    for (unsigned char b : bytes) t.put("0x%02X, ", static_cast<unsigned>(b));
    t.put("\n");
  }
  // The last zero follows the trailing comma and keeps the array from being empty: 2 nodes give 49
  // bytes, no nodes give 1.
  t.put("0x00 };\n");

  t.put("char szStringTable[]={\n");
  if (pBuild->StringTable) {
    for (uint64_t i = 0; i < pBuild->StringTableSize && t.ok; ++i) {
      t.put("0x%02X, ", static_cast<unsigned>(pBuild->StringTable[i]));
      if (i % 16 == 15) t.put("\n");
    }
  }
  t.put("\n0x00 };\n");

  t.put("#ifdef WIN32\n");
  t.put("main(int argc, char *argv[]){stndlone(argc,argv);}\n");
  t.put("#else\n");
  t.put("char **_environ;\n");
  t.put("main(int argc, char *argv[], char *env[]){stndlone(argc,argv,env);}\n");
  t.put("#endif\n");
  t.put("/*End of file %s */", pszFileName);
  // Closing comes before the test of the earlier writes, so the stream is released on failure too,
  // and buffered text that cannot be written out still counts as an error.
  const bool closed = file_fclose(fp) == 0;
  return t.ok && closed ? 0 : OV_ERR_CANNOT_SAVE;
}

// Failures go to the build's report and not to a return value. The interpreter is opened first, so
// when it cannot be read the output file is not touched.
OV_API void build_SaveECode(BuildObject *pBuild, const char *pszInterpreter, const char *pszFileName) noexcept {
  if (!pBuild) return;
  FILE *in = pszInterpreter ? file_fopen(pszInterpreter, "rb") : nullptr;
  if (!in) {
    report(pBuild, OV_ERR_INTERPRETER_READ, pszInterpreter);
    return;
  }
  FILE *out = pszFileName ? file_fopen(pszFileName, "wb") : nullptr;
  if (!out) {
    file_fclose(in);
    report(pBuild, OV_ERR_CANNOT_SAVE, pszFileName);
    return;
  }
  // The copy: its size is the offset at which the program starts.
  bool ok = true;
  // Grows by each block read: an interpreter of 70000 bytes comes as 32768, 32768 and 4464, and
  // the program then starts at 70000.
  uint64_t offset = 0;
  unsigned char buffer[1 << 15];
  for (size_t n; ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0; offset += n)
    ok = std::fwrite(buffer, 1, n, out) == n;
  // A read of 0 bytes means either the end or an error; this and the mode must be taken while the
  // stream is still open.
  const bool read_failed = std::ferror(in) != 0;
  struct stat st;
  const bool have_mode = fstat(fileno(in), &st) == 0;
  file_fclose(in);
  if (read_failed || !ok) {
    file_fclose(out);
    if (read_failed) report(pBuild, OV_ERR_INTERPRETER_READ, pszInterpreter);
    else report(pBuild, OV_ERR_CANNOT_SAVE, pszFileName);
    return;
  }

  // The saver flushes its own buffer into the stream before it returns, so the trailer written
  // next lands right after the program.
  ok = build_SaveCore(pBuild, out) == 0;
  if (ok) {
    unsigned char trailer[BUILD_TRAILER_SIZE];
    std::memcpy(trailer, BUILD_TRAILER_MAGIC, 11);
    putLE(trailer + 11, offset);
    ok = std::fwrite(trailer, 1, sizeof trailer, out) == sizeof trailer;
  }
  // The output can be started like the interpreter it copies.
  if (have_mode) fchmod(fileno(out), st.st_mode & 07777);
  if (file_fclose(out) != 0) ok = false;
  if (!ok) report(pBuild, OV_ERR_CANNOT_SAVE, pszFileName);
}

} // extern "C"
