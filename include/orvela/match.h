/* Pattern matching of the LIKE operator and of directory patterns: special characters that stand
   for one character (jokers) or for a run of one or more characters (wild cards) of a set, with
   the parts of the text they matched kept as captures. */
#ifndef ORVELA_MATCH_H
#define ORVELA_MATCH_H

#include <stdint.h>

#include "orvela/ovapi.h"

OV_BEGIN_DECLS

/* The thirteen characters that can be special, with their indices 1 to 13 (match_index):
   * # $ @ ? & % ! + / | < >  */
#define MATCH_SPECIAL_COUNT 13

/* Modes of a special character. */
#define MATCH_MODE_NORMAL 0 /* an ordinary character */
#define MATCH_MODE_JOKER 1  /* exactly one character of its set */
#define MATCH_MODE_WILD 3   /* one or more characters of its set */

/* Actions of match_ModifySet, combined as bits. */
#define MATCH_ADDC 1   /* add the given bytes to the set */
#define MATCH_REMC 2   /* remove them */
#define MATCH_INVC 4   /* toggle them */
#define MATCH_SNOJ 8   /* mode 0 */
#define MATCH_SSIJ 16  /* mode 1 */
#define MATCH_SMUJ 32  /* mode 3 */
#define MATCH_NULS 64  /* clear the set first */
#define MATCH_FULS 128 /* fill the set first */

/* Match sets, 429 bytes: one mode byte per special character in index order, then one 256-bit
   set per special character (byte c / 8, bit c mod 8 is character code c). */
typedef struct MatchSetTable {
  unsigned char Mode[MATCH_SPECIAL_COUNT];
  unsigned char Set[MATCH_SPECIAL_COUNT][32];
} MatchSetTable;

#define MATCH_SETS_SIZE 429

/* The LIKE state of one run, kept in the command data slot of LIKEOP and created on first use.
   Every block comes from the run's segment. */
typedef struct LikeState {
  uint64_t SlotCount;         /* capture slots allocated */
  uint64_t JokerCount;        /* special characters in the last pattern */
  uint64_t *CaptureLengths;   /* SlotCount lengths */
  char **CaptureStarts;       /* SlotCount pointers into CaptureBuffer (none: not set) */
  uint64_t CaptureBufferSize; /* bytes of CaptureBuffer */
  char *CaptureBuffer;
  int32_t Matched;            /* 1 when the last match succeeded */
  MatchSetTable *MatchSets;   /* the run's own sets, or none while the built-in ones are used */
} LikeState;

/* The index 1 to 13 of a special character, 0 for any other character. */
OV_API int match_index(char ch) OV_NOEXCEPT;

/* Copies the built-in sets into [sets]: * any byte, # digits, $ digits and letters, @ letters
   (all wild cards), ? any byte (a joker); the other eight characters ordinary with empty sets. */
OV_API void match_InitSets(MatchSetTable *sets) OV_NOEXCEPT;

/* Changes the entry of the special character [ch] (nothing when it is not special): first the
   mode bits (8, 16, 32), then clearing (64) or filling (128) of the set, then adding (1),
   removing (2) or toggling (4) each of the [length] bytes of [text] (none: no bytes). */
OV_API void match_ModifySet(MatchSetTable *sets, char ch, uint64_t length, const unsigned char *text,
                            int action) OV_NOEXCEPT;

/* The number of special characters of a pattern (in any mode), not counting a ~ nor the
   character written after it. */
OV_API uint64_t match_count(const char *pattern, uint64_t pattern_length) OV_NOEXCEPT;

/* Matches [text] against [pattern]. Each joker and wild card of the pattern, in pattern order,
   takes the next of the [slot_count] capture slots: capture_starts[i] points at a copy of the
   captured bytes inside [buffer] (of [buffer_size] bytes) and capture_lengths[i] is their count.
   [exact_case] 0 compares with case folding. [sets] none uses the built-in sets. Sets *matched
   to 1 on a match and 0 otherwise, and returns 0, or 129 for a ~ that ends the pattern while
   text remains, 130 when a joker or wild card finds no slot left, 128 when the buffer is full.
   A slot count of at least match_count and a buffer as long as the text avoid 130 and 128; 1 when
   the scratch memory of the match (bounded by the pattern length times the text length) runs out. */
OV_API int match_match(const char *pattern, uint64_t pattern_length, const char *text, uint64_t text_length,
                       char **capture_starts, uint64_t *capture_lengths, char *buffer, uint64_t slot_count,
                       uint64_t buffer_size, int exact_case, const MatchSetTable *sets, int *matched) OV_NOEXCEPT;

/* Templates of captures: in [format], $n (n decimal) stands for capture n counted from 0 and $$
   for one dollar sign; a $ followed by anything else is kept. match_size stores in *size the
   length of the filled template. match_parameter writes it into [out] of *out_size bytes and
   stores the length written in *out_size. Both return 0, 127 for an n not below [slot_count], and
   match_parameter 128 when [out] is too short. */
OV_API int match_size(const char *format, uint64_t format_length, const uint64_t *capture_lengths,
                      uint64_t slot_count, uint64_t *size) OV_NOEXCEPT;
OV_API int match_parameter(const char *format, uint64_t format_length, char *const *capture_starts,
                           const uint64_t *capture_lengths, uint64_t slot_count, char *out,
                           uint64_t *out_size) OV_NOEXCEPT;

OV_END_DECLS

#endif
