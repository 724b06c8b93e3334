/* RFC 1321 MD5 message digest, and the unique file names made from it. */
#ifndef ORVELA_MD5_H
#define ORVELA_MD5_H

#include <stddef.h>
#include <stdint.h>

#include "orvela/ovapi.h"

OV_BEGIN_DECLS

typedef struct MD5_CTX {
  uint32_t state[4];       /* A, B, C, D */
  uint32_t count[2];       /* number of bits, low word first */
  unsigned char buffer[64];
} MD5_CTX;

OV_API void MD5Init(MD5_CTX *context) OV_NOEXCEPT;
OV_API void MD5Update(MD5_CTX *context, const unsigned char *input, size_t length) OV_NOEXCEPT;
/* Writes the 16-byte digest and clears the context. */
OV_API void MD5Final(unsigned char digest[16], MD5_CTX *context) OV_NOEXCEPT;

/* Writes into [out] (at least 33 bytes) the 32 letters A..P naming [name]: for each byte of the
   MD5 digest of the name's bytes, 'A' + low nibble then 'A' + high nibble; NUL-terminated. */
OV_LINKED void uniqfnam(const char *name, char *out) OV_NOEXCEPT;

OV_END_DECLS

#endif
