// Engine-internal companion of orvela/orvela.h, shared by the interpreter object and the driver.
#ifndef ORVELA_API_OVPROGRAM_H
#define ORVELA_API_OVPROGRAM_H

#include "orvela/orvela.h"

OV_BEGIN_DECLS

/* The line table of a cached program, in a file of its own beside the cache file (ovlines.cpp).
   Saving writes the builder's table keyed to the cache file just written (0, or 59 when the
   table file cannot be written; without a table an old table file is removed). Loading, when
   FileName is the cache file, gives the loaded builder the table written for that very file,
   and none otherwise. */
int orvela_SaveCacheLines(OvProgram *pProgram) OV_NOEXCEPT;
void orvela_LoadCacheLines(OvProgram *pProgram) OV_NOEXCEPT;

OV_END_DECLS

#endif
