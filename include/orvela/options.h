/* Runtime options: named integer values of a run, set by the OPTION statement and by modules, and
   read by the interpreter ("compare", "raisematherror") and by programs. Names compare without
   letter case. A missing option reads as 0. */
#ifndef ORVELA_OPTIONS_H
#define ORVELA_OPTIONS_H

#include <stdint.h>

#include "orvela/ovapi.h"

OV_BEGIN_DECLS

struct ExecuteObject;

/* Bits of "compare" and "raisematherror". */
#define OPTION_COMPARE_CASEINSENSITIVE 1
#define OPTION_MATHERR_DIV 1
#define OPTION_MATHERR_UNDEF 2
#define OPTION_MATHERR_UNDEFCOMPARE 4

/* Stores [value] under [name], creating the table, the name and its cell as needed. Returns 0,
   or 1 when memory runs out. */
OV_API int options_Set(struct ExecuteObject *pEo, const char *name, int64_t value) OV_NOEXCEPT;
/* Frees the cell of an existing option; the name stays, its value is none. Returns 0. */
OV_API int options_Reset(struct ExecuteObject *pEo, const char *name) OV_NOEXCEPT;
/* The value, or 0 when there is no such option or it has no cell. */
OV_API int64_t options_Get(struct ExecuteObject *pEo, const char *name) OV_NOEXCEPT;
/* The address of the value cell, or none when there is no such option or it has no cell. */
OV_API int64_t *options_GetR(struct ExecuteObject *pEo, const char *name) OV_NOEXCEPT;

OV_END_DECLS

#endif
