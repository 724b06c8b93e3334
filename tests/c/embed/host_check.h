/* The checks of the embedding hosts: a failed condition is reported with its place and counted;
   the host ends with a non-zero status when any failed. */
#ifndef ORVELA_TESTS_HOST_CHECK_H
#define ORVELA_TESTS_HOST_CHECK_H

#include <stdio.h>

static int failures = 0;

#define CHECK(cond)                                                      \
  do {                                                                   \
    if (!(cond)) {                                                       \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
      failures++;                                                        \
    }                                                                    \
  } while (0)

#endif
