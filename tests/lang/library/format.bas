' FORMAT: C-style specifications, * widths, pictures and the errors 6 and 8.
print format("%d items", 3), "|", format("%5.2f", 3.14159), "|", format("%-5s", "ab"), "|", format("%05d", 42), "|", format("%%"), "\n"
' expect: 3 items| 3.14|ab   |00042|%
print format("%*d|%.*f|%c|%x|%X|%#o", -4, 7, 2, 2.5, 65, 255, 255, 8), "\n"
' expect: 7   |2.50|A|ff|FF|010
print format("%s and %s, %.2s", "a", 12, "xyz"), "\n"
' expect: a and 12, xy
print format("%~##,###.00~|%~##,###.00~|%~##,###.00~", 1234.5, 12, 123456), "\n"
' expect:  1,234.50|    12.00|**,***.**
print format("%~#.##~|%~.##~|%~+###~|%~+###~|%~-###~", 0.5, 0.5, 5, -5, 5), "\n"
' expect: 0.5|.**|+  5|-  5|   5
print format("%~############~|%~^.00~", 2000000000, 12345), "\n"
' expect: ************|1.23E+004
on error goto trap
print format("%d")
' expect: error 6
print format("%q", 1)
' expect: error 8
print format("%~###~")
' expect: error 6
print format("%~###", 1)
' expect: error 8
print "done\n"
' expect: done
end
trap:
print "error ", error(), "\n"
on error goto trap
resume next
