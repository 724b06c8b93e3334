// Engine-internal companion of orvela/orvela.h, shared by the interpreter object and the driver.
#ifndef ORVELA_API_OVPROGRAM_H
#define ORVELA_API_OVPROGRAM_H

#include "orvela/orvela.h"

struct BuildObject;

// Makes a fresh builder for loading a binary program into [pProgram], in place of its code and
// run state: the object's allocation functions and report fields, no errors yet. None when
// memory runs out. The caller loads into it (build_LoadCore, build_LoadCodeWithOffset).
BuildObject *new_loading_builder(OvProgram *pProgram) noexcept;

#endif
