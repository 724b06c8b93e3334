// Engine-internal companion of orvela/orvela.h, shared by the interpreter object and the driver.
#ifndef ORVELA_API_OVPROGRAM_H
#define ORVELA_API_OVPROGRAM_H

#include "orvela/orvela.h"

// The end of a process object's module keeper, before its execution state goes: the modules
// still kept are shut down and the keeper's mutex is finished. Nothing for other objects.
void orvela_FinishKeeper(OvProgram *pProcess);

#endif
