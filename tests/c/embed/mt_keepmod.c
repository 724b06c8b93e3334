/* A module that asks to be kept loaded ("keepmodu" answers 0), for hosts that share a module
   keeper among threads. Every entry point and every mapping of the library is counted in the
   host's "mt_events", found in the host executable, so that the host still sees the counts once
   the library is gone. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdatomic.h>
#include <stddef.h>

#include "orvela/support.h"

#define EXPORT __attribute__((visibility("default")))

#include "mt_events.h"

/* Set when the library is mapped; read by threads that did not map it. */
static _Atomic(MtEvents *) events;

__attribute__((constructor)) static void mapped(void) {
  MtEvents *e = (MtEvents *)dlsym(RTLD_DEFAULT, "mt_events");
  atomic_store(&events, e);
  if (e) atomic_fetch_add(&e->Mapped, 1);
}

__attribute__((destructor)) static void unmapped(void) {
  MtEvents *e = atomic_load(&events);
  if (e) atomic_fetch_add(&e->Unmapped, 1);
}

/* Counts one event of the field at [offset] of the events. */
static void count(size_t offset) {
  MtEvents *e = atomic_load(&events);
  if (e) atomic_fetch_add((atomic_long *)((char *)e + offset), 1);
}

EXPORT int versmodu(int iVersion, char *pszVariation, void **ppModuleInternal) {
  (void)pszVariation;
  (void)ppModuleInternal;
  return iVersion;
}

EXPORT int bootmodu(SupportTable *pSt, void **ppModuleInternal, void *p1, void *p2) {
  (void)pSt;
  (void)p1;
  (void)p2;
  *ppModuleInternal = NULL;
  count(offsetof(MtEvents, Boots));
  return 0;
}

EXPORT int finimodu(SupportTable *pSt, void **ppModuleInternal, void *p1, void *p2) {
  (void)pSt;
  (void)ppModuleInternal;
  (void)p1;
  (void)p2;
  count(offsetof(MtEvents, Finishes));
  return 0;
}

EXPORT int keepmodu(void) {
  count(offsetof(MtEvents, Keeps));
  return 0;
}

EXPORT int shutmodu(SupportTable *pSt, void *p1, void *p2, void *p3) {
  (void)pSt;
  (void)p1;
  (void)p2;
  (void)p3;
  count(offsetof(MtEvents, Shutdowns));
  return 0;
}

/* mt_add(a, b): a + b as integers. */
EXPORT int mt_add(SupportTable *pSt, void **ppModuleInternal, Variable *pArgs, Variable **ppResult) {
  int64_t a = 0, b = 0;
  (void)ppModuleInternal;
  int err = SUPPORT_FUNCTION(pSt, basext_GetArgsF)(pSt, pArgs, "ii", &a, &b);
  if (err) return err;
  ExecuteObject *pEo = SUPPORT_EXECUTE_OBJECT(pSt);
  Variable *v = SUPPORT_FUNCTION(pSt, memory_NewMortalLong)(pEo->Memory, pEo->OpMortals);
  if (!v) return 1;
  v->Value.Long = a + b;
  *ppResult = v;
  count(offsetof(MtEvents, Calls));
  return 0;
}
