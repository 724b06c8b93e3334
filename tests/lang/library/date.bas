' Date and time functions on fixed times; the zone only through relations that hold everywhere.
print year(0), " ", month(0), " ", day(0), " ", weekday(0), " ", yearday(0), "\n"
' expect: 1970 1 1 4 0
t = timevalue(2000, 2, 29)
print t, " ", day(t), " ", timevalue(), " ", timevalue(2021, 13, 1) = timevalue(2022, 1, 1), "\n"
' expect: 951782400 29 0 -1
print formatdate("YEAR-0M-0D", addmonth(timevalue(2021, 1, 31), 1)), " ", formatdate("YEAR-0M-0D", addmonth(timevalue(2020, 1, 31), 1)), "\n"
' expect: 2021-02-28 2020-02-29
print formatdate("YEAR-0M-0D", addmonth(timevalue(2021, 7, 31), 1)), " ", formatdate("YEAR-0M-0D", addmonth(timevalue(2021, 5, 31), 1)), "\n"
' expect: 2021-08-31 2021-06-30
print formatdate("YEAR-0M-0D", addyear(timevalue(2020, 2, 29), 1)), " ", formatdate("YEAR-0M-0D", addmonth(timevalue(2021, 12, 31), 2)), "\n"
' expect: 2021-02-28 2022-02-28
print formatdate("YEAR-0M-0D 0H:0m:0s", 0), "\n"
' expect: 1970-01-01 00:00:00
print formatdate("WEEKDAY-NAME, *MONTH-NAME* D", timevalue(2021, 3, 7)), "|", formattime("WDN MON YY MM DD", timevalue(2021, 3, 7)), "\n"
' expect: Sunday, March D|Sun Mar 21 3 7
print formatdate("hh am", timevalue(2020, 1, 1, 12)), "|", formatdate("hh am", timevalue(2020, 1, 1, 0)), "|", formatdate("0h:0m pm", timevalue(2020, 1, 1, 23, 5)), "\n"
' expect: 12 pm|0 am|11:05 pm
print localtimetogmtime(gmtimetolocaltime(1000)), " ", gmtimetolocaltime(5) + localtimetogmtime(5), " ", isundef(gmtimetolocaltime(undef)), "\n"
' expect: 1000 10 -1
print addday(0, 2), " ", addweek(0, 1), " ", addhour(10, 1), " ", addminute(0, 2), " ", addsecond(5, -5), " ", isundef(addday(undef, 1)), "\n"
' expect: 172800 604800 3610 120 0 -1
print year(-1), " ", month(-1), " ", day(-1), "\n"
' expect: 1969 12 31
on error goto trap
print timevalue(1969)
' expect: error 49
print timevalue(2040)
' expect: error 49
print formatdate(undef, 0)
' expect: error 48
print "done\n"
' expect: done
end
trap:
print "error ", error(), "\n"
on error goto trap
resume next
