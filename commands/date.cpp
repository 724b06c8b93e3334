// Date and time functions. Opcodes: NOW GMTIME YEAR MONTH DAY HOUR MINUTE SEC WDAY YDAY TIMEVALUE
// GM2LOCAL LOCAL2GM ADDYEAR ADDMONTH ADDWEEK ADDDAY ADDHOUR ADDMINUTE ADDSECOND FORMATDATE. No
// per-run state, no finish function; the calendar routines are in datelib.cpp.
#include <ctime>

#include "commands/call.h"
#include "commands/datelib.h"
#include "orvela/alloc.h"
#include "orvela/report.h"
#include "syntax/vocab_commands.h"

namespace {

int64_t universal_now() { return static_cast<int64_t>(std::time(nullptr)); }
int64_t local_now() { return universal_now() + TimeDifference(); }

// A field of the breakdown of the optional time (absent or undef: local seconds of now). Times
// before 1970 are broken down on the same calendar; a time whose year cannot be held is undef.
template <class Field>
void field_function(ExecuteObject *pEo, Field field) {
  Call c(pEo);
  const int64_t t = c.optionalInteger().value_or(local_now());
  struct tm b;
  if (!c.failed() && datelib_Breakdown(t, &b)) c.returnLong(field(b));
}

// time and count combined by [add]; undef when either is undef or [add] fails (the result does
// not fit).
template <class Add>
void add_calendar(ExecuteObject *pEo, Add add) {
  Call c(pEo);
  std::optional<int64_t> t = c.integer();
  std::optional<int64_t> n = c.integer();
  int64_t r = 0;
  if (!c.failed() && t && n && add(*t, *n, &r)) c.returnLong(r);
}

// time + count × unit.
void add_units(ExecuteObject *pEo, int64_t unit) {
  add_calendar(pEo, [unit](int64_t t, int64_t n, int64_t *r) {
    int64_t scaled;
    return !__builtin_mul_overflow(n, unit, &scaled) && !__builtin_add_overflow(t, scaled, r);
  });
}

void zone_shift(ExecuteObject *pEo, int sign) {
  Call c(pEo);
  std::optional<int64_t> t = c.integer();
  int64_t r = 0;
  if (!c.failed() && t && !__builtin_add_overflow(*t, sign * TimeDifference(), &r)) c.returnLong(r);
}

}  // namespace

extern "C" {

void COMMAND_NOW(ExecuteObject *pEo) noexcept { Call(pEo).returnLong(local_now()); }
void COMMAND_GMTIME(ExecuteObject *pEo) noexcept { Call(pEo).returnLong(universal_now()); }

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
  Call c(pEo);
  int64_t f[6] = {1970, 1, 1, 0, 0, 0};  // year, month, day, hour, minute, second
  for (int i = 0; i < 6 && c.more(); i++) f[i] = c.integer().value_or(f[i]);
  if (c.failed()) return;
  // Values beyond 32 bits cannot name a moment of the accepted range.
  for (int64_t &v : f)
    if (v > INT32_MAX || v < INT32_MIN) {
      c.fail(OV_ERR_BAD_TIME);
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
  if (t == -1) c.fail(OV_ERR_BAD_TIME);
  else c.returnLong(t);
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
  Call c(pEo);
  std::optional<Bytes> f = c.string();
  std::optional<int64_t> given = c.optionalInteger();
  if (!c.failed() && !f) c.fail(OV_ERR_TIME_FORMAT);
  if (c.failed()) return;
  int64_t t = given.value_or(local_now());
  if (given && t < 0) t += local_now();  // a negative time counts back from now
  struct tm b;
  if (!datelib_Breakdown(t, &b)) return;
  size_t room = datelib_FormatRoom(f->size());
  auto *out = static_cast<char *>(alloc_Alloc(room, args_WorkSegment(pEo)));
  if (!out) c.fail(OV_ERR_NO_MEMORY);
  else c.returnBytes(out, datelib_FormatDate(reinterpret_cast<const char *>(f->data()), f->size(), b, out));
  if (out) alloc_Free(out, args_WorkSegment(pEo));
}

}  // extern "C"
