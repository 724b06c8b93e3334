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

/* One checksum of a string, continuing from [seed]. */
typedef uint32_t (*Checksum)(const unsigned char *bytes, int64_t length, uint32_t seed);

static uint32_t crc32(const unsigned char *bytes, int64_t length, uint32_t seed) {
  uint32_t crc = ~seed;
  for (int64_t i = 0; i < length; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

/* A fresh Adler-32 starts from 1, which no seed (0) stands for. */
static uint32_t adler32(const unsigned char *bytes, int64_t length, uint32_t seed) {
  if (seed == 0) seed = 1;
  uint32_t a = seed & 0xFFFFu, b = (seed >> 16) & 0xFFFFu;
  for (int64_t i = 0; i < length; ++i) {
    a = (a + bytes[i]) % 65521u;
    b = (b + a) % 65521u;
  }
  return (b << 16) | a;
}

static uint32_t fnv1a(const unsigned char *bytes, int64_t length, uint32_t seed) {
  uint32_t hash = seed ? seed : 2166136261u;
  for (int64_t i = 0; i < length; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

/* The module function around a checksum: the string argument and an optional seed, which
   continues an earlier checksum (an absent optional argument comes out as 0). */
static int run_checksum(SupportTable *pSt, Variable *pArgs, Variable **ppResult, Checksum sum) {
  char *text = NULL;
  int64_t length = 0, seed = 0;
  int err = SUPPORT_FUNCTION(pSt, basext_GetArgsF)(pSt, pArgs, "sl[i]", &text, &length, &seed);
  if (err) return err;
  if (seed < 0 || seed > 0xFFFFFFFFll) return CHECKSUM_ERROR_SEED;
  return return_integer(pSt, ppResult, (int64_t)sum((const unsigned char *)text, length, (uint32_t)seed));
}

/* crc32(text [, crc]): the CRC-32 of IEEE 802.3 (as zip and PNG use it). */
EXPORT int checksum_crc32(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  (void)ppModuleInternal;
  return run_checksum(pSt, pArgs, ppResult, crc32);
}

/* adler32(text [, adler]): the Adler-32 of zlib. */
EXPORT int checksum_adler32(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  (void)ppModuleInternal;
  return run_checksum(pSt, pArgs, ppResult, adler32);
}

/* fnv1a(text [, hash]): the 32-bit FNV-1a hash, a fast hash for tables. */
EXPORT int checksum_fnv1a(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  (void)ppModuleInternal;
  return run_checksum(pSt, pArgs, ppResult, fnv1a);
}
