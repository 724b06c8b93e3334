// Engine-internal companion of orvela/orvela.h, shared by the interpreter object and the driver.
#ifndef ORVELA_API_OVPROGRAM_H
#define ORVELA_API_OVPROGRAM_H

#include "orvela/orvela.h"

struct ExecuteObject;

// Gives a new execution state the object's allocation functions, report fields and
// configuration, and the version record.
void orvela_GiveObjectSettings(const OvProgram *pProgram, struct ExecuteObject *pEo);

// The end of a process object's module keeper, before its execution state goes: the modules
// still kept are shut down and the keeper's mutex is finished. Nothing for other objects.
void orvela_FinishKeeper(OvProgram *pProcess);

#endif
