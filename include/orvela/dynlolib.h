/* Dynamic libraries: loading with lazy symbol binding, unloading and symbol lookup. */
#ifndef ORVELA_DYNLOLIB_H
#define ORVELA_DYNLOLIB_H

#include "orvela/ovapi.h"

OV_BEGIN_DECLS

/* Loads the library; every ":" and "\" of (a copy of) the name becomes "/". NULL on failure; with
   GlobalDebugDisplayFlag set the failure and the system's reason are written to standard error. */
OV_API void *dynlolib_LoadLibrary(const char *pszLibraryFile) OV_NOEXCEPT;
/* Unloads; the system's result (0 on success). */
OV_API int dynlolib_FreeLibrary(void *pLibrary) OV_NOEXCEPT;
/* The symbol's address, or NULL. */
OV_API void *dynlolib_GetFunctionByName(void *pLibrary, const char *pszFunctionName) OV_NOEXCEPT;

OV_END_DECLS

#endif
