/* The counts that the kept test module (mt_keepmod.c) keeps in its host (mt_host.c). */
#ifndef ORVELA_TESTS_MT_EVENTS_H
#define ORVELA_TESTS_MT_EVENTS_H

#include <stdatomic.h>

typedef struct MtEvents {
  atomic_long Mapped;   /* the library was mapped (its constructors ran) */
  atomic_long Unmapped; /* the library was unmapped (its destructors ran) */
  atomic_long Boots, Finishes, Keeps, Shutdowns;
  atomic_long Calls; /* of mt_add */
} MtEvents;

#endif
