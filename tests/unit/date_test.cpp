// Calendar routines on fixed times: breakdown, composition with its range, month-end rules of
// adding years and months, FORMATDATE tokens, and the zone offset through relations that hold in
// every zone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/datelib.h"

namespace {

int64_t Tv(int y, int mo = 1, int d = 1, int h = 0, int mi = 0, int s = 0) {
  struct tm t {};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  return mygmktime(&t);
}

std::string Date(int64_t s) {
  struct tm t;
  if (!datelib_Breakdown(s, &t)) return "none";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d w%d y%d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday, t.tm_yday);
  return buf;
}

std::string Fmt(const std::string &f, int64_t s) {
  struct tm t;
  EXPECT_TRUE(datelib_Breakdown(s, &t));
  std::string out(datelib_FormatRoom(f.size()), '\0');
  out.resize(datelib_FormatDate(f.data(), f.size(), t, out.data()));
  return out;
}

TEST(Date, Breakdown) {
  EXPECT_EQ(Date(0), "1970-01-01 00:00:00 w4 y0");
  EXPECT_EQ(Date(951782400), "2000-02-29 00:00:00 w2 y59");
  EXPECT_EQ(Date(68255999), "1972-02-29 23:59:59 w2 y59");
  EXPECT_EQ(Date(1609459199), "2020-12-31 23:59:59 w4 y365");
  EXPECT_EQ(Date(2208988799), "2039-12-31 23:59:59 w6 y364");
  EXPECT_EQ(Date(4107542400), "2100-03-01 00:00:00 w1 y59");  // 2100 is no leap year
  // Before 1970 the extended breakdown goes on backwards.
  EXPECT_EQ(Date(-1), "1969-12-31 23:59:59 w3 y364");
  EXPECT_EQ(Date(-86400 * 365), "1969-01-01 00:00:00 w3 y0");
  struct tm t;
  EXPECT_EQ(mygmtime(-1, &t), nullptr);
  ASSERT_EQ(mygmtime(86399, &t), &t);
  EXPECT_EQ(t.tm_hour, 23);
  EXPECT_EQ(t.tm_isdst, 0);
  EXPECT_FALSE(datelib_Breakdown(INT64_MAX, &t));
}

TEST(Date, BreakdownAgreesWithCompositionEveryDay) {
  for (int64_t s = 0; s < Tv(2039, 12, 31); s += 86400 - 7) {
    struct tm t;
    ASSERT_TRUE(mygmtime(s, &t));
    struct tm copy = t;
    ASSERT_EQ(mygmktime(&copy), s);
  }
}

TEST(Date, CompositionRange) {
  EXPECT_EQ(Tv(1970), 0);
  EXPECT_EQ(Tv(2000, 2, 29), 951782400);
  EXPECT_EQ(Tv(1969), -1);          // before 1970
  EXPECT_EQ(Tv(1969, 12, 32), 0);   // 1969 carried into 1970
  EXPECT_EQ(Tv(2040), -1);
  EXPECT_EQ(Tv(2039, 12, 31, 23, 59, 59), 2208988799);
  EXPECT_EQ(Tv(2021, 13, 1), Tv(2022, 1, 1));
  EXPECT_EQ(Tv(2021, 0, 1), Tv(2020, 12, 1));   // a month below 1 borrows
  EXPECT_EQ(Tv(2039, 13, 1), -1);               // the carried year is checked again
  EXPECT_EQ(Tv(2021, 2, 30), Tv(2021, 3, 2));   // days, hours and so on are normalised
  EXPECT_EQ(Tv(2021, 1, 1, 25), Tv(2021, 1, 2, 1));
  EXPECT_EQ(Tv(2021, 1, 1, 0, 0, -1), Tv(2020, 12, 31, 23, 59, 59));
  struct tm t {};
  t.tm_year = 121;
  t.tm_mon = 1;
  t.tm_mday = 30;
  ASSERT_GT(mygmktime(&t), 0);
  EXPECT_EQ(t.tm_mon, 2);  // the breakdown is rewritten
  EXPECT_EQ(t.tm_mday, 2);
  EXPECT_EQ(mygmktime(nullptr), -1);
}

TEST(Date, AddYearAndMonth) {
  struct { int64_t from; int months; int64_t to; } months[] = {
      {Tv(2021, 1, 31), 1, Tv(2021, 2, 28)},
      {Tv(2020, 1, 31), 1, Tv(2020, 2, 29)},
      {Tv(2021, 7, 31), 1, Tv(2021, 8, 31)},
      {Tv(2021, 5, 31), 1, Tv(2021, 6, 30)},
      {Tv(2021, 3, 31, 10, 20, 30), -1, Tv(2021, 2, 28, 10, 20, 30)},
      {Tv(2021, 12, 31), 2, Tv(2022, 2, 28)},   // across the year the month-end rule holds too
      {Tv(2021, 1, 31), 13, Tv(2022, 2, 28)},
      {Tv(2021, 1, 15), -13, Tv(2019, 12, 15)},
      {Tv(1970, 1, 15), -1, -17 * 86400},       // into 1969
  };
  for (auto &c : months) {
    int64_t r = 0;
    ASSERT_TRUE(datelib_AddMonth(c.from, c.months, &r)) << Date(c.from);
    EXPECT_EQ(Date(r), Date(c.to)) << Date(c.from) << " + " << c.months;
  }
  int64_t r;
  ASSERT_TRUE(datelib_AddYear(Tv(2020, 2, 29), 1, &r));
  EXPECT_EQ(Date(r), Date(Tv(2021, 2, 28)));
  ASSERT_TRUE(datelib_AddYear(Tv(2020, 2, 29), 4, &r));
  EXPECT_EQ(Date(r), Date(Tv(2024, 2, 29)));
  ASSERT_TRUE(datelib_AddYear(Tv(2021, 6, 1, 12), -2, &r));
  EXPECT_EQ(Date(r), Date(Tv(2019, 6, 1, 12)));
  ASSERT_TRUE(datelib_AddYear(Tv(2030, 1, 1), 70, &r));
  EXPECT_EQ(Date(r), "2100-01-01 00:00:00 w5 y0");
  EXPECT_FALSE(datelib_AddYear(0, INT64_MAX, &r));
  EXPECT_FALSE(datelib_AddMonth(0, INT64_MAX, &r));
}

TEST(Date, FormatTokens) {
  EXPECT_EQ(Fmt("YEAR-0M-0D 0H:0m:0s", 0), "1970-01-01 00:00:00");
  int64_t t = Tv(2021, 3, 7, 9, 5, 3);  // a Sunday
  EXPECT_EQ(Fmt("WEEKDAY-NAME, *MONTH-NAME* D", t), "Sunday, March D");
  EXPECT_EQ(Fmt("WDN MON YY MM DD HH mm ss WD", t), "Sun Mar 21 3 7 9 5 3 0");
  EXPECT_EQ(Fmt("0M/0D 0h:0m am", Tv(2021, 11, 17, 23, 45)), "11/17 11:45 pm");
  EXPECT_EQ(Fmt("hh am", Tv(2020, 1, 1, 12)), "12 pm");
  EXPECT_EQ(Fmt("hh am", Tv(2020, 1, 1, 0)), "0 am");
  EXPECT_EQ(Fmt("hh pm", Tv(2020, 1, 1, 13)), "1 pm");
  EXPECT_EQ(Fmt("MONTH-NAME", t), "MarTH-NAME");  // without the asterisks MON matches
  EXPECT_EQ(Fmt("WDNWD", t), "Sun0");
  EXPECT_EQ(Fmt("year Year", t), "year Year");     // case matters
  EXPECT_EQ(Fmt(std::string("YEAR\0MM", 7), t), "2021");  // up to the first zero byte
  EXPECT_EQ(Fmt("YEAR-0M-0D", -1), "1969-12-31");
  EXPECT_EQ(Fmt("", t), "");
}

TEST(Date, ZoneOffsetRelations) {
  int64_t d = TimeDifference();
  // A zone offset lies within a day, and the C library agrees on the current moment.
  EXPECT_LT(d, 86400);
  EXPECT_GT(d, -86400);
  time_t now = std::time(nullptr);
  struct tm lt;
  localtime_r(&now, &lt);
  struct tm ut;
  ASSERT_TRUE(mygmtime(static_cast<int64_t>(now) + TimeDifference(), &ut));
  EXPECT_EQ(ut.tm_year, lt.tm_year);
  EXPECT_EQ(ut.tm_yday, lt.tm_yday);
  EXPECT_EQ(ut.tm_hour, lt.tm_hour);
  EXPECT_EQ(ut.tm_min, lt.tm_min);
}

}  // namespace
