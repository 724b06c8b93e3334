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

struct ExecuteObject;

// Gives a new execution state the object's allocation functions, report fields and
// configuration, and the version record.
void orvela_GiveObjectSettings(const OvProgram *pProgram, struct ExecuteObject *pEo) noexcept;

// The end of a process object's module keeper, before its execution state goes: the modules
// still kept are shut down and the keeper's mutex is finished. Nothing for other objects.
void orvela_FinishKeeper(OvProgram *pProcess) noexcept;

struct BuildObject;

// Makes a fresh builder for loading a binary program into [pProgram], in place of its code and
// run state: the object's allocation functions and report fields, no errors yet. None when
// memory runs out. The caller loads into it (build_LoadCore, build_LoadCodeWithOffset).
BuildObject *new_loading_builder(OvProgram *pProgram) noexcept;

#endif
