// Version-record checks shared by the program-file code (engine-internal, not exported).
#ifndef ORVELA_BUILD_PROGFILE_INFO_H
#define ORVELA_BUILD_PROGFILE_INFO_H

#include "orvela/version.h"

// Size of the version record in files, and of the executable trailer.
inline constexpr long BUILD_VERSION_RECORD_SIZE = 72;
inline constexpr long BUILD_TRAILER_SIZE = 19;
inline constexpr char BUILD_TRAILER_MAGIC[] = "ORVELLATRIX"; // 11 characters, no terminator in files

// 1 when the 72 bytes at [bytes] hold a version record this build accepts on load: signature,
// major and minor version, the two reserved words (0), build number and all 8 bytes of the
// variation; the magic value and the terminator word are not compared. Else 0.
int build_CheckVersionRecord(const unsigned char *bytes) noexcept;

#endif
