// Calendar routines of the date and time functions: times are counts of seconds since
// 1970-01-01 00:00 broken down as universal time, so a count of local seconds gives local fields.
#ifndef ORVELA_COMMANDS_DATELIB_H
#define ORVELA_COMMANDS_DATELIB_H

#include <cstddef>
#include <cstdint>
#include <ctime>

extern "C" {
// Fills [result] (second, minute, hour, day 1-31, month 0-11, year - 1900, weekday 0 = Sunday,
// day of year from 0, daylight flag 0) from [seconds]; none for a negative count or one whose
// year does not fit.
struct tm *mygmtime(int64_t seconds, struct tm *result) noexcept;
// The seconds of a breakdown whose year lies in 1969 to 2039 (a month outside 0 to 11 carried
// into the year first); the breakdown is then normalised from the result. -1 outside the range,
// on overflow, or for a moment before 1970.
int64_t mygmktime(struct tm *t) noexcept;
// The local zone's current offset in seconds: local time minus universal time.
int64_t TimeDifference(void) noexcept;
}

// The breakdown of any count, before 1970 too (proleptic Gregorian calendar); false when the
// year does not fit the breakdown.
bool datelib_Breakdown(int64_t seconds, struct tm *t) noexcept;
// The seconds of a moment given by fields that may lie outside their ranges (carried the way
// mygmktime carries them) and in any year; false on overflow.
bool datelib_Compose(int64_t year1900, int64_t month0, int64_t mday, int64_t hour, int64_t minute,
                     int64_t second, int64_t *seconds) noexcept;

// ADDYEAR and ADDMONTH: the time moved by [count] years or months, a day past the end of the new
// month set back to its last day; false when the result cannot be represented.
bool datelib_AddYear(int64_t time, int64_t count, int64_t *result) noexcept;
bool datelib_AddMonth(int64_t time, int64_t count, int64_t *result) noexcept;

// The room FORMATDATE's output needs for a format of [len] bytes.
inline size_t datelib_FormatRoom(size_t len) { return 3 * len + 16; }
// Replaces the date tokens of [fmt] (up to its first zero byte) by the fields of [t]; writes at
// most datelib_FormatRoom(len) bytes into [out] and returns the length.
size_t datelib_FormatDate(const char *fmt, size_t len, const struct tm &t, char *out) noexcept;

extern const char *const WeekDayName[7];
extern const char *const MonthName[12];

#endif
