' Numeric strings in arithmetic: leading white space, a sign, digits, a fraction and an exponent;
' the first other character ends the number. Integral strings act as longs, others as doubles.
' Numbers become strings as %ld and %lf.
print "  -12abc" + 0, " ", "+5" + 0, " ", "\t\n 7" + 0, " ", "12 34" + 0, " ", "3000000000" + 0, " ", "-9223372036854775808" + 0, "\n"
' expect: -12 5 7 12 3000000000 -9223372036854775808
' strings without digits, and forms the grammar does not know, are 0
print "" + 0, " ", " " + 0, " ", "-" + 0, " ", "abc" + 0, " ", "e5" + 0, " ", "0x10" + 0, " ", "&H1F" + 0, " ", ".e1" + 0, "\n"
' expect: 0 0 0 0 0 0 0 0
' fractions and exponents; "e" without digits is an exponent of 0, a point needs no digits
print "1.9" + 0, " ", ".5" + 0, " ", "1e3" + 0, " ", "1E+2" + 0, " ", "1e" + 0, " ", "5.e3" + 0, " ", "2.5e-1" + 0, " ", "1.5.5" + 0, "\n"
' expect: 1.900000e+00 5.000000e-01 1000 100 1 5000 2.500000e-01 1.500000e+00
' integral forms with a point or an exponent are longs
print "12.0" + 0, " ", "1.5e1" + 0, " ", "1.25e1" + 0, " ", "12.5" + 0, " ", "-7.0" * 1, " ", "100e-2" + 0, " ", "3.14abc" + 0, "\n"
' expect: 12 15 1.250000e+01 1.250000e+01 -7 1 3.140000e+00
' a string is integral when no non-zero fraction digit stands beyond the exponent
print "1.50e1" + 0, " ", "1.05e1" + 0, " ", "0.5e1" + 0, " ", "12.000" + 0, " ", "1.23e2" + 0, " ", "1.234e2" + 0, " ", "1e20" + 0, "\n"
' expect: 15 1.050000e+01 5 12 123 1.234000e+02 1.000000e+20
' digits beyond the range of a long make a double
print "99999999999999999999" + 0, "\n"
' expect: 1.000000e+20
' operators that read longs truncate toward zero
print "1.9" and -1, " ", "-1.9" and -1, " ", ".5" or 0, " ", "1e3" \ 1, " ", "7.9" % 3, " ", 2.75 or 0, " ", -2.75 and -1, "\n"
' expect: 1 -1 0 1000 1 2 -2
' a double outside the range of a long reads as the nearest long
print 1e20 and -1, " ", -1e20 or 0, " ", 1e20 % 10, "\n"
' expect: 9223372036854775807 -9223372036854775808 7
' numbers as text
print "[", 3.14 & "", "] [", -2 & "", "] [", undef & "", "] [", 0.1 & "", "] [", 1 / 3 & "", "] [", 1e20 & "", "] [", -0.0000001 & "", "]\n"
' expect: [3.140000] [-2] [] [0.100000] [0.333333] [100000000000000000000.000000] [-0.000000]
' string indices of arrays are read as numbers
a["3"] = "three"
print a[3], " ", a[" 3.0"], " ", lbound(a), ubound(a), "\n"
' expect: three three 33
