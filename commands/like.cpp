// The LIKE operator, JOKER and the statements that change the match sets.
// Opcodes: LIKEOP JOKER SETJOKER SETWILD SETNOJO. The LikeState hangs on the command data slot of
// LIKEOP; its finish function returns the state's blocks to the run's segment.
#include "commands/like.h"

#include <cstring>

#include "commands/call.h"
#include "orvela/alloc.h"
#include "orvela/opcodes.h"
#include "orvela/report.h"
#include "syntax/vocab_commands.h"

namespace {
// One index serves both CommandData and FinishFunctions, so the state and the function that frees
// it stay paired.
constexpr int kSlot = CMD_LIKEOP - VOCAB_OPCODE_FIRST;

// Fields of the state stay null until first needed, so a null pointer is skipped here.
void free_block(ExecuteObject *pEo, void *p) {
  if (p) alloc_Free(p, pEo->Segment);
}

void finish_like(ExecuteObject *pEo) noexcept {
  auto *st = static_cast<LikeState *>(pEo->CommandData[kSlot]);
  if (!st) return;
  free_block(pEo, st->CaptureLengths);
  free_block(pEo, st->CaptureStarts);
  free_block(pEo, st->CaptureBuffer);
  free_block(pEo, st->MatchSets);
  free_block(pEo, st);
  // A cleared slot makes a second finish do nothing and lets initialize_like build a new state.
  pEo->CommandData[kSlot] = nullptr;
}

// Grows the slots to [count] entries and the buffer to [bytes]; clears every slot.
int prepare(ExecuteObject *pEo, LikeState *st, uint64_t count, uint64_t bytes) {
  if (count > st->SlotCount) {
    if (count > UINT64_MAX / sizeof(uint64_t)) return OV_ERR_NO_MEMORY;
    // Both new arrays must exist before the old ones go, so running out of memory leaves the old
    // pair and SlotCount consistent.
    auto *lengths = static_cast<uint64_t *>(alloc_Alloc(count * sizeof(uint64_t), pEo->Segment));
    auto *starts = static_cast<char **>(alloc_Alloc(count * sizeof(char *), pEo->Segment));
    if (!lengths || !starts) {
      free_block(pEo, lengths);
      free_block(pEo, starts);
      return OV_ERR_NO_MEMORY;
    }
    free_block(pEo, st->CaptureLengths);
    free_block(pEo, st->CaptureStarts);
    st->CaptureLengths = lengths;
    st->CaptureStarts = starts;
    st->SlotCount = count;
  }
  // Clears all slots, including those beyond [count], because the matcher is given SlotCount. It
  // also has to come before the buffer is replaced, since the starts point into that buffer.
  for (uint64_t i = 0; i < st->SlotCount; i++) {
    st->CaptureLengths[i] = 0;
    st->CaptureStarts[i] = nullptr;
  }
  // JokerCount is the number for this pattern and bounds JOKER, while SlotCount is the capacity
  // and never shrinks.
  st->JokerCount = count;
  if (bytes > st->CaptureBufferSize) {
    auto *buffer = static_cast<char *>(alloc_Alloc(bytes, pEo->Segment));
    if (!buffer) return OV_ERR_NO_MEMORY;
    free_block(pEo, st->CaptureBuffer);
    st->CaptureBuffer = buffer;
    st->CaptureBufferSize = bytes;
  }
  return 0;
}

// SET JOKER, SET WILD and SET NO JOKER: the character, and for the first two the set's text.
void set_command(ExecuteObject *pEo, int action, bool has_set) {
  Call c(pEo, Call::statement);
  std::optional<Bytes> joker = c.string(Call::Keep::Always);
  std::optional<Bytes> set = has_set ? c.string() : std::nullopt;
  // Only the first byte of the string is used, and it must be one of the special characters
  // match_index knows.
  if (!c.failed() && (!joker || joker->empty() || !match_index(static_cast<char>((*joker)[0]))))
    c.fail(OV_ERR_NOT_JOKER);
  if (!c.failed()) c.fail(initialize_like(pEo));
  LikeState *st = c.failed() ? nullptr : like_State(pEo);
  // The run gets its own table at the first change. Until then MatchSets is null and the matcher
  // uses the default sets, which match_InitSets copies, so characters not changed behave as
  // before.
  if (st && !st->MatchSets) {
    st->MatchSets = static_cast<MatchSetTable *>(alloc_Alloc(sizeof(MatchSetTable), pEo->Segment));
    if (!st->MatchSets) c.fail(OV_ERR_NO_MEMORY);
    else match_InitSets(st->MatchSets);
  }
  if (!c.failed())
    match_ModifySet(st->MatchSets, static_cast<char>((*joker)[0]), set ? set->size() : 0, set ? set->data() : nullptr,
                    action);
}

}  // namespace

LikeState *like_State(ExecuteObject *pEo) noexcept { return static_cast<LikeState *>(pEo->CommandData[kSlot]); }

extern "C" int initialize_like(ExecuteObject *pEo) noexcept {
  if (pEo->CommandData[kSlot]) return 0;
  auto *st = static_cast<LikeState *>(alloc_Alloc(sizeof(LikeState), pEo->Segment));
  if (!st) return OV_ERR_NO_MEMORY;
  // Zeroed fields mean no blocks, no capacity and no match yet, which prepare, finish_like and
  // COMMAND_JOKER rely on.
  std::memset(st, 0, sizeof *st);
  pEo->CommandData[kSlot] = st;
  pEo->FinishFunctions[kSlot] = finish_like;
  return 0;
}

int like_Match(ExecuteObject *pEo, const char *pattern, uint64_t pattern_length, const char *text,
               uint64_t text_length, bool fold, int *matched) noexcept {
  *matched = 0;
  if (int r = initialize_like(pEo)) return r;
  LikeState *st = like_State(pEo);
  // Cleared before anything can fail, so JOKER gives no captures from a match that ended in an
  // error.
  st->Matched = 0;
  // Captures are separate pieces of the text, so a buffer of the text's length holds them all.
  // match_count also counts special characters in ordinary mode, so there can be more slots than
  // captures: with the default sets "A*%" gets two slots, and matching "Abc%" fills only the
  // first, with "bc".
  if (int r = prepare(pEo, st, match_count(pattern, pattern_length), text_length)) return r;
  int r = match_MatchIn(pattern, pattern_length, text, text_length, st->CaptureStarts, st->CaptureLengths,
                        st->CaptureBuffer, st->SlotCount, st->CaptureBufferSize, fold ? 0 : 1, st->MatchSets, matched,
                        args_WorkSegment(pEo));
  if (r) return r;
  st->Matched = *matched;
  return 0;
}

extern "C" {

// The text is taken before the pattern, and the result is -1 for a match and 0 otherwise.
void COMMAND_LIKEOP(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  c.fail(initialize_like(pEo));
  Bytes t = c.text();  // undef is the empty string
  Bytes p = c.text();
  int matched = 0;
  if (!c.failed())
    c.fail(like_Match(pEo, reinterpret_cast<const char *>(p.data()), p.size(), reinterpret_cast<const char *>(t.data()),
                      t.size(), c.foldCase(), &matched));
  c.returnLong(matched ? -1 : 0);
}

void COMMAND_JOKER(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  std::optional<int64_t> n = c.integer();
  LikeState *st = like_State(pEo);
  // Numbers start at 1, and testing that before the cast keeps a negative one from turning into a
  // huge index. Without a successful last match, or with a number past JokerCount, no value is
  // set.
  if (!c.failed() && n && st && st->Matched && *n >= 1 && static_cast<uint64_t>(*n) <= st->JokerCount) {
    uint64_t i = static_cast<uint64_t>(*n - 1);
    // Slots beyond the jokers and wild cards (ordinary-mode special characters) are empty.
    const char *start = i < st->SlotCount ? st->CaptureStarts[i] : nullptr;
    uint64_t length = start ? st->CaptureLengths[i] : 0;
    c.returnBytes(start, length);
  }
}

// MATCH_NULS empties the old set before MATCH_ADDC adds the text's bytes, so the text replaces the
// set; with no text the set stays empty.
void COMMAND_SETJOKER(ExecuteObject *pEo) noexcept { set_command(pEo, MATCH_NULS | MATCH_SSIJ | MATCH_ADDC, true); }
void COMMAND_SETWILD(ExecuteObject *pEo) noexcept { set_command(pEo, MATCH_NULS | MATCH_SMUJ | MATCH_ADDC, true); }
// Only the mode changes to ordinary; the bytes of the set are kept.
void COMMAND_SETNOJO(ExecuteObject *pEo) noexcept { set_command(pEo, MATCH_SNOJ, false); }

}  // extern "C"
