' Integer literals are read exactly; one beyond the range of a long is a real. A real beyond that
' range used where a long is needed (a count, a position, an index) stands for the nearest long.
print 9223372036854775807, " ", 9007199254740993, " ", -9223372036854775807 - 1, "\n"
' expect: 9223372036854775807 9007199254740993 -9223372036854775808
print 9223372036854775808, " ", isinteger(9223372036854775808), " ", 99999999999999999999 > 0, "\n"
' expect: 9.223372e+18 0 -1
print left("abcdef", 1e300), "|", mid("abcdef", 2, 1e300), "|", right("abcdef", 1e300), "|", left("abcdef", -1e300), "|\n"
' expect: abcdef|bcdef|abcdef||
a[1e300] = 5
b[-1e300] = 7
print a[9223372036854775807], " ", b[-9223372036854775807 - 1], "\n"
' expect: 5 7
