' Compound assignments: += -= *= /= \= &= with the integral-result rule, overflow into doubles,
' numeric strings, undef as 0, division by zero, and references that see the new value.
' TYPE shows 3 for a long, 2 for a double, 1 for a string, 0 for undef.
a += 1
print a, type(a), "\n"
' expect: 13
a += 0.5
print a, " ", type(a), " "
a += 0.5
print a, type(a), "\n"
' expect: 1.500000e+00 2 23
a = 2.5
a += 0.5
b = 10
b -= 2.5
c = 10
c -= 2.5
c *= 2
print a, type(a), " ", b, " ", c, type(c), "\n"
' expect: 33 7.500000e+00 153
' the long range is left for a double, with no wrap
a = maxint
a += 1
b = minint
b -= 1
c = maxint
c *= 2
d = maxint
d -= -1
print a, " ", type(a), " ", b, " ", c, " ", d, " ", a = 2.0 ^ 63, "\n"
' expect: 9.223372e+18 2 -9.223372e+18 1.844674e+19 9.223372e+18 -1
' numeric strings and undef on either side
s1 = "5"
s1 += 2
s2 = "1.5"
s2 += 1
s3 = "1.5"
s3 += "1.5"
s4 = 5
s4 += "2"
s5 = 5
s5 += "2.5"
s6 = 5
s6 += undef
s7 = "abc"
s7 += 1
u1 -= 1
u2 *= 5
print s1, type(s1), " ", s2, " ", s3, type(s3), " ", s4, " ", s5, " ", s6, type(s6), " ", s7, " ", u1, " ", u2, type(u2), "\n"
' expect: 73 2.500000e+00 33 7 7.500000e+00 53 1 -1 03
' division assignment: exact quotients are longs; a double divisor on a long gives a double
x1 = 6
x1 /= 4
x2 = 6.0
x2 /= 1.5
x3 = 6
x3 /= 3
x4 = 6
x4 /= 1.5
x5 = "6"
x5 /= 4
x6 = "6"
x6 /= "3"
x7 = 7.5
x7 /= 2.5
x8 /= 2
print x1, " ", x2, type(x2), " ", x3, type(x3), " ", x4, " ", x5, " ", x6, type(x6), " ", x7, type(x7), " ", x8, type(x8), "\n"
' expect: 1.500000e+00 43 23 4.000000e+00 1.500000e+00 23 33 03
' integer division assignment truncates longs toward zero and floors doubles
i1 = 7
i1 \= 2
i2 = -7
i2 \= 2
i3 = 7.0
i3 \= -2
i4 = 7.5
i4 \= 2
i5 = -7.5
i5 \= 2
i6 = -7
i6 \= 2.5
i7 = "9"
i7 \= 2
i8 = 1e30
i8 \= 1
print i1, " ", i2, " ", i3, " ", i4, " ", i5, " ", i6, " ", i7, " ", i8, " ", type(i3), "\n"
' expect: 3 -3 -4 3 -4 -3 4 1.000000e+30 3
' concatenation assignment; an empty right side changes nothing
c1 = "ab"
c1 &= "cd"
c2 = 5
c2 &= ""
c4 &= "x"
c5 = 5
c5 &= 1
c6 = 1.5
c6 &= "x"
c7 = "s"
c7 &= 2.5
c7 &= undef
c3 &= ""
print c1, " ", c2, type(c2), " ", type(c3), " ", c4, " ", c5, type(c5), " ", c6, " ", c7, "\n"
' expect: abcd 53 0 x 511 1.500000x s2.500000
' division by zero: undef unless raisematherror bit 1 is set
z1 = 5
z1 /= 0
z2 = 5.5
z2 /= 0
z3 = "6"
z3 /= 0
z4 = 5
z4 \= 0
z5 = 5.0
z5 \= 0.0
print z1, " ", z2, " ", z3, " ", z4, " ", z5, "\n"
' expect: undef undef undef undef undef
' with the bit set: error 3; a long or double divided by zero still becomes undef, the other
' forms leave the variable unchanged
on error goto trap
option raisematherror ovmatherrdiv
y1 = 5
y1 /= 0
' expect: error 3
y2 = 5.5
y2 /= 0
' expect: error 3
y3 = "6"
y3 /= 0
' expect: error 3
y4 = 6
y4 /= 0.0
' expect: error 3
y5 = 5
y5 \= 0
' expect: error 3
y6 = 2.5
y6 \= 0
' expect: error 3
print y1, " ", y2, " ", y3, " ", y4, " ", y5, " ", y6, "\n"
' expect: undef undef 6 6 5 2.500000e+00
option raisematherror 0
' references see the result whether the value is updated in place or replaced
k = 10
ref l = k
k += 1
print l, " "
k += 0.5
print l, " "
k /= 0.5
print l, " "
l -= 3
print k, " "
k &= "x"
print l, " "
k /= 0
print l, "\n"
' expect: 11 1.150000e+01 23 20 20x undef
' the target is an element: arrays grow first; a variable holding an array changes its first element
g[3] += ubound(g)
ar[0] = 1
ar += 5
print g[3], " ", ar[0], " ", isarray(ar), "\n"
' expect: 3 6 -1
end
trap:
  print "error ", error(), "\n"
  on error goto trap
  resume next
