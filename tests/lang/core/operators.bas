' Arithmetic operators: a result is a long whenever it is integral and fits, else a double
' (PRINT shows doubles as %le). Numeric strings take part as numbers.
print 2 + 3, " ", 2.5 + 0.5, " ", 2.5 + 1, " ", 0.1 + 0.2, " ", 1.5 - 0.5, " ", 4 * 2.5, " ", 1.5 * 1.5, "\n"
' expect: 5 3 3.500000e+00 3.000000e-01 1 10 2.250000e+00
print 7 / 2, " ", 6 / 2, " ", 10 / 4, " ", 1 / 3, " ", -9 / 3, " ", 7.5 / 2.5, " ", 1 / 0.5, "\n"
' expect: 3.500000e+00 3 2.500000e+00 3.333333e-01 -3 3 2
' the largest long plus one, and the other ways out of the range of a long, are doubles
print maxint + 1, " ", minint - 1, " ", maxint * 2, " ", maxint + 1 - 1, " ", maxint - 1 + 1, "\n"
' expect: 9.223372e+18 -9.223372e+18 1.844674e+19 9.223372e+18 9223372036854775807
print maxint + 1 = 2.0 ^ 63, " ", (maxint + 1) & "", " ", minint - 1 = -(2.0 ^ 63), " ", type(maxint + 1), "\n"
' expect: -1 9223372036854775808.000000 -1 2
' integer division truncates toward zero; on doubles the truncated quotient is a long
print 7 \ 2, " ", -7 \ 2, " ", 7 \ -2, " ", 7.5 \ 2, " ", -7.5 \ 2, " ", 1 \ 3, " ", 9.9 \ 3.3, "\n"
' expect: 3 -3 -3 3 -3 0 3
' modulo reads both operands as longs; the remainder has the sign of the dividend
print -7 % 2, " ", 7 % -2, " ", 7 % 2, " ", 7.9 % 2.9, " ", -8 % 3, " ", 5 % -1, " ", minint % -1, "\n"
' expect: -1 1 1 1 -2 0 0
' power
print 2 ^ 10, " ", 2 ^ -1, " ", 0 ^ 0, " ", (-8) ^ (1/3), " ", 0 ^ -2, " ", 1 ^ -5, " ", (-2) ^ 3, " ", (-2) ^ -2, "\n"
' expect: 1024 5.000000e-01 undef -2 0 1 -8 2.500000e-01
print 1.5 ^ 2, " ", 2.5 ^ -1, " ", 4 ^ 0.5, " ", 0.25 ^ 0.5, " ", (-4) ^ 0.5, " ", 2 ^ 0.5, " ", 10 ^ 15, "\n"
' expect: 2.250000e+00 4.000000e-01 2 5.000000e-01 undef 1.414214e+00 1000000000000000
' unary plus and minus
print -5, " ", -(-5), " ", -2.5, " ", -(2.5 - 0.5), " ", +"7", " ", +"2.5", " ", -"3", " ", +2.0, " ", -"", "\n"
' expect: -5 5 -2.500000e+00 -2 7 2.500000e+00 -3 2 0
' numeric strings
print "12" + 3, " ", "1.5" * 2, " ", "abc" + 1, " ", "12abc" + 1, " ", " 3.5e2" + 0, " ", "1.25e1" - 0, " ", "7" / "2", "\n"
' expect: 15 3 1 13 350 1.250000e+01 3.500000e+00
' bitwise operators read their operands as longs
print 5 and 3, " ", 5 or 3, " ", 5 xor 3, " ", not 0, " ", not 5, " ", 6.9 and 3, " ", "12" or 1, " ", -1 and maxint, "\n"
' expect: 1 7 6 -1 -6 2 13 9223372036854775807
' precedence: power binds tighter than multiplication, multiplication than addition
print 2 + 3 * 4, " ", (2 + 3) * 4, " ", 2 * 3 ^ 2, " ", 10 - 4 - 3, " ", 2 ^ 3 ^ 2, " ", 100 / 10 / 5, "\n"
' expect: 14 20 18 3 64 2
' concatenation converts both sides to strings; never undef
print "a" & 1 & 2.5 & undef & "b", " [", undef & undef, "] ", len(undef & undef), " ", 1 & 2 + 3, "\n"
' expect: a12.500000b [] 0 15
' variables of every kind on either side: strings, numbers, undef, an array (its first element),
' a reference (what it names); CHR of a number
cs = "s"
cl = -7
cd = 0.25
ca[0] = "first"
ref cr = cs
print cs & cl, " ", cd & cs, " ", cu & cl, " ", cl & cu, " ", ca & cs, " ", cr & cl * 2, " ", cs & cs, " ", cs & chr(cl + 73.5), "\n"
' expect: s-7 0.250000s -7 -7 firsts s-14 ss sB
