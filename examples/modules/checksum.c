/* An extension module: checksums of strings (CRC-32, Adler-32, FNV-1a). It reaches the
   interpreter only through the support table handed to every function, so it builds against
   the installed headers alone:

     cc -shared -fPIC checksum.c $(pkg-config --cflags orvela) -o checksum.so

   Programs use it through the header checksum.bas, which declares its functions. */
#include <stddef.h>
#include <stdint.h>

#include "orvela/support.h"

#define EXPORT __attribute__((visibility("default")))

/* The error a function raises for a seed out of range; codes above the interpreter's own belong
   to the module, which gives their text through emsgmodu. */
#define CHECKSUM_ERROR_SEED 0x101

/* Accept the interface version the interpreter offers when it is ours. */
EXPORT int versmodu(int iVersion, char *pszVariation, void **ppModuleInternal) {
  (void)pszVariation;
  (void)ppModuleInternal;
  return iVersion == MODULE_INTERFACE_VERSION ? MODULE_INTERFACE_VERSION : 0;
}

EXPORT char *emsgmodu(SupportTable *pSt, void **ppModuleInternal, int iError) {
  (void)pSt;
  (void)ppModuleInternal;
  return iError == CHECKSUM_ERROR_SEED ? "checksum: the seed must be between 0 and 4294967295" : NULL;
}

/* The result of a module function: a new mortal integer of the running program. */
static int return_integer(SupportTable *pSt, Variable **ppResult, int64_t value) {
  ExecuteObject *pEo = SUPPORT_EXECUTE_OBJECT(pSt);
  Variable *v = SUPPORT_FUNCTION(pSt, memory_NewMortalLong)(pEo->Memory, pEo->OpMortals);
  if (!v) return 1; /* "Not enough memory" */
  v->Value.Long = value;
  *ppResult = v;
  return 0;
}

/* The bytes of the string argument and an optional seed, which continues an earlier checksum;
   an absent optional argument comes out as 0. */
static int get_text(SupportTable *pSt, Variable *pArgs, const unsigned char **bytes, int64_t *length,
                    int64_t *seed) {
  char *text = NULL;
  int err = SUPPORT_FUNCTION(pSt, basext_GetArgsF)(pSt, pArgs, "sl[i]", &text, length, seed);
  if (err) return err;
  if (*seed < 0 || *seed > 0xFFFFFFFFll) return CHECKSUM_ERROR_SEED;
  *bytes = (const unsigned char *)text;
  return 0;
}

/* crc32(text [, crc]): the CRC-32 of IEEE 802.3 (as zip and PNG use it). */
EXPORT int checksum_crc32(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  const unsigned char *bytes = NULL;
  int64_t length = 0, seed = 0;
  (void)ppModuleInternal;
  int err = get_text(pSt, pArgs, &bytes, &length, &seed);
  if (err) return err;
  uint32_t crc = ~(uint32_t)seed;
  for (int64_t i = 0; i < length; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return return_integer(pSt, ppResult, (int64_t)(uint32_t)~crc);
}

/* adler32(text [, adler]): the Adler-32 of zlib. A fresh checksum starts from 1, which no seed
   of 0 (no seed) stands for. */
EXPORT int checksum_adler32(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  const unsigned char *bytes = NULL;
  int64_t length = 0, seed = 0;
  (void)ppModuleInternal;
  int err = get_text(pSt, pArgs, &bytes, &length, &seed);
  if (err) return err;
  if (seed == 0) seed = 1;
  uint32_t a = (uint32_t)seed & 0xFFFFu, b = ((uint32_t)seed >> 16) & 0xFFFFu;
  for (int64_t i = 0; i < length; ++i) {
    a = (a + bytes[i]) % 65521u;
    b = (b + a) % 65521u;
  }
  return return_integer(pSt, ppResult, (int64_t)((b << 16) | a));
}

/* fnv1a(text): the 32-bit FNV-1a hash, a fast hash for tables. */
EXPORT int checksum_fnv1a(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  const unsigned char *bytes = NULL;
  int64_t length = 0, seed = 0;
  (void)ppModuleInternal;
  int err = get_text(pSt, pArgs, &bytes, &length, &seed);
  if (err) return err;
  uint32_t hash = 2166136261u;
  for (int64_t i = 0; i < length; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return return_integer(pSt, ppResult, (int64_t)hash);
}
