/* The version record: 72 bytes that mark binary program files, the cache files and the
   standalone executables, that the executor keeps a copy of and that `basic -v` prints. */
#ifndef ORVELA_VERSION_H
#define ORVELA_VERSION_H

#include <stdint.h>

#include "orvela/ovapi.h"

OV_BEGIN_DECLS

#define OV_VERSION_SIGNATURE 0x1A534142u /* the bytes "BAS" 0x1A, then four zero bytes */
#define OV_VERSION_MAJOR 2
#define OV_VERSION_MINOR 2
#define OV_VERSION_BUILD 2
#define OV_MAGIC_CODE 859009843ul /* 0x33337333, its bytes read "3s33" */
#define OV_VARIATION "Ubuntu64"   /* exactly 8 characters, stored without terminator */

/* Nine little-endian 64-bit fields. The variation is followed by a zero word, so its address
   reads as the NUL-terminated variation text. */
typedef struct VersionRecord {
  uint64_t Signature;
  uint64_t MajorVersion;
  uint64_t MinorVersion;
  uint64_t Reserved1;   /* 0, checked on load */
  uint64_t Reserved2;   /* 0, checked on load */
  uint64_t BuildNumber;
  uint64_t MagicCode;   /* not checked on load */
  char Variation[8];
  uint64_t Terminator;  /* zero, not checked on load */
} VersionRecord;

/* Fills the process-wide version record and, when [pVersion] is given, the caller's record with
   the values above. Returns the magic value 859009843. */
OV_API unsigned long build_MagicCode(VersionRecord *pVersion) OV_NOEXCEPT;

/* Looks at the last 19 bytes of [pszInterpreter] for the trailer of a standalone executable:
   the 11 characters "ORVELLATRIX" and the 8-byte little-endian offset where the appended
   program starts. Returns 1 when the trailer is there, with [*plOffset] set to that offset and
   [*plEOFfset] to the offset of the program's last byte (just before the trailer); else 0 with
   both set to 0 (also when the file cannot be opened or is shorter than the trailer). */
OV_API int build_GetExeCodeOffset(char *pszInterpreter, long *plOffset, long *plEOFfset) OV_NOEXCEPT;

OV_END_DECLS

#endif
