/* A module that checks the support table it is handed: emptyslots(first, last) is the number of
   slots from first to last (reserved slots 42 to 44 left out) that hold no function. Built
   against the installed headers only. */
#include <stdint.h>

#include "orvela/support.h"

#define EXPORT __attribute__((visibility("default")))

EXPORT int versmodu(int iVersion, char *pszVariation, void **ppModuleInternal) {
  (void)pszVariation;
  (void)ppModuleInternal;
  return iVersion == MODULE_INTERFACE_VERSION ? MODULE_INTERFACE_VERSION : 0;
}

EXPORT int emptyslots(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  int64_t first = 0, last = 0, empty = 0;
  (void)ppModuleInternal;
  int err = SUPPORT_FUNCTION(pSt, basext_GetArgsF)(pSt, pArgs, "ii", &first, &last);
  if (err) return err;
  if (first < 1 || last >= SUPPORT_SLOT_COUNT || first > last) return 8;
  for (int64_t slot = first; slot <= last; ++slot)
    if ((slot < 42 || slot > 44) && !pSt->Slots[slot].Function) empty++;
  ExecuteObject *pEo = SUPPORT_EXECUTE_OBJECT(pSt);
  Variable *v = SUPPORT_FUNCTION(pSt, memory_NewMortalLong)(pEo->Memory, pEo->OpMortals);
  if (!v) return 1;
  v->Value.Long = empty;
  *ppResult = v;
  return 0;
}
