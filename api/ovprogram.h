// Engine-internal companion of orvela/orvela.h, shared by the interpreter object and the driver.
#ifndef ORVELA_API_OVPROGRAM_H
#define ORVELA_API_OVPROGRAM_H

#include "orvela/orvela.h"

// Result of an orvela_ step whose phases are not part of this build yet. It lies outside the
// interpreter's error codes (0..132), the configuration codes and any count a phase returns, so
// the caller can tell "missing" from "failed" and say which part is missing.
inline constexpr int ORVELA_NOT_BUILT = 0x4E4F5442;

#endif
