// Date and time functions. Opcodes: NOW GMTIME YEAR MONTH DAY HOUR MINUTE SEC WDAY YDAY TIMEVALUE
// GM2LOCAL LOCAL2GM ADDYEAR ADDMONTH ADDWEEK ADDDAY ADDHOUR ADDMINUTE ADDSECOND FORMATDATE. No
// per-run state, no finish function; the calendar routines are in datelib.cpp.
#include <ctime>

#include "commands/datelib.h"
#include "commands/string_cmd.h"
#include "orvela/alloc.h"
#include "orvela/report.h"
#include "syntax/vocab_commands.h"

using namespace cmdlib;

namespace {

int64_t universal_now() { return static_cast<int64_t>(std::time(nullptr)); }
int64_t local_now() { return universal_now() + TimeDifference(); }

void long_result(ExecuteObject *pEo, MortalList *result, int64_t v, int err) {
  Variable *r = err ? nullptr : NewLong(pEo, result, v, &err);
  Finish(pEo, r, err);
}

// A field of the breakdown of the optional time (absent or undef: local seconds of now). Times
// before 1970 are broken down on the same calendar; a time whose year cannot be held is undef.
template <class Field>
void field_function(ExecuteObject *pEo, Field field) {
  MortalList *result = pEo->OpMortals;
  Mortals m(pEo);
  FunctionArgs args(pEo);
  int err = 0;
  int64_t t;
  bool given = args.More() && EvalLong(pEo, args.Next(), m, &err, &t);
  if (!given) t = local_now();
  struct tm b;
  if (!err && !datelib_Breakdown(t, &b)) {
    Finish(pEo, nullptr, 0);
    return;
  }
  long_result(pEo, result, err ? 0 : field(b), err);
}

// time + count × unit; undef when either is undef or the sum does not fit.
void add_units(ExecuteObject *pEo, int64_t unit) {
  MortalList *result = pEo->OpMortals;
  Mortals m(pEo);
  FunctionArgs args(pEo);
  int err = 0;
  int64_t t, n, r;
  bool has_t = EvalLong(pEo, args.Next(), m, &err, &t);
  bool has_n = EvalLong(pEo, args.Next(), m, &err, &n);
  if (!err && (!has_t || !has_n || __builtin_mul_overflow(n, unit, &n) || __builtin_add_overflow(t, n, &r))) {
    Finish(pEo, nullptr, 0);
    return;
  }
  long_result(pEo, result, err ? 0 : r, err);
}

template <class Add>
void add_calendar(ExecuteObject *pEo, Add add) {
  MortalList *result = pEo->OpMortals;
  Mortals m(pEo);
  FunctionArgs args(pEo);
  int err = 0;
  int64_t t, n, r = 0;
  bool has_t = EvalLong(pEo, args.Next(), m, &err, &t);
  bool has_n = EvalLong(pEo, args.Next(), m, &err, &n);
  if (!err && (!has_t || !has_n || !add(t, n, &r))) {
    Finish(pEo, nullptr, 0);
    return;
  }
  long_result(pEo, result, r, err);
}

void zone_shift(ExecuteObject *pEo, int sign) {
  MortalList *result = pEo->OpMortals;
  Mortals m(pEo);
  FunctionArgs args(pEo);
  int err = 0;
  int64_t t, r = 0;
  bool given = EvalLong(pEo, args.Next(), m, &err, &t);
  if (!err && (!given || __builtin_add_overflow(t, sign * TimeDifference(), &r))) {
    Finish(pEo, nullptr, 0);
    return;
  }
  long_result(pEo, result, r, err);
}

}  // namespace

extern "C" {

void COMMAND_NOW(ExecuteObject *pEo) noexcept { long_result(pEo, pEo->OpMortals, local_now(), 0); }
void COMMAND_GMTIME(ExecuteObject *pEo) noexcept { long_result(pEo, pEo->OpMortals, universal_now(), 0); }

void COMMAND_YEAR(ExecuteObject *pEo) noexcept {
  field_function(pEo, [](const struct tm &b) { return int64_t{b.tm_year} + 1900; });
}
void COMMAND_MONTH(ExecuteObject *pEo) noexcept {
  field_function(pEo, [](const struct tm &b) { return int64_t{b.tm_mon} + 1; });
}
void COMMAND_DAY(ExecuteObject *pEo) noexcept {
  field_function(pEo, [](const struct tm &b) { return int64_t{b.tm_mday}; });
}
void COMMAND_HOUR(ExecuteObject *pEo) noexcept {
  field_function(pEo, [](const struct tm &b) { return int64_t{b.tm_hour}; });
}
void COMMAND_MINUTE(ExecuteObject *pEo) noexcept {
  field_function(pEo, [](const struct tm &b) { return int64_t{b.tm_min}; });
}
void COMMAND_SEC(ExecuteObject *pEo) noexcept {
  field_function(pEo, [](const struct tm &b) { return int64_t{b.tm_sec}; });
}
void COMMAND_WDAY(ExecuteObject *pEo) noexcept {
  field_function(pEo, [](const struct tm &b) { return int64_t{b.tm_wday}; });
}
void COMMAND_YDAY(ExecuteObject *pEo) noexcept {
  field_function(pEo, [](const struct tm &b) { return int64_t{b.tm_yday}; });
}

void COMMAND_TIMEVALUE(ExecuteObject *pEo) noexcept {
  MortalList *result = pEo->OpMortals;
  Mortals m(pEo);
  FunctionArgs args(pEo);
  int err = 0;
  int64_t f[6] = {1970, 1, 1, 0, 0, 0};  // year, month, day, hour, minute, second
  for (int i = 0; i < 6 && args.More(); i++) {
    int64_t v;
    if (EvalLong(pEo, args.Next(), m, &err, &v)) f[i] = v;
  }
  if (err) {
    pEo->ErrorCode = err;
    return;
  }
  // Values beyond 32 bits cannot name a moment of the accepted range.
  for (int64_t &v : f)
    if (v > INT32_MAX || v < INT32_MIN) {
      pEo->ErrorCode = OV_ERR_BAD_TIME;
      return;
    }
  struct tm b {};
  b.tm_year = static_cast<int>(f[0] - 1900);
  b.tm_mon = static_cast<int>(f[1] - 1);
  b.tm_mday = static_cast<int>(f[2]);
  b.tm_hour = static_cast<int>(f[3]);
  b.tm_min = static_cast<int>(f[4]);
  b.tm_sec = static_cast<int>(f[5]);
  int64_t t = mygmktime(&b);
  if (t == -1) {
    pEo->ErrorCode = OV_ERR_BAD_TIME;
    return;
  }
  long_result(pEo, result, t, 0);
}

void COMMAND_GM2LOCAL(ExecuteObject *pEo) noexcept { zone_shift(pEo, 1); }
void COMMAND_LOCAL2GM(ExecuteObject *pEo) noexcept { zone_shift(pEo, -1); }

void COMMAND_ADDYEAR(ExecuteObject *pEo) noexcept { add_calendar(pEo, datelib_AddYear); }
void COMMAND_ADDMONTH(ExecuteObject *pEo) noexcept { add_calendar(pEo, datelib_AddMonth); }
void COMMAND_ADDWEEK(ExecuteObject *pEo) noexcept { add_units(pEo, 604800); }
void COMMAND_ADDDAY(ExecuteObject *pEo) noexcept { add_units(pEo, 86400); }
void COMMAND_ADDHOUR(ExecuteObject *pEo) noexcept { add_units(pEo, 3600); }
void COMMAND_ADDMINUTE(ExecuteObject *pEo) noexcept { add_units(pEo, 60); }
void COMMAND_ADDSECOND(ExecuteObject *pEo) noexcept { add_units(pEo, 1); }

void COMMAND_FORMATDATE(ExecuteObject *pEo) noexcept {
  MortalList *result = pEo->OpMortals;
  Mortals m(pEo);
  FunctionArgs args(pEo);
  int err = 0;
  const unsigned char *f;
  uint64_t fl;
  bool has_format = EvalNextString(pEo, args, m, &err, &f, &fl);
  int64_t t;
  bool given = args.More() && EvalLong(pEo, args.Next(), m, &err, &t);
  if (!err && !has_format) err = OV_ERR_TIME_FORMAT;
  if (err) {
    pEo->ErrorCode = err;
    return;
  }
  if (!given) t = local_now();
  else if (t < 0) t += local_now();  // a negative time counts back from now
  struct tm b;
  if (!datelib_Breakdown(t, &b)) {
    Finish(pEo, nullptr, 0);
    return;
  }
  size_t room = datelib_FormatRoom(fl);
  auto *out = static_cast<char *>(alloc_Alloc(room, args_WorkSegment(pEo)));
  Variable *r = nullptr;
  if (!out) err = OV_ERR_NO_MEMORY;
  else r = NewString(pEo, result, out, datelib_FormatDate(reinterpret_cast<const char *>(f), fl, b, out), &err);
  if (out) alloc_Free(out, args_WorkSegment(pEo));
  Finish(pEo, r, err);
}

}  // extern "C"
