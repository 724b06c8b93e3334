// Calendar routines of the date and time functions: breakdown and composition of second counts,
// the zone offset, adding years and months, and the tokens of FORMATDATE.
#include "commands/datelib.h"

#include <climits>
#include <cstdio>
#include <cstring>

// Converts between second counts and calendar fields by integer arithmetic on day numbers, and
// prints fields through format tokens. The adders break a time down, change its year or month,
// pull the day back to the end of the new month and rebuild the count with datelib_Compose, which
// covers far more years than mygmktime's 1969 to 2039. Only TimeDifference asks the C library for
// the clock and the local zone; the other routines work on their arguments alone. Failure is told
// by the return value, and no routine keeps state of its own between calls.
const char *const WeekDayName[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char *const MonthName[12] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

namespace {

// Day of the year before each month, minus one, in a normal and in a leap year.
constexpr int kMonthDays[2][13] = {{-1, 30, 58, 89, 119, 150, 180, 211, 242, 272, 303, 333, 364},
                                   {-1, 30, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365}};

// C++ division cuts toward zero, which would put times before 1970 on the wrong day. Rounding down
// instead gives floor_div(-1, 86400) = -1 and floor_mod(-1, 12) = 11; the divisors used here are
// all positive.
inline int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
inline int64_t floor_mod(int64_t a, int64_t b) { return a - floor_div(a, b) * b; }

// 2024 and 2000 are leap years, 1900 is not. The year is the full civil year, so callers holding a
// tm_year add 1900 first.
inline bool leap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days since 1970-01-01 of a civil date (month 1-12); valid for any year that keeps the result in
// 64 bits, which the callers ensure by limiting the year.
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, so that the leap day is the last day of its year; January and
  // February belong to the year before. 1970-01-01 thus starts as year 1969, era 4, yoe 369.
  y -= m <= 2;
  int64_t era = floor_div(y, 400);
  int64_t yoe = y - era * 400;
  // The 153 days of five months from March spread the 30 and 31 day months evenly. January is
  // month 10 of that year: (153 * 10 + 2) / 5 = 306 days after 1 March.
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years or 146097 days, and 719468 moves the origin to 1970. For 1970-01-01: 4 *
  // 146097 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// The inverse of days_from_civil, using the same years from March. Day 0 becomes era 4, doe
// 135080, yoe 369, doy 306 and mp 10, which is 1 January; the year goes up by one for January and
// February, giving 1970.
void civil_from_days(int64_t z, int64_t *y, int64_t *m, int64_t *d) {
  z += 719468;
  int64_t era = floor_div(z, 146097);
  int64_t doe = z - era * 146097;
  // The corrections take out the leap days counted in doe, so that the division by 365 gives the
  // year of the era even on the last day of a leap year.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = yoe + era * 400 + (*m <= 2);
}

constexpr int64_t kMaxYear = INT_MAX / 2;  // years beyond are not broken down

// Appends [v] with "%02d", or without leading zero when [pad] is false.
size_t put_num(char *out, int v, bool pad) {
  // 16 bytes hold any int with its sign and zero. The count returned leaves out the zero, so the
  // next output overwrites it.
  return static_cast<size_t>(std::snprintf(out, 16, pad ? "%02d" : "%d", v));
}

}  // namespace

bool datelib_Breakdown(int64_t seconds, struct tm *t) noexcept {
  // Rounding down keeps secs within 0 to 86399: -1 is day -1 with 86399 seconds, 1969-12-31
  // 23:59:59.
  int64_t days = floor_div(seconds, 86400);
  int64_t secs = seconds - days * 86400;
  int64_t y, m, d;
  civil_from_days(days, &y, &m, &d);
  // Checked before the casts to int below, which could not hold the years a 64-bit count reaches.
  // On failure the caller's breakdown is left untouched.
  if (y - 1900 > kMaxYear || y - 1900 < -kMaxYear) return false;
  std::memset(t, 0, sizeof *t);
  t->tm_sec = static_cast<int>(secs % 60);
  t->tm_min = static_cast<int>(secs / 60 % 60);
  t->tm_hour = static_cast<int>(secs / 3600);
  t->tm_mday = static_cast<int>(d);
  t->tm_mon = static_cast<int>(m - 1);
  t->tm_year = static_cast<int>(y - 1900);
  // Day 0 was a Thursday, weekday 4; floor_mod keeps days before 1970 within 0 to 6.
  t->tm_wday = static_cast<int>(floor_mod(days + 4, 7));
  t->tm_yday = static_cast<int>(days - days_from_civil(y, 1, 1));
  t->tm_isdst = 0;
  return true;
}

bool datelib_Compose(int64_t year1900, int64_t month0, int64_t mday, int64_t hour, int64_t minute, int64_t second,
                     int64_t *seconds) noexcept {
  // Month -1 becomes December of the year before, month 12 January of the year after. Day, hour,
  // minute and second need no such step, because they are simply added to the count and carry by
  // themselves.
  int64_t y = year1900 + floor_div(month0, 12);
  int64_t m = floor_mod(month0, 12);
  // The limit keeps days_from_civil within 64 bits and must come before that call.
  if (y > kMaxYear || y < -kMaxYear) return false;
  int64_t days = days_from_civil(y + 1900, m + 1, 1);
  int64_t r;
  // The other fields are 32-bit values in practice, but their sum is checked all the same.
  if (__builtin_add_overflow(days, mday - 1, &r) || __builtin_mul_overflow(r, 24, &r) ||
      __builtin_add_overflow(r, hour, &r) || __builtin_mul_overflow(r, 60, &r) ||
      __builtin_add_overflow(r, minute, &r) || __builtin_mul_overflow(r, 60, &r) ||
      __builtin_add_overflow(r, second, &r))
    return false;
  *seconds = r;
  return true;
}

extern "C" struct tm *mygmtime(int64_t seconds, struct tm *result) noexcept {
  if (seconds < 0 || !result) return nullptr;
  return datelib_Breakdown(seconds, result) ? result : nullptr;
}

extern "C" int64_t mygmktime(struct tm *t) noexcept {
  if (!t) return -1;
  int64_t year = t->tm_year;
  int64_t mon = t->tm_mon;
  // The year is tested before and after the month carry: the carry can move it out of the range,
  // but cannot bring an outside year in.
  if (year < 69 || year > 139) return -1;
  year += floor_div(mon, 12);
  mon = floor_mod(mon, 12);
  if (year < 69 || year > 139) return -1;
  // Days before the month, less one, so that adding tm_mday completes the count: for 1970-01-01,
  // 25550 - 1 + 17 - 25567 = -1, plus 1 is 0. Testing year % 4 alone is enough, since 2000 is a
  // leap year and no other century year lies in the range.
  int64_t days = year * 365 + kMonthDays[0][mon] + ((year % 4 == 0 && mon > 1) ? 1 : 0) + (year - 1) / 4 - 25567;
  int64_t r;
  if (__builtin_add_overflow(days, static_cast<int64_t>(t->tm_mday), &r) || __builtin_mul_overflow(r, 24, &r) ||
      __builtin_add_overflow(r, static_cast<int64_t>(t->tm_hour), &r) || __builtin_mul_overflow(r, 60, &r) ||
      __builtin_add_overflow(r, static_cast<int64_t>(t->tm_min), &r) || __builtin_mul_overflow(r, 60, &r) ||
      __builtin_add_overflow(r, static_cast<int64_t>(t->tm_sec), &r))
    return -1;
  // Writes the carried fields back into the caller's breakdown, so 32 January comes back as 1
  // February with its weekday and day of the year filled in.
  if (r < 0 || !mygmtime(r, t)) return -1;
  return r;
}

extern "C" int64_t TimeDifference(void) noexcept {
  time_t now = std::time(nullptr);
  struct tm t;
  if (!mygmtime(static_cast<int64_t>(now), &t)) return 0;
  // The universal fields are read again as local time, with mktime left to decide on daylight
  // time. In a zone one hour ahead, 12:00 taken as local is 11:00 universal, and the difference is
  // 3600. When either conversion fails the offset is 0.
  t.tm_isdst = -1;
  time_t as_local = std::mktime(&t);
  if (as_local == static_cast<time_t>(-1)) return 0;
  return static_cast<int64_t>(now) - static_cast<int64_t>(as_local);
}

bool datelib_AddYear(int64_t time, int64_t count, int64_t *result) noexcept {
  struct tm t;
  int64_t year;
  if (!datelib_Breakdown(time, &t) || __builtin_add_overflow(static_cast<int64_t>(t.tm_year), count, &year))
    return false;
  int64_t mday = t.tm_mday;
  // Only 29 February can be missing in another year: 2024-02-29 plus one year gives 2025-02-28.
  if (t.tm_mon == 1 && mday > 28 && !leap(year + 1900)) mday = 28;
  return datelib_Compose(year, t.tm_mon, mday, t.tm_hour, t.tm_min, t.tm_sec, result);
}

bool datelib_AddMonth(int64_t time, int64_t count, int64_t *result) noexcept {
  struct tm t;
  int64_t month;
  if (!datelib_Breakdown(time, &t) || __builtin_add_overflow(static_cast<int64_t>(t.tm_mon), count, &month))
    return false;
  // The month is carried into the year before the month-end rule, so that the rule also holds
  // when the count crosses a year.
  int64_t year = t.tm_year + floor_div(month, 12);
  int64_t m = floor_mod(month, 12);
  int64_t mday = t.tm_mday;
  // 31 October plus one month becomes 30 November. February has its own rule below: 31 January
  // becomes 28 February, or 29 in a leap year.
  if (mday == 31 && (m == 3 || m == 5 || m == 8 || m == 10)) mday = 30;
  if (m == 1 && mday > 28) mday = leap(year + 1900) ? 29 : 28;
  return datelib_Compose(year, m, mday, t.tm_hour, t.tm_min, t.tm_sec, result);
}

size_t datelib_FormatDate(const char *fmt, size_t len, const struct tm &t, char *out) noexcept {
  if (const void *z = std::memchr(fmt, 0, len)) len = static_cast<size_t>(static_cast<const char *>(z) - fmt);
  // Both values index the name tables, so one outside its range falls back to the first entry.
  int wday = t.tm_wday >= 0 && t.tm_wday < 7 ? t.tm_wday : 0;
  int mon = t.tm_mon >= 0 && t.tm_mon < 12 ? t.tm_mon : 0;
  int year = t.tm_year + 1900;
  int hour12 = t.tm_hour >= 13 ? t.tm_hour - 12 : t.tm_hour;
  size_t n = 0;
  size_t i = 0;
  // Tests for a token at the read position and steps over it only on a match, so a failed test
  // leaves the position for the next one.
  auto at = [&](const char *tok) {
    size_t k = std::strlen(tok);
    if (len - i < k || std::memcmp(fmt + i, tok, k) != 0) return false;
    i += k;
    return true;
  };
  auto put = [&](const char *s, size_t k) {
    std::memcpy(out + n, s, k);
    n += k;
  };
  while (i < len) {
    // The first match wins, so WDN must be tried before WD. Case matters: MM is the month, mm the
    // minute. Tokens are also recognised inside longer words, and a byte that starts none is
    // copied. No token grows beyond three times its length, which is what datelib_FormatRoom
    // counts on.
    if (at("WDN")) put(WeekDayName[wday], 3);
    else if (at("WEEKDAY-NAME")) put(WeekDayName[wday], std::strlen(WeekDayName[wday]));
    else if (at("*MONTH-NAME*")) put(MonthName[mon], std::strlen(MonthName[mon]));
    else if (at("MON")) put(MonthName[mon], 3);
    else if (at("YEAR")) n += static_cast<size_t>(std::snprintf(out + n, 16, "%04d", year));
    else if (at("WD")) n += put_num(out + n, wday, false);
    else if (at("YY")) n += put_num(out + n, (year % 100 + 100) % 100, true);
    else if (at("MM")) n += put_num(out + n, mon + 1, false);
    else if (at("0M")) n += put_num(out + n, mon + 1, true);
    else if (at("DD")) n += put_num(out + n, t.tm_mday, false);
    else if (at("0D")) n += put_num(out + n, t.tm_mday, true);
    else if (at("HH")) n += put_num(out + n, t.tm_hour, false);
    else if (at("0H")) n += put_num(out + n, t.tm_hour, true);
    else if (at("hh")) n += put_num(out + n, hour12, false);
    else if (at("0h")) n += put_num(out + n, hour12, true);
    else if (at("mm")) n += put_num(out + n, t.tm_min, false);
    else if (at("0m")) n += put_num(out + n, t.tm_min, true);
    else if (at("ss")) n += put_num(out + n, t.tm_sec, false);
    else if (at("0s")) n += put_num(out + n, t.tm_sec, true);
    else if (at("am") || at("pm")) put(t.tm_hour >= 12 ? "pm" : "am", 2);
    else out[n++] = fmt[i++];
  }
  return n;
}
