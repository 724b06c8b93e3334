// The version record of program files and the trailer of standalone executables.
#include "build/progfile_info.h"

#include <cstdio>
#include <cstring>

#include "orvela/filesys.h"

static_assert(sizeof(VersionRecord) == 72, "the version record is 72 bytes");
static_assert(sizeof(BUILD_TRAILER_MAGIC) - 1 == 11, "the trailer text is 11 characters");

namespace {

VersionRecord process_version; // the process-wide copy build_MagicCode fills

void fill(VersionRecord *p) noexcept {
  std::memset(p, 0, sizeof *p);
  p->Signature = OV_VERSION_SIGNATURE;
  p->MajorVersion = OV_VERSION_MAJOR;
  p->MinorVersion = OV_VERSION_MINOR;
  p->BuildNumber = OV_VERSION_BUILD;
  p->MagicCode = OV_MAGIC_CODE;
  std::memcpy(p->Variation, OV_VARIATION, sizeof p->Variation);
}

// Files store every number little-endian, whatever the machine's order.
uint64_t le64(const unsigned char *b) noexcept {
  uint64_t v = 0;
  for (int i = 7; i >= 0; i--) v = (v << 8) | b[i];
  return v;
}

} // namespace

extern "C" OV_API unsigned long build_MagicCode(VersionRecord *pVersion) noexcept {
  // Filled once: interpreters on several threads call this at every run.
  static const bool filled = (fill(&process_version), true);
  (void)filled;
  if (pVersion) fill(pVersion);
  return OV_MAGIC_CODE;
}

int build_CheckVersionRecord(const unsigned char *bytes) noexcept {
  if (le64(bytes + 0) != OV_VERSION_SIGNATURE) return 0;
  if (le64(bytes + 8) != OV_VERSION_MAJOR) return 0;
  if (le64(bytes + 16) != OV_VERSION_MINOR) return 0;
  if (le64(bytes + 24) != 0 || le64(bytes + 32) != 0) return 0;
  if (le64(bytes + 40) != OV_VERSION_BUILD) return 0;
  return std::memcmp(bytes + 56, OV_VARIATION, 8) == 0 ? 1 : 0;
}

extern "C" OV_API int build_GetExeCodeOffset(char *pszInterpreter, long *plOffset, long *plEOFfset) noexcept {
  *plOffset = 0;
  *plEOFfset = 0;
  if (!pszInterpreter) return 0;
  FILE *fp = file_fopen(pszInterpreter, "rb");
  if (!fp) return 0;
  unsigned char trailer[BUILD_TRAILER_SIZE];
  bool found = false;
  long end = 0;
  // A file shorter than the trailer cannot be positioned 19 bytes before its end.
  if (std::fseek(fp, -BUILD_TRAILER_SIZE, SEEK_END) == 0) {
    end = std::ftell(fp) - 1; // the last byte of the appended program
    found = std::fread(trailer, 1, sizeof trailer, fp) == sizeof trailer &&
            std::memcmp(trailer, BUILD_TRAILER_MAGIC, 11) == 0;
  }
  file_fclose(fp);
  if (!found) return 0;
  *plOffset = static_cast<long>(le64(trailer + 11));
  *plEOFfset = end;
  return 1;
}
