// The LIKE state of a run, for the commands that match patterns: LIKE itself and the directory
// listing with a pattern.
#ifndef ORVELA_COMMANDS_LIKE_H
#define ORVELA_COMMANDS_LIKE_H

#include <cstdint>

#include "orvela/execute.h"
#include "orvela/match.h"

extern "C" {
// Creates the LIKE state in the command data slot of LIKEOP when it is missing and registers its
// finish function. Returns 0, or 1 when memory runs out.
int initialize_like(ExecuteObject *pEo) noexcept;
}

// The state, or none before the first use.
LikeState *like_State(ExecuteObject *pEo) noexcept;

// Matches [text] against [pattern] with the run's match sets, sizing the capture slots and the
// buffer as LIKE does (so the captures can be read with JOKER afterwards). [fold] compares
// without letter case. Stores the outcome in *matched (1 or 0) and returns 0, 1 (no memory) or
// 129 (a ~ that ends the pattern).
int like_Match(ExecuteObject *pEo, const char *pattern, uint64_t pattern_length, const char *text,
               uint64_t text_length, bool fold, int *matched) noexcept;

// match_match with its scratch memory taken from [segment] (none: the heap); running out of it
// returns 1.
int match_MatchIn(const char *pattern, uint64_t pattern_length, const char *text, uint64_t text_length,
                  char **capture_starts, uint64_t *capture_lengths, char *buffer, uint64_t slot_count,
                  uint64_t buffer_size, int exact_case, const MatchSetTable *sets, int *matched,
                  void *segment) noexcept;

#endif
